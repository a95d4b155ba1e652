#pragma once
#include "regex/match_engine.h"
#include "regex/program.h"
#include "regex/search_plan.h"

namespace mxre {

// What compiling an expression leaves behind: the program, the plan of its
// searches, and the matcher that runs them over the expression's match
// state.
struct TRECompiledForm {
  explicit TRECompiledForm(TREMatchState& state) : Engine(state, Program, Plan) {}

  TREProgram Program;
  TRESearchPlan Plan;
  TREMatchEngine Engine;
};

}  // namespace mxre
