#pragma once
#include "regex/match_engine.h"
#include "regex/program.h"

namespace mxre {

// What compiling an expression leaves behind: the program and the matcher
// that runs it over the expression's match state.
struct TRECompiledForm {
  explicit TRECompiledForm(TREMatchState& state) : Engine(state, Program) {}

  TREProgram Program;
  TREMatchEngine Engine;
};

}  // namespace mxre
