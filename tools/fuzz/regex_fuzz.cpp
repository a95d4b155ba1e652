// Compiles a random pattern with random options and matches it against a
// random subject: every match of the subject (Exec, then ExecNext), Replace
// and Split. Syntax errors and the engine's run-time limits are expected
// outcomes; anything else (a crash, a sanitizer report, a hang) is a fault.
//
// Input layout: byte 0 = option bits, byte 1 = pattern length in units
// (its top two bits pick the Optimize setting), then the pattern, then the
// subject, each unit from two bytes (so surrogates and every BMP character
// occur). Under an Optimize setting other than opNone the matches found
// must be those of opNone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "regex/errors.h"
#include "regex/mx_regexp.h"

namespace {

// Short subjects keep patterns the memo cannot help (back references,
// recursion) from running for minutes.
constexpr size_t MaxSubjectUnits = 40;
constexpr int MaxMatches = 64;
// Limits far below the defaults, so that a runaway pattern ends in
// milliseconds with the limit error instead of stalling the fuzzer.
constexpr uint64_t FuzzMatchLimit = 200'000;
constexpr size_t FuzzMemoryLimit = size_t{16} << 20;

std::u16string TakeUnits(const uint8_t*& data, const uint8_t* end, size_t count) {
  std::u16string text;
  while (text.size() < count && end - data >= 2) {
    // Bias towards ASCII so that syntax is hit often.
    const char16_t unit = data[1] < 0x80 ? data[0] : static_cast<char16_t>(data[0] | (data[1] << 8));
    text.push_back(unit);
    data += 2;
  }
  return text;
}

// Every match of the subject (index and length of group 0), at most
// MaxMatches of them.
std::vector<int> FindAll(mxre::TMxRegExp& regExp, const std::u16string& subject) {
  std::vector<int> found;
  for (bool ok = regExp.Exec(subject); ok && found.size() < 2 * static_cast<size_t>(MaxMatches); ok = regExp.ExecNext()) {
    found.push_back(regExp.Groups()[0].GetIndex());
    found.push_back(regExp.Groups()[0].GetLength());
    for (int i = 0; i <= regExp.GetGroupCount(); ++i) regExp.Groups()[i].GetStrings();
  }
  return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t* end = data + size;
  const uint16_t optionBits = static_cast<uint16_t>((data[0] << 1) & 0x3FE);
  const size_t patternUnits = data[1] & 0x3F;  // up to 63 units
  const auto optimize = static_cast<mxre::TOptimizeKind>(data[1] >> 6);
  data += 2;
  const std::u16string pattern = TakeUnits(data, end, patternUnits);
  const std::u16string subject = TakeUnits(data, end, MaxSubjectUnits);
  try {
    mxre::TMxRegExp regExp;
    regExp.Optimize = optimize;
    regExp.SetOptionSet(mxre::TREOptions::FromBits(optionBits));
    regExp.SetExpression(pattern);
    regExp.SetMatchLimit(FuzzMatchLimit);
    regExp.SetMemoryLimit(FuzzMemoryLimit);
    const std::vector<int> found = FindAll(regExp, subject);
    if (optimize != mxre::opNone) {
      mxre::TMxRegExp plain;
      plain.Optimize = mxre::opNone;
      plain.SetOptionSet(regExp.GetOptionSet());
      plain.SetExpression(pattern);
      plain.SetMatchLimit(FuzzMatchLimit);
      plain.SetMemoryLimit(FuzzMemoryLimit);
      if (FindAll(plain, subject) != found) std::abort();
    }
    regExp.Replace(subject, u"[$&|$1|${n}|$+]");
    std::vector<std::u16string> parts;
    regExp.Split(subject, parts);
  } catch (const mxre::EMxRegExp&) {
  }
  return 0;
}
