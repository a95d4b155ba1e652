#pragma once
// Unicode character data of the regex engine: general categories, scripts,
// blocks and simple case mappings, and the names that \p{...} accepts.
//
// The tables in unicode_tables.cpp are generated from the Unicode Character
// Database by tools/unicode/gen_unicode_tables.py. A code point's type record
// is found with two table reads: the page number of its page of 128 code
// points, then the record index inside that page.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace mxre {

// Every property \p{...} can name, in a fixed order: the seven major
// categories, the fine categories, the scripts, the blocks. Scripts and blocks
// start with the engine's historic (Unicode 6.1) lists; the ones the database
// added later follow. upNoBlock closes the list: it is what GetUnicodeBlock
// reports for a code point outside every block and has no name.
enum TUnicodeProperty : uint16_t {
// <generated property list: tools/unicode/gen_unicode_tables.py>
  // Major categories.
  upC, upL, upM, upN, upP, upS, upZ,
  // Fine categories (two-letter general category codes; LC = Ll, Lt or Lu).
  upCc, upCf, upCn, upCo, upCs, upLC, upLl, upLm, upLo, upLt, upLu, upMc, upMe,
  upMn, upNd, upNl, upNo, upPc, upPd, upPe, upPf, upPi, upPo, upPs, upSc, upSk,
  upSm, upSo, upZl, upZp, upZs,
  // Scripts.
  upunKnown, upArabic, upImperialAramaic, upArmenian, upAvestan, upBalinese,
  upBamum, upBatak, upBengali, upBopomofo, upBrahmi, upBraille, upBuginese,
  upBuhid, upChakma, upCanadianAboriginal, upCarian, upCham, upCherokee,
  upCoptic, upCypriot, upCyrillic, upDevanagari, upDeseret,
  upEgyptianHieroglyphs, upEthiopic, upGeorgian, upGlagolitic, upGothic,
  upGreek, upGujarati, upGurmukhi, upHangul, upHan, upHanunoo, upHebrew,
  upHiragana, upKatakanaOrHiragana, upOldItalic, upJavanese, upKayahLi,
  upKatakana, upKharoshthi, upKhmer, upKannada, upKaithi, upTaiTham, upLao,
  upLatin, upLepcha, upLimbu, upLinearB, upLisu, upLycian, upLydian, upMandaic,
  upMeroiticCursive, upMeroiticHieroglyphs, upMalayalam, upMongolian,
  upMeeteiMayek, upMyanmar, upNko, upOgham, upOlChiki, upOldTurkic, upOriya,
  upOsmanya, upPhagsPa, upInscriptionalPahlavi, upPhoenician, upMiao,
  upInscriptionalParthian, upRejang, upRunic, upSamaritan, upOldSouthArabian,
  upSaurashtra, upShavian, upSharada, upSinhala, upSoraSompeng, upSundanese,
  upSylotiNagri, upSyriac, upTagbanwa, upTakri, upTaiLe, upNewTaiLue, upTamil,
  upTaiViet, upTelugu, upTifinagh, upTagalog, upThaana, upThai, upTibetan,
  upUgaritic, upVai, upOldPersian, upCuneiform, upYi, upInherited, upCommon,
  upAdlam, upAhom, upAnatolianHieroglyphs, upBassaVah, upBhaiksuki,
  upCaucasianAlbanian, upChorasmian, upCyproMinoan, upDivesAkuru, upDogra,
  upDuployan, upElbasan, upElymaic, upGrantha, upGunjalaGondi,
  upHanifiRohingya, upHatran, upKawi, upKhitanSmallScript, upKhojki,
  upKhudawadi, upLinearA, upMahajani, upMakasar, upManichaean, upMarchen,
  upMasaramGondi, upMedefaidrin, upMendeKikakui, upModi, upMro, upMultani,
  upNabataean, upNagMundari, upNandinagari, upNewa, upNushu,
  upNyiakengPuachueHmong, upOldHungarian, upOldNorthArabian, upOldPermic,
  upOldSogdian, upOldUyghur, upOsage, upPahawhHmong, upPalmyrene, upPauCinHau,
  upPsalterPahlavi, upSiddham, upSignWriting, upSogdian, upSoyombo, upTangsa,
  upTangut, upTirhuta, upToto, upVithkuqi, upWancho, upWarangCiti, upYezidi,
  upZanabazarSquare,
  // Blocks.
  upInBasicLatin, upInLatin1Supplement, upInLatinExtendedA, upInLatinExtendedB,
  upInIPAExtensions, upInSpacingModifierLetters, upInCombiningDiacriticalMarks,
  upInGreekandCoptic, upInCyrillic, upInCyrillicSupplement, upInArmenian,
  upInHebrew, upInArabic, upInSyriac, upInArabicSupplement, upInThaana,
  upInNKo, upInSamaritan, upInMandaic, upInArabicExtendedA, upInDevanagari,
  upInBengali, upInGurmukhi, upInGujarati, upInOriya, upInTamil, upInTelugu,
  upInKannada, upInMalayalam, upInSinhala, upInThai, upInLao, upInTibetan,
  upInMyanmar, upInGeorgian, upInHangulJamo, upInEthiopic,
  upInEthiopicSupplement, upInCherokee, upInUnifiedCanadianAboriginalSyllabics,
  upInOgham, upInRunic, upInTagalog, upInHanunoo, upInBuhid, upInTagbanwa,
  upInKhmer, upInMongolian, upInUnifiedCanadianAboriginalSyllabicsExtended,
  upInLimbu, upInTaiLe, upInNewTaiLue, upInKhmerSymbols, upInBuginese,
  upInTaiTham, upInBalinese, upInSundanese, upInBatak, upInLepcha, upInOlChiki,
  upInSundaneseSupplement, upInVedicExtensions, upInPhoneticExtensions,
  upInPhoneticExtensionsSupplement, upInCombiningDiacriticalMarksSupplement,
  upInLatinExtendedAdditional, upInGreekExtended, upInGeneralPunctuation,
  upInSuperscriptsandSubscripts, upInCurrencySymbols,
  upInCombiningDiacriticalMarksforSymbols, upInLetterlikeSymbols,
  upInNumberForms, upInArrows, upInMathematicalOperators,
  upInMiscellaneousTechnical, upInControlPictures,
  upInOpticalCharacterRecognition, upInEnclosedAlphanumerics, upInBoxDrawing,
  upInBlockElements, upInGeometricShapes, upInMiscellaneousSymbols,
  upInDingbats, upInMiscellaneousMathematicalSymbolsA, upInSupplementalArrowsA,
  upInBraillePatterns, upInSupplementalArrowsB,
  upInMiscellaneousMathematicalSymbolsB, upInSupplementalMathematicalOperators,
  upInMiscellaneousSymbolsandArrows, upInGlagolitic, upInLatinExtendedC,
  upInCoptic, upInGeorgianSupplement, upInTifinagh, upInEthiopicExtended,
  upInCyrillicExtendedA, upInSupplementalPunctuation,
  upInCJKRadicalsSupplement, upInKangxiRadicals,
  upInIdeographicDescriptionCharacters, upInCJKSymbolsandPunctuation,
  upInHiragana, upInKatakana, upInBopomofo, upInHangulCompatibilityJamo,
  upInKanbun, upInBopomofoExtended, upInCJKStrokes,
  upInKatakanaPhoneticExtensions, upInEnclosedCJKLettersandMonths,
  upInCJKCompatibility, upInCJKUnifiedIdeographsExtensionA,
  upInYijingHexagramSymbols, upInCJKUnifiedIdeographs, upInYiSyllables,
  upInYiRadicals, upInLisu, upInVai, upInCyrillicExtendedB, upInBamum,
  upInModifierToneLetters, upInLatinExtendedD, upInSylotiNagri,
  upInCommonIndicNumberForms, upInPhagspa, upInSaurashtra,
  upInDevanagariExtended, upInKayahLi, upInRejang, upInHangulJamoExtendedA,
  upInJavanese, upInCham, upInMyanmarExtendedA, upInTaiViet,
  upInMeeteiMayekExtensions, upInEthiopicExtendedA, upInMeeteiMayek,
  upInHangulSyllables, upInHangulJamoExtendedB, upInHighSurrogates,
  upInHighPrivateUseSurrogates, upInLowSurrogates, upInPrivateUseArea,
  upInCJKCompatibilityIdeographs, upInAlphabeticPresentationForms,
  upInArabicPresentationFormsA, upInVariationSelectors, upInVerticalForms,
  upInCombiningHalfMarks, upInCJKCompatibilityForms, upInSmallFormVariants,
  upInArabicPresentationFormsB, upInHalfwidthandFullwidthForms, upInSpecials,
  upInLinearBSyllabary, upInLinearBIdeograms, upInAegeanNumbers,
  upInAncientGreekNumbers, upInAncientSymbols, upInPhaistosDisc, upInLycian,
  upInCarian, upInOldItalic, upInGothic, upInUgaritic, upInOldPersian,
  upInDeseret, upInShavian, upInOsmanya, upInCypriotSyllabary,
  upInImperialAramaic, upInPhoenician, upInLydian, upInMeroiticHieroglyphs,
  upInMeroiticCursive, upInKharoshthi, upInOldSouthArabian, upInAvestan,
  upInInscriptionalParthian, upInInscriptionalPahlavi, upInOldTurkic,
  upInRumiNumeralSymbols, upInBrahmi, upInKaithi, upInSoraSompeng, upInChakma,
  upInSharada, upInTakri, upInCuneiform, upInCuneiformNumbersandPunctuation,
  upInEgyptianHieroglyphs, upInBamumSupplement, upInMiao, upInKanaSupplement,
  upInByzantineMusicalSymbols, upInMusicalSymbols,
  upInAncientGreekMusicalNotation, upInTaiXuanJingSymbols,
  upInCountingRodNumerals, upInMathematicalAlphanumericSymbols,
  upInArabicMathematicalAlphabeticSymbols, upInMahjongTiles, upInDominoTiles,
  upInPlayingCards, upInEnclosedAlphanumericSupplement,
  upInEnclosedIdeographicSupplement, upInMiscellaneousSymbolsAndPictographs,
  upInEmoticons, upInTransportAndMapSymbols, upInAlchemicalSymbols,
  upInCJKUnifiedIdeographsExtensionB, upInCJKUnifiedIdeographsExtensionC,
  upInCJKUnifiedIdeographsExtensionD, upInCJKCompatibilityIdeographsSupplement,
  upInTags, upInVariationSelectorsSupplement, upInSupplementaryPrivateUseAreaA,
  upInSupplementaryPrivateUseAreaB, upInSyriacSupplement, upInArabicExtendedB,
  upInCombiningDiacriticalMarksExtended, upInCyrillicExtendedC,
  upInGeorgianExtended, upInMyanmarExtendedB, upInLatinExtendedE,
  upInCherokeeSupplement, upInCopticEpactNumbers, upInOldPermic, upInOsage,
  upInElbasan, upInCaucasianAlbanian, upInVithkuqi, upInLinearA,
  upInLatinExtendedF, upInPalmyrene, upInNabataean, upInHatran,
  upInOldNorthArabian, upInManichaean, upInPsalterPahlavi, upInOldHungarian,
  upInHanifiRohingya, upInYezidi, upInArabicExtendedC, upInOldSogdian,
  upInSogdian, upInOldUyghur, upInChorasmian, upInElymaic, upInMahajani,
  upInSinhalaArchaicNumbers, upInKhojki, upInMultani, upInKhudawadi,
  upInGrantha, upInNewa, upInTirhuta, upInSiddham, upInModi,
  upInMongolianSupplement, upInAhom, upInDogra, upInWarangCiti, upInDivesAkuru,
  upInNandinagari, upInZanabazarSquare, upInSoyombo,
  upInUnifiedCanadianAboriginalSyllabicsExtendedA, upInPauCinHau,
  upInDevanagariExtendedA, upInBhaiksuki, upInMarchen, upInMasaramGondi,
  upInGunjalaGondi, upInMakasar, upInKawi, upInLisuSupplement,
  upInTamilSupplement, upInEarlyDynasticCuneiform, upInCyproMinoan,
  upInEgyptianHieroglyphFormatControls, upInAnatolianHieroglyphs, upInMro,
  upInTangsa, upInBassaVah, upInPahawhHmong, upInMedefaidrin,
  upInIdeographicSymbolsandPunctuation, upInTangut, upInTangutComponents,
  upInKhitanSmallScript, upInTangutSupplement, upInKanaExtendedB,
  upInKanaExtendedA, upInSmallKanaExtension, upInNushu, upInDuployan,
  upInShorthandFormatControls, upInZnamennyMusicalNotation,
  upInKaktovikNumerals, upInMayanNumerals, upInSuttonSignWriting,
  upInLatinExtendedG, upInGlagoliticSupplement, upInCyrillicExtendedD,
  upInNyiakengPuachueHmong, upInToto, upInWancho, upInNagMundari,
  upInEthiopicExtendedB, upInMendeKikakui, upInAdlam, upInIndicSiyaqNumbers,
  upInOttomanSiyaqNumbers, upInOrnamentalDingbats, upInGeometricShapesExtended,
  upInSupplementalArrowsC, upInSupplementalSymbolsandPictographs,
  upInChessSymbols, upInSymbolsandPictographsExtendedA,
  upInSymbolsforLegacyComputing, upInCJKUnifiedIdeographsExtensionE,
  upInCJKUnifiedIdeographsExtensionF, upInCJKUnifiedIdeographsExtensionG,
  upInCJKUnifiedIdeographsExtensionH,
// </generated property list>
  upNoBlock
};

constexpr TUnicodeProperty upFirstFineCategory = upCc;
constexpr TUnicodeProperty upFirstScript = upunKnown;
constexpr TUnicodeProperty upFirstBlock = upInBasicLatin;

constexpr int UnicodeMajorCategoryCount = upFirstFineCategory;
constexpr int UnicodeFineCategoryCount = upFirstScript - upFirstFineCategory;
constexpr int UnicodeScriptCount = upFirstBlock - upFirstScript;
constexpr int UnicodeBlockCount = upNoBlock - upFirstBlock;
// Number of named properties (every member before upNoBlock).
constexpr int UnicodePropertyCount = upNoBlock;

constexpr int UnicodePageSize = 128;
constexpr int UnicodePageCount = 0x110000 / UnicodePageSize;
constexpr char32_t UnicodeMaxCodePoint = 0x10FFFF;

constexpr bool IsUnicodeMajorCategory(TUnicodeProperty p) { return p < upFirstFineCategory; }
constexpr bool IsUnicodeFineCategory(TUnicodeProperty p) { return p >= upFirstFineCategory && p < upFirstScript; }
constexpr bool IsUnicodeScript(TUnicodeProperty p) { return p >= upFirstScript && p < upFirstBlock; }
constexpr bool IsUnicodeBlock(TUnicodeProperty p) { return p >= upFirstBlock && p < upNoBlock; }

// Which simple case mappings a type record's delta gives.
enum class TUnicodeCaseKind : uint8_t {
  None,   // no mapping
  Upper,  // upper case = c - delta (c is a lower-case form)
  Lower,  // lower case = c - delta (c is an upper-case form)
  Both,   // title-case digraph: upper case = c - delta, lower case = c + delta
};

// One type record, shared by every code point with the same data.
struct TUnicodeCharType {
  uint8_t Script;    // TUnicodeProperty = upFirstScript + Script
  uint8_t Category;  // TUnicodeProperty = upFirstFineCategory + Category
  uint8_t CaseKind;  // a TUnicodeCaseKind; a number so the generated table stays plain data
  uint8_t Reserved;
  int32_t CaseDelta;
};
static_assert(sizeof(TUnicodeCharType) == 8);

struct TUnicodeBlockRange {
  char32_t First;
  char32_t Last;
};

// Generated tables (unicode_tables.cpp).
// <generated table sizes: tools/unicode/gen_unicode_tables.py>
constexpr int UnicodeDistinctPageCount = 274;
constexpr int UnicodeCharTypeCount = 820;
// </generated table sizes>
using TUnicodePage = std::array<uint16_t, UnicodePageSize>;

// Version of the Unicode Character Database the tables come from ("15.0.0").
extern const char UnicodeDataVersion[];
// Major category (0 = C ... 6 = Z) of each fine category.
extern const uint8_t UnicodeGeneralCategoryTable[UnicodeFineCategoryCount];
// First level: the distinct-page number of each page of 128 code points
// (Unicode 15 has more than 256 distinct pages, hence 16 bits).
extern const std::array<uint16_t, UnicodePageCount> UnicodeCategory1Table;
// Second level: per distinct page, the type-record index of each code point.
extern const std::array<TUnicodePage, UnicodeDistinctPageCount> UnicodeCategory2Table;
extern const TUnicodeCharType UnicodeCharTypeTable[UnicodeCharTypeCount];
// Range of each block, indexed by block property - upFirstBlock.
extern const TUnicodeBlockRange UnicodeBlockTable[UnicodeBlockCount];
// The block properties sorted by their first code point.
extern const TUnicodeProperty UnicodeBlockOrder[UnicodeBlockCount];
// Name of each property without its "up" prefix, in property order.
extern const char* const UnicodePropertyNameTable[UnicodePropertyCount];

// Index of the code point's type record. Values above U+10FFFF get the record
// of an unassigned code point.
uint16_t GetCharTypeIndex(char32_t codePoint);
const TUnicodeCharType& GetCharType(char32_t codePoint);

// Fine category (upCc ... upZs, never upLC).
TUnicodeProperty GetUnicodeCategory(char32_t codePoint);
// Major category (upC ... upZ).
TUnicodeProperty GetUnicodeGeneralCategory(char32_t codePoint);
TUnicodeProperty GetUnicodeScript(char32_t codePoint);
// The block holding the code point, or upNoBlock.
TUnicodeProperty GetUnicodeBlock(char32_t codePoint);

// Simple (one-to-one) case mappings of UnicodeData.txt; a code point without
// a mapping is returned unchanged.
char32_t GetUnicodeUpperCase(char32_t codePoint);
char32_t GetUnicodeLowerCase(char32_t codePoint);

// Whether the code point has the property: its block, script, major or fine
// category (upLC: Ll, Lt or Lu). Each test costs two table reads, a block
// test one range test.
bool IsUnicodeProperty(char32_t codePoint, TUnicodeProperty property);

// Name of a property without its "up" prefix ("Lu", "Han", "InHiragana");
// empty for upNoBlock.
std::string_view GetUnicodePropertyName(TUnicodeProperty property);

// The names \p{...} accepts: every property name of UnicodePropertyNameTable
// and "L&" for upLC, sorted and compared without regard to ASCII case. The
// lookup is exact apart from case: callers drop separators and handle the
// "Is" prefix themselves.
class TPropertyNames {
public:
  TPropertyNames();

  std::optional<TUnicodeProperty> Find(std::string_view name) const;
  std::optional<TUnicodeProperty> Find(std::u16string_view name) const;

  std::size_t Count() const { return entries_.size(); }
  // The index-th name in sorted order and its property.
  std::string_view Name(std::size_t index) const { return entries_[index].first; }
  TUnicodeProperty Property(std::size_t index) const { return entries_[index].second; }

private:
  std::vector<std::pair<std::string_view, TUnicodeProperty>> entries_;
};

// The one name list, built on first use (thread-safe) and kept for the
// life of the program.
const TPropertyNames& PropertyNames();

// PropertyNames().Find in the form the lexer calls it; false when unknown.
bool FindPropertyName(std::u16string_view name, TUnicodeProperty& property);

}  // namespace mxre
