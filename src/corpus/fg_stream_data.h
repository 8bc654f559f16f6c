// TFGStreamData: the column data file. A binary table of typed columns with a
// fixed number of rows, addressed by (column, row) and read and written cell
// by cell directly on disk; the file is never loaded whole.
//
// File layout (little-endian, IEEE-754):
//   header   12 bytes: ColCount, RowCount, RecSize (int32 each)
//   columns  ColCount descriptors of 139 bytes each, only when RecSize <= 0
//   cells    from D = 12 + 139 * ColCount
//     RecSize == 0  column-major: cell (c, r) at D + RowCount * (widths of 0..c-1) + r * width(c)
//     RecSize <  0  row records:  cell (c, r) at D + r * (all widths) + (widths of 0..c-1)
//     RecSize >  0  fixed cells, no descriptors, every column text of width RecSize:
//                   cell (c, r) at 12 + (c * RowCount + r) * RecSize
//
// All texts (cells, names, captions) are 8-bit Windows-1251 bytes as stored;
// callers convert UTF-8 themselves (platform/codepage.h).
//
// No operation throws: failures come back as false, 0 or an empty text.
// Cell writes are serialised by one lock and the free-row counter has its own,
// so several threads may write cells of one open file at once. Reads take no
// lock and use positioned reads, so several threads may also read one object
// (not while it is being written). A file whose size does not match its
// header is refused when it is opened; one opened for viewing although cut
// short (ShortFiles::Allow) reads its missing cells as empty text or 0.
//
// Sharing between openers (advisory file locks): a file being created is held
// exclusively until it is closed, so no other opener can open it meanwhile;
// files opened with OpenDataFile share with other readers and writers opened
// by OpenDataFile, but not with a creator.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vardex {

enum TFGColType : uint8_t {
  fgcNone = 0,
  fgcText = 1,
  fgcInt = 2,
  fgcFloat = 3,
  fgcDouble = 4,
};

#pragma pack(push, 1)
struct TFGStreamDataHeader {
  int32_t ColCount = 0;
  int32_t RowCount = 0;
  int32_t RecSize = 0;
};

// One 139-byte column descriptor as stored in the file.
struct TFGColumnDescriptor {
  uint8_t type = fgcNone;  // TFGColType
  int32_t size = 0;        // cell width in bytes
  int32_t reserved = 0;    // always 0
  uint8_t nameLen = 0;     // 0..64
  char name[64] = {};
  uint8_t captLen = 0;  // 0..64
  char capt[64] = {};
};
#pragma pack(pop)
static_assert(sizeof(TFGStreamDataHeader) == 12);
static_assert(sizeof(TFGColumnDescriptor) == 139);

class TFGStreamData {
public:
  static constexpr int kHeaderSize = 12;
  static constexpr int kDescriptorSize = 139;
  static constexpr int kMaxTextWidth = 4096;  // widest text column (the padding block)
  static constexpr int kMaxNameLength = 64;   // names and captions are cut to this

  TFGStreamData();
  // Rewrites the header of a growable file (so its final RowCount is stored),
  // then closes the file.
  ~TFGStreamData();
  TFGStreamData(const TFGStreamData&) = delete;
  TFGStreamData& operator=(const TFGStreamData&) = delete;

  // --- creating and opening ---------------------------------------------

  // Creates (or truncates) fileName for exclusive use and writes the header
  // (aCol, aRow, recSize). aRow == 0 makes the file growable: RowCount then
  // grows with the rows written and is stored when the file is closed or the
  // object destroyed. The free-row counter restarts at -1. False when the file
  // cannot be created (or is held by another opener), the counts are negative
  // or recSize is above 4096.
  bool CreateNewDataFile(const std::string& fileName, int aCol, int aRow, int recSize = 0);
  // Appends one column descriptor (call ColCount times, in column order, right
  // after CreateNewDataFile). size is the width of a text column (0..4096);
  // other types take their fixed width. Name and caption are cut to 64 bytes.
  bool ColumnAdd(TFGColType colType, int size, std::string_view name, std::string_view capt);
  // Whether OpenDataFile takes a file whose cells end before its header's
  // row count says (a grid may show what such a file holds).
  enum class ShortFiles { Refuse, Allow };
  // Opens an existing file for reading (readOnly) or reading and writing.
  // The header's claims are checked against the file's size before anything
  // is read for the rows: false, with the object closed and one sentence in
  // error (naming the file), for a missing, unreadable or empty file, a file
  // that is no column data file (impossible counts, types or widths) and a
  // damaged one, whose cells do not end where its header says ("F is
  // damaged: its header claims N rows, it holds M"). With ShortFiles::Allow
  // a file cut short opens, and its missing cells read as empty or 0.
  bool OpenDataFile(const std::string& fileName, bool readOnly, std::string* error = nullptr,
                    ShortFiles shortFiles = ShortFiles::Refuse);
  // Closes the file, frees the descriptors, zeroes ColCount and RowCount. A
  // growable file being written gets its final header first. False when a
  // file being written reports a failed write as it is closed (its writer
  // then discards it).
  bool CloseDataFile();
  bool IsOpen() const { return m_fd >= 0; }
  // True when the file holds every cell its header claims. A file cut short
  // stays readable (missing cells read as empty or 0), but a reader that
  // takes whole columns into memory checks this first, so a row count
  // claimed over a few bytes cannot make it claim memory for rows the file lacks.
  bool HoldsAllCells() const;

  // --- properties ----------------------------------------------------------

  const TFGStreamDataHeader& HeaderInfo() const { return m_dhHeader; }
  int ColCount() const { return m_dhHeader.ColCount; }
  int RowCount() const { return m_dhHeader.RowCount; }

  // --- reading (no lock) --------------------------------------------------

  // fgcNone outside 0..ColCount-1; fgcText for every column when RecSize > 0.
  TFGColType ColumnGetType(int aCol) const;
  // Declared cell width of a column (0 outside the columns).
  int ColumnGetSize(int aCol) const;
  // Caption; the column index in decimal when there is no descriptor; empty
  // outside the columns.
  std::string ColumnGetCapt(int aCol) const;
  // Name; empty when there is no descriptor or outside the columns.
  std::string ColumnGetName(int aCol) const;
  // First column whose name equals `name` ignoring ASCII letter case; -1 if none.
  int GetColByName(std::string_view name) const;

  // The text of a text cell (up to its first zero byte); empty when out of
  // range or (with descriptors) the column is not fgcText.
  std::string GetDataAsText(int aCol, int aRow) const;
  // The value of an fgcInt / fgcFloat / fgcDouble cell; 0 when out of range,
  // of another type (types are never converted) or when RecSize > 0.
  int32_t GetDataAsInt(int aCol, int aRow) const;
  float GetDataAsFloat(int aCol, int aRow) const;
  double GetDataAsDouble(int aCol, int aRow) const;
  // Rows 0..data.size()-1 of an fgcInt column into data (the caller sizes it,
  // normally to RowCount; at most RowCount rows are read, the rest left as is).
  // False for another type, a column out of range, RecSize > 0 or no rows.
  bool GetColumnAsInt(int aCol, std::vector<int32_t>& data) const;
  // The same for fgcFloat and fgcDouble columns (handy for whole Phi/Theta
  // columns: one read in the column-major layout).
  bool GetColumnAsFloat(int aCol, std::vector<float>& data) const;
  bool GetColumnAsDouble(int aCol, std::vector<double>& data) const;
  // Appends the texts of all rows of a text column, each with leading and
  // trailing bytes of code 32 or below removed. False when it is no text column.
  bool GetColumnAsText(int aCol, std::vector<std::string>& data) const;
  // Display text: texts as stored, integers in decimal, single and double
  // values fixed with 5 decimals after rounding to 8 significant digits in the
  // process's number format (scientific beyond 8 integer digits); empty for
  // cells out of range and fgcNone columns.
  std::string GetDataVisible(int aCol, int aRow) const;
  // GetDataVisible of rows firstRow .. firstRow + count - 1 of one column
  // into out[0 .. count - 1] (assigned, so the strings keep their storage),
  // with one read in the column-major layout (exports walk large files this
  // way). Rows outside the file give empty texts.
  void GetDataVisibleRange(int aCol, int firstRow, int count, std::string* out) const;

  // Claims the next free row: 0 on the first call after CreateNewDataFile.
  int GetNextFreeRow();

  // --- writing (serialised) -------------------------------------------------
  // Each needs a column of the matching type (a text write any column when
  // RecSize > 0) and a row in range (any row >= 0 for a growable file). A text
  // longer than the width is cut; a shorter one is padded with zero bytes.

  bool WriteText(int aCol, int aRow, std::string_view data);
  bool WriteInt(int aCol, int aRow, int32_t data);
  bool WriteFloat(int aCol, int aRow, float data);
  bool WriteDouble(int aCol, int aRow, double data);

  bool WriteData(int aCol, int aRow, std::string_view data) { return WriteText(aCol, aRow, data); }
  bool WriteData(int aCol, int aRow, const char* data) { return WriteText(aCol, aRow, data ? data : ""); }
  bool WriteData(int aCol, int aRow, const std::string& data) { return WriteText(aCol, aRow, data); }
  bool WriteData(int aCol, int aRow, int32_t data) { return WriteInt(aCol, aRow, data); }
  bool WriteData(int aCol, int aRow, float data) { return WriteFloat(aCol, aRow, data); }
  bool WriteData(int aCol, int aRow, double data) { return WriteDouble(aCol, aRow, data); }
  // Consecutive cells of one numeric column from row firstRow on, in one
  // write where the cells are contiguous (column-major layout). False, with
  // nothing written, when a row falls outside the file or the type differs.
  bool WriteColumnInt(int aCol, int firstRow, const int32_t* data, size_t count);
  bool WriteColumnFloat(int aCol, int firstRow, const float* data, size_t count);
  bool WriteColumnDouble(int aCol, int firstRow, const double* data, size_t count);
  // Consecutive cells of one text column, already laid out at the column's
  // width (count x width bytes, each text zero-padded), in one write in the
  // column-major layout. Same failures as above.
  bool WriteColumnText(int aCol, int firstRow, const char* cells, size_t count);
  // The same from texts, each cut or zero-padded to the column's width.
  bool WriteColumnText(int aCol, int firstRow, const std::vector<std::string>& texts);

  // By column name (false when no column has that name).
  bool WriteData(std::string_view colName, int aRow, std::string_view data);
  bool WriteData(std::string_view colName, int aRow, const char* data) {
    return WriteData(colName, aRow, std::string_view(data ? data : ""));
  }
  bool WriteData(std::string_view colName, int aRow, const std::string& data) {
    return WriteData(colName, aRow, std::string_view(data));
  }
  bool WriteData(std::string_view colName, int aRow, int32_t data);
  bool WriteData(std::string_view colName, int aRow, float data);
  bool WriteData(std::string_view colName, int aRow, double data);

  // --- export -----------------------------------------------------------------

  // The whole file as a semicolon export (semicolon_export.h): one header line
  // of the column captions, then one line per row of GetDataVisible values.
  bool ExportToExcel(const std::string& fileName) const;

private:
  int64_t GetCellOffset(int aCol, int aRow) const;  // -1 when out of range
  int ColumnWidth(int aCol) const;                  // width used for offsets
  void RebuildOffsets();
  // Reads len bytes of whole cells of cellWidth bytes; cells not wholly in
  // the file come back as zeros.
  bool ReadBytes(int64_t offset, void* buf, size_t len, size_t cellWidth) const;
  bool WriteCell(int aCol, int aRow, TFGColType need, const void* data, size_t len);
  bool WriteCells(int aCol, int firstRow, TFGColType need, const void* data, size_t count, size_t width);
  bool ReadColumn(int aCol, TFGColType need, void* data, size_t count, size_t width) const;
  bool WriteHeader();
  bool ReadTextColumn(int aCol, std::vector<std::string>& data) const;
  bool Export(const std::string& fileName) const;

  TFGStreamDataHeader m_dhHeader;
  std::mutex m_csDataFile;  // serialises cell writes
  std::mutex m_csCurrRow;   // free-row counter
  int m_fd = -1;            // the open file, or -1
  bool m_writable = false;
  std::vector<char> m_stail;  // 4096 zero bytes for padding text cells
  std::vector<TFGColumnDescriptor> m_ColumnList;
  std::vector<int64_t> m_colStart;  // sum of widths of columns before c (size ColCount + 1)
  int32_t m_CurrRow = -1;
  bool m_RowSizeable = false;
};

}  // namespace vardex
