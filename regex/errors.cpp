// The engine's exception classes; covered by tests/regex/mx_regexp_test.cpp.
#include "regex/errors.h"

namespace mxre {

EMxRegExp::EMxRegExp(const std::string& utf8Message)
    : std::runtime_error(utf8Message), message_(Utf8ToWideReplacingInvalid(utf8Message)) {}

EMxRegExp::EMxRegExp(const WideString& message) : std::runtime_error(WideToUtf8(message)), message_(message) {}

void RaiseRuntimeError(const std::string& utf8Message) { throw EMxRegExpRuntime(utf8Message); }

}  // namespace mxre
