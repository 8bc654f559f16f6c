/*
 * Opening a table checks its header and descriptors once and works out where each field starts
 * within a record; m_Valid turns true only when all of that succeeds. Column reads and both
 * setters test m_Valid first, then derive byte positions from those stored starts, so no current
 * file position is shared between calls. The setters turn a value into text and pass it to
 * WriteField, which overwrites the bytes of one field in place. Close ends the use of the table,
 * and the destructor calls it too.
 */
#include "results/dbf_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/codepage.h"
#include "platform/format_settings.h"
#include "platform/output_io.h"

namespace vardex {
namespace {

// pread may deliver fewer bytes than asked for or be interrupted by a signal, so the loop goes on
// until len bytes are there. End of file counts as failure: true means the whole buffer is filled.
bool ReadAll(int fd, int64_t offset, void* buf, size_t len) {
  auto* p = static_cast<char*>(buf);
  while (len > 0) {
    const ssize_t n = ::pread(fd, p, len, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    offset += n;
    len -= static_cast<size_t>(n);
  }
  return true;
}

bool WriteAll(int fd, int64_t offset, const void* buf, size_t len) { return OutPWrite(fd, buf, len, offset); }

// strchr also finds the terminating zero of its string, so a zero type byte would pass without the
// second test.
bool Accepted(char type) { return std::strchr("CDFLMN", type) != nullptr && type != 0; }

// Numbers are written with "." whatever the user's regional format.
const FormatSettings& DotFormat() {
  // Built once, on first use; apart from the decimal separator it keeps the defaults of
  // FormatSettings.
  static const FormatSettings fs = [] {
    FormatSettings f;
    f.decimalSeparator = '.';
    return f;
  }();
  return fs;
}

}  // namespace

TDBFTable::TDBFTable(const std::string& fileName, bool readOnly) : m_fn(fileName), m_ReadOnly(readOnly) {
  m_fs = ::open(fileName.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  // This and the returns below leave m_Valid false and the field count 0. The descriptor may
  // already be open then; the destructor closes it.
  if (m_fs < 0) return;
  struct stat st {};
  if (::fstat(m_fs, &st) != 0 || !S_ISREG(st.st_mode)) return;
  if (!ReadAll(m_fs, 0, &m_DBFFileHeader, sizeof m_DBFFileHeader)) return;
  const TDBFFileHeader& h = m_DBFFileHeader;
  if (h.Signature != 3 || h.RecNums < 0 || h.FullHeadSize < 33) return;
  // A header size of 97 gives (97 - 33) / 32 = 2 descriptors. Sizes below 33 were refused above,
  // so the count is not negative.
  const int count = (h.FullHeadSize - 33) / 32;
  std::vector<TDBFFieldDescr> fields(static_cast<size_t>(count));
  if (count > 0 && !ReadAll(m_fs, 32, fields.data(), fields.size() * sizeof(TDBFFieldDescr))) return;
  std::vector<int> start;
  int pos = 1;  // after the deletion flag
  for (const TDBFFieldDescr& f : fields) {
    if (!Accepted(f.fType)) return;
    // Fields of widths 10 and 5 start at 1 and 11 and leave pos at 16, the smallest record size
    // that holds them.
    start.push_back(pos);
    pos += f.fLength;
  }
  // Fields that reach beyond the record would overwrite the next one.
  if (pos > h.RecSize) return;
  // The members are filled only after the last check, so a refused table shows no fields.
  m_FieldsDescr = std::move(fields);
  m_FieldStart = std::move(start);
  m_FieldsCount = count;
  // The header size is where the records begin; in every dBASE III table it
  // equals 33 + 32 x the number of fields.
  m_DataBegin = h.FullHeadSize;
  m_Valid = true;
}

TDBFTable::~TDBFTable() { Close(); }

// A second call finds m_fs at -1 and returns true. The destructor drops the result, so a caller
// who must know of a failed write has to call Close itself.
bool TDBFTable::Close() {
  bool ok = true;
  if (m_fs >= 0) {
    if (m_ReadOnly)
      ::close(m_fs);
    else
      ok = OutClose(m_fs);
  }
  m_fs = -1;
  m_Valid = false;
  return ok;
}

TDBFFieldDescr TDBFTable::Field(int colid) const {
  if (colid < 0 || colid >= m_FieldsCount) return {};
  return m_FieldsDescr[static_cast<size_t>(colid)];
}

std::string TDBFTable::FieldName(int colid) const {
  const TDBFFieldDescr f = Field(colid);
  // A name may fill all 11 bytes with no zero after it, hence the bounded length.
  return std::string(f.fName, strnlen(f.fName, sizeof f.fName));
}

// Takes colid and rowid as already checked. With data from byte 97, records of 16 bytes and a
// field starting at 11, row 2 gives 97 + 32 + 11 = 140. The cast keeps the product in 64 bits for
// large tables.
int64_t TDBFTable::FieldOffset(int colid, int rowid) const {
  return m_DataBegin + static_cast<int64_t>(rowid) * m_DBFFileHeader.RecSize + m_FieldStart[static_cast<size_t>(colid)];
}

bool TDBFTable::GetColumnAsText(int colid, std::vector<std::string>& ColumnData) const {
  ColumnData.clear();
  if (!m_Valid || colid < 0 || colid >= m_FieldsCount) return false;
  const TDBFFieldDescr& f = m_FieldsDescr[static_cast<size_t>(colid)];
  if (!std::strchr("CDFLN", f.fType)) return false;
  const int records = m_DBFFileHeader.RecNums;
  const size_t recSize = m_DBFFileHeader.RecSize;
  // Whole records are read in blocks; the field is cut out of each.
  const int perBlock = static_cast<int>(std::max<size_t>(1, (1 << 20) / std::max<size_t>(recSize, 1)));
  // The record count is the header's claim: a table cut short is refused
  // before memory is reserved for records the file does not hold.
  struct stat st {};
  if (::fstat(m_fs, &st) != 0 ||
      m_DataBegin + static_cast<int64_t>(records) * static_cast<int64_t>(recSize) > static_cast<int64_t>(st.st_size))
    return false;
  std::vector<char> block;
  ColumnData.reserve(static_cast<size_t>(records));
  for (int first = 0; first < records; first += perBlock) {
    const int n = std::min(perBlock, records - first);
    block.resize(static_cast<size_t>(n) * recSize);
    if (!ReadAll(m_fs, m_DataBegin + static_cast<int64_t>(first) * static_cast<int64_t>(recSize), block.data(),
                 block.size())) {
      // A failure in a later block drops the rows already gathered, so the caller gets a whole
      // column or an empty one.
      ColumnData.clear();
      return false;
    }
    for (int r = 0; r < n; ++r)
      ColumnData.emplace_back(
          block.data() + static_cast<size_t>(r) * recSize + m_FieldStart[static_cast<size_t>(colid)], f.fLength);
  }
  return true;
}

bool TDBFTable::FormatNumeric(double value, int length, int decimals, std::string& out) {
  if (!std::isfinite(value) || length <= 0) return false;
  // More than 15 integer digits come out in scientific notation: such a
  // number fits no dBASE field of this kind.
  out = FormatFloatFixed(value, 15, decimals > 0 ? decimals : 0, DotFormat());
  if (out.find('E') != std::string::npos) return false;
  const size_t point = out.find('.');
  // A minus sign counts as one of these characters: -12 needs a width of 3.
  const size_t integerDigits = point == std::string::npos ? out.size() : point;
  if (integerDigits > static_cast<size_t>(length)) return false;
  // The cut drops decimals without rounding again: 1234.56 in a width of 6 becomes "1234.5", and
  // in a width of 5 "1234." with the point left at the end.
  if (out.size() > static_cast<size_t>(length)) out.resize(static_cast<size_t>(length));
  return true;
}

// The setters check the column, the row and the write mode before they call this. The cell is
// always the full field width, so no byte of the old value remains: "7" in a width of 3 is written
// as two spaces and the digit.
bool TDBFTable::WriteField(int colid, int rowid, std::string_view text) {
  const TDBFFieldDescr& f = m_FieldsDescr[static_cast<size_t>(colid)];
  std::string cell(f.fLength, ' ');
  const size_t n = std::min(text.size(), cell.size());
  std::memcpy(cell.data() + (cell.size() - n), text.data(), n);
  const int64_t offset = FieldOffset(colid, rowid);
  // Never grow the file: a record that is not wholly there is not written.
  struct stat st {};
  if (::fstat(m_fs, &st) != 0 || offset + static_cast<int64_t>(cell.size()) > st.st_size) return false;
  return WriteAll(m_fs, offset, cell.data(), cell.size());
}

bool TDBFTable::SetDataAsNumeric(int colid, int rowid, double Data) {
  if (!m_Valid || m_ReadOnly || colid < 0 || colid >= m_FieldsCount || rowid < 0 || rowid >= RecordCount())
    return false;
  const TDBFFieldDescr& f = m_FieldsDescr[static_cast<size_t>(colid)];
  if (!std::strchr("CFN", f.fType)) return false;
  std::string text;
  if (!FormatNumeric(Data, f.fLength, f.fDec, text)) return false;
  return WriteField(colid, rowid, text);
}

bool TDBFTable::SetDataAsText(int colid, int rowid, std::string_view Data) {
  if (!m_Valid || m_ReadOnly || colid < 0 || colid >= m_FieldsCount || rowid < 0 || rowid >= RecordCount())
    return false;
  const TDBFFieldDescr& f = m_FieldsDescr[static_cast<size_t>(colid)];
  if (!std::strchr("CDL", f.fType)) return false;
  // Converted before it is measured: the width counts 8-bit characters, and the cut cannot split a
  // UTF-8 sequence.
  std::string text = Utf8ToCp1251(Data);
  if (text.size() > f.fLength) text.resize(f.fLength);
  return WriteField(colid, rowid, text);
}

}  // namespace vardex
