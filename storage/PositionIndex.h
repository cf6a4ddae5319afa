#pragma once
// A hash index from keys to positions in their owner's storage: the keys
// themselves stay where they are (a vector of lines, of names) and are
// fetched through keyOf(position) when a hash matches. Open addressing over
// one flat array, because the program looks up a key for every line of every
// report and a node per entry would cost a cache miss or two each time.
//
// Traits give the hash and the equality of keys (exact bytes, or letter case
// folded); the first position added under a key is the one found.
#include <cstdint>
#include <functional>
#include <utility>
#include <string_view>
#include <vector>

#include "storage/CaseFold.h"

struct TExactKeys {
  static uint64_t Hash(std::string_view s) { return BytesHash(s); }
  static bool Equal(std::string_view a, std::string_view b) { return a == b; }
};

struct TFoldedKeys {
  static uint64_t Hash(std::string_view s) { return FoldedHash(s); }
  static bool Equal(std::string_view a, std::string_view b) { return SameFolded(a, b); }
};

template <class Keys>
class TPositionIndex {
 public:
  void Clear() {
    std::vector<TSlot>().swap(slots_);
    used_ = 0;
  }

  // The slot holding the position recorded for key, or nullptr.
  template <class KeyOf>
  int* Lookup(std::string_view key, const KeyOf& keyOf) {
    return const_cast<int*>(std::as_const(*this).LookupSlot(key, keyOf));
  }

  template <class KeyOf>
  int Find(std::string_view key, const KeyOf& keyOf) const {
    const int* slot = LookupSlot(key, keyOf);
    return slot ? *slot : -1;
  }

  // Records position for key unless the key has one already (first wins);
  // gives the position the key has afterwards.
  template <class KeyOf>
  int Add(int position, std::string_view key, const KeyOf& keyOf) {
    const uint64_t hash = Keys::Hash(key);
    if (const int* known = LookupSlot(hash, key, keyOf)) return *known;
    if ((used_ + 1) * 2 > slots_.size()) Grow((used_ + 1) * 2);
    Place({hash, position});
    ++used_;
    return position;
  }

  // Room for count keys, so that adding them does not grow the table again
  // and again.
  void Reserve(size_t count) {
    if (count * 2 > slots_.size()) Grow(count * 2);
  }

 private:
  struct TSlot {
    uint64_t hash = 0;
    int position = -1;
  };

  template <class KeyOf>
  const int* LookupSlot(std::string_view key, const KeyOf& keyOf) const {
    if (slots_.empty()) return nullptr;
    return LookupSlot(Keys::Hash(key), key, keyOf);
  }

  template <class KeyOf>
  const int* LookupSlot(uint64_t hash, std::string_view key, const KeyOf& keyOf) const {
    if (slots_.empty()) return nullptr;
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const TSlot& slot = slots_[i];
      if (slot.position < 0) return nullptr;
      if (slot.hash == hash && Keys::Equal(keyOf(slot.position), key)) return &slot.position;
    }
  }

  void Place(TSlot entry) {
    const size_t mask = slots_.size() - 1;
    size_t i = entry.hash & mask;
    while (slots_[i].position >= 0) i = (i + 1) & mask;
    slots_[i] = entry;
  }

  // To a power of two of at least 16 slots, and of at least wanted.
  void Grow(size_t wanted) {
    size_t size = slots_.empty() ? 16 : slots_.size() * 2;
    while (size < wanted) size *= 2;
    std::vector<TSlot> old;
    old.swap(slots_);
    slots_.assign(size, TSlot{});
    for (const TSlot& s : old) {
      if (s.position >= 0) Place(s);
    }
  }

  std::vector<TSlot> slots_;
  size_t used_ = 0;
};
