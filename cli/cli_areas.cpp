/*
 * Backs --list-areas and the hints given for mistyped --pref and --area names. ClosestNames first
 * offers known names that contain the typed one or lie inside it. Only when there are none does it
 * fall back to an edit distance counted in code points, which CodePoints decodes from UTF-8.
 * ListAreas prints the prefecture list without opening the database, and reads the area database
 * only when a prefecture is named.
 */
#include "cli/cli_areas.h"

#include <algorithm>
#include <filesystem>
#include <numeric>

#include "areadb/area_db.h"
#include "areadb/prefectures.h"

namespace stf::cli {
namespace {

// Code points, so that an edit is one character, not one byte of one.
std::u32string CodePoints(const std::string& text) {
  std::u32string points;
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // The sequence length comes from the lead byte, and a stray continuation byte is taken as a
    // one-byte value. For あ (E3 81 82): 0xE3 & 0x0F = 3, then (3 << 6) | 1 = 0xC1, then (0xC1 <<
    // 6) | 2 = U+3042.
    const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length && at + k < text.size(); ++k) {
      code = (code << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
    }
    points.push_back(code);
    at += length;
  }
  return points;
}

std::size_t EditDistance(const std::u32string& a, const std::u32string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  std::iota(row.begin(), row.end(), 0);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // A single row of the Levenshtein table is kept. Before row[j] is overwritten it holds the
    // cell above, and diagonal holds the cell above and to the left.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

constexpr std::size_t MostSuggestions = 3;

}  // namespace

std::vector<std::string> ClosestNames(const std::string& name, const std::vector<std::string>& known) {
  if (name.empty()) return {};
  std::vector<std::string> containing;
  for (const std::string& candidate : known) {
    if (candidate.find(name) != std::string::npos || name.find(candidate) != std::string::npos) {
      containing.push_back(candidate);
    }
  }
  if (!containing.empty()) {
    // Shorter names come first; the stable sort keeps the order of known among names of equal byte
    // length.
    std::ranges::stable_sort(containing, {}, &std::string::size);
    if (containing.size() > MostSuggestions) containing.resize(MostSuggestions);
    return containing;
  }
  const std::u32string typed = CodePoints(name);
  // More than half the name changed is another name, not a typing error.
  const std::size_t limit = std::max<std::size_t>(1, typed.size() / 2);
  std::vector<std::pair<std::size_t, std::string>> near;
  for (const std::string& candidate : known) {
    const std::size_t distance = EditDistance(typed, CodePoints(candidate));
    if (distance <= limit) near.emplace_back(distance, candidate);
  }
  // Fewest edits come first, and ties keep the order of known.
  std::ranges::stable_sort(near, {}, &std::pair<std::size_t, std::string>::first);
  std::vector<std::string> names;
  for (const auto& entry : near) {
    if (names.size() == MostSuggestions) break;
    names.push_back(entry.second);
  }
  return names;
}

std::string UnknownNameHint(const std::string& name, const std::vector<std::string>& known,
                            const std::string& listCommand) {
  std::string hint;
  const std::vector<std::string> names = ClosestNames(name, known);
  // Joins the suggestions as 近い名前: A、B. With no suggestions the hint is only the sentence about
  // listCommand.
  for (const std::string& candidate : names) hint += (hint.empty() ? "近い名前: " : "、") + candidate;
  if (!hint.empty()) hint += "。";
  return hint + "一覧は " + listCommand + " で表示できます。";
}

std::vector<std::string> PrefectureNameList() { return {PrefectureNames.begin(), PrefectureNames.end()}; }

TResolveError ListAreas(const std::string& prefecture, const std::string& dbFile, std::ostream& out,
                        std::string& errorText) {
  std::vector<std::string> names = PrefectureNameList();
  if (!prefecture.empty()) {
    const int areaId = PrefectureIdOf(prefecture);
    // An id of 0 is taken as an unknown name, and the hint compares the name against the 47
    // prefecture names.
    if (areaId == 0) {
      errorText = "都道府県名が正しくありません: " + prefecture + "。" +
                  UnknownNameHint(prefecture, names, "stayfetch-cli --list-areas");
      return TResolveError::BadUsage;
    }
    if (!std::filesystem::is_regular_file(dbFile)) {
      errorText = "エリアデータベース " + dbFile + " が見つかりません。";
      return TResolveError::Database;
    }
    TAreaDb db(dbFile);
    // The prefecture list is replaced by that prefecture's detail area names.
    names.clear();
    if (!db.DetailNames(areaId, names)) {
      errorText = "エリアデータベースを読み込めませんでした: " + db.LastError();
      return TResolveError::Database;
    }
  }
  for (const std::string& name : names) out << name << '\n';
  return TResolveError::None;
}

}  // namespace stf::cli
