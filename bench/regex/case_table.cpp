/*
 * Runs each case in this engine and the three peers and prints a row of match counts, times and
 * own/peer ratios, then per peer the geometric mean and worst ratio. MeasureCase builds the
 * engines in a fixed order, times them together through TimeSideBySide and checks their match
 * counts. RunCaseTable feeds each row's ratios into two sets of TPeerSummary, one over all cases
 * and one without pathological ones. PadToWidth aligns names that mix ASCII and CJK by counting
 * terminal columns.
 */
#include "case_table.h"

#include <cmath>
#include <cstdio>
#include <functional>

#include "find_all_engines.h"
#include "side_by_side.h"

namespace {

constexpr int NameWidth = 46;
// Index p must name the same engine in PeerNames and Peers, since peer p's time is read from
// Times[p + 1].
constexpr const char* PeerNames[] = {"Oniguruma", "PCRE2 interpreter", "PCRE2 JIT"};
constexpr TEngineKind Peers[] = {TEngineKind::Oniguruma, TEngineKind::Pcre2Interpreter, TEngineKind::Pcre2Jit};
constexpr int PeerCount = 3;

// Terminal columns of one code point: two for CJK and full-width forms, one
// for the rest, half-width katakana included.
int ColumnsOf(char32_t c) {
  // 'A' (0x41) takes one column here, 'ホ' (0x30DB) falls through to two, and 'ｱ' (0xFF71) lies in
  // the next range and takes one.
  if (c < 0x1100) return 1;
  if (c >= 0xFF61 && c <= 0xFFDC) return 1;
  if (c >= 0xFFE8 && c <= 0xFFEE) return 1;
  return 2;
}

int TerminalWidth(const std::string& text) {
  int width = 0;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The mask keeps the lead byte's payload bits: for 'ホ' the bytes E3 83 9B give length 3 and
    // 0xE3 & 0x0F = 3, then (3 << 6) | 0x03 = 0xC3 and (0xC3 << 6) | 0x1B = 0x30DB.
    char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
    // The bound on text.size() stops a sequence cut short at the end of the text from reading past
    // it.
    for (int k = 1; k < length && i + k < text.size(); ++k) c = (c << 6) | (text[i + k] & 0x3F);
    width += ColumnsOf(c);
    i += length;
  }
  return width;
}

// Running geometric mean and worst ratio of this engine against one peer.
struct TPeerSummary {
  double LogSum = 0;
  int Count = 0;
  double Worst = 0;
  std::string WorstCase;

  void Add(double ratio, const std::string& name) {
    // Summing logs rather than multiplying ratios keeps many large or small ratios from
    // overflowing: 0.5 and 2 sum to 0, a mean of 1.
    LogSum += std::log(ratio);
    ++Count;
    // Worst starts at 0, so the first positive ratio always becomes the worst.
    if (ratio > Worst) {
      Worst = ratio;
      WorstCase = name;
    }
  }
  double GeometricMean() const { return Count == 0 ? 0 : std::exp(LogSum / Count); }
};

struct TCaseResult {
  std::vector<TRunTime> Times;  // own, the three peers, then own plain for an ignore-width case
  bool CountsAgree = true;
  std::string CountDetail;
};

TCaseResult MeasureCase(const TBenchCase& c) {
  const bool widthCase = !c.WidthFormsPattern.empty();
  std::vector<std::unique_ptr<TFindAll>> engines;
  engines.push_back(MakeFindAll(TEngineKind::Own, c.Pattern, c.IgnoreCase, widthCase));
  for (TEngineKind peer : Peers) engines.push_back(MakeFindAll(peer, c.Pattern, c.IgnoreCase));
  // An ignore-width case adds a fifth engine, this engine on the plain literal, so its plain count
  // and time can be compared.
  if (widthCase) engines.push_back(MakeFindAll(TEngineKind::Own, c.Pattern, c.IgnoreCase));
  std::vector<std::function<int()>> runs;
  // Each run holds its engine by reference into `engines`, which lives until TimeSideBySide
  // returns.
  for (auto& engine : engines) runs.push_back([&engine, &c] { return engine->Count(*c.Subject); });

  TCaseResult result;
  result.Times = TimeSideBySide(runs);
  const auto& t = result.Times;
  // The peers count what they ran; this engine's ignore-width count must
  // equal the peers' count of the literal's width forms.
  const int ownPlain = widthCase ? t[4].Matches : t[0].Matches;
  const int widthForms =
      widthCase ? MakeFindAll(TEngineKind::Pcre2Interpreter, c.WidthFormsPattern, c.IgnoreCase)->Count(*c.Subject) : 0;
  result.CountsAgree = ownPlain == t[1].Matches && ownPlain == t[2].Matches && ownPlain == t[3].Matches &&
                       ownPlain >= 0 && (!widthCase || t[0].Matches == widthForms);
  char detail[200];
  if (widthCase) {
    std::snprintf(detail, sizeof detail, "own %d (plain %d, width forms in PCRE2 %d), Oniguruma %d, PCRE2 %d, JIT %d",
                  t[0].Matches, ownPlain, widthForms, t[1].Matches, t[2].Matches, t[3].Matches);
  } else {
    std::snprintf(detail, sizeof detail, "own %d, Oniguruma %d, PCRE2 %d, JIT %d", t[0].Matches, t[1].Matches,
                  t[2].Matches, t[3].Matches);
  }
  result.CountDetail = detail;
  return result;
}

void PrintSummaryLine(const std::string& label, const double (&values)[PeerCount]) {
  // The five empty strings fill the matches and time columns, so the three means sit under the
  // ratio columns.
  std::printf("%s %8s %11s %11s %11s %11s %9.2f %9.2f %9.2f\n", PadToWidth(label, NameWidth).c_str(), "", "", "", "",
              "", values[0], values[1], values[2]);
}

}  // namespace

std::string PadToWidth(const std::string& text, int width) {
  const int used = TerminalWidth(text);
  return used >= width ? text : text + std::string(width - used, ' ');
}

bool RunCaseTable(const std::string& title, const std::vector<TBenchCase>& cases) {
  std::printf("\n%s\n", title.c_str());
  std::printf("%s %8s %11s %11s %11s %11s %9s %9s %9s\n", PadToWidth("case", NameWidth).c_str(), "matches", "own (us)",
              "onig (us)", "pcre2 (us)", "jit (us)", "own/onig", "own/pcre2", "own/jit");
  TPeerSummary all[PeerCount];
  TPeerSummary ordinary[PeerCount];
  bool anyPathological = false;
  bool allAgree = true;
  for (const TBenchCase& c : cases) {
    const TCaseResult result = MeasureCase(c);
    const auto& t = result.Times;
    double ratios[PeerCount];
    // 20 us for this engine against 40 us for a peer gives 0.50.
    for (int p = 0; p < PeerCount; ++p) ratios[p] = t[0].Seconds / t[p + 1].Seconds;
    std::printf("%s %8d %11.1f %11.1f %11.1f %11.1f %9.2f %9.2f %9.2f\n", PadToWidth(c.Name, NameWidth).c_str(),
                t[0].Matches, t[0].Seconds * 1e6, t[1].Seconds * 1e6, t[2].Seconds * 1e6, t[3].Seconds * 1e6, ratios[0],
                ratios[1], ratios[2]);
    if (!c.WidthFormsPattern.empty()) {
      std::printf("    this engine under ignore-width / its plain literal (%.1f us): %.2f\n", t[4].Seconds * 1e6,
                  t[0].Seconds / t[4].Seconds);
    }
    if (!result.CountsAgree) {
      allAgree = false;
      std::printf("    !!! MATCH COUNTS DIFFER: %s\n", result.CountDetail.c_str());
      std::fprintf(stderr, "regex_bench: match counts differ in \"%s\": %s\n", c.Name.c_str(),
                   result.CountDetail.c_str());
    }
    anyPathological = anyPathological || c.Pathological;
    for (int p = 0; p < PeerCount; ++p) {
      all[p].Add(ratios[p], c.Name);
      if (!c.Pathological) ordinary[p].Add(ratios[p], c.Name);
    }
  }
  const double allMeans[PeerCount] = {all[0].GeometricMean(), all[1].GeometricMean(), all[2].GeometricMean()};
  const double ordinaryMeans[PeerCount] = {ordinary[0].GeometricMean(), ordinary[1].GeometricMean(),
                                           ordinary[2].GeometricMean()};
  // Without pathological cases both sets hold the same ratios, so one line with the case count is
  // enough.
  if (anyPathological) {
    PrintSummaryLine("geometric mean", allMeans);
    PrintSummaryLine("geometric mean without the pathological case", ordinaryMeans);
  } else {
    PrintSummaryLine("geometric mean (" + std::to_string(ordinary[0].Count) + " cases)", ordinaryMeans);
  }
  for (int p = 0; p < PeerCount; ++p) {
    // Worst cases come from the ordinary set, so a pathological case never appears here.
    std::printf("worst case against %-18s %6.2f  %s\n", PeerNames[p], ordinary[p].Worst, ordinary[p].WorstCase.c_str());
  }
  // Rows keep printing after a mismatch; the result only reports whether one occurred.
  return allAgree;
}
