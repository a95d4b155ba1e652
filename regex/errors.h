#pragma once
#include <stdexcept>
#include <string>

#include "regex/wide_text.h"

namespace mxre {

// Base of every exception the engine raises. what() is UTF-8; Message() is the
// same text in UTF-16 for callers that work in the engine's own text form.
class EMxRegExp : public std::runtime_error {
 public:
  explicit EMxRegExp(const std::string& utf8Message);
  explicit EMxRegExp(const WideString& message);
  const WideString& Message() const noexcept { return message_; }

 private:
  WideString message_;
};

// Misuse of an object at run time (ExecNext before Exec, group out of range).
class EMxRegExpRuntime : public EMxRegExp {
 public:
  using EMxRegExp::EMxRegExp;
};

// A syntax error in a pattern; the text carries the pattern with " <-- ".
class EMxRegExpCompile : public EMxRegExp {
 public:
  using EMxRegExp::EMxRegExp;
};

// Raises EMxRegExpRuntime with the message: the one way the stages report
// misuse and run-time limits.
[[noreturn]] void RaiseRuntimeError(const std::string& utf8Message);

}  // namespace mxre
