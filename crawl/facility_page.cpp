#include "crawl/facility_page.h"

#include <algorithm>
#include <array>

#include "crawl/page_lines.h"
#include "crawl/postal_code.h"
#include "text/page_text.h"
#include "text/strings.h"

namespace stf {
namespace {

struct TLabel {
  std::string_view text;
  std::string_view join;
};

// Label k fills field k + 5.
constexpr std::size_t FirstLabelField = 5;
constexpr std::array<TLabel, 19> LabelTable = {{
    {"住所", " "},
    {"TEL", " "},
    {"FAX", " "},
    {"交通アクセス", " "},
    {"駐車場", " "},
    {"チェックイン", " "},
    {"チェックアウト", " "},
    {"総部屋数", " "},
    {"館内設備", "、"},
    {"部屋設備・備品", "、"},
    {"特典", " "},
    {"食事場所", " "},
    {"風呂", " "},
    {"カード", "、"},
    {"条件・注意事項", " "},
    {"キャンセルポリシー", " "},
    {"連絡なしの不泊について", " "},
    {"バリアフリー対応", "、"},
    {"その他", " "},
}};

void AppendJoined(std::string& value, const std::string& part, std::string_view join) {
  if (part.empty()) return;
  if (!value.empty()) value += join;
  value += part;
}

bool EndsValue(std::string_view line) {
  const std::string_view trimmed = TrimmedView(line);
  return trimmed == "</dl>" || trimmed == "</ul>" || trimmed == "</li>";
}

// Doubled spaces and "&nbsp;" left by the page's layout become single spaces.
std::string CleanValue(std::string value) {
  value = StringReplace(value, "　　", " ");
  value = StringReplace(value, "　　", " ");
  value = StringReplace(value, "  ", " ");
  value = StringReplace(value, "&nbsp;", " ");
  return Trim(value);
}

// The value lines after the label at `labelIndex`: <dd>/<li> lines, and for
// the cancellation fields also the free text between them up to the
// "hotel-plan" span. The last line of the page is never part of a value.
std::string ReadLabelledValue(const TPageLines& lines, std::size_t labelIndex, std::size_t field,
                              const TStopSignal& stop, TLineCharacters characters) {
  const std::string_view join = LabelTable[field - FirstLabelField].join;
  const bool collectsFreeText = field == FacilityField::CancelPolicy || field == FacilityField::NoShow;
  std::string value;
  for (std::size_t i = labelIndex + 1; i + 1 < lines.size() && !stop.IsSet(); ++i) {
    const std::string_view line = lines[i];
    if (EndsValue(line)) break;
    if (LineBeginsWith(line, "<dd") || LineBeginsWith(line, "<li")) {
      AppendJoined(value, LineText(line, characters), join);
    } else if (collectsFreeText) {
      if (LineBeginsWith(line, "<sp")) {
        if (Contains(line, "\"hotel-plan")) break;
      } else {
        AppendJoined(value, LineText(line, characters), " ");
      }
    }
  }
  return value;
}

void StoreAddress(FacilityRecord& record, std::string address) {
  address = Trim(NormalizeWidth(address));
  if (Contains(address, "〒")) {
    const std::string code = ExtractPostalCode(address);
    if (!code.empty()) {
      record[FacilityField::PostalCode] = code;
      address = StringReplace(address, code, "");
    }
  }
  record[FacilityField::Address] = CleanValue(address);
}

// The bytes of the UTF-8 character whose lead byte is `lead`.
std::size_t CharacterLength(char lead) {
  const auto byte = static_cast<unsigned char>(lead);
  return byte < 0xC0 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
}

// The review link and count of a "reviewCount" line, e.g.
// <a href="//host/review/123/">(12件)</a>; a part not found keeps its field.
// The link begins behind the "=" and the one character after it (the
// opening quote); that character is skipped whole, so a multi-byte one
// there cannot leave half a character at the front of the link.
void ReadReviews(FacilityRecord& record, std::string_view rawLine, TLineCharacters characters) {
  const std::string line = ConvertedLine(rawLine, characters);
  if (const std::size_t equals = line.find('='); equals != std::string::npos) {
    std::size_t start = equals + 1;
    if (start < line.size()) start = std::min(line.size(), start + CharacterLength(line[start]));
    std::string link = line.substr(start);
    if (const std::size_t quote = link.find('"'); quote != std::string::npos) {
      link.resize(quote);
      if (!Contains(link, "https")) link = "https:" + link;
      record[FacilityField::ReviewUrl] = link;
    }
  }
  if (const std::size_t open = line.find('('); open != std::string::npos) {
    std::string count = line.substr(open + 1);
    if (const std::size_t close = count.find(')'); close != std::string::npos) {
      count.resize(close);
      record[FacilityField::ReviewCount] = Trim(StripTags(count));
    }
  }
}

}  // namespace

int FindLabelColumn(std::string_view label) {
  for (std::size_t k = 0; k < LabelTable.size(); ++k) {
    if (LabelTable[k].text == label) return static_cast<int>(k + FirstLabelField);
  }
  return -1;
}

std::string FacilityIdOf(const std::string& detailAddress) {
  std::vector<std::string> parts;
  SplitText(detailAddress, "/", parts);
  if (parts.size() < 2) return {};
  const std::string& last = parts.back();
  const std::size_t underscore = last.find('_');
  return underscore == std::string::npos ? std::string() : last.substr(0, underscore);
}

// A label that occurs again replaces its value, so only the last occurrence
// of each label is read, after the page scan: reading every occurrence would
// cost a scan to the page end for each label on a page whose values are
// never closed. The postal code therefore comes from the same 住所 value as
// the address.
FacilityRecord ReadFacilityPage(const TPageLines& lines, const std::string& detailAddress, const std::string& price,
                                const std::string& domain, const TStopSignal& stop, TLineCharacters characters) {
  FacilityRecord record;
  record[FacilityField::LowestPrice] = price;
  record[FacilityField::DetailUrl] = detailAddress;
  record[FacilityField::Id] = FacilityIdOf(detailAddress);
  std::array<std::size_t, FacilityFieldCount> lastLabelLine;
  lastLabelLine.fill(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    // Every marked line begins with a tag: the others (most of a page, all
    // of a hostile one) are passed over with one test.
    if (!TrimmedView(line).starts_with('<')) {
      if (stop.IsSet()) break;
      continue;
    }
    if (LineBeginsWith(line, "<h2")) {
      if (Contains(line, domain)) record[FacilityField::Name] = LineText(line, characters);
    } else if (LineBeginsWith(line, "<p ")) {
      if (Contains(line, "hotel-description")) record[FacilityField::Description] = LineText(line, characters);
    } else if (LineBeginsWith(line, "<st")) {
      if (Contains(line, "rating") && i + 1 < lines.size()) record[FacilityField::Rating] = LineText(lines[i + 1], characters);
    } else if (LineBeginsWith(line, "<a ")) {
      if (Contains(line, "breadcrumb-small") || Contains(line, "breadcrumb-detail")) {
        record[FacilityField::Area] = LineText(line, characters);
      } else if (Contains(line, "reviewCount")) {
        ReadReviews(record, line, characters);
      }
    } else if (LineBeginsWith(line, "<dt")) {
      const int field = FindLabelColumn(LineText(line, characters));
      if (field > 0) {
        lastLabelLine[static_cast<std::size_t>(field)] = i;
        if (field == FacilityField::Other) break;
      }
    }
    if (stop.IsSet()) break;
  }
  for (std::size_t field = FirstLabelField; field < FirstLabelField + LabelTable.size(); ++field) {
    if (lastLabelLine[field] == lines.size()) continue;
    const std::string value = ReadLabelledValue(lines, lastLabelLine[field], field, stop, characters);
    if (field == FacilityField::Address) {
      StoreAddress(record, value);
    } else {
      record[field] = CleanValue(value);
    }
  }
  return record;
}

std::string InfectionMeasuresAddress(const std::string& staticHost, const std::string& id) {
  const std::size_t digits = id.size() == 5 ? 1 : id.size() == 6 ? 2 : 0;
  for (std::size_t k = 0; k < digits; ++k) {
    if (id[k] < '0' || id[k] > '9') return {};
  }
  const int bucket = digits == 0 ? 0 : StrToIntDef(id.substr(0, digits), 0);
  return "https://" + staticHost + "/share/actionvirus/" + std::to_string(bucket + 1) + "/" + id + ".js";
}

// The marker is ASCII, so which characters the line keeps cannot matter.
bool ListsInfectionMeasures(const TPageLines& scriptLines) {
  return !scriptLines.empty() && Contains(ConvertedLine(scriptLines[0], TLineCharacters::Cp932), "antiCovid");
}

}  // namespace stf
