/*
 * Opens a corpus for display and builds rows on demand. Opening walks the bag-of-words section
 * once and notes where each document's words lie, so a row later needs one positioned read through
 * a separate file descriptor and a lookup of each identifier in the word map. Original text and
 * metadata come from the document object, which is stored last, so a failed opening leaves the
 * viewer closed.
 */
#include "corpus_tools/corpus_viewer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "corpus/binary_doc.h"

namespace vardex {

CorpusViewer::CorpusViewer() = default;
CorpusViewer::~CorpusViewer() { Close(); }

// May be called repeatedly, as the descriptor is set back to -1. The file name and word map stay
// readable until the next Open.
void CorpusViewer::Close() {
  m_doc.reset();
  m_records.clear();
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

void CorpusViewer::Open(const std::string& fileName) {
  Close();
  m_fileName = fileName;
  m_wordMap.clear();
  m_wordIndex = WordMapIndex();
  auto doc = std::make_unique<TBinaryDoc>(fileName, false);
  if (const std::string problem = doc->BagOfWordsProblem(); !problem.empty())
    throw std::runtime_error("The file \"" + fileName + "\" is not a valid corpus file: " + problem);
  const std::string& sig = doc->Signature();
  m_fileVerOk = sig.rfind(kCorpusSignatureV3, 0) == 0 || sig.rfind(kCorpusSignatureV2, 0) == 0;

  // One walk over the bag-of-words section: remember where each record lies.
  const int n = doc->GetLDADocumentsBinaryCount();
  // The section starts with 8 bytes, then each record has 8 bytes of docid and size followed by 4
  // bytes per word. With the section at 1000 and a first record of 3 words, its words lie at 1016
  // and the next record starts at 1008 + 8 + 12 = 1028.
  int64_t offset = doc->LDAOffset() + 8;
  std::vector<uint32_t> words;
  for (int k = 0; k < n; ++k) {
    int docid = 0, size = 0;
    bool ok = k == 0 ? doc->GetLDADocumentBinaryFirst(docid, size) : doc->GetLDADocumentBinaryNext(docid, size);
    // A damaged record ends the walk without an error; the records found so far stay usable, and
    // later documents show no lemmatized text.
    if (!ok || size < 0) break;
    words.resize(static_cast<size_t>(size));
    if (size > 0 && !doc->GetLDADocumentBinary(words.data(), size)) break;
    m_records.try_emplace(docid, offset + 8, size);
    offset += 8 + 4LL * size;
  }
  // Without a readable map the index is built over an empty one, so lemmatized texts come out
  // empty while originals still show.
  if (!ReadWordMap(*doc, m_wordMap)) m_wordMap.clear();
  m_wordIndex.Build(m_wordMap);
  m_fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  m_doc = std::move(doc);
}

int CorpusViewer::DocumentCount() const { return m_doc ? m_doc->GetDocumentCount() : 0; }

int CorpusViewer::LastDocumentNumber() const {
  int last = -1;
  if (m_doc)
    for (const TBinaryDocIdxFile& r : m_doc->Index()) last = std::max(last, r.docid);
  return last;
}

int CorpusViewer::ScrollMax() const { return std::max(0, DocumentCount() - kRowsPerPage); }

std::string CorpusViewer::LemmatizedText(int docid) {
  auto it = m_records.find(docid);
  if (it == m_records.end() || m_fd < 0) return {};
  auto [offset, size] = it->second;
  std::vector<uint32_t> words(static_cast<size_t>(size));
  // pread takes its own offset and leaves no file position to keep track of. A short read counts
  // as a failure and gives an empty text.
  if (size > 0 && ::pread(m_fd, words.data(), 4 * static_cast<size_t>(size), offset) != 4 * static_cast<ssize_t>(size))
    return {};
  std::string text;
  for (uint32_t id : words) {
    if (id == 0) break;  // a zero identifier ends the document's words
    int32_t p = m_wordIndex.Find(id);
    if (p < 0) continue;
    text += GetWordText(m_wordMap[static_cast<size_t>(p)]);
    text += ' ';
  }
  return text;
}

ViewerRow CorpusViewer::Row(int i) {
  ViewerRow row;
  row.documentId = i;
  if (!m_doc) return row;
  std::string meta;
  if (!m_doc->GetOrigDocument(i, row.original, meta)) return row;
  row.hasDocument = true;
  row.lemmatized = LemmatizedText(i);
  // For other signatures the fields stay empty, since the block may not follow the layout that
  // SplitMetaBlock expects.
  if (m_fileVerOk && !meta.empty()) row.fields = SplitMetaBlock(meta.data(), static_cast<int>(meta.size()));
  return row;
}

std::vector<ViewerRow> CorpusViewer::Page(int first, int rows) {
  std::vector<ViewerRow> page;
  // A negative row count would turn into a huge size_t here; as 0 it gives an empty page.
  page.reserve(static_cast<size_t>(std::max(rows, 0)));
  for (int r = 0; r < rows; ++r) page.push_back(Row(first + r));
  return page;
}

}  // namespace vardex
