// Random patterns and subjects over ASCII, Japanese, half-width katakana,
// full-width forms and surrogate pairs, built only from constructs this
// engine and PCRE2 read the same way (see README.md for what is left out).
#pragma once

#include <array>
#include <random>
#include <string>
#include <vector>

#include "tools/regex_differential/peer_outcomes.h"

namespace mxre {

class TPeerCaseMaker {
 public:
  explicit TPeerCaseMaker(unsigned seed) : random_(seed) {}

  TPeerCase Next();

 private:
  int Pick(int count) { return static_cast<int>(random_() % static_cast<unsigned>(count)); }

  // Pattern text, and whether it may match the empty string.
  struct TPiece {
    std::u16string Text;
    bool Nullable = false;
  };

  TPiece Sequence(int depth);
  TPiece Item(int depth);
  std::u16string Leaf();
  TPiece Group(int depth);
  std::u16string Subject();

  std::mt19937 random_;
  // Groups closed so far in the pattern being made: a reference only ever
  // names one of them, so both engines see it set or unset alike.
  std::vector<int> closedGroups_;
  int openedGroups_ = 0;
  std::array<bool, 10> namedGroups_{};
  bool anyCharAllowed_ = true;
  bool emptyIterations_ = false;  // a counted repeat of what may be empty
};

}  // namespace mxre
