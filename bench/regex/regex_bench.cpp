// Compares this engine with Oniguruma, the PCRE2 interpreter and the PCRE2
// JIT. Every case runs the same pattern over the same UTF-16 subject in each
// engine (a find-all counting every match); the tables show the time per
// find-all and this engine's time divided by each peer's (below 1 = faster),
// the geometric means and the worst cases. The first table uses short
// subjects, the second a generated scraping corpus of several MB. Then the
// peak memory of a find-all over a 10 MB subject per engine, and how this
// engine's time grows with the subject length on nested quantifiers, where
// backtracking engines without a memo take exponential time.
//
// With an argument, only the case rows whose name contains it run (no
// memory table, no curve): a quick way to time a few kinds while tuning.
//
// The machine may be busy with other work: times are processor time of this
// process and the engines run in turn within each case, so the ratios hold
// better than the absolute times.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_cases.h"
#include "case_table.h"
#include "find_all_engines.h"
#include "peak_memory.h"
#include "regex/mx_regexp.h"
#include "regex/wide_text.h"
#include "scraping_corpus.h"
#include "side_by_side.h"

namespace {

using mxre::TMxRegExp;
using mxre::WideString;

constexpr unsigned CorpusSeed = 20261213;
// 4 MiB of UTF-16.
constexpr size_t CorpusUnits = 2 * 1024 * 1024;
// 10 MiB of UTF-16.
constexpr size_t MemorySubjectUnits = 5 * 1024 * 1024;

constexpr const char16_t* MemoryPatterns[] = {
    u"ホテル",
    u"href=\"([^\"]*)\"",
    u"(?<!\\d)0\\d{1,4}-\\d{1,4}-\\d{4}(?!\\d)",
    u"\\w+(?=円)",
};
constexpr TEngineKind MemoryEngines[] = {TEngineKind::Own, TEngineKind::Oniguruma, TEngineKind::Pcre2Interpreter,
                                         TEngineKind::Pcre2Jit};
constexpr int MemoryEngineCount = 4;

struct TMemoryRow {
  WideString Pattern;
  size_t SubjectUnits = 0;
  TPeakMemory PerEngine[MemoryEngineCount];
};

// Runs before anything else, while this process has allocated little, so
// that the children start from a small heap.
std::vector<TMemoryRow> MeasurePeakMemories(const std::u16string& subject) {
  std::vector<TMemoryRow> rows;
  for (const char16_t* pattern : MemoryPatterns) {
    TMemoryRow row{pattern, subject.size(), {}};
    for (int e = 0; e < MemoryEngineCount; ++e) {
      row.PerEngine[e] = MeasurePeakMemory([&] { return MakeFindAll(MemoryEngines[e], row.Pattern, false); }, subject);
    }
    rows.push_back(row);
  }
  return rows;
}

bool PrintPeakMemories(const std::vector<TMemoryRow>& rows) {
  const size_t subjectUnits = rows.front().SubjectUnits;
  const double subjectBytes = static_cast<double>(subjectUnits * 2);
  std::printf(
      "\nPeak memory of one find-all over a %.1f MiB subject (%zu UTF-16 units of the same corpus):\n"
      "resident memory beyond the subject and the compiled pattern, in KiB, and this engine's as a share of\n"
      "the subject\n",
      subjectBytes / (1024 * 1024), subjectUnits);
  std::printf("%s %8s %11s %11s %11s %11s %12s\n", PadToWidth("pattern", 46).c_str(), "matches", "own", "onig", "pcre2",
              "jit", "own/subject");
  bool allAgree = true;
  for (const TMemoryRow& row : rows) {
    const TPeakMemory* m = row.PerEngine;
    std::printf("%s %8d %11ld %11ld %11ld %11ld %12.3f\n", PadToWidth(mxre::WideToUtf8(row.Pattern), 46).c_str(),
                m[0].Matches, m[0].ExtraBytes / 1024, m[1].ExtraBytes / 1024, m[2].ExtraBytes / 1024,
                m[3].ExtraBytes / 1024, m[0].ExtraBytes / subjectBytes);
    bool agree = m[0].Matches >= 0;
    for (int e = 0; e < MemoryEngineCount; ++e) agree = agree && m[e].Matches == m[0].Matches && m[e].ExtraBytes >= 0;
    if (!agree) {
      allAgree = false;
      std::printf("    !!! MATCH COUNTS DIFFER OR MEASUREMENT FAILED: own %d, Oniguruma %d, PCRE2 %d, JIT %d\n",
                  m[0].Matches, m[1].Matches, m[2].Matches, m[3].Matches);
      std::fprintf(stderr, "regex_bench: peak memory run of /%s/ failed or counts differ\n",
                   mxre::WideToUtf8(row.Pattern).c_str());
    }
  }
  return allAgree;
}

void PrintCurve() {
  std::printf("\nNested quantifiers, this engine only: time per search by subject length\n");
  std::printf("%-14s %8s %12s %14s\n", "pattern", "length", "time (ms)", "ns per char");
  struct TCurve {
    const char* Name;
    const char16_t* Pattern;
    char16_t Tail;
  };
  const TCurve curves[] = {
      {"(a*)*b", u"(a*)*b", 0}, {"(a|aa)+$", u"(a|aa)+$", u'b'}, {"(\\w+\\s?)+$", u"(\\w+\\s?)+$", u'!'}};
  for (const TCurve& curve : curves) {
    for (int length : {30, 100, 300, 1000, 3000, 10000}) {
      WideString subject(length, u'a');
      if (curve.Tail != 0) subject += curve.Tail;
      TMxRegExp regExp;
      regExp.SetExpression(curve.Pattern);
      const auto search = [&] {
        int count = 0;
        for (bool found = regExp.Exec(subject); found; found = regExp.ExecNext()) ++count;
        return count;
      };
      const double seconds = TimeSideBySide({search}).front().Seconds;
      std::printf("%-14s %8d %12.3f %14.1f\n", curve.Name, length, seconds * 1e3, seconds * 1e9 / length);
    }
  }
}

std::vector<TBenchCase> NamesContaining(std::vector<TBenchCase> cases, const std::string& part) {
  std::erase_if(cases, [&](const TBenchCase& c) { return c.Name.find(part) == std::string::npos; });
  return cases;
}

// Runs the table of the cases whose names contain `part` (all when it is
// empty); true when there are none or their match counts agree.
bool RunSelectedCases(const std::string& title, const std::vector<TBenchCase>& cases, const std::string& part) {
  const std::vector<TBenchCase> selected = part.empty() ? cases : NamesContaining(cases, part);
  return selected.empty() || RunCaseTable(title, selected);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string part = argc > 1 ? argv[1] : "";
  StartEngines();
  std::vector<TMemoryRow> memoryRows;
  if (part.empty()) {
    const std::u16string memorySubject = MakeScrapingCorpus(MemorySubjectUnits, CorpusSeed);
    memoryRows = MeasurePeakMemories(memorySubject);
  }
  bool countsAgree = RunSelectedCases("Short subjects", SmallCases(), part);
  countsAgree = RunSelectedCases("Hard patterns from the differential generator (5 KB mixed subject)", HardCases(),
                                 part) &&
                countsAgree;

  const auto corpus = std::make_shared<const std::u16string>(MakeScrapingCorpus(CorpusUnits, CorpusSeed));
  countsAgree = RunSelectedCases("Find-all over a scraping corpus of " + std::to_string(corpus->size()) +
                                     " UTF-16 units (" + std::to_string(corpus->size() * 2 / 1024) +
                                     " KiB; Japanese HTML listing pages and English log lines, seed " +
                                     std::to_string(CorpusSeed) + ")",
                                 ScrapingCases(corpus), part) &&
                countsAgree;
  if (part.empty()) {
    countsAgree = PrintPeakMemories(memoryRows) && countsAgree;
    PrintCurve();
  }
  StopEngines();
  if (!countsAgree) {
    std::fprintf(stderr, "regex_bench: the engines disagree on some match counts (see the rows marked !!!)\n");
    return 1;
  }
  return 0;
}
