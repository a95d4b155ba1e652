#pragma once
#include <cstddef>
#include <string>

// Text of the kind a crawler works through: Japanese HTML listing pages of
// lodgings (names in full-width and half-width katakana, hiragana and kanji,
// addresses with 〒 postal codes, prices with ￥ and 円, telephone numbers,
// href attributes, e-mail addresses, dates) mixed with English log lines of
// the crawl. The same seed gives the same text; generation stops at the end
// of the page or log block that reaches minUnits UTF-16 units.
std::u16string MakeScrapingCorpus(size_t minUnits, unsigned seed);
