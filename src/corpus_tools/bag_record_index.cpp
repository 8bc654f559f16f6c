/*
 * Finds where each wanted bag lies in one walk through the document object, then serves single
 * bags by pread on a descriptor of its own. The position and size tables are filled in the
 * constructor and only read afterwards, and pread moves no shared file position, so reads do not
 * disturb each other.
 */
#include "corpus_tools/bag_record_index.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "corpus/binary_doc.h"

namespace vardex {

BagRecordIndex::BagRecordIndex(TBinaryDoc& doc, int limit) {
  const size_t n = limit > 0 ? static_cast<size_t>(limit) : 0;
  m_offset.assign(n, -1);
  m_size.assign(n, 0);
  const int records = doc.GetLDADocumentsBinaryCount();
  int64_t offset = doc.LDAOffset() + 8;  // after the marker and the count
  std::vector<uint32_t> words;
  for (int k = 0; k < records; ++k) {
    int docid = 0, size = 0;
    bool ok = k == 0 ? doc.GetLDADocumentBinaryFirst(docid, size) : doc.GetLDADocumentBinaryNext(docid, size);
    if (!ok || size < 0) throw std::runtime_error("cannot read bag-of-words record " + std::to_string(k));
    words.resize(static_cast<size_t>(size));
    if (size > 0 && !doc.GetLDADocumentBinary(words.data(), size))
      throw std::runtime_error("cannot read the words of document " + std::to_string(docid));
    // The first record of a docid wins. A repeated or out-of-range docid is still walked over,
    // because the offset must advance past it.
    if (docid >= 0 && static_cast<size_t>(docid) < n && m_offset[static_cast<size_t>(docid)] < 0) {
      m_offset[static_cast<size_t>(docid)] = offset + 8;
      m_size[static_cast<size_t>(docid)] = size;
    }
    // A 3-word record at offset 100 has its words at 108 and the next record at 120.
    offset += 8 + 4LL * size;
  }
  m_fd = ::open(doc.FileName().c_str(), O_RDONLY | O_CLOEXEC);
  if (m_fd < 0) throw std::runtime_error("cannot open " + doc.FileName());
}

BagRecordIndex::~BagRecordIndex() {
  if (m_fd >= 0) ::close(m_fd);
}

bool BagRecordIndex::Read(int docid, std::vector<uint32_t>& words) const {
  words.clear();
  if (docid < 0 || static_cast<size_t>(docid) >= m_offset.size() || m_offset[static_cast<size_t>(docid)] < 0)
    return true;
  const size_t bytes = 4 * static_cast<size_t>(m_size[static_cast<size_t>(docid)]);
  words.resize(bytes / 4);
  auto* p = reinterpret_cast<char*>(words.data());
  int64_t at = m_offset[static_cast<size_t>(docid)];
  size_t done = 0;
  // pread may deliver less than asked, so the loop resumes after the bytes already read; a file
  // that ends early gives false.
  while (done < bytes) {
    ssize_t r = ::pread(m_fd, p + done, bytes - done, at + static_cast<int64_t>(done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    done += static_cast<size_t>(r);
  }
  return true;
}

}  // namespace vardex
