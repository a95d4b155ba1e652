#pragma once
#include <memory>
#include <vector>

namespace mxre {

class TRECode;

enum TREOptimizeDataKind : uint8_t {
  odkNormal,
  odkLead,
  odkTail,
  odkLineHead,
  odkLineTail,
  odkTextHead,
  odkTextTail,
};

// A leaf the NFA builder found on every way through the pattern (or through
// one alternative), with where it stands relative to the attempt start.
struct TREOptimizeData {
  TRECode* Code = nullptr;
  TREOptimizeDataKind Kind = odkNormal;
  int Branch = 0;   // 0 = not inside an alternation, else the alternative's number
  int Offset = -1;  // characters from the attempt start to the leaf; -1 = not fixed
};

using TREOptimizeDataList = std::vector<const TREOptimizeData*>;

class TREOptimizeDataCollection {
 public:
  void Add(TRECode* code, TREOptimizeDataKind kind, int branch, int offset);
  void Clear() { items_.clear(); }
  void Delete(int index) { items_.erase(items_.begin() + index); }
  int GetCount() const { return static_cast<int>(items_.size()); }
  const TREOptimizeData& GetItem(int index) const { return *items_[index]; }

  // The lead records, or none when some alternative has no lead record.
  void GetLeadCode(int branchCount, TREOptimizeDataList& list) const;
  // The longest tail record of branch 0; nullptr when there is none.
  const TREOptimizeData* GetTailCode() const;
  // One literal candidate per alternative (or for the whole pattern).
  void GetAnchorCode(int branchCount, TREOptimizeDataList& list) const;

 private:
  std::vector<std::unique_ptr<TREOptimizeData>> items_;
};

}  // namespace mxre
