/*
 * Checks the Unicode property tables against the Unicode Character Database files in UcdFolder and
 * against fixed samples. SetUpTestSuite reads UnicodeData.txt, Scripts.txt and Blocks.txt once
 * into a shared TExpectedData. Each of the two fixture tests then compares every code point below
 * 0x110000 with the tables, and TMismatches gathers any disagreements. Those tests skip when the
 * files are absent or their version differs from UnicodeDataVersion. The sample, property and name
 * tests need no database and always run.
 */
#include "regex/unicode/unicode_prop.h"
#include "regex/unicode/char_kinds.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace mxre {
namespace {

// The Unicode Character Database as Debian's unicode-data package installs it.
const std::filesystem::path UcdFolder = "/usr/share/unicode";

// One past U+10FFFF; every per-code-point vector has this many entries, and each full loop runs
// while c is below it.
constexpr char32_t CodePointCount = 0x110000;

// Prints at least four uppercase hex digits, so 0x41 gives "U+0041" and 0x1F600 gives "U+1F600".
// Sixteen chars hold "U+", eight digits and the terminator.
std::string Hex(char32_t codePoint) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(codePoint));
  return text;
}

// Strips spaces and tabs in front, and spaces, tabs and CR at the back, so CRLF lines lose their
// CR; "  Lu \r" gives "Lu". A blank string gives an empty one.
std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The data fields of each line of a database file, comments dropped.
std::vector<std::vector<std::string>> ReadDataLines(const std::filesystem::path& path) {
  std::vector<std::vector<std::string>> lines;
  std::ifstream stream(path);
  std::string line;
  while (std::getline(stream, line)) {
    // Everything from '#' on is dropped before trimming, so comment-only and blank lines are
    // skipped. A file that cannot be opened yields no lines.
    line = Trimmed(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    std::vector<std::string> fields;
    std::size_t start = 0;
    // Splits on ';' and trims each field, and the tail after the last ';' is added below, so n
    // semicolons give n+1 fields: "0041;LATIN CAPITAL LETTER A;Lu" gives three.
    for (std::size_t end; (end = line.find(';', start)) != std::string::npos; start = end + 1) {
      fields.push_back(Trimmed(line.substr(start, end - start)));
    }
    fields.push_back(Trimmed(line.substr(start)));
    lines.push_back(fields);
  }
  return lines;
}

// "0041..005A" gives (0x41, 0x5A), and a single "00DF" gives (0xDF, 0xDF). Text that is not hex
// makes std::stoul throw.
std::pair<char32_t, char32_t> ParseRange(const std::string& text) {
  const auto dots = text.find("..");
  const char32_t first = std::stoul(text.substr(0, dots), nullptr, 16);
  return {first, dots == std::string::npos ? first : char32_t(std::stoul(text.substr(dots + 2), nullptr, 16))};
}

// Removes spaces, underscores and hyphens, so "Old_Hungarian" becomes "OldHungarian" and "Greek
// and Coptic" becomes "GreekandCoptic", the spelling the property list uses.
std::string WithoutSeparators(const std::string& name) {
  std::string result;
  for (const char c : name) {
    if (c != ' ' && c != '_' && c != '-') result.push_back(c);
  }
  return result;
}

// An unknown name fails the running test through EXPECT but returns upNoBlock, so reading goes on
// and later mismatches still show.
TUnicodeProperty NamedProperty(const std::string& name) {
  const auto found = PropertyNames().Find(name);
  EXPECT_TRUE(found.has_value()) << "no property named " << name;
  return found.value_or(upNoBlock);
}

// What the database files say about every code point.
struct TExpectedData {
  // Code points no file mentions keep these defaults: Cn, unKnown and NoBlock. The case vectors
  // get the identity mapping in ReadUnicodeData.
  std::vector<TUnicodeProperty> Category = std::vector<TUnicodeProperty>(CodePointCount, upCn);
  std::vector<char32_t> Upper = std::vector<char32_t>(CodePointCount);
  std::vector<char32_t> Lower = std::vector<char32_t>(CodePointCount);
  std::vector<TUnicodeProperty> Script = std::vector<TUnicodeProperty>(CodePointCount, upunKnown);
  std::vector<TUnicodeProperty> Block = std::vector<TUnicodeProperty>(CodePointCount, upNoBlock);
};

void ReadUnicodeData(TExpectedData& data) {
  // Identity first, so only the non-empty case fields below replace a code point's own value.
  for (char32_t c = 0; c < CodePointCount; ++c) data.Upper[c] = data.Lower[c] = c;
  char32_t rangeStart = 0;
  bool inRange = false;
  for (const auto& fields : ReadDataLines(UcdFolder / "UnicodeData.txt")) {
    const char32_t code = std::stoul(fields[0], nullptr, 16);
    const std::string& name = fields[1];
    // A "<..., First>" line only records where a range starts. The next line, its Last, gives the
    // category for the whole span, so First at 0x4E00 and Last at 0x4E05 would fill 0x4E00 through
    // 0x4E05.
    if (name.ends_with(", First>")) {
      rangeStart = code;
      inRange = true;
      continue;
    }
    const TUnicodeProperty category = NamedProperty(fields[2]);
    for (char32_t c = inRange ? rangeStart : code; c <= code; ++c) data.Category[c] = category;
    inRange = false;
    // Fields 12 and 13 are the simple upper and lower mappings, set only for the listed code point
    // and not across a First/Last range.
    if (!fields[12].empty()) data.Upper[code] = std::stoul(fields[12], nullptr, 16);
    if (!fields[13].empty()) data.Lower[code] = std::stoul(fields[13], nullptr, 16);
  }
}

void ReadScripts(TExpectedData& data) {
  for (const auto& fields : ReadDataLines(UcdFolder / "Scripts.txt")) {
    const auto [first, last] = ParseRange(fields[0]);
    // Script names drop their underscores to match the property list, for example Old_Hungarian
    // becomes OldHungarian.
    const TUnicodeProperty script = NamedProperty(WithoutSeparators(fields[1]));
    for (char32_t c = first; c <= last; ++c) data.Script[c] = script;
  }
}

void ReadBlocks(TExpectedData& data) {
  for (const auto& fields : ReadDataLines(UcdFolder / "Blocks.txt")) {
    const auto [first, last] = ParseRange(fields[0]);
    // Block names get an "In" prefix, so "Basic Latin" becomes "InBasicLatin".
    const TUnicodeProperty block = NamedProperty("In" + WithoutSeparators(fields[1]));
    for (char32_t c = first; c <= last; ++c) data.Block[c] = block;
  }
}

// Takes the text between the first '-' and the last ".txt" of the first line, so "#
// Scripts-15.0.0.txt" gives "15.0.0". A missing file or another format gives an empty string.
std::string InstalledVersion() {
  std::ifstream stream(UcdFolder / "Scripts.txt");
  std::string line;
  std::getline(stream, line);  // "# Scripts-15.0.0.txt"
  const auto dash = line.find('-');
  const auto suffix = line.rfind(".txt");
  if (dash == std::string::npos || suffix == std::string::npos || suffix < dash) return {};
  return line.substr(dash + 1, suffix - dash - 1);
}

// Counts disagreements and keeps the first few for the failure message.
class TMismatches {
public:
  void Check(bool same, char32_t c, const std::string& what) {
    if (same) return;
    // Every mismatch counts, but only the first ten are written out, which keeps the failure
    // message short when a table is wholly wrong.
    if (++count_ <= 10) text_ += Hex(c) + ": " + what + "\n";
  }
  int Count() const { return count_; }
  const std::string& Text() const { return text_; }

private:
  int count_ = 0;
  std::string text_;
};

class UnicodeDatabaseTest : public testing::Test {
protected:
  // Runs once before the fixture tests. Only UnicodeData.txt is checked. A missing Scripts.txt
  // leaves InstalledVersion empty, so SetUp still skips on the version test.
  static void SetUpTestSuite() {
    if (!std::filesystem::exists(UcdFolder / "UnicodeData.txt")) return;
    expected_ = new TExpectedData;
    ReadUnicodeData(*expected_);
    ReadScripts(*expected_);
    ReadBlocks(*expected_);
  }
  static void TearDownTestSuite() {
    delete expected_;
    expected_ = nullptr;
  }
  void SetUp() override {
    if (!expected_) {
      GTEST_SKIP() << "The Unicode Character Database is not installed in " << UcdFolder
                   << " (Debian package unicode-data; tools/install-deps.sh installs it)";
    }
    // Checked before each test, so tables built for another Unicode version are skipped, not
    // reported as thousands of mismatches.
    if (InstalledVersion() != UnicodeDataVersion) {
      GTEST_SKIP() << "Installed database is Unicode " << InstalledVersion() << ", the tables are Unicode "
                   << UnicodeDataVersion << "; regenerate them with tools/unicode/gen_unicode_tables.py";
    }
  }
  // Heap-held and shared by all fixture tests; it holds five vectors of 0x110000 entries each,
  // built once per suite.
  static TExpectedData* expected_;
};

TExpectedData* UnicodeDatabaseTest::expected_ = nullptr;

// All three lookups are checked for each code point before the count is asserted, so one run
// reports every kind of disagreement together.
TEST_F(UnicodeDatabaseTest, EveryCodePointHasTheCategoryAndCaseMappingOfUnicodeData) {
  TMismatches mismatches;
  for (char32_t c = 0; c < CodePointCount; ++c) {
    mismatches.Check(GetUnicodeCategory(c) == expected_->Category[c], c, "category");
    mismatches.Check(GetUnicodeUpperCase(c) == expected_->Upper[c], c, "upper case");
    mismatches.Check(GetUnicodeLowerCase(c) == expected_->Lower[c], c, "lower case");
  }
  EXPECT_EQ(mismatches.Count(), 0) << mismatches.Text();
}

TEST_F(UnicodeDatabaseTest, EveryCodePointHasTheScriptAndBlockOfTheDatabase) {
  TMismatches mismatches;
  for (char32_t c = 0; c < CodePointCount; ++c) {
    mismatches.Check(GetUnicodeScript(c) == expected_->Script[c], c, "script");
    mismatches.Check(GetUnicodeBlock(c) == expected_->Block[c], c, "block");
  }
  EXPECT_EQ(mismatches.Count(), 0) << mismatches.Text();
}

// Fixed expectations, so that a fault shared by the tables and the file
// reader above still shows.
struct TSample {
  char32_t CodePoint;
  TUnicodeProperty Category;
  TUnicodeProperty Script;
  TUnicodeProperty Block;
  char32_t Upper;
  char32_t Lower;
};

// Every field is written out by hand. 0x01C5 shows a title case letter with upper 0x01C4 and lower
// 0x01C6. The last entry, 0x110000, is past Unicode and expects Cn, unKnown, NoBlock and itself as
// both cases.
const TSample Samples[] = {
    {U'A', upLu, upLatin, upInBasicLatin, U'A', U'a'},
    {U'z', upLl, upLatin, upInBasicLatin, U'Z', U'z'},
    {U'5', upNd, upCommon, upInBasicLatin, U'5', U'5'},
    {0x00DF, upLl, upLatin, upInLatin1Supplement, 0x00DF, 0x00DF},  // ß: no simple upper case
    {0x0131, upLl, upLatin, upInLatinExtendedA, U'I', 0x0131},       // dotless i
    {0x01C4, upLu, upLatin, upInLatinExtendedB, 0x01C4, 0x01C6},     // Ǆ
    {0x01C5, upLt, upLatin, upInLatinExtendedB, 0x01C4, 0x01C6},     // ǅ title case
    {0x01C6, upLl, upLatin, upInLatinExtendedB, 0x01C4, 0x01C6},     // ǆ
    {0x1F88, upLt, upGreek, upInGreekExtended, 0x1F88, 0x1F80},      // title case, lower only
    {0x0300, upMn, upInherited, upInCombiningDiacriticalMarks, 0x0300, 0x0300},
    {0x0378, upCn, upunKnown, upInGreekandCoptic, 0x0378, 0x0378},   // unassigned inside a block
    {0x2170, upNl, upLatin, upInNumberForms, 0x2160, 0x2170},        // small roman numeral one
    {0x24B6, upSo, upCommon, upInEnclosedAlphanumerics, 0x24B6, 0x24D0},
    {0x2FE0, upCn, upunKnown, upNoBlock, 0x2FE0, 0x2FE0},            // between two blocks
    {0x3000, upZs, upCommon, upInCJKSymbolsandPunctuation, 0x3000, 0x3000},
    {0x3042, upLo, upHiragana, upInHiragana, 0x3042, 0x3042},        // あ
    {0x30AB, upLo, upKatakana, upInKatakana, 0x30AB, 0x30AB},        // カ
    {0x30FC, upLm, upCommon, upInKatakana, 0x30FC, 0x30FC},          // ー
    {0x4E00, upLo, upHan, upInCJKUnifiedIdeographs, 0x4E00, 0x4E00},
    {0xAC00, upLo, upHangul, upInHangulSyllables, 0xAC00, 0xAC00},
    {0xD800, upCs, upunKnown, upInHighSurrogates, 0xD800, 0xD800},
    {0xDC00, upCs, upunKnown, upInLowSurrogates, 0xDC00, 0xDC00},
    {0xE000, upCo, upunKnown, upInPrivateUseArea, 0xE000, 0xE000},
    {0xFF21, upLu, upLatin, upInHalfwidthandFullwidthForms, 0xFF21, 0xFF41},  // Ａ
    {0xFF41, upLl, upLatin, upInHalfwidthandFullwidthForms, 0xFF21, 0xFF41},  // ａ
    {0xFF76, upLo, upKatakana, upInHalfwidthandFullwidthForms, 0xFF76, 0xFF76},  // ｶ
    {0xFF9E, upLm, upCommon, upInHalfwidthandFullwidthForms, 0xFF9E, 0xFF9E},    // ﾞ
    {0xFFFF, upCn, upunKnown, upInSpecials, 0xFFFF, 0xFFFF},
    {0x10400, upLu, upDeseret, upInDeseret, 0x10400, 0x10428},
    {0x1F600, upSo, upCommon, upInEmoticons, 0x1F600, 0x1F600},
    {0x1E900, upLu, upAdlam, upInAdlam, 0x1E900, 0x1E922},           // a script newer than the historic list
    {0x20BB7, upLo, upHan, upInCJKUnifiedIdeographsExtensionB, 0x20BB7, 0x20BB7},  // 𠮷
    {0x30000, upLo, upHan, upInCJKUnifiedIdeographsExtensionG, 0x30000, 0x30000},
    {0x50000, upCn, upunKnown, upNoBlock, 0x50000, 0x50000},
    {0xE0001, upCf, upCommon, upInTags, 0xE0001, 0xE0001},
    {0xF0000, upCo, upunKnown, upInSupplementaryPrivateUseAreaA, 0xF0000, 0xF0000},
    {0x10FFFF, upCn, upunKnown, upInSupplementaryPrivateUseAreaB, 0x10FFFF, 0x10FFFF},
    {0x110000, upCn, upunKnown, upNoBlock, 0x110000, 0x110000},      // beyond Unicode
};

TEST(UnicodeSampleTest, KnownCodePointsHaveTheirData) {
  for (const TSample& sample : Samples) {
    // Labels each failure with the code point, because one loop covers all samples.
    SCOPED_TRACE(Hex(sample.CodePoint));
    EXPECT_EQ(GetUnicodeCategory(sample.CodePoint), sample.Category);
    EXPECT_EQ(GetUnicodeScript(sample.CodePoint), sample.Script);
    EXPECT_EQ(GetUnicodeBlock(sample.CodePoint), sample.Block);
    EXPECT_EQ(GetUnicodeUpperCase(sample.CodePoint), sample.Upper);
    EXPECT_EQ(GetUnicodeLowerCase(sample.CodePoint), sample.Lower);
  }
}

// Each major class takes in its fine ones: Cn, Co and Cs count as C, Lt as L, Nl as N, and Zl
// (0x2028) as Z.
TEST(UnicodeSampleTest, MajorCategoryFollowsTheFineCategory) {
  const std::pair<char32_t, TUnicodeProperty> cases[] = {
      {0x0007, upC}, {0x0378, upC}, {0xE000, upC}, {0xD800, upC}, {U'A', upL}, {0x01C5, upL}, {0x0301, upM},
      {U'7', upN},   {0x2170, upN}, {U'_', upP},   {U'+', upS},   {0x3000, upZ}, {0x2028, upZ},
  };
  for (const auto& [codePoint, major] : cases) {
    EXPECT_EQ(GetUnicodeGeneralCategory(codePoint), major) << Hex(codePoint);
  }
}

// \w, \d and \s answer ASCII without the tables; the categories must agree.
TEST(UnicodeSampleTest, AsciiWordDigitAndSpaceFollowTheirCategories) {
  // Word means L, M, Nd or Pc, so '_' (Pc) is a word char. Space means 0x09 through 0x0D or any Z,
  // so 0x20 (Zs) counts.
  for (char32_t c = 0; c < 0x80; ++c) {
    const TUnicodeProperty major = GetUnicodeGeneralCategory(c);
    const TUnicodeProperty fine = GetUnicodeCategory(c);
    const bool word = major == upL || major == upM || fine == upNd || fine == upPc;
    EXPECT_EQ(IsWordChar(c, false), word) << Hex(c);
    EXPECT_EQ(IsDigitChar(c, false), fine == upNd) << Hex(c);
    EXPECT_EQ(IsSpaceChar(c, false), (c >= 0x09 && c <= 0x0D) || major == upZ) << Hex(c);
  }
}

TEST(UnicodePropertyTest, PropertiesOfEachKindAreTested) {
  struct TCase {
    char32_t CodePoint;
    TUnicodeProperty Property;
    bool Has;
  };
  // upLC covers Lu, Ll and Lt but not Lm (0x02B0). A block includes unassigned points inside its
  // range (0x3040), and upNoBlock holds only for points outside every block.
  const TCase cases[] = {
      {U'A', upLu, true},       {0xFF21, upLu, true},   {U'a', upLu, false},
      {0x01C5, upLC, true},     {U'a', upLC, true},     {U'A', upLC, true},     {0x02B0, upLC, false},  // Lm
      {0x01C5, upLt, true},     {0x01C5, upL, true},    {U'1', upL, false},     {U'1', upN, true},
      {0x0378, upCn, true},     {0x0378, upC, true},    {0xE000, upCo, true},   {0xD800, upCs, true},
      {0x4E00, upHan, true},    {0x20BB7, upHan, true}, {0x3042, upHan, false}, {0x3042, upHiragana, true},
      {0x30A2, upKatakana, true}, {0x3042, upInHiragana, true}, {0x3041, upInHiragana, true},
      {0x309F, upInHiragana, true}, {0x30A0, upInHiragana, false}, {0x3040, upInHiragana, true},  // unassigned, in the block
      {0x2FE0, upInBasicLatin, false}, {0x2FE0, upNoBlock, true}, {U'A', upNoBlock, false},
      {0x20BB7, upInCJKUnifiedIdeographsExtensionB, true}, {0x110000, upCn, true}, {0x110000, upInBasicLatin, false},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(IsUnicodeProperty(c.CodePoint, c.Property), c.Has)
        << Hex(c.CodePoint) << " " << GetUnicodePropertyName(c.Property);
  }
}

TEST(PropertyNamesTest, EveryPropertyNameAndLAmpersandAreFoundInAnyCase) {
  // One entry more than the property count, for the "L&" alias of upLC.
  EXPECT_EQ(PropertyNames().Count(), std::size_t(UnicodePropertyCount) + 1);
  for (int i = 0; i < UnicodePropertyCount; ++i) {
    const auto property = static_cast<TUnicodeProperty>(i);
    std::string name(GetUnicodePropertyName(property));
    EXPECT_EQ(PropertyNames().Find(name), property) << name;
    // The uppercased name must be found too, so lookup ignores ASCII case.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(PropertyNames().Find(name), property) << name;
  }
  EXPECT_EQ(PropertyNames().Find("L&"), upLC);
  // upNoBlock has an empty name, which keeps it apart from every real property name.
  EXPECT_EQ(GetUnicodePropertyName(upNoBlock), "");
}

TEST(PropertyNamesTest, NamesAsPatternsWriteThem) {
  const std::pair<std::u16string_view, TUnicodeProperty> found[] = {
      {u"L", upL},           {u"l&", upLC},          {u"lu", upLu},
      {u"Han", upHan},       {u"greek", upGreek},    {u"GREEK", upGreek},
      {u"unknown", upunKnown}, {u"PhagsPa", upPhagsPa}, {u"Common", upCommon},
      {u"InHiragana", upInHiragana}, {u"inbasiclatin", upInBasicLatin},
      {u"InGreekandCoptic", upInGreekandCoptic}, {u"InPhagspa", upInPhagspa},
      {u"InMiscellaneousSymbolsAndPictographs", upInMiscellaneousSymbolsAndPictographs},
      {u"InSupplementaryPrivateUseAreaB", upInSupplementaryPrivateUseAreaB},
      {u"OldHungarian", upOldHungarian}, {u"InCJKUnifiedIdeographsExtensionG", upInCJKUnifiedIdeographsExtensionG},
  };
  for (const auto& [name, property] : found) {
    TUnicodeProperty result = upNoBlock;
    // Takes the UTF-16 text a pattern holds; "l&", "greek" and "GREEK" all match.
    EXPECT_TRUE(FindPropertyName(name, result));
    EXPECT_EQ(result, property) << GetUnicodePropertyName(property);
  }
  // The caller drops separators and maps "Is" to "In"; the list itself does neither.
  for (const std::u16string_view name : {u"", u"Lx", u"L& ", u"Phags_Pa", u"IsGreek", u"IsHiragana", u"InGreek",
                                          u"NoBlock", u"\uFF2C\uFF55"}) {
    // On failure the out value is left alone, so the upNoBlock put in beforehand must remain.
    // Fullwidth letters are not folded to ASCII, and names with separators or "Is" are refused.
    TUnicodeProperty result = upNoBlock;
    EXPECT_FALSE(FindPropertyName(name, result));
    EXPECT_EQ(result, upNoBlock);
  }
}

TEST(PropertyNamesTest, HistoricPropertiesKeepTheirPlaces) {
  // Pins fixed numeric values of the early properties, and requires later scripts and blocks such
  // as upAdlam and upInAdlam to sort after upCommon and upInSupplementaryPrivateUseAreaB.
  EXPECT_EQ(upC, 0);
  EXPECT_EQ(upZ, 6);
  EXPECT_EQ(upCc, 7);
  EXPECT_EQ(upLC, 12);
  EXPECT_EQ(upZs, 37);
  EXPECT_EQ(upunKnown, 38);
  EXPECT_EQ(upCommon, 141);
  EXPECT_EQ(upInSupplementaryPrivateUseAreaB - upInBasicLatin, 219);
  EXPECT_LT(upCommon, upAdlam);
  EXPECT_LT(upInSupplementaryPrivateUseAreaB, upInAdlam);
}

}  // namespace
}  // namespace mxre
