#pragma once
#include <cstdint>
#include <vector>

namespace mxre {

// Hash table of 64-bit keys (with a value each) for the match engine's memo:
// open addressing with linear probing, so an insert does not allocate, and
// a generation stamp per slot, so clearing costs nothing however big the
// table grew.
template <class TValue>
class TREMemoTable {
 public:
  // The value stored under key, or nullptr.
  TValue* Find(uint64_t key) {
    if (slots_.empty()) return nullptr;
    for (size_t i = Home(key);; i = (i + 1) & mask_) {
      TSlot& slot = slots_[i];
      if (slot.Stamp != stamp_) return nullptr;
      if (slot.Key == key) return &slot.Value;
    }
  }
  // Adds key with value; false (and nothing changed) when key is present.
  bool Insert(uint64_t key, const TValue& value = TValue{}) {
    if ((size_ + 1) * 2 > slots_.size()) Grow();
    for (size_t i = Home(key);; i = (i + 1) & mask_) {
      TSlot& slot = slots_[i];
      if (slot.Stamp != stamp_) {
        slot.Stamp = stamp_;
        slot.Key = key;
        slot.Value = value;
        ++size_;
        return true;
      }
      if (slot.Key == key) return false;
    }
  }
  // Sets the value under key, adding it when absent.
  void Set(uint64_t key, const TValue& value) {
    if (TValue* found = Find(key)) {
      *found = value;
    } else {
      Insert(key, value);
    }
  }
  bool Contains(uint64_t key) { return Find(key) != nullptr; }
  void Clear() {
    // A big table that was mostly empty is given up, so that the scattered
    // entries of the next small search stay in the cache.
    if (slots_.size() > 4096 && size_ * 16 < slots_.size()) {
      std::vector<TSlot>().swap(slots_);
      mask_ = 0;
      size_ = 0;
      stamp_ = 1;
      return;
    }
    size_ = 0;
    if (++stamp_ == 0) {
      for (TSlot& slot : slots_) slot.Stamp = 0;
      stamp_ = 1;
    }
  }
  size_t Size() const { return size_; }
  size_t Bytes() const { return slots_.capacity() * sizeof(TSlot); }

 private:
  struct TSlot {
    uint64_t Key = 0;
    uint32_t Stamp = 0;
    TValue Value{};
  };

  size_t Home(uint64_t key) const {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    return static_cast<size_t>(key) & mask_;
  }

  void Grow() {
    std::vector<TSlot> old;
    old.swap(slots_);
    const uint32_t oldStamp = stamp_;
    slots_.assign(old.empty() ? 64 : old.size() * 2, TSlot{});
    mask_ = slots_.size() - 1;
    stamp_ = 1;
    size_ = 0;
    for (const TSlot& slot : old) {
      if (slot.Stamp == oldStamp) Insert(slot.Key, slot.Value);
    }
  }

  std::vector<TSlot> slots_;
  size_t mask_ = 0;
  size_t size_ = 0;
  uint32_t stamp_ = 1;
};

}  // namespace mxre
