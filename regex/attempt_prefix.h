#pragma once
#include <bitset>
#include <vector>

#include "regex/program.h"
#include "regex/wide_text.h"

namespace mxre {

// The units an attempt's first steps take, offset by offset from where it
// starts, when those steps come one after another at fixed offsets
// ('\d{4}-\d{2}' then one of 'WARN' and 'ERROR'). A start whose units fail
// them cannot match, so no attempt is set up there. The offsets hold while
// every step takes one unit per character, which is so as long as no
// surrogate comes: at the first one the filter lets the attempt decide.
class TREAttemptPrefix {
 public:
  // From the program's entry; empty when its first step is no such test.
  void Build(const TREProgram& program);
  bool IsEmpty() const { return small_.empty(); }
  // Whether an attempt at p may match as far as the prefix tells.
  bool Admits(const char16_t* p, const char16_t* end) const {
    const long count = static_cast<long>(small_.size()) < end - p ? static_cast<long>(small_.size()) : end - p;
    for (long i = 0; i < count; ++i) {
      const char16_t unit = p[i];
      if (unit < 256) {
        if (!small_[i][unit]) return false;
      } else if (IsSurrogate(unit)) {
        return true;
      } else if (!wide_[i]) {
        return false;
      }
    }
    return true;
  }

 private:
  bool AddCode(const TRECode* code);
  void AddText(const WideString& text);
  void AddAlternatives(const TRENFAState* t);
  void Trim();

  // Per offset: the units below 256 allowed there, and whether units of
  // 256 and above may be.
  std::vector<std::bitset<256>> small_;
  std::vector<bool> wide_;
};

}  // namespace mxre
