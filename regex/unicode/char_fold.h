#pragma once
#include <string>
#include <vector>

#include "regex/options.h"
#include "regex/wide_text.h"

namespace mxre {

// Fold of one code point without looking at the following unit: case (simple
// upper case), then width (to the full-width form), then kana (hiragana to
// katakana), as the options ask.
char32_t FoldChar(char32_t c, TRECompareOptions options);
// Fold of the code point at p (p < end). Under coIgnoreWidth a half-width
// katakana letter followed by a half-width (semi-)voiced sound mark folds as
// one unit pair to the voiced full-width letter; unitsUsed tells how many
// subject units the fold consumed.
char32_t FoldCodePoint(const char16_t* p, const char16_t* end, TRECompareOptions options, int& unitsUsed);

// Folded comparison: folds text (textUnits units) and the subject from
// subject (not beyond subjectEnd) code point by code point; true when all of
// text is matched. subjectUnits receives the subject units actually consumed,
// which differs from textUnits when a sound mark was joined on either side.
// Without options the comparison is plain unit equality.
bool FoldedEqual(const char16_t* text, int textUnits, const char16_t* subject, const char16_t* subjectEnd,
                 TRECompareOptions options, int& subjectUnits);
// Three-way folded comparison of text against the subject (0 = equal); a
// subject that ends early orders first.
int FoldedCompare(const char16_t* text, int textUnits, const char16_t* subject, const char16_t* subjectEnd,
                  TRECompareOptions options);

// Every UTF-16 unit at which FoldCodePoint may give `folded` (a BMP code
// point) under options: the units whose own fold it is and, under the width
// fold, the half-width letters that join a following sound mark into it. No
// supplementary code point folds into the BMP, so a surrogate is listed only
// when `folded` is that lone surrogate. Sorted, without repeats.
std::vector<char16_t> FoldStartUnits(char32_t folded, TRECompareOptions options);

// The single-code-point forms behind the folds and the class variants.
char32_t ToFullWidth(char32_t c);   // ASCII (not '\'), space, half-width katakana
char32_t ToHalfWidth(char32_t c);   // the reverse; a voiced letter gives its base letter
char32_t HiraganaToKatakana(char32_t c);
char32_t KatakanaToHiragana(char32_t c);
// True for U+FF9E (voiced) and U+FF9F (semi-voiced) half-width sound marks.
bool IsHalfWidthSoundMark(char16_t unit);

// Every form of c that a class built with these options must accept so that
// the subject never needs folding: the closure of c under upper/lower case,
// full/half width and hiragana/katakana (only the enabled ones). c itself is
// not listed.
std::vector<char32_t> FoldVariants(char32_t c, TRECompareOptions options);
// The code points of first..last that have a variant under these options,
// in increasing order: the only ones a folded range must look up. Beyond
// U+1FFFF no code point has one.
std::vector<char32_t> CodePointsWithVariants(char32_t first, char32_t last, TRECompareOptions options);

}  // namespace mxre
