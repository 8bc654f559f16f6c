// Finds the position of a word identifier in a corpus word map: the lowest
// position whose wfuID equals it, as a walk of the map from its start would.
// An open-addressing table: exports look up every token of a corpus.
#pragma once
#include <cstdint>
#include <vector>

#include "corpus/word_and_freq.h"

namespace vardex {

class WordMapIndex {
public:
  WordMapIndex() = default;
  explicit WordMapIndex(const std::vector<TWordAndFreq>& wordMap) { Build(wordMap); }
  void Build(const std::vector<TWordAndFreq>& wordMap) {
    size_t capacity = 16;
    while (capacity < wordMap.size() * 2) capacity <<= 1;
    m_mask = capacity - 1;
    m_slots.assign(capacity, Slot{0, -1});
    for (size_t p = 0; p < wordMap.size(); ++p) {
      const uint32_t id = wordMap[p].wfuID;
      for (size_t i = Hash(id);; i = (i + 1) & m_mask) {
        if (m_slots[i].pos < 0) {
          m_slots[i] = Slot{id, static_cast<int32_t>(p)};
          break;
        }
        if (m_slots[i].id == id) break;  // the lowest position stays
      }
    }
  }
  // The 0-based position, or -1 when the word map does not hold the identifier.
  int32_t Find(uint32_t id) const {
    if (m_slots.empty()) return -1;
    for (size_t i = Hash(id);; i = (i + 1) & m_mask) {
      const Slot& s = m_slots[i];
      if (s.pos < 0) return -1;
      if (s.id == id) return s.pos;
    }
  }

private:
  struct Slot {
    uint32_t id;
    int32_t pos;  // -1: empty
  };
  size_t Hash(uint32_t id) const { return (static_cast<uint64_t>(id) * 0x9E3779B97F4A7C15ull >> 32) & m_mask; }
  std::vector<Slot> m_slots;
  size_t m_mask = 0;
};

// Reads the whole word map of an open corpus (empty when it has none).
class TBinaryDoc;
bool ReadWordMap(TBinaryDoc& doc, std::vector<TWordAndFreq>& wordMap);

}  // namespace vardex
