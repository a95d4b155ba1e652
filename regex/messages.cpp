// Filling the message texts; covered by tests/regex/mx_regexp_test.cpp.
#include "regex/messages.h"

namespace mxre {

namespace {

std::string ReplaceFirst(std::string_view format, std::string_view placeholder, std::string_view value) {
  const size_t at = format.find(placeholder);
  if (at == std::string_view::npos) return std::string(format);
  std::string result(format.substr(0, at));
  result += value;
  result += format.substr(at + placeholder.size());
  return result;
}

}  // namespace

std::string FormatMessage(std::string_view format, std::string_view argument) {
  return ReplaceFirst(format, "%s", argument);
}

std::string FormatMessage(std::string_view format, int number) {
  return ReplaceFirst(format, "%d", std::to_string(number));
}

std::string FormatMessage(std::string_view format, std::string_view first, std::string_view second) {
  // The second placeholder is searched only after the first value, so a
  // "%s" inside the first value is never filled by mistake.
  const size_t at = format.find("%s");
  if (at == std::string_view::npos) return std::string(format);
  std::string result(format.substr(0, at));
  result += first;
  result += ReplaceFirst(format.substr(at + 2), "%s", second);
  return result;
}

}  // namespace mxre
