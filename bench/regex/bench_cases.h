#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct TBenchCase {
  TBenchCase(std::string name, std::u16string pattern, std::shared_ptr<const std::u16string> subject,
             bool ignoreCase = false)
      : Name(std::move(name)), Pattern(std::move(pattern)), Subject(std::move(subject)), IgnoreCase(ignoreCase) {}

  std::string Name;
  std::u16string Pattern;
  std::shared_ptr<const std::u16string> Subject;
  bool IgnoreCase = false;
  // Exponential for the peers: kept out of the means and worst cases.
  bool Pathological = false;
  // Not empty for a literal that this engine searches under ignore-width.
  // The peers have no such option: they time the plain literal, and they
  // count these alternatives (the literal's width forms in the subject) to
  // check this engine's match count.
  std::u16string WidthFormsPattern;
};

// Short subjects: prose, a few hundred Japanese lines, addresses.
std::vector<TBenchCase> SmallCases();
// Patterns found slow by the differential generator (tools/regex_differential)
// over a 5 KB mix of ASCII, kana, kanji and half-width and full-width forms.
std::vector<TBenchCase> HardCases();
// Find-all over a shared scraping corpus (HTML listing pages and log lines).
std::vector<TBenchCase> ScrapingCases(const std::shared_ptr<const std::u16string>& corpus);
