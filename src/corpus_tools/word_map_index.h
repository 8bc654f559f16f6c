// Finds the position of a word identifier in a corpus word map: the lowest
// position whose wfuID equals it, as a walk of the map from its start would.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "corpus/word_and_freq.h"

namespace vardex {

class WordMapIndex {
public:
  WordMapIndex() = default;
  explicit WordMapIndex(const std::vector<TWordAndFreq>& wordMap) { Build(wordMap); }
  void Build(const std::vector<TWordAndFreq>& wordMap) {
    m_pos.clear();
    m_pos.reserve(wordMap.size() * 2);
    for (size_t p = 0; p < wordMap.size(); ++p) m_pos.try_emplace(wordMap[p].wfuID, static_cast<int32_t>(p));
  }
  // The 0-based position, or -1 when the word map does not hold the identifier.
  int32_t Find(uint32_t id) const {
    auto it = m_pos.find(id);
    return it == m_pos.end() ? -1 : it->second;
  }

private:
  std::unordered_map<uint32_t, int32_t> m_pos;
};

// Reads the whole word map of an open corpus (empty when it has none).
class TBinaryDoc;
bool ReadWordMap(TBinaryDoc& doc, std::vector<TWordAndFreq>& wordMap);

}  // namespace vardex
