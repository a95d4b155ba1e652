// The connection between the expression object and the compiler and matcher
// stages: parser -> NFA builder -> search optimiser -> match engine.
#include "regex/match_engine.h"
#include "regex/mx_regexp.h"
#include "regex/nfa.h"
#include "regex/parser.h"

namespace mxre {

void TMxRegExp::BuildCompiledForm() {
  if (!Engine) Engine = std::make_shared<TREMatchEngine>(*this);
  TREParser parser(*this, expression_);
  parser.Parse();
  TRENFA nfa(*this, *Engine);
  nfa.Compile(parser);
  Engine->Optimize();
}

// The graph refers to the leaves, so it goes before them.
void TMxRegExp::ClearCompiledForm() {
  if (Engine) Engine->Program.Clear();
}

bool TMxRegExp::RunEngine(const char16_t* start) { return Engine && Engine->Match(start); }

void TMxRegExp::ClearMatchMemo() {
  if (Engine) Engine->ClearMemo();
}

int TMxRegExp::GoSubDepth() const { return Engine ? Engine->GoSubDepth() : 0; }

int TMxRegExp::GoSubGroupIndex() const { return Engine ? Engine->GoSubGroupIndex() : 0; }

}  // namespace mxre
