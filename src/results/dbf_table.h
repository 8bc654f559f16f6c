// TDBFTable: a small dBASE III table reader and in-place writer for the
// attribute tables of map layers. It reads columns as text and writes
// numbers and texts into existing fields; it never adds or removes records
// and never changes the header.
//
// Layout (little-endian): a 32-byte header, one 32-byte descriptor per field
// ((FullHeadSize - 33) / 32 of them), then RecNums records of RecSize bytes,
// each a deletion-flag byte followed by the fields in descriptor order.
//
// Texts are 8-bit (Windows-1251) bytes as stored. No operation throws.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vardex {

#pragma pack(push, 1)
struct TDBFFileHeader {
  uint8_t Signature = 0;      // 3 for the dBASE III tables accepted here
  uint8_t LMDate[3] = {};     // date of the last change (YY MM DD)
  int32_t RecNums = 0;        // number of records
  uint16_t FullHeadSize = 0;  // header size, descriptors and terminator included
  uint16_t RecSize = 0;       // record size, deletion flag included
  uint16_t Reserved0 = 0;
  uint8_t UncomplTrans = 0;
  uint8_t EncryptFlag = 0;
  uint8_t Reserved1[12] = {};
  uint8_t MDXFileFlag = 0;
  uint8_t CodePageId = 0;
  uint16_t Reserved2 = 0;
};

struct TDBFFieldDescr {
  char fName[11] = {};  // zero-padded field name
  char fType = 0;       // C, D, F, L, M or N
  uint32_t Reserved0 = 0;
  uint8_t fLength = 0;  // field width in bytes
  uint8_t fDec = 0;     // decimals
  uint8_t Reserved1[13] = {};
  uint8_t MDXFileTag = 0;
};
#pragma pack(pop)
static_assert(sizeof(TDBFFileHeader) == 32);
static_assert(sizeof(TDBFFieldDescr) == 32);

class TDBFTable {
public:
  // Opens the table (for reading and writing, or only for reading) and reads
  // its header and field descriptors. On any failure (missing file, short
  // header, signature other than 3, a field type other than C D F L M N, a
  // record too short for its fields) the table is invalid with 0 fields.
  // The file stays open until the table is destroyed.
  explicit TDBFTable(const std::string& fileName, bool readOnly = false);
  ~TDBFTable();
  // Closes the file: false when a table opened for writing reports a failed
  // write as it is closed. The table is invalid afterwards.
  bool Close();
  TDBFTable(const TDBFTable&) = delete;
  TDBFTable& operator=(const TDBFTable&) = delete;

  const std::string& FileName() const { return m_fn; }
  bool Valid() const { return m_Valid; }
  int FieldsCount() const { return m_FieldsCount; }
  int RecordCount() const { return m_Valid ? m_DBFFileHeader.RecNums : 0; }
  const TDBFFileHeader& Header() const { return m_DBFFileHeader; }
  // Descriptor of field colid (an empty one outside the fields).
  TDBFFieldDescr Field(int colid) const;
  // The field's name without its zero padding.
  std::string FieldName(int colid) const;

  // Clears ColumnData, then appends the raw fLength bytes of field colid of
  // every record (padding kept). False for an invalid table, a column out of
  // range, a field type other than C D F L N, or a table cut short.
  bool GetColumnAsText(int colid, std::vector<std::string>& ColumnData) const;

  // Writes Data into a C, F or N field: with fDec decimals in fixed notation
  // and "." as separator when fDec > 0, else as the rounded integer (both
  // rounded half away from zero); cut to fLength characters and padded on
  // the left with spaces. False, with nothing written, for an invalid or
  // read-only table, colid or rowid out of range, another field type, a
  // value that is not finite, or a number whose integer digits do not fit
  // the field (cutting them would store another number; only decimals are
  // cut).
  bool SetDataAsNumeric(int colid, int rowid, double Data);

  // Writes UTF-8 Data converted to Windows-1251 into a C, D or L field, cut
  // to fLength and padded on the left with spaces. Same checks.
  bool SetDataAsText(int colid, int rowid, std::string_view Data);

  // The text SetDataAsNumeric writes for a field of this width and number of
  // decimals, or nothing when the integer digits do not fit.
  static bool FormatNumeric(double value, int length, int decimals, std::string& out);

private:
  bool WriteField(int colid, int rowid, std::string_view text);
  int64_t FieldOffset(int colid, int rowid) const;

  std::string m_fn;
  int m_fs = -1;  // the open file
  bool m_Valid = false;
  bool m_ReadOnly = false;
  TDBFFileHeader m_DBFFileHeader;
  std::vector<TDBFFieldDescr> m_FieldsDescr;
  int m_FieldsCount = 0;
  int64_t m_DataBegin = 0;
  std::vector<int> m_FieldStart;  // offset of each field inside a record
};

}  // namespace vardex
