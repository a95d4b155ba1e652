/*
 * Wraps this engine, Oniguruma, and PCRE2 interpreted and JIT-compiled behind TFindAll: each
 * constructor compiles the pattern, and Count searches again from the position NextSearchStart
 * gives after each match. MakeFindAll picks the wrapper for a TEngineKind. A pattern that fails to
 * compile is reported on stderr, and that wrapper's Count returns -1. StartEngines must run before
 * any Oniguruma wrapper is built.
 */
#include "find_all_engines.h"

// The width must be set before pcre2.h is included; at 16, PCRE2_SPTR points to 16-bit units, so
// PCRE2 offsets below are UTF-16 units.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <oniguruma.h>
#include <pcre2.h>

#include <cstdio>

#include "regex/mx_regexp.h"

namespace {

// Start of the next search after the match [start, end).
size_t NextSearchStart(const std::u16string& subject, size_t start, size_t end) {
  // A match [3, 8) resumes at 8; an empty match at 5 resumes at 6, or at 7 when units 5 and 6 form
  // a surrogate pair, so no search starts inside a code point.
  if (end > start) return end;
  const bool pair = end + 1 < subject.size() && subject[end] >= 0xD800 && subject[end] <= 0xDBFF &&
                    subject[end + 1] >= 0xDC00 && subject[end + 1] <= 0xDFFF;
  return end + (pair ? 2 : 1);
}

void ReportCompileFailure(const char* engine, const std::u16string& pattern, const std::string& message) {
  std::fprintf(stderr, "%s cannot compile /%s/: %s\n", engine, mxre::WideToUtf8(pattern).c_str(), message.c_str());
}

class TOwnFindAll final : public TFindAll {
 public:
  TOwnFindAll(const std::u16string& pattern, bool ignoreCase, bool ignoreWidth) {
    regExp_.SetExpression(pattern);
    regExp_.SetIgnoreCase(ignoreCase);
    regExp_.SetIgnoreWidth(ignoreWidth);
    // Compiling now keeps the compile out of the first timed or measured run.
    regExp_.Compile();
  }
  int Count(const std::u16string& subject) override {
    int count = 0;
    // The subject outlives the search: no copy of it is needed.
    for (bool found = regExp_.ExecView(subject); found; found = regExp_.ExecNext()) ++count;
    return count;
  }

 private:
  mxre::TMxRegExp regExp_;
};

class TOnigurumaFindAll final : public TFindAll {
 public:
  TOnigurumaFindAll(const std::u16string& pattern, bool ignoreCase) {
    OnigErrorInfo info;
    const auto* begin = reinterpret_cast<const OnigUChar*>(pattern.data());
    // Oniguruma takes byte pointers, so size() * 2 turns UTF-16 units into bytes, read as
    // UTF-16LE.
    const int result =
        onig_new(&regex_, begin, begin + pattern.size() * 2, ignoreCase ? ONIG_OPTION_IGNORECASE : ONIG_OPTION_NONE,
                 ONIG_ENCODING_UTF16_LE, ONIG_SYNTAX_PERL_NG, &info);
    if (result != ONIG_NORMAL) {
      OnigUChar message[ONIG_MAX_ERROR_MESSAGE_LEN];
      onig_error_code_to_str(message, result, &info);
      ReportCompileFailure("Oniguruma", pattern, reinterpret_cast<const char*>(message));
      // A null regex_ makes Count return -1.
      regex_ = nullptr;
    }
  }
  ~TOnigurumaFindAll() override {
    // The second argument frees the region struct as well, whether or not the pattern compiled.
    onig_region_free(region_, 1);
    if (regex_ != nullptr) onig_free(regex_);
  }
  int Count(const std::u16string& subject) override {
    if (regex_ == nullptr) return -1;
    const auto* begin = reinterpret_cast<const OnigUChar*>(subject.data());
    const auto* end = begin + subject.size() * 2;
    size_t at = 0;
    int count = 0;
    // The <= lets an empty match at the very end of the subject be counted.
    while (at <= subject.size()) {
      const auto found = onig_search(regex_, begin, end, begin + at * 2, end, region_, ONIG_OPTION_NONE);
      if (found == ONIG_MISMATCH) break;
      if (found < 0) return -1;
      ++count;
      // Oniguruma reports byte offsets in the reused region_, and halving them gives the unit
      // positions NextSearchStart works in.
      at = NextSearchStart(subject, region_->beg[0] / 2, region_->end[0] / 2);
    }
    return count;
  }

 private:
  regex_t* regex_ = nullptr;
  OnigRegion* region_ = onig_region_new();
};

class TPcre2FindAll final : public TFindAll {
 public:
  TPcre2FindAll(const std::u16string& pattern, bool ignoreCase, bool jit) : jit_(jit) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                          PCRE2_UTF | PCRE2_UCP | (ignoreCase ? PCRE2_CASELESS : 0), &error, &offset, nullptr);
    // A JIT compile failure reuses `error`, so its code goes to the same report below.
    if (code_ != nullptr && jit_) error = pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE);
    if (code_ == nullptr || error < 0) {
      PCRE2_UCHAR message[256];
      pcre2_get_error_message(error, message, 256);
      std::string text;
      // Each 16-bit unit of the message is narrowed to one char.
      for (const PCRE2_UCHAR* unit = message; *unit != 0; ++unit) text += static_cast<char>(*unit);
      ReportCompileFailure(jit_ ? "PCRE2 JIT" : "PCRE2", pattern, text);
      pcre2_code_free(code_);
      code_ = nullptr;
      return;
    }
    // The match data is sized from the pattern and reused by every search; the context carries the
    // JIT stack.
    data_ = pcre2_match_data_create_from_pattern(code_, nullptr);
    context_ = pcre2_match_context_create(nullptr);
    if (jit_) {
      // The default 32 KB machine stack is too small for some nested
      // repeats; the interpreter has its own heap limit.
      stack_ = pcre2_jit_stack_create(32 * 1024, 1024 * 1024, nullptr);
      pcre2_jit_stack_assign(context_, nullptr, stack_);
    }
  }
  ~TPcre2FindAll() override {
    pcre2_jit_stack_free(stack_);
    pcre2_match_context_free(context_);
    pcre2_match_data_free(data_);
    pcre2_code_free(code_);
  }
  int Count(const std::u16string& subject) override {
    if (code_ == nullptr) return -1;
    const auto* text = reinterpret_cast<PCRE2_SPTR>(subject.data());
    PCRE2_SIZE at = 0;
    int count = 0;
    while (at <= subject.size()) {
      // The subjects are well-formed UTF-16: no validity check, as this
      // engine makes none.
      const int result = jit_ ? pcre2_jit_match(code_, text, subject.size(), at, 0, data_, context_)
                              : pcre2_match(code_, text, subject.size(), at, PCRE2_NO_UTF_CHECK, data_, context_);
      if (result == PCRE2_ERROR_NOMATCH) break;
      if (result < 0) return -1;
      ++count;
      const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(data_);
      // ovector[0] and [1] are the match's start and end in UTF-16 units.
      at = NextSearchStart(subject, vector[0], vector[1]);
    }
    return count;
  }

 private:
  bool jit_;
  pcre2_code* code_ = nullptr;
  pcre2_match_data* data_ = nullptr;
  pcre2_match_context* context_ = nullptr;
  pcre2_jit_stack* stack_ = nullptr;
};

}  // namespace

std::unique_ptr<TFindAll> MakeFindAll(TEngineKind kind, const std::u16string& pattern, bool ignoreCase,
                                      bool ignoreWidth) {
  switch (kind) {
    case TEngineKind::Own:
      return std::make_unique<TOwnFindAll>(pattern, ignoreCase, ignoreWidth);
    case TEngineKind::Oniguruma:
      return std::make_unique<TOnigurumaFindAll>(pattern, ignoreCase);
    case TEngineKind::Pcre2Interpreter:
      return std::make_unique<TPcre2FindAll>(pattern, ignoreCase, false);
    case TEngineKind::Pcre2Jit:
      return std::make_unique<TPcre2FindAll>(pattern, ignoreCase, true);
  }
  // Reached only for a value outside the four enumerators.
  return nullptr;
}

void StartEngines() {
  // Only UTF-16LE is registered, the one encoding TOnigurumaFindAll compiles and searches with.
  OnigEncoding encodings[] = {ONIG_ENCODING_UTF16_LE};
  onig_initialize(encodings, 1);
}

void StopEngines() { onig_end(); }
