#pragma once
#include "regex/compiled_form.h"
#include "regex/match_state.h"
#include "regex/mx_regexp.h"

namespace mxre {

// The working state and compiled form of an expression, which the public
// class keeps to itself; for tests of the stages only.
struct TREStageAccess {
  static TREMatchState& State(TMxRegExp& regExp) { return *regExp.state_; }
  // Null before the first compilation.
  static const TRECompiledForm* CompiledForm(const TMxRegExp& regExp) { return regExp.compiledForm_.get(); }
  static const TREProgram& Program(const TMxRegExp& regExp) { return regExp.compiledForm_->Program; }
  static const TRESearchPlan& Plan(const TMxRegExp& regExp) { return regExp.compiledForm_->Plan; }
};

}  // namespace mxre
