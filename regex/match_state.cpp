// The match state's ownership of leaves and nodes; covered through
// tests/regex/parser_test.cpp and tests/regex/mx_regexp_test.cpp.
#include "regex/match_state.h"

#include "regex/messages.h"

namespace mxre {

TRECode* TREMatchState::ReplaceCode(const TRECode* oldCode, std::unique_ptr<TRECode> replacement) {
  for (auto& code : codeList_) {
    if (code.get() == oldCode) {
      code = std::move(replacement);
      return code.get();
    }
  }
  RaiseRuntimeError(sNotFoundOldCode);
}

void TREMatchState::ClearCodes() {
  Root = nullptr;
  codeList_.clear();
  nodeList_.clear();
}

void TREMatchState::ClearNodes() {
  Root = nullptr;
  nodeList_.clear();
}

}  // namespace mxre
