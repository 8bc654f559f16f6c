/*
 * Stores a corpus in a single file through positioned reads and writes, and serves its parts back
 * by document number. A write-mode object appends document parts and keeps the index in memory;
 * closing puts that index at the end and its offset into the header, which is what makes the file
 * openable. A read-mode object loads the index once, looks documents up through a hash map, and
 * can build or walk the bag-of-words section. The walk shares one position, m_pos, between calls,
 * so call order matters there. Private helpers take no lock and rely on the public methods holding
 * m_FileCritSec.
 */
#include "corpus/binary_doc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace vardex {

namespace {

std::string Quoted(const std::string& fname) { return "\"" + fname + "\""; }

// The error number is a parameter because callers clean up first, and a close in between may
// overwrite errno.
[[noreturn]] void ThrowErrno(const std::string& what, const std::string& fname, int err) {
  throw std::runtime_error(what + " " + Quoted(fname) + ": " + std::strerror(err));
}

// Closes the descriptor itself: the destructor does not run for an object whose constructor
// throws, and m_BinFile is not yet set at that point.
[[noreturn]] void ThrowBroken(int fd, const std::string& fname, const std::string& why) {
  ::close(fd);
  throw std::runtime_error("The file " + Quoted(fname) + " is not a valid corpus file: " + why);
}

// Loops because pread may deliver fewer bytes than asked for. True means all len bytes arrived; on
// false the front of buf may already be overwritten. A length of 0 succeeds without touching the
// file.
bool PreadAll(int fd, int64_t offs, void* buf, int64_t len) {
  auto* p = static_cast<char*>(buf);
  while (len > 0) {
    const ssize_t r = ::pread(fd, p, static_cast<size_t>(len), static_cast<off_t>(offs));
    if (r < 0) {
      // A signal interrupted the call before any byte was transferred, so the same range is simply
      // asked for again.
      if (errno == EINTR) continue;
      return false;
    }
    if (r == 0) return false;  // end of file before len bytes
    p += r;
    offs += r;
    len -= r;
  }
  return true;
}

// Counterpart of PreadAll: a short write continues with the remaining bytes. After a failure, part
// of the range may already be in the file.
bool PwriteAll(int fd, int64_t offs, const void* buf, int64_t len) {
  const auto* p = static_cast<const char*>(buf);
  while (len > 0) {
    const ssize_t r = ::pwrite(fd, p, static_cast<size_t>(len), static_cast<off_t>(offs));
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (r == 0) return false;
    p += r;
    offs += r;
    len -= r;
  }
  return true;
}

// Appends the bytes of v as they lie in memory, so T must be trivially copyable and the integer
// width in the file is that of T. Callers cast to int32_t for this reason.
template <class T>
void Put(std::string& buf, const T& v) {
  buf.append(reinterpret_cast<const char*>(&v), sizeof(v));
}

}  // namespace

TBinaryDoc::TBinaryDoc(const std::string& fname, bool bwrite) : m_bwrite(bwrite), m_fname(fname) {
  if (bwrite) {
    m_BinFile = ::open(fname.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m_BinFile < 0) ThrowErrno("Cannot create the corpus file", fname, errno);
    char header[kCorpusHeaderSize];
    std::memcpy(header, kCorpusSignatureV3, 8);
    const int64_t zero = 0;
    // The index offset stays 0 until CloseLocked fills it in, so a file whose writer never got
    // that far is refused when opened for reading.
    std::memcpy(header + 8, &zero, 8);
    if (!PwriteAll(m_BinFile, 0, header, sizeof(header))) {
      const int err = errno;
      ::close(m_BinFile);
      m_BinFile = -1;
      ThrowErrno("Cannot write the corpus file", fname, err);
    }
    m_end = kCorpusHeaderSize;
    m_LDAOffs = 0;
    return;
  }

  int fd = ::open(fname.c_str(), O_RDWR | O_CLOEXEC);
  // Only a refusal to write leads to a second try for reading. Other errors, such as a missing
  // file, keep their errno for the message below.
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    fd = ::open(fname.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) m_readOnly = true;
  }
  if (fd < 0) ThrowErrno("Cannot open the corpus file", fname, errno);

  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    ThrowErrno("Cannot open the corpus file", fname, err);
  }
  // The checks below compare offsets with st_size, which is meaningful as a content length only
  // for a regular file.
  if (!S_ISREG(st.st_mode)) ThrowBroken(fd, fname, "it is not a regular file");
  const int64_t size = st.st_size;
  if (size < kCorpusHeaderSize) ThrowBroken(fd, fname, "it is shorter than 16 bytes");

  char header[kCorpusHeaderSize];
  if (!PreadAll(fd, 0, header, sizeof(header))) {
    const int err = errno;
    ::close(fd);
    ThrowErrno("Cannot read the corpus file", fname, err);
  }
  int64_t idxOffs;
  std::memcpy(&idxOffs, header + 8, 8);
  if (idxOffs == 0)
    ThrowBroken(fd, fname, "its index offset is 0 (it was not closed after writing, or it holds no document)");
  // The index needs at least its 4-byte length, so the offset may be at most size - 4: in a file
  // of 100 bytes, 96 is the last one accepted.
  if (idxOffs < kCorpusHeaderSize || idxOffs > size - 4) ThrowBroken(fd, fname, "its index does not fit in the file");
  int32_t n;
  if (!PreadAll(fd, idxOffs, &n, 4)) ThrowBroken(fd, fname, "its index cannot be read");
  // The byte count is checked against the rest of the file before m_DocIdx is sized by it, so a
  // damaged count cannot ask for more memory than the file has bytes.
  if (n < 0 || static_cast<int64_t>(n) > size - idxOffs - 4)
    ThrowBroken(fd, fname, "its index does not fit in the file");
  if (n % static_cast<int32_t>(sizeof(TBinaryDocIdxFile)) != 0)
    ThrowBroken(fd, fname, "its index size is not a multiple of the index record size");

  m_DocIdx.resize(static_cast<size_t>(n) / sizeof(TBinaryDocIdxFile));
  if (n > 0 && !PreadAll(fd, idxOffs + 4, m_DocIdx.data(), n)) ThrowBroken(fd, fname, "its index cannot be read");
  m_firstByDocid.reserve(m_DocIdx.size());
  // emplace leaves an existing key alone, so with duplicate document numbers the lowest index
  // position wins, as FindDoc promises.
  for (size_t i = 0; i < m_DocIdx.size(); ++i) m_firstByDocid.emplace(m_DocIdx[i].docid, i);

  // The object takes over the descriptor only after the last check; until here every rejection
  // closes the local fd.
  m_BinFile = fd;
  m_Signature.assign(header, 8);
  // Skips the 4-byte length and the records: with the index at 1000 and two documents, n is 80 and
  // the section starts at 1084.
  m_LDAOffs = idxOffs + 4 + n;
  m_bFirstLDA = true;
  m_pos = m_LDAOffs;
}

TBinaryDoc::~TBinaryDoc() { Close(); }

bool TBinaryDoc::Close() {
  std::lock_guard<std::mutex> lock(m_FileCritSec);
  return CloseLocked();
}

bool TBinaryDoc::CloseLocked() {
  // A closed object has m_BinFile at -1, which makes repeated calls, including the one from the
  // destructor, harmless.
  if (m_BinFile < 0) return true;
  bool ok = true;
  // Without documents no index is written and the header offset stays 0, so such a file cannot be
  // opened in read mode. In read mode closing writes nothing.
  if (m_bwrite && !m_DocIdx.empty()) {
    // The index goes to the real end of the file rather than to m_end, so it lands behind any
    // bytes left by a failed append.
    const int64_t end = FileSize();
    if (end < 0) {
      ok = false;
    } else {
      const int32_t n = static_cast<int32_t>(m_DocIdx.size() * sizeof(TBinaryDocIdxFile));
      std::string buf;
      buf.reserve(4 + static_cast<size_t>(n));
      Put(buf, n);
      buf.append(reinterpret_cast<const char*>(m_DocIdx.data()), static_cast<size_t>(n));
      ok = PwriteAll(m_BinFile, 8, &end, 8) && PwriteAll(m_BinFile, end, buf.data(), static_cast<int64_t>(buf.size()));
    }
  }
  // The result counts too, since some file systems report a delayed write error only when the file
  // is closed.
  if (::close(m_BinFile) != 0) ok = false;
  m_BinFile = -1;
  return ok;
}

bool TBinaryDoc::ReadAt(int64_t offs, void* buf, int64_t len) {
  if (m_BinFile < 0 || offs < 0 || len < 0) return false;
  return PreadAll(m_BinFile, offs, buf, len);
}

// The read-ahead block and the remembered file size are dropped before anything else, even if the
// write then fails, because a failed write may still have changed the file.
bool TBinaryDoc::WriteAt(int64_t offs, const void* buf, int64_t len) {
  m_walkLen = 0;
  m_walkFileSize = -1;
  if (m_BinFile < 0 || offs < 0 || len < 0) return false;
  return PwriteAll(m_BinFile, offs, buf, len);
}

// Asks the system on each call, so growth caused by other openers is seen. Returns -1 when the
// file is closed or cannot be queried.
int64_t TBinaryDoc::FileSize() {
  if (m_BinFile < 0) return -1;
  struct stat st {};
  if (::fstat(m_BinFile, &st) != 0) return -1;
  return st.st_size;
}

// The pointer refers into m_DocIdx, and AddDocuments may reallocate that vector, so it must not be
// kept beyond the lock.
const TBinaryDocIdxFile* TBinaryDoc::FindDoc(int docid) const {
  const auto it = m_firstByDocid.find(docid);
  return it == m_firstByDocid.end() ? nullptr : &m_DocIdx[it->second];
}

// ---------------------------------------------------------------- documents

bool TBinaryDoc::AddDocuments(int docid, std::string_view orig, std::string_view doc, const void* pdata, int pdatalen) {
  std::lock_guard<std::mutex> lock(m_FileCritSec);
  if (m_BinFile < 0 || m_readOnly) return false;
  if (!m_bwrite) {
    // Read mode appends after whatever the file holds.
    const int64_t size = FileSize();
    if (size < 0) return false;
    m_end = size;
  }
  // The index stores sizes as int32, so longer texts are refused before the index or the file
  // changes.
  if (orig.size() > INT32_MAX || doc.size() > INT32_MAX) return false;
  const bool withData = pdata != nullptr && pdatalen > 0;

  TBinaryDocIdxFile rec{};
  rec.docid = docid;
  rec.origsize = static_cast<int32_t>(orig.size());
  // The three parts lie back to back. With m_end at 16, 10 bytes of original text, 6 of lemmatized
  // text and 4 of metadata, they start at 16, 26 and 32, and the next document starts at 36.
  rec.origoffs = m_end;
  rec.docsize = static_cast<int32_t>(doc.size());
  rec.docoffs = rec.origoffs + rec.origsize;
  rec.datasize = withData ? pdatalen : 0;
  rec.dataoffs = rec.docoffs + rec.docsize;
  // The record goes into the index first; a failed append leaves it pointing
  // at partly written data.
  m_DocIdx.push_back(rec);
  // A repeated docid gets its own index record, but lookups keep returning the first one.
  m_firstByDocid.emplace(docid, m_DocIdx.size() - 1);

  bool ok = WriteAt(rec.origoffs, orig.data(), rec.origsize) && WriteAt(rec.docoffs, doc.data(), rec.docsize) &&
            (!withData || WriteAt(rec.dataoffs, pdata, pdatalen));
  if (ok) {
    m_end = rec.dataoffs + rec.datasize;
  } else {
    // Moves on to the real end of the file, so the next document starts behind whatever the failed
    // append left there.
    const int64_t size = FileSize();
    if (size >= 0) m_end = size;
  }
  return ok;
}

int TBinaryDoc::GetDocumentCount() {
  std::lock_guard<std::mutex> lock(m_FileCritSec);
  return static_cast<int>(m_DocIdx.size());
}

// The part lies within the file. The size last seen is asked again only when
// the part seems to lie beyond it (the file may have grown), so reading a
// document costs no size query.
bool TBinaryDoc::PartFits(int64_t offs, int64_t size) {
  // Subtracting size from the file size, instead of adding it to offs, keeps a huge offset from a
  // damaged index from overflowing.
  auto fits = [&](int64_t fsize) { return offs >= 0 && fsize >= 0 && offs <= fsize - size; };
  return fits(WalkFileSize(false)) || fits(WalkFileSize(true));
}

// Reads into a temporary, so out keeps its old content on failure. An empty part succeeds and
// clears out without its offset being looked at.
bool TBinaryDoc::ReadPart(int64_t offs, int32_t size, std::string& out) {
  if (size < 0) return false;
  if (size == 0) {
    out.clear();
    return true;
  }
  // Comes before the allocation, so a size that exceeds the file is refused without reserving
  // memory for it.
  if (!PartFits(offs, size)) return false;
  std::string tmp(static_cast<size_t>(size), '\0');
  if (!ReadAt(offs, tmp.data(), size)) return false;
  out = std::move(tmp);
  return true;
}

bool TBinaryDoc::GetDocument(int docid, std::string& doc) {
  std::lock_guard<std::mutex> lock(m_FileCritSec);
  const TBinaryDocIdxFile* rec = FindDoc(docid);
  if (rec == nullptr) return false;
  return ReadPart(rec->docoffs, rec->docsize, doc);
}

// Reads the metadata block of rec into pdata (capacity pdatalen on entry);
// pdatalen returns the stored size.
bool TBinaryDoc::ReadMeta(const TBinaryDocIdxFile& rec, void* pdata, int& pdatalen) {
  const int32_t stored = rec.datasize;
  if (stored < 0) return false;
  // With a null pdata nothing is read and only the stored size is returned, so a caller can ask
  // for the size first and then call again with a large enough buffer.
  if (pdata != nullptr && stored > 0) {
    if (stored > pdatalen) {
      pdatalen = stored;
      return false;
    }
    if (!PartFits(rec.dataoffs, stored)) return false;
    if (!ReadAt(rec.dataoffs, pdata, stored)) return false;
  }
  pdatalen = stored;
  return true;
}

bool TBinaryDoc::GetOrigDocument(int docid, std::string& orig, void* pdata, int& pdatalen) {
  std::lock_guard<std::mutex> lock(m_FileCritSec);
  const TBinaryDocIdxFile* rec = FindDoc(docid);
  if (rec == nullptr) return false;
  // The text is held back until the metadata has been read as well, so orig does not change when
  // ReadMeta fails, for instance because the buffer is too small.
  std::string text;
  if (!ReadPart(rec->origoffs, rec->origsize, text)) return false;
  if (!ReadMeta(*rec, pdata, pdatalen)) return false;
  orig = std::move(text);
  return true;
}

bool TBinaryDoc::GetLemDocument(int docid, std::string& doc, void* pdata, int& pdatalen) {
  std::lock_guard<std::mutex> lock(m_FileCritSec);
  const TBinaryDocIdxFile* rec = FindDoc(docid);
  if (rec == nullptr) return false;
  std::string text;
  if (!ReadPart(rec->docoffs, rec->docsize, text)) return false;
  if (!ReadMeta(*rec, pdata, pdatalen)) return false;
  doc = std::move(text);
  return true;
}

bool TBinaryDoc::GetOrigDocument(int docid, std::string& orig, std::string& meta) {
  std::lock_guard<std::mutex> lock(m_FileCritSec);
  const TBinaryDocIdxFile* rec = FindDoc(docid);
  if (rec == nullptr) return false;
  std::string text, data;
  // AddDocuments writes the original text, the lemmatized text and the block
  // back to back: when the lemmatized text between them is short, one read
  // of the whole span is cheaper than two.
  // The offsets come from the file: the span is only computed for offsets
  // that a file can have (a damaged index would overflow the arithmetic);
  // any other record goes to the checked reads below.
  constexpr int64_t kMaxOffset = int64_t{1} << 62;
  const bool plausible =
      rec->origoffs >= 0 && rec->origoffs <= kMaxOffset && rec->dataoffs >= 0 && rec->dataoffs <= kMaxOffset;
  const int64_t origEnd = plausible ? rec->origoffs + rec->origsize : 0;
  // The gap is the length of the text between the two wanted parts. With the original text at 16
  // (10 bytes) and the block at 32 (4 bytes), origEnd is 26, gap 6 and total 20, and the block
  // begins at byte 16 of the span.
  const int64_t gap = plausible ? rec->dataoffs - origEnd : -1;
  const int64_t total = static_cast<int64_t>(rec->origsize) + gap + rec->datasize;
  // A negative gap means the block does not follow the original text, and an empty part needs no
  // read at all; both cases use the separate reads. The total must fit the int32 size that
  // ReadPart takes.
  if (plausible && rec->origsize > 0 && rec->datasize > 0 && gap >= 0 && gap <= 4096 && total <= INT32_MAX) {
    std::string span;
    if (!ReadPart(rec->origoffs, static_cast<int32_t>(total), span)) return false;
    orig = span.substr(0, static_cast<size_t>(rec->origsize));
    meta = span.substr(static_cast<size_t>(rec->origsize + gap));
    return true;
  }
  if (!ReadPart(rec->origoffs, rec->origsize, text) || !ReadPart(rec->dataoffs, rec->datasize, data)) return false;
  orig = std::move(text);
  meta = std::move(data);
  return true;
}

bool TBinaryDoc::GetLemDocument(int docid, std::string& doc, std::string& meta) {
  std::lock_guard<std::mutex> lock(m_FileCritSec);
  const TBinaryDocIdxFile* rec = FindDoc(docid);
  if (rec == nullptr) return false;
  std::string text, data;
  if (!ReadPart(rec->docoffs, rec->docsize, text) || !ReadPart(rec->dataoffs, rec->datasize, data)) return false;
  doc = std::move(text);
  meta = std::move(data);
  return true;
}

bool TBinaryDoc::GetMetaData(int docid, std::string& meta) {
  std::lock_guard<std::mutex> lock(m_FileCritSec);
  const TBinaryDocIdxFile* rec = FindDoc(docid);
  if (rec == nullptr) return false;
  std::string data;
  if (!ReadPart(rec->dataoffs, rec->datasize, data)) return false;
  meta = std::move(data);
  return true;
}

// ------------------------------------------------------ bag-of-words section

bool TBinaryDoc::AddLDADocumentBinary(const uint32_t* plda, int slda, int docid) {
  std::lock_guard<std::mutex> lock(m_FileCritSec);
  if (m_bwrite || m_readOnly || m_BinFile < 0) return false;
  if (slda < 0 || (slda > 0 && plda == nullptr)) return false;
  if (m_bFirstLDA) {
    // Drop any earlier section and word map, start a new one.
    m_walkLen = 0;
    m_walkFileSize = -1;
    // Everything behind the index goes, because records and the word map are appended at the end
    // of the file and readers expect them directly after the section head.
    if (::ftruncate(m_BinFile, static_cast<off_t>(m_LDAOffs)) != 0) return false;
    const int32_t head[2] = {0, 0};
    if (!WriteAt(m_LDAOffs, head, sizeof(head))) return false;
    m_LDACount = 0;
    // WordRecordSize chooses the record length by signature. AddLDAWordmapBinary writes
    // TWordAndFreq records, so an older signature must not remain in the header.
    if (!WriteAt(0, kCorpusSignatureV3, 8)) return false;
    m_Signature.assign(kCorpusSignatureV3, 8);
    // Cleared only after every step has succeeded, so after a failure the next call starts the
    // section afresh.
    m_bFirstLDA = false;
  }
  const int64_t end = FileSize();
  if (end < 0) return false;
  // Head and identifiers go out as one block: a document with 3 words takes 8 + 12 = 20 bytes.
  std::string buf;
  buf.reserve(8 + 4 * static_cast<size_t>(slda));
  Put(buf, static_cast<int32_t>(docid));
  Put(buf, static_cast<int32_t>(slda));
  if (slda > 0) buf.append(reinterpret_cast<const char*>(plda), 4 * static_cast<size_t>(slda));
  // The record is complete before the count includes it, so readers on other
  // objects never see a count beyond the records.
  if (!WriteAt(end, buf.data(), static_cast<int64_t>(buf.size()))) return false;
  ++m_LDACount;
  return WriteAt(m_LDAOffs + 4, &m_LDACount, 4);
}

// Call this after the last AddLDADocumentBinary: the reader looks for W directly behind the last
// counted record, and a record appended later would end up behind the word map.
bool TBinaryDoc::AddLDAWordmapBinary(const TWordAndFreq* pwm, int swm) {
  std::lock_guard<std::mutex> lock(m_FileCritSec);
  if (m_bwrite || m_readOnly || m_BinFile < 0) return false;
  if (swm < 0 || (swm > 0 && pwm == nullptr)) return false;
  const int64_t end = FileSize();
  if (end < 0) return false;
  std::string buf;
  buf.reserve(4 + sizeof(TWordAndFreq) * static_cast<size_t>(swm));
  Put(buf, static_cast<int32_t>(swm));
  if (swm > 0) buf.append(reinterpret_cast<const char*>(pwm), sizeof(TWordAndFreq) * static_cast<size_t>(swm));
  return WriteAt(end, buf.data(), static_cast<int64_t>(buf.size()));
}

int TBinaryDoc::GetLDADocumentsBinaryCount() {
  std::lock_guard<std::mutex> lock(m_FileCritSec);
  if (m_bwrite || m_BinFile < 0) return 0;
  const int64_t fsize = FileSize();
  // A file that ends with its index has no room for the 8-byte section head, which is the normal
  // state before the bag-of-words step.
  if (fsize < 0 || m_LDAOffs > fsize - 8) return 0;
  int32_t head[2];
  if (!ReadAt(m_LDAOffs, head, sizeof(head))) return 0;
  if (head[0] != 0 || head[1] < 0) return 0;
  // Every record takes at least 8 bytes: a larger count is a broken file.
  if (static_cast<int64_t>(head[1]) * 8 > fsize - m_LDAOffs - 8) return 0;
  return head[1];
}

bool TBinaryDoc::ReadWalk(int64_t offs, void* buf, int64_t len) {
  constexpr int64_t kBlock = 1 << 20;
  if (m_BinFile < 0 || offs < 0 || len < 0) return false;
  if (offs >= m_walkStart && offs + len <= m_walkStart + m_walkLen) {
    std::memcpy(buf, m_walkBuf.data() + (offs - m_walkStart), static_cast<size_t>(len));
    return true;
  }
  // Requests of half a block (524288 bytes) or more go straight to the caller's buffer and leave
  // the current block in place.
  if (len >= kBlock / 2) return ReadAt(offs, buf, len);
  // The new block begins at the requested offset, not at a multiple of the block size, because the
  // walk moves forward and needs the bytes that follow.
  m_walkBuf.resize(kBlock);
  const ssize_t got = ::pread(m_BinFile, m_walkBuf.data(), kBlock, static_cast<off_t>(offs));
  m_walkStart = offs;
  m_walkLen = got > 0 ? got : 0;
  if (m_walkLen < len) return ReadAt(offs, buf, len);  // interrupted or short: the plain read decides
  std::memcpy(buf, m_walkBuf.data(), static_cast<size_t>(len));
  return true;
}

// Returns the remembered size unless a refresh is asked for or none is known. Callers try the
// cheap value first and refresh only when it seems too small.
int64_t TBinaryDoc::WalkFileSize(bool refresh) {
  if (refresh || m_walkFileSize < 0) m_walkFileSize = FileSize();
  return m_walkFileSize;
}

// Moves m_pos to the first word identifier, and only on success. It does not know B, so the caller
// must stop after that many records; what follows them is the word map.
bool TBinaryDoc::ReadRecordHead(int& docid, int& size) {
  int32_t head[2];
  if (!ReadWalk(m_pos, head, sizeof(head))) return false;
  // For a record at 1000 with 3 words, the 12 identifier bytes must fit into fsize - 1008.
  auto fits = [&](int64_t fsize) { return fsize >= 0 && static_cast<int64_t>(head[1]) * 4 <= fsize - m_pos - 8; };
  // The file may have grown since the walk last looked (appends by another object).
  if (head[1] < 0 || (!fits(WalkFileSize(false)) && !fits(WalkFileSize(true)))) return false;
  m_pos += 8;
  docid = head[0];
  size = head[1];
  return true;
}

// Restarts the walk behind the marker and the count. Each head must be followed by reading or
// skipping exactly size identifiers before the next head is asked for.
bool TBinaryDoc::GetLDADocumentBinaryFirst(int& docid, int& size) {
  std::lock_guard<std::mutex> lock(m_FileCritSec);
  if (m_bwrite || m_BinFile < 0) return false;
  m_pos = m_LDAOffs + 8;
  return ReadRecordHead(docid, size);
}

bool TBinaryDoc::GetLDADocumentBinaryNext(int& docid, int& size) {
  std::lock_guard<std::mutex> lock(m_FileCritSec);
  if (m_bwrite || m_BinFile < 0) return false;
  return ReadRecordHead(docid, size);
}

// plda must have room for docsize values. The position advances only after a successful read, so a
// failed one can be repeated.
bool TBinaryDoc::GetLDADocumentBinary(uint32_t* plda, int docsize) {
  std::lock_guard<std::mutex> lock(m_FileCritSec);
  if (m_bwrite || m_BinFile < 0 || docsize < 0) return false;
  if (docsize == 0) return true;
  if (plda == nullptr) return false;
  const int64_t len = 4 * static_cast<int64_t>(docsize);
  if (!ReadWalk(m_pos, plda, len)) return false;
  m_pos += len;
  return true;
}

// Only moves the position, without checking it against the file; the next head read fails if it
// lies beyond the end.
bool TBinaryDoc::SkipLDADocumentBinary(int docsize) {
  std::lock_guard<std::mutex> lock(m_FileCritSec);
  if (m_bwrite || m_BinFile < 0 || docsize < 0) return false;
  m_pos += 4 * static_cast<int64_t>(docsize);
  return true;
}

int TBinaryDoc::WordRecordSize() const {
  return m_Signature == std::string_view(kCorpusSignatureV2, 8) ? static_cast<int>(sizeof(TWordAndFreq2))
                                                                : static_cast<int>(sizeof(TWordAndFreq));
}

int TBinaryDoc::GetLDAWordmapBinarySize() {
  std::lock_guard<std::mutex> lock(m_FileCritSec);
  if (m_bwrite || m_BinFile < 0) return 0;
  const int64_t fsize = FileSize();
  if (fsize < 0) return 0;
  int64_t pos = m_LDAOffs;
  int32_t head[2];
  if (!ReadAt(pos, head, sizeof(head)) || head[0] != 0 || head[1] < 0) return 0;
  pos += 8;
  // Walk the records through a read buffer, so that each record head does
  // not cost a read of its own.
  constexpr int64_t kChunk = 1 << 20;
  std::vector<char> chunk;
  int64_t chunkStart = 0, chunkLen = 0;
  // Serves the int32 at offset at from the chunk, and reloads the chunk from that very offset when
  // the value is not wholly inside, so a value is never split across two chunks.
  auto readInt = [&](int64_t at, int32_t& v) -> bool {
    if (at < chunkStart || at + 4 > chunkStart + chunkLen) {
      const int64_t len = std::min<int64_t>(kChunk, fsize - at);
      if (len < 4) return false;
      chunk.resize(static_cast<size_t>(len));
      if (!ReadAt(at, chunk.data(), len)) return false;
      chunkStart = at;
      chunkLen = len;
    }
    std::memcpy(&v, chunk.data() + (at - chunkStart), 4);
    return true;
  };
  for (int32_t i = 0; i < head[1]; ++i) {
    int32_t s;
    // The size field lies 4 bytes into the record, behind the docid, which is not needed here.
    if (!readInt(pos + 4, s) || s < 0) return 0;
    pos += 8 + 4 * static_cast<int64_t>(s);
    if (pos > fsize) return 0;  // a short record ends the walk
  }
  int32_t w;
  if (!ReadAt(pos, &w, 4) || w < 0) return 0;
  pos += 4;
  if (static_cast<int64_t>(w) * WordRecordSize() > fsize - pos) return 0;
  // m_pos is set only now, so a failed search leaves the position of a running document walk
  // untouched, while a successful one moves it.
  m_pos = pos;
  return w;
}

// Reads from m_pos, so GetLDAWordmapBinarySize must have placed it. As the position advances past
// the records read, the word map can also be fetched in several calls.
bool TBinaryDoc::GetLDAWordmapBinary(TWordAndFreq* pwm, int swm) {
  std::lock_guard<std::mutex> lock(m_FileCritSec);
  if (m_bwrite || m_BinFile < 0 || swm < 0) return false;
  if (swm == 0) return true;
  if (pwm == nullptr) return false;
  const int recSize = WordRecordSize();
  const int64_t len = static_cast<int64_t>(swm) * recSize;
  if (recSize == static_cast<int>(sizeof(TWordAndFreq))) {
    if (!ReadAt(m_pos, pwm, len)) return false;
  } else {
    // "Vardexv2": 68-byte records over a destination filled with 0xFF, so the
    // weight and reserved bytes of converted entries hold all-one bits.
    std::vector<char> raw(static_cast<size_t>(len));
    if (!ReadAt(m_pos, raw.data(), len)) return false;
    std::memset(static_cast<void*>(pwm), 0xFF, sizeof(TWordAndFreq) * static_cast<size_t>(swm));
    // Source records are recSize bytes apart, destination entries a whole TWordAndFreq apart: with
    // 68-byte records, entry 2 comes from byte 136. The bytes behind each copied part keep the
    // fill.
    for (int i = 0; i < swm; ++i)
      std::memcpy(reinterpret_cast<char*>(pwm + i), raw.data() + static_cast<size_t>(i) * recSize, recSize);
  }
  m_pos += len;
  return true;
}

bool TBinaryDoc::AddLDAWordmapTrailer(std::string_view bytes) {
  std::lock_guard<std::mutex> lock(m_FileCritSec);
  if (m_bwrite || m_readOnly || m_BinFile < 0) return false;
  const int64_t end = FileSize();
  if (end < 0) return false;
  return bytes.empty() || WriteAt(end, bytes.data(), static_cast<int64_t>(bytes.size()));
}

bool TBinaryDoc::GetLDAWordmapTrailer(std::string& bytes, int64_t maxBytes) {
  bytes.clear();
  if (m_bwrite || m_BinFile < 0) return false;
  if (m_Signature != kCorpusSignatureV3) return true;  // older files have none
  // Called before the lock is taken, because it locks the same std::mutex, which is not recursive.
  // It also leaves m_pos at the first word-map record, from which the trailer's start is computed.
  const int w = GetLDAWordmapBinarySize();
  std::lock_guard<std::mutex> lock(m_FileCritSec);
  if (w <= 0) return true;
  const int64_t from = m_pos + static_cast<int64_t>(w) * WordRecordSize();
  const int64_t fsize = FileSize();
  if (fsize < from) return false;
  // The limit is checked before bytes is resized, so an oversized trailer costs no memory.
  if (fsize - from > maxBytes) return false;
  bytes.resize(static_cast<size_t>(fsize - from));
  return bytes.empty() || ReadAt(from, bytes.data(), fsize - from);
}

// With 3 bag-of-words records and index numbers 0, 1 and 4, the result is 5. A docid of INT32_MAX
// is passed over because adding 1 to it would overflow.
int DocumentsByNumber(TBinaryDoc& doc) {
  int n = doc.IsWriteMode() ? 0 : doc.GetLDADocumentsBinaryCount();
  for (const TBinaryDocIdxFile& rec : doc.Index())
    if (rec.docid >= n && rec.docid < INT32_MAX) n = rec.docid + 1;
  return n;
}

}  // namespace vardex
