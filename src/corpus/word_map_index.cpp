/*
 * Loads a corpus's word map into the caller's vector; a missing map gives true, a reported problem
 * or failed read false, both with it empty.
 */
#include "corpus/word_map_index.h"

#include "corpus/binary_doc.h"

namespace vardex {

bool ReadWordMap(TBinaryDoc& doc, std::vector<TWordAndFreq>& wordMap) {
  wordMap.clear();
  if (!doc.BagOfWordsProblem().empty()) return false;
  int w = doc.GetLDAWordmapBinarySize();
  if (w <= 0) return true;
  wordMap.resize(static_cast<size_t>(w));
  if (!doc.GetLDAWordmapBinary(wordMap.data(), w)) {
    wordMap.clear();
    return false;
  }
  return true;
}

}  // namespace vardex
