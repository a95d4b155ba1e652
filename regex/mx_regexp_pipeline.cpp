// The expression object's hold on the stages: it owns the match state and
// the compiled form, and runs parser -> NFA builder -> search optimiser ->
// match engine. Covered through tests/regex/mx_regexp_test.cpp and
// tests/regex/match_test.cpp.
#include "regex/compiled_form.h"
#include "regex/match_state.h"
#include "regex/mx_regexp.h"
#include "regex/nfa.h"
#include "regex/parser.h"
#include "regex/search_plan.h"

namespace mxre {

TMxRegExp::TMxRegExp()
    : options_(MxRegExpDefaultOptions), state_(std::make_unique<TREMatchState>(*this, expression_, OnCallout)) {}

TMxRegExp::~TMxRegExp() {
  // The program refers to the leaves, so it goes first.
  ClearCompiledForm();
}

void TMxRegExp::BuildCompiledForm() {
  if (!compiledForm_) compiledForm_ = std::make_unique<TRECompiledForm>(*state_);
  TREParser parser(*state_, expression_, options_, Optimize);
  parser.Parse();
  TRENFA nfa(*state_, compiledForm_->Program);
  nfa.Compile(parser);
  OptimizeProgram(compiledForm_->Program, state_->Groups, Optimize, compiledForm_->Plan);
  compiledForm_->Engine.ClearMemo();
}

void TMxRegExp::ClearCompiledForm() {
  if (compiledForm_) compiledForm_->Program.Clear();
}

bool TMxRegExp::RunEngine(const char16_t* start) { return compiledForm_ && compiledForm_->Engine.Match(start); }

void TMxRegExp::ClearMatchMemo() {
  if (compiledForm_) compiledForm_->Engine.ClearMemo();
}

}  // namespace mxre
