// EngineFindAll, Pcre2FindAll and OnigurumaFindAll: the peers' find-all in
// one notation.
#include "tools/regex_differential/peer_outcomes.h"

// PCRE2 needs the code-unit width set before pcre2.h is included. With 16, the pcre2_* names refer
// to the 16-bit library, so std::u16string data can be passed as PCRE2_SPTR unchanged.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <oniguruma.h>
#include <pcre2.h>

#include <memory>

#include "regex/errors.h"
#include "regex/mx_regexp.h"
#include "regex/wide_text.h"
#include "tools/regex_differential/oniguruma_pattern.h"

namespace mxre {

namespace {

// Formats one group as "start-end" in UTF-16 units, or "-" when it took no part. For example,
// success with 3 and 5 gives "3-5". Start and end are ignored on failure, so callers may pass
// unset offsets then.
std::string Span(bool success, size_t start, size_t end) {
  return success ? std::to_string(start) + "-" + std::to_string(end) : "-";
}

// Letters other than i, m and s are ignored, and a repeated letter adds nothing.
TREOptions EngineOptions(const std::string& flags) {
  TREOptions options;
  if (flags.find('i') != std::string::npos) options.Include(roIgnoreCase);
  if (flags.find('m') != std::string::npos) options.Include(roMultiLine);
  if (flags.find('s') != std::string::npos) options.Include(roSingleLine);
  return options;
}

// UTF and UCP are always set, so PCRE2 reads the subject as UTF-16 and lets Unicode properties
// decide classes and case folding.
uint32_t Pcre2Options(const std::string& flags) {
  uint32_t options = PCRE2_UTF | PCRE2_UCP;
  if (flags.find('i') != std::string::npos) options |= PCRE2_CASELESS;
  if (flags.find('m') != std::string::npos) options |= PCRE2_MULTILINE;
  if (flags.find('s') != std::string::npos) options |= PCRE2_DOTALL;
  return options;
}

// i as case-blind, m as multi-line ^ $ (Oniguruma's Perl syntax makes ^ $
// whole-subject anchors unless SINGLELINE is negated), s as dot-all
// (Oniguruma's MULTILINE). Numbered groups keep capturing beside named ones.
OnigOptionType OnigurumaOptions(const std::string& flags) {
  OnigOptionType options = ONIG_OPTION_CAPTURE_GROUP;
  if (flags.find('i') != std::string::npos) options |= ONIG_OPTION_IGNORECASE;
  if (flags.find('m') != std::string::npos) options |= ONIG_OPTION_NEGATE_SINGLELINE;
  if (flags.find('s') != std::string::npos) options |= ONIG_OPTION_MULTILINE;
  return options;
}

// Initialised once per process for UTF-16LE only, since a function-local static's initialiser runs
// once even with concurrent first calls. A failed initialisation is remembered, so later calls
// return false without retrying.
bool OnigurumaReady() {
  static const bool ready = [] {
    OnigEncoding encodings[] = {ONIG_ENCODING_UTF16_LE};
    return onig_initialize(encodings, 1) == ONIG_NORMAL;
  }();
  return ready;
}

// Units of the character at `at` (a surrogate pair is one character).
size_t CharacterUnits(const std::u16string& text, size_t at) {
  const bool pair = at + 1 < text.size() && text[at] >= 0xD800 && text[at] <= 0xDBFF && text[at + 1] >= 0xDC00 &&
                    text[at + 1] <= 0xDFFF;
  return pair ? 2 : 1;
}

// Where the find-all that found [matchStart, end) searches next, as the
// engine does: an empty match is not looked for again in place. Null past
// the end of the subject.
std::optional<size_t> NextSearchStart(const std::u16string& subject, size_t start, size_t matchStart, size_t end) {
  // A non-empty match resumes at its end. An empty one resumes one character later; for example,
  // an empty match at 4 before a surrogate pair resumes at 6. At the subject's end there is
  // nowhere left to search, so the find-all stops.
  if (end > matchStart && end > start) return end;
  if (end >= subject.size()) return std::nullopt;
  return end + CharacterUnits(subject, end);
}

// Oniguruma's byte offset into UTF-16LE text, in units.
size_t UnitsAt(int byteOffset) { return static_cast<size_t>(byteOffset) / 2; }

}  // namespace

// A compile error leaves Compiled false and Matches empty. A runtime limit sets LimitReached and
// keeps the matches already formatted.
TEngineOutcome EngineFindAll(const TPeerCase& c, TOptimizeKind optimize) {
  TEngineOutcome outcome;
  TMxRegExp regExp;
  regExp.Optimize = optimize;
  regExp.SetOptionSet(EngineOptions(c.Flags));
  regExp.SetExpression(c.Pattern);
  try {
    regExp.Compile();
  } catch (const EMxRegExp&) {
    return outcome;
  }
  outcome.Compiled = true;
  try {
    int count = 0;
    // Exec starts the find-all and ExecNext continues it. The loop ends at the first failed search
    // or after MaxMatches matches.
    for (bool found = regExp.Exec(c.Subject); found && count < c.MaxMatches; found = regExp.ExecNext(), ++count) {
      // With WholeMatchOnly only group 0 is written, as the peers do, so the three outputs stay
      // comparable.
      const int groups = c.WholeMatchOnly ? 0 : regExp.GetGroupCount();
      for (int group = 0; group <= groups; ++group) {
        const TGroup& g = regExp.Groups()[group];
        // GetIndex counts from 1, so one is subtracted to give 0-based offsets like the peers'.
        // For example, index 1 with length 2 gives "0-2".
        const size_t start = g.GetSuccess() ? static_cast<size_t>(g.GetIndex() - 1) : 0;
        outcome.Matches += Span(g.GetSuccess(), start, start + g.GetLength()) + " ";
      }
      outcome.Matches += "; ";
    }
  } catch (const EMxRegExpRuntime&) {
    outcome.LimitReached = true;
  }
  return outcome;
}

// Steps the start offset itself with NextSearchStart, so after an empty match PCRE2 moves on
// exactly as this engine does.
std::optional<std::string> Pcre2FindAll(const TPeerCase& c) {
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(c.Pattern.data()), c.Pattern.size(),
                                   Pcre2Options(c.Flags), &error, &errorOffset, nullptr);
  if (code == nullptr) return std::nullopt;
  uint32_t groups = 0;
  if (!c.WholeMatchOnly) pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &groups);
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
  const auto* subject = reinterpret_cast<PCRE2_SPTR>(c.Subject.data());
  std::string matches;
  bool gaveUp = false;
  size_t start = 0;
  // start may equal the subject size, so an empty match at the very end can still be found.
  for (int count = 0; count < c.MaxMatches && start <= c.Subject.size(); ++count) {
    // The start offset is passed instead of a shortened subject, so lookbehind and \G see the text
    // before it.
    const int result = pcre2_match(code, subject, c.Subject.size(), start, 0, data, nullptr);
    // NOMATCH ends the find-all normally. Any other negative result makes the whole answer null,
    // even when matches were already recorded.
    if (result == PCRE2_ERROR_NOMATCH) break;
    if (result < 0) {
      gaveUp = true;
      break;
    }
    const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(data);
    for (uint32_t group = 0; group <= groups; ++group) {
      // A positive result is one more than the highest group set, so groups at or past it took no
      // part; unmatched groups below it hold PCRE2_UNSET.
      const bool success = static_cast<int>(group) < result && vector[2 * group] != PCRE2_UNSET;
      matches += Span(success, vector[2 * group], vector[2 * group + 1]) + " ";
    }
    matches += "; ";
    const std::optional<size_t> next = NextSearchStart(c.Subject, start, vector[0], vector[1]);
    if (!next) break;
    start = *next;
  }
  // Reached on every path after a successful compile, including a search that gave up.
  pcre2_match_data_free(data);
  pcre2_code_free(code);
  if (gaveUp) return std::nullopt;
  return matches;
}

// Patterns without an Oniguruma rewrite are never compiled. Oniguruma takes and returns byte
// offsets, which are twice the UTF-16 units here.
std::optional<std::string> OnigurumaFindAll(const TPeerCase& c) {
  const std::optional<std::u16string> pattern = OnigurumaPattern(c.Pattern);
  if (!pattern || !OnigurumaReady()) return std::nullopt;
  OnigRegex regex = nullptr;
  OnigErrorInfo info;
  const auto* patternStart = reinterpret_cast<const OnigUChar*>(pattern->data());
  // The end pointer is given in bytes: pattern size × 2 past the start.
  if (onig_new(&regex, patternStart, patternStart + pattern->size() * 2, OnigurumaOptions(c.Flags),
               ONIG_ENCODING_UTF16_LE, ONIG_SYNTAX_PERL_NG, &info) != ONIG_NORMAL) {
    return std::nullopt;
  }
  // From here the regex and region are freed on every return, including the null returned after a
  // failed search.
  const std::unique_ptr<OnigRegexType, decltype(&onig_free)> ownedRegex(regex, onig_free);
  const std::unique_ptr<OnigRegion, void (*)(OnigRegion*)> region(onig_region_new(),
                                                                  [](OnigRegion* r) { onig_region_free(r, 1); });
  const int groups = c.WholeMatchOnly ? 0 : onig_number_of_captures(regex);
  const auto* subject = reinterpret_cast<const OnigUChar*>(c.Subject.data());
  const OnigUChar* subjectEnd = subject + c.Subject.size() * 2;
  std::string matches;
  size_t start = 0;
  // Same bounds as the PCRE2 loop, so both peers record at most MaxMatches matches.
  for (int count = 0; count < c.MaxMatches && start <= c.Subject.size(); ++count) {
    // \G stands at the search start, as in PCRE2 with a start offset.
    const int result =
        onig_search(regex, subject, subjectEnd, subject + start * 2, subjectEnd, region.get(), ONIG_OPTION_NONE);
    if (result == ONIG_MISMATCH) break;
    // Any negative result other than a mismatch makes the answer null and discards the matches
    // found so far.
    if (result < 0) return std::nullopt;
    for (int group = 0; group <= groups; ++group) {
      // A group beyond num_regs, or one with no position, counts as not taking part.
      const bool success = group < region->num_regs && region->beg[group] != ONIG_REGION_NOTPOS;
      matches += Span(success, UnitsAt(region->beg[group]), UnitsAt(region->end[group])) + " ";
    }
    matches += "; ";
    // Byte offsets are turned into units before stepping, so NextSearchStart sees the same numbers
    // as in the PCRE2 loop.
    const std::optional<size_t> next = NextSearchStart(c.Subject, start, UnitsAt(region->beg[0]), UnitsAt(region->end[0]));
    if (!next) break;
    start = *next;
  }
  return matches;
}

}  // namespace mxre
