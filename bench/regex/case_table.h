#pragma once
#include <string>
#include <vector>

#include "bench_cases.h"

// Times every case in this engine, Oniguruma, the PCRE2 interpreter and the
// PCRE2 JIT side by side and prints a row per case (matches, time per
// find-all, this engine's time divided by each peer's: below 1 = faster),
// then per peer the geometric mean of the ratios and the worst case. A
// difference in the match counts is printed on its row and on stderr;
// returns false when there was one.
bool RunCaseTable(const std::string& title, const std::vector<TBenchCase>& cases);

// text padded with spaces to the given terminal width (CJK characters take
// two columns); longer text is left as it is.
std::string PadToWidth(const std::string& text, int width);
