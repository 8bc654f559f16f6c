// Document metadata: the in-memory record, the "metadata.csv" table that
// accompanies a folder of text files, the CSV record reader shared by the CSV
// sources, the reader of CSV document files (original text, lemmatized text,
// author and twenty fields per record) and the date normaliser.
#pragma once
#include <array>
#include <climits>
#include <cstdint>
#include <fstream>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "corpus/meta_block.h"
#include "platform/date_reader.h"

namespace vardex {

inline constexpr int kMetaAddFieldCount = 20;
// The identifier of a record whose source identifier is not a decimal
// integer: no source uses it, so numeric lookups never match such a record.
inline constexpr int32_t kNoNumericId = INT32_MIN;

// One document's metadata. All strings are 8-bit text (Windows-1251).
struct TDocMetaData {
  int32_t id = kNoNumericId;  // numeric identifier (when the source gave a decimal integer)
  std::string idstr;          // textual identifier (when it did not)
  std::string auth;           // author (field 0 of the stored block)
  // Additional fields 1..20: addfields[k - 1] is additional field k.
  std::array<std::string, kMetaAddFieldCount> addfields;

  std::string& AddField(int k) { return addfields[static_cast<size_t>(k - 1)]; }
  const std::string& AddField(int k) const { return addfields[static_cast<size_t>(k - 1)]; }
  // The 21 stored fields: author, then additional fields 1..20.
  std::array<std::string, kMetaFieldCount> BlockFields() const;
};
using PDocMetaData = TDocMetaData*;

// The stored metadata block of a record (author and the 20 additional fields;
// the identifiers are not stored).
std::string BuildMetaBlock(const TDocMetaData& md);

// Reads one record of a CSV source. Bytes CR and LF at the current position
// are skipped first; at the end of the stream the result is empty.
// crlf false: the record ends at the first CR or LF, and the stream is left
// just after it. crlf true: the record ends at the first CR immediately
// followed by LF (a lone CR or LF belongs to the record), and the stream is
// left at that LF. The end of the stream also ends a record.
std::string ReadCsvLine(std::istream& in, bool crlf);

// The table of "metadata.csv": one record per line, fields separated by ","
// or ";" (see the parser for the exact rule), no header line.
class TMetadataTable {
public:
  // Parses the file when it exists; a missing or unreadable file gives an
  // empty table. The file's encoding is decided from its bytes
  // (platform/text_encoding.h); bUTF (fields decoded from UTF-8) counts only
  // for a table of ASCII text.
  TMetadataTable(const std::string& mdfile, bool bUTF);
  // Parses a table already in memory (same rules).
  static TMetadataTable FromStream(std::istream& in, bool bUTF);

  int Count() const { return static_cast<int>(m_records.size()); }
  // A copy of record index (0-based); out of range: md is left unchanged.
  void GetDocMetaData(int index, TDocMetaData& md) const;
  // The first record whose numeric id equals id, or nullptr.
  const TDocMetaData* GetDocMetaDataById(int32_t id) const;
  // The first record whose textual id equals id exactly, or nullptr.
  const TDocMetaData* GetDocMetaDataByStrId(const std::string& id) const;

  // Parses one line into a record (false for an empty line).
  static bool ParseLine(const std::string& line, bool bUTF, TDocMetaData& md);

private:
  TMetadataTable() = default;
  void Parse(std::istream& in, bool bUTF);
  // unique_ptr: record addresses stay valid for the analyser runs that hold them.
  std::vector<std::unique_ptr<TDocMetaData>> m_records;
};

// Reader of a CSV document file: records end with CR LF; fields in double
// quotes, separated by ";": original text, lemmatized text, author and
// additional fields 1..20.
class TCsvDocumentReader {
public:
  // Opens the file (kept open until destruction) and finds the records. A
  // file that cannot be opened gives no records (IsOpen() false).
  explicit TCsvDocumentReader(const std::string& fn);

  bool IsOpen() const { return m_in.is_open(); }

  int DocCount() const { return static_cast<int>(m_starts.size()); }
  // Reads record docid (0-based) into orig and lemdoc and its metadata block
  // into pdata. On entry pdatalen is the capacity of pdata; on success it is
  // the block's length. False when docid is out of range, the record cannot
  // be read whole, or the block does not fit (orig and lemdoc are set then).
  bool GetOrigAndLemDocument(int docid, std::string& orig, std::string& lemdoc, void* pdata, int& pdatalen);

  // Splits one record (without its CR LF) into its fields.
  static std::vector<std::string> SplitRecord(const std::string& rec);

private:
  std::ifstream m_in;
  std::vector<int64_t> m_starts;   // record start offsets
  std::vector<int64_t> m_lengths;  // record lengths without the CR LF
};

// Converts a date or date-time text in any common form (platform/date_reader.h)
// into the system's short date format, one form for all; returns the text
// unchanged when it cannot be read as a date. The second form reads with a
// reader that has observed the values of the text's column (whether its
// dates put the day or the month first).
std::string NormalizeDate(const std::string& s);
std::string NormalizeDate(const std::string& s, const TDateReader& reader);

}  // namespace vardex
