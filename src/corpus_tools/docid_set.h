// A set of document identifiers: a bit per docid for the usual dense
// numbering 0, 1, 2, ..., a hash set for docids far outside it.
#pragma once
#include <unordered_set>
#include <vector>

namespace vardex {

class DocidSet {
public:
  void Insert(int docid) {
    if (docid >= 0 && docid < kDense) {
      if (static_cast<size_t>(docid) >= m_bits.size()) m_bits.resize(static_cast<size_t>(docid) + 1);
      m_bits[static_cast<size_t>(docid)] = true;
    } else {
      m_other.insert(docid);
    }
  }
  bool Contains(int docid) const {
    if (docid >= 0 && docid < kDense)
      return static_cast<size_t>(docid) < m_bits.size() && m_bits[static_cast<size_t>(docid)];
    return m_other.count(docid) != 0;
  }

private:
  static constexpr int kDense = 1 << 26;
  std::vector<bool> m_bits;
  std::unordered_set<int> m_other;
};

}  // namespace vardex
