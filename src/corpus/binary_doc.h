// The corpus file (".vdlda"): original texts, lemmatized texts and metadata
// blocks of all documents, their index, and, once the vocabulary step has run,
// the bag-of-words form of every document followed by the word map.
//
// Layout (little-endian):
//   0   8 bytes signature ("Vardexv3"; "Vardexv2" in files of the previous version)
//   8   int64 index offset (0 until a write-mode object is closed with documents)
//   16  document area: per document its original text, lemmatized text and
//       metadata block bytes
//   index offset: int32 n (= 40 x documents), then the TBinaryDocIdxFile records
//   index offset + 4 + n: bag-of-words section: int32 marker 0, int32 B, B records
//       (int32 docid, int32 S, S x uint32 word ids), int32 W, W word-map records
//   after the word map, optionally: the word-forms block (corpus/word_forms.h),
//       which readers of the layout above never reach
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "corpus/word_and_freq.h"

namespace vardex {

inline constexpr char kCorpusSignatureV3[] = "Vardexv3";
inline constexpr char kCorpusSignatureV2[] = "Vardexv2";
inline constexpr int kCorpusHeaderSize = 16;

#pragma pack(push, 1)
// One index record: 40 bytes, no padding.
struct TBinaryDocIdxFile {
  int32_t docid;
  int32_t origsize;
  int64_t origoffs;
  int32_t docsize;
  int64_t docoffs;
  int32_t datasize;
  int64_t dataoffs;
};
#pragma pack(pop)
static_assert(sizeof(TBinaryDocIdxFile) == 40, "TBinaryDocIdxFile must be 40 bytes");
static_assert(offsetof(TBinaryDocIdxFile, docid) == 0);
static_assert(offsetof(TBinaryDocIdxFile, origsize) == 4);
static_assert(offsetof(TBinaryDocIdxFile, origoffs) == 8);
static_assert(offsetof(TBinaryDocIdxFile, docsize) == 16);
static_assert(offsetof(TBinaryDocIdxFile, docoffs) == 20);
static_assert(offsetof(TBinaryDocIdxFile, datasize) == 28);
static_assert(offsetof(TBinaryDocIdxFile, dataoffs) == 32);

class TBinaryDoc {
public:
  // bwrite true: creates (or truncates) the file and writes the 16-byte header.
  // bwrite false: opens an existing corpus and reads its index (the file is
  // opened for reading and writing, shared with other openers; a file that
  // cannot be written is opened for reading only and its writers then fail).
  // Throws std::runtime_error naming the file when it cannot be created or
  // opened, or (read mode) when it is shorter than 16 bytes, its index offset
  // is 0, or its index does not fit in the file.
  TBinaryDoc(const std::string& fname, bool bwrite);
  // Write mode: writes the index (see Close). Then closes the file.
  ~TBinaryDoc();
  TBinaryDoc(const TBinaryDoc&) = delete;
  TBinaryDoc& operator=(const TBinaryDoc&) = delete;

  // Write mode with at least one document: stores the index at the end of the
  // file and its offset at byte 8. Closes the file. False when a write failed.
  // Called by the destructor when not called before; later calls return true.
  bool Close();

  // --- documents --------------------------------------------------------
  // Appends the index record and the three parts (original text, lemmatized
  // text, metadata block when pdata is given and pdatalen > 0).
  bool AddDocuments(int docid, std::string_view orig, std::string_view doc, const void* pdata, int pdatalen);
  int GetDocumentCount();
  // The lemmatized text of the first index record with this docid.
  bool GetDocument(int docid, std::string& doc);
  // The original text; pdatalen returns the stored metadata size. With pdata
  // given, pdatalen holds the buffer's capacity on entry; the block is copied
  // into pdata, or, when it is larger than the capacity, the read fails
  // (texts unchanged) and pdatalen reports the stored size.
  bool GetOrigDocument(int docid, std::string& orig, void* pdata, int& pdatalen);
  // The same with the lemmatized text.
  bool GetLemDocument(int docid, std::string& doc, void* pdata, int& pdatalen);
  // Convenience forms returning the metadata block as bytes (empty: none).
  bool GetOrigDocument(int docid, std::string& orig, std::string& meta);
  bool GetLemDocument(int docid, std::string& doc, std::string& meta);
  // Only the metadata block of the first index record with this docid
  // (empty: none); for readers that need no text.
  bool GetMetaData(int docid, std::string& meta);

  // --- bag-of-words section (read mode; write mode: false / 0) ------------
  // The first call of an object cuts the file after the index (dropping any
  // earlier section), writes marker 0 and count 0 and the "Vardexv3" signature.
  bool AddLDADocumentBinary(const uint32_t* plda, int slda, int docid);
  // Appends W = swm and swm word-map records at the end of the file.
  bool AddLDAWordmapBinary(const TWordAndFreq* pwm, int swm);
  // B, or 0 when the file has no section or its marker is not 0.
  int GetLDADocumentsBinaryCount();
  bool GetLDADocumentBinaryFirst(int& docid, int& size);
  bool GetLDADocumentBinaryNext(int& docid, int& size);
  // Reads docsize word identifiers at the current position.
  bool GetLDADocumentBinary(uint32_t* plda, int docsize);
  // Steps over the docsize word identifiers at the current position without
  // reading them (a reader that needs only some documents).
  bool SkipLDADocumentBinary(int docsize);
  // Walks past all records; returns W and leaves the position at the first
  // word-map record (0 when there is none).
  int GetLDAWordmapBinarySize();
  // Reads swm records at the current position ("Vardexv2" records converted:
  // weight and reserved bytes all 0xFF).
  bool GetLDAWordmapBinary(TWordAndFreq* pwm, int swm);
  // The bytes after the word map ("Vardexv3" files): appended at the end of
  // the file (after AddLDAWordmapBinary), read up to the end of the file
  // (empty when there are none, at most maxBytes; false when the section or
  // its word map cannot be walked or the bytes are more than maxBytes).
  bool AddLDAWordmapTrailer(std::string_view bytes);
  bool GetLDAWordmapTrailer(std::string& bytes, int64_t maxBytes);

  // --- state ---------------------------------------------------------------
  // The 8 signature bytes read at opening (empty in write mode); "Vardexv3"
  // after this object's first bag-of-words write.
  const std::string& Signature() const { return m_Signature; }
  // The index records in the order the documents were added.
  const std::vector<TBinaryDocIdxFile>& Index() const { return m_DocIdx; }
  const std::string& FileName() const { return m_fname; }
  bool IsWriteMode() const { return m_bwrite; }
  // Offset of the bag-of-words section (the first byte after the index).
  int64_t LDAOffset() const { return m_LDAOffs; }

private:
  bool ReadAt(int64_t offs, void* buf, int64_t len);
  bool WriteAt(int64_t offs, const void* buf, int64_t len);
  int64_t FileSize();
  const TBinaryDocIdxFile* FindDoc(int docid) const;
  bool PartFits(int64_t offs, int64_t size);
  bool ReadPart(int64_t offs, int32_t size, std::string& out);
  bool ReadMeta(const TBinaryDocIdxFile& rec, void* pdata, int& pdatalen);
  bool ReadRecordHead(int& docid, int& size);
  // Reads for the sequential walk of the bag-of-words section, served from a
  // read-ahead block, so a walk costs one system call per block, not three
  // per record. Any write through this object drops the block.
  bool ReadWalk(int64_t offs, void* buf, int64_t len);
  int64_t WalkFileSize(bool refresh);
  int WordRecordSize() const;
  bool CloseLocked();

  int m_BinFile = -1;
  bool m_bwrite = false;
  bool m_bFirstLDA = true;
  std::string m_fname;
  int64_t m_LDAOffs = 0;
  int32_t m_LDACount = 0;
  std::vector<TBinaryDocIdxFile> m_DocIdx;
  std::mutex m_FileCritSec;
  std::string m_Signature;

  bool m_readOnly = false;            // read mode on a file that cannot be written
  int64_t m_end = kCorpusHeaderSize;  // write mode: end of the document area
  int64_t m_pos = 0;                  // current position of the section readers
  std::vector<char> m_walkBuf;        // read-ahead block of the section walk
  int64_t m_walkStart = 0, m_walkLen = 0;
  int64_t m_walkFileSize = -1;                         // file size as last seen by the walk and the document reads
  std::unordered_map<int32_t, size_t> m_firstByDocid;  // docid -> first index record
};

// The number of documents of a corpus counted by their numbers: the highest
// document number + 1, at least the bag-of-words records (a corpus whose
// import lost a document has a gap: that number is an empty document to the
// model, and the numbers after it stay what they are).
int DocumentsByNumber(TBinaryDoc& doc);

}  // namespace vardex
