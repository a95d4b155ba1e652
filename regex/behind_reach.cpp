// The reach of a look-behind body whose length depends on back references;
// covered by tests/regex/match_limits_test.cpp.
#include "regex/behind_reach.h"

#include <algorithm>
#include <vector>

#include "regex/nfa.h"
#include "regex/reference_codes.h"
#include "regex/repeat_count.h"

namespace mxre {

namespace {

// Characters plus references, each reference as long as the longest capture
// it may compare with.
struct TReach {
  int Fixed = 0;
  int References = 0;
};

class TBehindReachScan {
 public:
  explicit TBehindReachScan(const TGroupCollection& groups) : groups_(groups) {}

  std::optional<TReach> Scan(const TRECode* code);
  // Groups the body's references compare with.
  std::vector<int> Referenced;
  // Groups captured inside the body with the most characters each can hold
  // (-1: no bound), by group index.
  std::vector<std::pair<int, int>> Captured;

 private:
  std::optional<TReach> ScanLeaf(const TRECode* code);
  std::optional<TReach> ScanRepeat(const TREBinCode* node);

  const TGroupCollection& groups_;
};

std::optional<TReach> Sum(std::optional<TReach> a, std::optional<TReach> b) {
  if (!a || !b) return std::nullopt;
  return TReach{AddCapped(a->Fixed, b->Fixed), AddCapped(a->References, b->References)};
}

// Either side may be taken: the larger of each part bounds both.
std::optional<TReach> Either(std::optional<TReach> a, std::optional<TReach> b) {
  if (!a || !b) return std::nullopt;
  return TReach{std::max(a->Fixed, b->Fixed), std::max(a->References, b->References)};
}

std::optional<TReach> TBehindReachScan::ScanLeaf(const TRECode* code) {
  switch (code->Kind()) {
    case TRECodeKind::Reference:
      Referenced.push_back(static_cast<const TREReferenceCode*>(code)->GetGroupNumber());
      return TReach{0, 1};
    case TRECodeKind::NamedReference:
      for (int index : groups_.EnumIndexOfName(static_cast<const TRENamedReferenceCode*>(code)->GetGroupName())) {
        Referenced.push_back(index);
      }
      return TReach{0, 1};
    default: {
      const int length = code->GetCharLength();
      if (length < 0) return std::nullopt;
      return TReach{length, 0};
    }
  }
}

std::optional<TReach> TBehindReachScan::ScanRepeat(const TREBinCode* node) {
  const std::optional<TReach> body = Scan(node->Left);
  if (!body) return std::nullopt;
  if (body->Fixed == 0 && body->References == 0) return body;
  if (node->Max >= UnboundedRepeat) return std::nullopt;
  return TReach{MulCapped(body->Fixed, node->Max), MulCapped(body->References, node->Max)};
}

std::optional<TReach> TBehindReachScan::Scan(const TRECode* code) {
  if (code == nullptr) return TReach{};
  const TREBinCode* node = AsBinCode(code);
  if (node == nullptr) return ScanLeaf(code);
  switch (node->Operator) {
    case opConcat:
      return Sum(Scan(node->Left), Scan(node->Right));
    case opUnion:
    case opIfThen:
      return Either(Scan(node->Left), Scan(node->Right));
    case opGroup: {
      const std::optional<TReach> body = Scan(node->Left);
      const bool fixed = body && body->References == 0;
      Captured.emplace_back(node->GroupIndex, fixed ? body->Fixed : -1);
      return body;
    }
    case opStar:
    case opPlus:
    case opBound:
    case opLoop:
      return ScanRepeat(node);
    case opNoBackTrack:
    case opKeepPattern:
      return Scan(node->Left);
    case opIfMatch:
      // The condition is zero-width; only its captures and references count.
      Scan(node->Left);
      return Scan(node->Right);
    case opAheadMatch:
    case opAheadNoMatch:
    case opBehindMatch:
    case opBehindNoMatch:
    case opDefine:
      Scan(node->Left);
      return TReach{};
    case opGoSub:
      return std::nullopt;
    default:
      return TReach{};
  }
}

}  // namespace

std::optional<TREBehindReach> BehindReachOf(const TRECode* body, const TGroupCollection& groups) {
  TBehindReachScan scan(groups);
  const std::optional<TReach> reach = scan.Scan(body);
  if (!reach) return std::nullopt;
  TREBehindReach result;
  result.Fixed = reach->Fixed;
  result.References = reach->References;
  // A group captured inside the body may be compared with its new capture,
  // whose length only its own bound limits.
  for (const auto& [group, longest] : scan.Captured) {
    if (std::find(scan.Referenced.begin(), scan.Referenced.end(), group) == scan.Referenced.end()) continue;
    if (longest < 0) return std::nullopt;
    result.InnerLongest = std::max(result.InnerLongest, longest);
  }
  std::sort(scan.Referenced.begin(), scan.Referenced.end());
  scan.Referenced.erase(std::unique(scan.Referenced.begin(), scan.Referenced.end()), scan.Referenced.end());
  result.Groups = std::move(scan.Referenced);
  return result;
}

}  // namespace mxre
