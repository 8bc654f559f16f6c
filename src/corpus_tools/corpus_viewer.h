// The corpus shown page by page in the viewer: for every document its
// number, original text, lemmatized text rebuilt from its bag of words, and
// its 21 metadata fields. Opening reads the index, the word map and the file
// offsets of all bag-of-words records in one pass, so a page of rows reads
// only its own records.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "corpus/meta_block.h"
#include "corpus/word_and_freq.h"
#include "corpus/word_map_index.h"

namespace vardex {

class TBinaryDoc;

struct ViewerRow {
  int documentId = 0;
  bool hasDocument = false;
  std::string original;                             // 8-bit text
  std::string lemmatized;                           // words of the bag of words, each followed by a space
  std::array<std::string, kMetaFieldCount> fields;  // author, field 1..20
};

class CorpusViewer {
public:
  static constexpr int kRowsPerPage = 9;

  CorpusViewer();
  ~CorpusViewer();
  // Throws std::runtime_error when the file is not a readable corpus.
  void Open(const std::string& fileName);
  void Close();
  bool IsOpen() const { return m_doc != nullptr; }

  const std::string& FileName() const { return m_fileName; }
  int DocumentCount() const;
  // The highest document number of the index (-1 without documents): the
  // numbers may have gaps, so it can lie above DocumentCount() - 1.
  int LastDocumentNumber() const;
  // The last first-row position of the scroll bar: max(0, documents - 9).
  int ScrollMax() const;
  // The signature is "Vardexv3" or "Vardexv2" (current metadata layout).
  bool FileVersionOk() const { return m_fileVerOk; }
  const std::vector<TWordAndFreq>& WordMap() const { return m_wordMap; }

  // Row of document number i (documents without an index record give an empty row).
  ViewerRow Row(int i);
  // Rows first .. first + rows - 1 (the grid's page: rows past the last
  // document are empty).
  std::vector<ViewerRow> Page(int first, int rows = kRowsPerPage);

private:
  std::string LemmatizedText(int docid);

  std::unique_ptr<TBinaryDoc> m_doc;
  std::string m_fileName;
  bool m_fileVerOk = false;
  std::vector<TWordAndFreq> m_wordMap;
  WordMapIndex m_wordIndex;
  // docid -> (file offset of the first record with that docid, word count)
  std::unordered_map<int32_t, std::pair<int64_t, int32_t>> m_records;
  int m_fd = -1;
};

}  // namespace vardex
