// The connection between the expression object and the compiler and matcher
// stages (parser, NFA builder, search optimiser, match engine). Until those
// stages are linked in here, compiling reports that plainly instead of
// pretending to match.
#include "regex/mx_regexp.h"

namespace mxre {

namespace {

constexpr const char* StagesNotConnected = "regex compiler stages are not connected yet";

}  // namespace

void TMxRegExp::BuildCompiledForm() { Error(StagesNotConnected); }

void TMxRegExp::ClearCompiledForm() {}

bool TMxRegExp::RunEngine(const char16_t*) { Error(StagesNotConnected); }

// No engine, so no memo and no active sub-routine call.
void TMxRegExp::ClearMatchMemo() {}

int TMxRegExp::GoSubDepth() const { return 0; }

int TMxRegExp::GoSubGroupIndex() const { return 0; }

}  // namespace mxre
