// Where the bag-of-words record of every document number lies in a corpus
// file, found in one walk of the section: the exports that write documents
// in number order read each bag directly instead of walking the section
// from its first record for every document. Holds 12 bytes per number, not
// the bags themselves.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vardex {

class TBinaryDoc;

class BagRecordIndex {
public:
  // Walks the section of `doc` (which must not be walked meanwhile) and
  // remembers the first record of every docid in [0, limit). Throws
  // std::runtime_error when a record cannot be read or the file not opened.
  BagRecordIndex(TBinaryDoc& doc, int limit);
  ~BagRecordIndex();
  BagRecordIndex(const BagRecordIndex&) = delete;
  BagRecordIndex& operator=(const BagRecordIndex&) = delete;

  // The words of document `docid` in stored order (none when no record
  // has that docid). Safe to call from several threads at once.
  bool Read(int docid, std::vector<uint32_t>& words) const;

private:
  std::vector<int64_t> m_offset;  // file offset of the words, -1: no record
  std::vector<int32_t> m_size;
  int m_fd = -1;
};

}  // namespace vardex
