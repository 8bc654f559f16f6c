/*
 * Stores a table in a binary file, a header and optional column descriptors followed by the cells,
 * and reads, writes and exports those cells. The sign of RecSize picks the layout: above zero,
 * equal text cells without descriptors, column after column; zero, typed columns one after
 * another; below zero, one record per row. A new file goes through CreateNewDataFile, then
 * ColumnAdd for each described column, then the cell writes, then CloseDataFile; an existing one
 * goes through OpenDataFile, which checks its shape first. Reads and writes alike turn column and
 * row into a position with GetCellOffset. Changes to the row count by cell writes happen under
 * m_csDataFile; the getters take no lock.
 */
#include "corpus/fg_stream_data.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <new>

#include "corpus/semicolon_export.h"
#include "platform/atomic_output.h"
#include "platform/format_settings.h"
#include "platform/output_io.h"
#include "platform/text_trim.h"

namespace vardex {

// The header, the descriptors and the number cells go between memory and file as raw bytes with no
// swapping, so a big-endian build would misread every number.
static_assert(std::endian::native == std::endian::little, "the file format is little-endian");

namespace {

// Offsets beyond this are treated as impossible (no such file can exist).
constexpr int64_t kMaxFileExtent = int64_t{1} << 56;

// Only a text column has a width of its own choosing; for numbers the declared size is ignored,
// and fgcNone takes no room in the file.
int FixedWidth(TFGColType type, int declared) {
  switch (type) {
    case fgcText:
      return declared;
    case fgcInt:
    case fgcFloat:
      return 4;
    case fgcDouble:
      return 8;
    default:
      return 0;
  }
}

// Folds only A to Z by adding 32 (65 becomes 97), so the result does not depend on the locale and
// bytes outside ASCII must match exactly.
bool AsciiEqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// A text that fills its cell has no terminating zero, so the search stops at width: "ab", zero,
// "xy" in a cell of 5 gives "ab", while "abcde" gives all five bytes.
std::string TextOfCell(const char* bytes, size_t width) {
  const void* zero = std::memchr(bytes, 0, width);
  size_t len = zero ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : width;
  return std::string(bytes, len);
}

// Display text of one cell from its stored bytes.
std::string VisibleOfCell(TFGColType type, const char* bytes, size_t width, const FormatSettings& fs) {
  switch (type) {
    case fgcText:
      return TextOfCell(bytes, width);
    case fgcInt: {
      int32_t v;
      // The bytes may lie at any address inside a block buffer, so numbers are copied out rather
      // than read through a cast pointer.
      std::memcpy(&v, bytes, 4);
      return std::to_string(v);
    }
    case fgcFloat: {
      float v;
      std::memcpy(&v, bytes, 4);
      return FormatFloatFixed(v, 8, 5, fs);
    }
    case fgcDouble: {
      double v;
      std::memcpy(&v, bytes, 8);
      return FormatFloatFixed(v, 8, 5, fs);
    }
    default:
      return {};
  }
}

// Cuts the name at 64 bytes. A name of exactly 64 leaves no room for a terminating zero, so
// readers must go by len; the rest of the array is zeroed because the whole descriptor is written
// to the file.
void FillName(uint8_t& len, char (&dst)[64], std::string_view src) {
  size_t n = std::min<size_t>(src.size(), 64);
  len = static_cast<uint8_t>(n);
  std::memset(dst, 0, sizeof dst);
  std::memcpy(dst, src.data(), n);
}

// Takes an advisory lock without waiting. False only when another opener
// holds a conflicting lock; file systems without locks are not an obstacle.
bool LockFile(int fd, int how) {
  // An interrupted call is tried again. Of the other errors only EWOULDBLOCK means a conflicting
  // holder; the rest count as success.
  while (::flock(fd, how | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    return errno != EWOULDBLOCK;
  }
  return true;
}

bool PWriteAll(int fd, const void* data, size_t len, int64_t offset) { return OutPWrite(fd, data, len, offset); }

}  // namespace

TFGStreamData::TFGStreamData() = default;

// The result of the close is lost here, so a caller that must know whether the file was fully
// written has to call CloseDataFile itself.
TFGStreamData::~TFGStreamData() { CloseDataFile(); }

bool TFGStreamData::WriteHeader() {
  if (m_fd < 0 || !m_writable) return false;
  return PWriteAll(m_fd, &m_dhHeader, sizeof m_dhHeader, 0);
}

// Can be called on an object that holds no file, and then returns true. False means that the final
// header or the close of a written file failed; the object is reset all the same and can be used
// again.
bool TFGStreamData::CloseDataFile() {
  bool ok = true;
  if (m_fd >= 0) {
    // A growable file stores its final row count when it is let go.
    if (m_writable && m_RowSizeable) {
      // The row count is raised by WriteCell and WriteCells under this same lock. The header has
      // to be written before the descriptor is closed and m_writable is cleared, since WriteHeader
      // refuses without them.
      std::lock_guard lock(m_csDataFile);
      ok = WriteHeader();
    }
    // Also releases the advisory lock; the close of a written file may
    // report a write that failed late.
    if (m_writable)
      ok = OutClose(m_fd) && ok;
    else
      ::close(m_fd);
  }
  m_fd = -1;
  m_writable = false;
  m_RowSizeable = false;
  m_ColumnList.clear();
  // One zero entry is kept rather than none, so that m_colStart.back() is valid, and 0, while
  // there are no columns.
  m_colStart.assign(1, 0);
  m_stail.clear();
  m_dhHeader = TFGStreamDataHeader{};
  return ok;
}

// Any file the object held is closed first, even when the arguments are then refused. recSize
// selects the layout and stays fixed; with recSize of zero or less, each column must still be
// declared with ColumnAdd before its cells can be written.
bool TFGStreamData::CreateNewDataFile(const std::string& fileName, int aCol, int aRow, int recSize) {
  CloseDataFile();
  if (aCol < 0 || aRow < 0 || recSize > kMaxTextWidth) return false;
  int fd = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    NoteWriteError(errno);
    return false;
  }
  // Exclusive use: fails while any other opener holds the file; truncate only
  // once the file is ours.
  if (!LockFile(fd, LOCK_EX) || ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return false;
  }
  m_fd = fd;
  m_writable = true;
  m_dhHeader = TFGStreamDataHeader{aCol, aRow, recSize};
  // Creating with zero rows makes the file growable: writes past the end raise RowCount. With a
  // nonzero aRow the count is final and writes beyond it are refused.
  m_RowSizeable = aRow == 0;
  // GetNextFreeRow increments before it returns, so -1 makes the first row handed out 0.
  m_CurrRow = -1;
  m_stail.assign(kMaxTextWidth, 0);
  m_ColumnList.clear();
  m_colStart.assign(1, 0);
  if (!WriteHeader()) {
    CloseDataFile();
    return false;
  }
  return true;
}

// Columns are appended in order, at most ColCount of them, and cannot be changed afterwards. A
// file from OpenDataFile already has its full list, so nothing can be added to it, and fixed-cell
// files have no descriptors at all.
bool TFGStreamData::ColumnAdd(TFGColType colType, int size, std::string_view name, std::string_view capt) {
  if (m_fd < 0 || !m_writable || m_dhHeader.RecSize > 0) return false;
  if (static_cast<int64_t>(m_ColumnList.size()) >= m_dhHeader.ColCount) return false;
  if (colType > fgcDouble) return false;
  if (colType == fgcText && (size < 0 || size > kMaxTextWidth)) return false;
  TFGColumnDescriptor d;
  d.type = colType;
  // Number columns get their true width whatever size the caller passed, because OpenDataFile
  // refuses a number descriptor with any other width.
  d.size = FixedWidth(colType, size);
  d.reserved = 0;
  FillName(d.nameLen, d.name, name);
  FillName(d.captLen, d.capt, capt);
  std::lock_guard lock(m_csDataFile);
  int64_t at = kHeaderSize + static_cast<int64_t>(m_ColumnList.size()) * kDescriptorSize;
  // The descriptor goes to the file before it joins the list, so after a failed write the list is
  // unchanged and the next call writes to the same slot.
  if (!PWriteAll(m_fd, &d, sizeof d, at)) return false;
  m_ColumnList.push_back(d);
  RebuildOffsets();
  return true;
}

// Running sums of the widths with one extra entry at the end: widths 10, 4 and 8 give 0, 10, 14,
// 22. Entry c is where column c starts within a row, and the last entry is the width of a whole
// row.
void TFGStreamData::RebuildOffsets() {
  m_colStart.assign(m_ColumnList.size() + 1, 0);
  for (size_t c = 0; c < m_ColumnList.size(); ++c) m_colStart[c + 1] = m_colStart[c] + ColumnWidth(static_cast<int>(c));
}

// Works on local variables and fills the object only once every check has passed, so a refused
// file leaves it closed. The checks run from cheap to costly, and each one relies on those before
// it: sizes are compared before memory is taken, and types are known before widths are added up.
bool TFGStreamData::OpenDataFile(const std::string& fileName, bool readOnly, std::string* error,
                                 ShortFiles shortFiles) {
  CloseDataFile();
  // The descriptor is passed in because m_fd is not set until the end, so CloseDataFile alone
  // would not close it. Closing it also gives up the shared lock.
  auto failWith = [&](int fd, std::string why) {
    if (fd >= 0) ::close(fd);
    CloseDataFile();
    if (error) *error = std::move(why);
    return false;
  };
  int fd = ::open(fileName.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    if (err == ENOENT) return failWith(-1, fileName + " does not exist");
    if (err == EISDIR) return failWith(-1, fileName + " is a folder, not a column data file");
    return failWith(-1, "cannot open " + fileName + ": " + std::strerror(err));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) return failWith(fd, "cannot read " + fileName + ": " + std::strerror(errno));
  // Opening a folder for reading succeeds, so the EISDIR test above catches only an open for
  // writing.
  if (S_ISDIR(st.st_mode)) return failWith(fd, fileName + " is a folder, not a column data file");
  if (!S_ISREG(st.st_mode)) return failWith(fd, fileName + " is not a regular file");
  // Shared with other readers and writers, not with a file being created.
  if (!LockFile(fd, LOCK_SH)) return failWith(fd, fileName + " is being written by another program");
  const int64_t fileSize = st.st_size;
  const std::string notOne = fileName + " is not a column data file: ";
  if (fileSize == 0) return failWith(fd, fileName + " is empty");
  if (fileSize < kHeaderSize)
    return failWith(fd, notOne + "it holds " + std::to_string(fileSize) + " bytes, less than a header");
  TFGStreamDataHeader h;
  if (::pread(fd, &h, sizeof h, 0) != static_cast<ssize_t>(sizeof h))
    return failWith(fd, "cannot read " + fileName + ": " + std::strerror(errno));
  if (h.ColCount < 0) return failWith(fd, notOne + "its header claims " + std::to_string(h.ColCount) + " columns");
  if (h.RowCount < 0) return failWith(fd, notOne + "its header claims " + std::to_string(h.RowCount) + " rows");
  if (h.ColCount == 0 && h.RowCount > 0)
    return failWith(fd, notOne + "its header claims " + std::to_string(h.RowCount) + " rows but no columns");
  std::vector<TFGColumnDescriptor> cols;
  int64_t descEnd = kHeaderSize;
  __int128 rowWidth = 0;
  if (h.RecSize <= 0) {
    // Computed in 64 bits, since a damaged column count times the descriptor size may not fit in
    // 32.
    descEnd = kHeaderSize + static_cast<int64_t>(h.ColCount) * kDescriptorSize;
    if (descEnd > fileSize) {
      const int64_t held = (fileSize - kHeaderSize) / kDescriptorSize;
      return failWith(fd, fileName + " is damaged: its header claims " + std::to_string(h.ColCount) +
                              " columns, it holds the descriptors of " + std::to_string(held));
    }
    // Memory is taken only now that the file is known to be long enough for this many descriptors,
    // so a damaged count cannot ask for more than the file's own size.
    cols.resize(static_cast<size_t>(h.ColCount));
    size_t bytes = cols.size() * sizeof(TFGColumnDescriptor);
    size_t done = 0;
    // One pread may return fewer bytes than asked, so the rest is requested until all descriptors
    // are in. A return of 0 means the file became shorter after its size was taken, and is
    // reported as an I/O error.
    while (done < bytes) {
      ssize_t n = ::pread(fd, reinterpret_cast<char*>(cols.data()) + done, bytes - done,
                          kHeaderSize + static_cast<int64_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return failWith(fd, "cannot read " + fileName + ": " + std::strerror(n < 0 ? errno : EIO));
      done += static_cast<size_t>(n);
    }
    for (size_t c = 0; c < cols.size(); ++c) {
      const auto& d = cols[c];
      const std::string which = notOne + "column " + std::to_string(c + 1);
      // Checked first, because the switch and the width sum below cast this value to TFGColType.
      if (d.type > fgcDouble) return failWith(fd, which + " has the unknown type " + std::to_string(d.type));
      if (d.nameLen > kMaxNameLength || d.captLen > kMaxNameLength)
        return failWith(fd, which + " has a name or caption longer than 64 bytes");
      switch (d.type) {
        case fgcText:
          if (d.size < 0 || d.size > kMaxTextWidth)
            return failWith(fd, which + " is a text column of width " + std::to_string(d.size));
          break;
        case fgcInt:
        case fgcFloat:
          if (d.size != 4) return failWith(fd, which + " is a 4-byte number column of width " + std::to_string(d.size));
          break;
        case fgcDouble:
          if (d.size != 8) return failWith(fd, which + " is a double column of width " + std::to_string(d.size));
          break;
        default:
          break;  // fgcNone: width not significant, taken as 0
      }
      rowWidth += FixedWidth(static_cast<TFGColType>(d.type), d.size);
    }
  } else {
    // GetDataAsText, GetDataVisible and WriteCell keep a cell in a stack buffer of kMaxTextWidth
    // bytes, so no wider cell may get past this point. The text column check above keeps the same
    // limit.
    if (h.RecSize > kMaxTextWidth)
      return failWith(fd, notOne + "its header claims cells of " + std::to_string(h.RecSize) + " bytes");
    rowWidth = static_cast<__int128>(h.ColCount) * h.RecSize;
  }
  // The claimed shape against the file's size, before anything is read or
  // allocated for the rows: a header claiming more rows than the file holds
  // (cut short, or a damaged count) or fewer (bytes after the last cell) is
  // refused. A file opened for viewing may be short.
  if (h.RowCount > 0 && rowWidth == 0)
    return failWith(fd, notOne + "its header claims " + std::to_string(h.RowCount) + " rows of no bytes");
  // Needs 128 bits: nearly 2^31 columns times nearly 2^31 rows of 4-byte cells already comes to
  // about 2^64.
  const __int128 extent = descEnd + rowWidth * h.RowCount;
  if (extent > kMaxFileExtent)
    return failWith(fd, fileName + " is damaged: its header claims " + std::to_string(h.RowCount) +
                            " rows, far more than any file holds");
  // With ShortFiles::Allow only missing bytes are accepted, and ReadBytes later shows them as
  // zeros; surplus bytes are refused in either mode.
  if (extent != fileSize && !(shortFiles == ShortFiles::Allow && extent > fileSize)) {
    // Not negative, because the file was already found to reach at least descEnd.
    const int64_t cells = fileSize - descEnd;
    // Rows of no bytes were refused above, so the row count is 0 here. This branch also keeps the
    // division below from dividing by zero.
    if (rowWidth == 0)
      return failWith(fd, fileName + " is damaged: its header claims " + std::to_string(h.ColCount) +
                              " columns of no bytes, but " + std::to_string(cells) + " bytes follow");
    // Whole rows that fit: with rows of 12 bytes and 606 bytes of cells, 50 are held and 6 bytes
    // are left over. The remainder is named only if the header claims exactly 50, as the message
    // would otherwise give the same number twice and explain nothing.
    const int64_t held = static_cast<int64_t>(cells / rowWidth);
    std::string more;
    if (held == h.RowCount) more = " and " + std::to_string(static_cast<int64_t>(cells % rowWidth)) + " bytes more";
    return failWith(fd, fileName + " is damaged: its header claims " + std::to_string(h.RowCount) + " rows, it holds " +
                            std::to_string(held) + more);
  }
  m_fd = fd;
  m_writable = !readOnly;
  m_dhHeader = h;
  m_ColumnList = std::move(cols);
  // Must follow the two assignments above, since the widths come from m_ColumnList and RecSize.
  RebuildOffsets();
  m_CurrRow = -1;
  // An opened file never grows, even when writable: writes stay within the rows its header claims,
  // and closing it leaves the header as it was.
  m_RowSizeable = false;
  if (m_writable) m_stail.assign(kMaxTextWidth, 0);
  return true;
}

// The width a cell takes up in the file. In a fixed-cell file the answer is the same for any aCol,
// with no range check, so callers depend on GetCellOffset or ColumnGetType to refuse a bad column.
int TFGStreamData::ColumnWidth(int aCol) const {
  if (m_dhHeader.RecSize > 0) return m_dhHeader.RecSize;
  if (aCol < 0 || aCol >= static_cast<int>(m_ColumnList.size())) return 0;
  const auto& d = m_ColumnList[static_cast<size_t>(aCol)];
  return FixedWidth(static_cast<TFGColType>(d.type), d.size);
}

// Takes the file's size anew, so it reports both a file opened short and one that was cut after
// opening. Bytes beyond the last cell do not matter here, unlike in OpenDataFile.
bool TFGStreamData::HoldsAllCells() const {
  if (m_fd < 0) return false;
  __int128 extent = kHeaderSize;
  if (m_dhHeader.RecSize > 0)
    extent += static_cast<__int128>(m_dhHeader.ColCount) * m_dhHeader.RowCount * m_dhHeader.RecSize;
  else
    extent += static_cast<__int128>(m_dhHeader.ColCount) * kDescriptorSize +
              static_cast<__int128>(m_colStart.empty() ? 0 : m_colStart.back()) * m_dhHeader.RowCount;
  struct stat st {};
  return ::fstat(m_fd, &st) == 0 && static_cast<__int128>(st.st_size) >= extent;
}

// Returns -1 for a cell that has no place, which callers must test before reading or writing. In
// the two layouts that run column by column the result depends on RowCount; in row records it does
// not.
int64_t TFGStreamData::GetCellOffset(int aCol, int aRow) const {
  if (m_fd < 0 || aCol < 0 || aCol >= m_dhHeader.ColCount || aRow < 0 || aRow >= m_dhHeader.RowCount) return -1;
  __int128 off;
  if (m_dhHeader.RecSize > 0) {
    // Column 2, row 3 of a file with 10 rows and cells of 16 bytes is cell 2 * 10 + 3 = 23, which
    // starts 368 bytes after the header.
    off = kHeaderSize + (static_cast<__int128>(aCol) * m_dhHeader.RowCount + aRow) * m_dhHeader.RecSize;
  } else {
    if (aCol >= static_cast<int>(m_ColumnList.size())) return -1;  // descriptor not added yet
    if (m_dhHeader.RecSize < 0 && static_cast<int>(m_ColumnList.size()) != m_dhHeader.ColCount)
      return -1;  // a row record needs every column's width
    // Room is counted for the descriptors of all ColCount columns, not just those added so far, so
    // cell positions do not move as columns are added. For example, with widths 10, 4, 8 and 100
    // rows, column 2 of row 3 lies at 100 * 14 + 3 * 8 = 1424 past this point when RecSize is 0,
    // and at 3 * 22 + 14 = 80 in row records.
    const __int128 d = kHeaderSize + static_cast<__int128>(m_dhHeader.ColCount) * kDescriptorSize;
    const int64_t before = m_colStart[static_cast<size_t>(aCol)];
    if (m_dhHeader.RecSize == 0)
      off = d + static_cast<__int128>(m_dhHeader.RowCount) * before + static_cast<__int128>(aRow) * ColumnWidth(aCol);
    else
      off = d + static_cast<__int128>(aRow) * m_colStart.back() + before;
  }
  if (off > kMaxFileExtent) return -1;
  return static_cast<int64_t>(off);
}

// False means a read error only; running past the end of the file is a success with zeros. pread
// takes its own offset and leaves the file position alone, so readers do not disturb one another.
bool TFGStreamData::ReadBytes(int64_t offset, void* buf, size_t len, size_t cellWidth) const {
  char* p = static_cast<char*>(buf);
  size_t got = 0;
  while (got < len) {
    ssize_t n = ::pread(m_fd, p + got, len - got, offset + static_cast<int64_t>(got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      // Past the end of a truncated file: a cell that is not wholly in the
      // file reads as zeros.
      size_t whole = cellWidth > 0 ? got / cellWidth * cellWidth : got;
      // With 4-byte cells, 16 bytes asked and 10 read, whole is 8: the first two cells stay, and
      // the half-read third and the fourth become zeros. Without this a cut number would show as a
      // wrong value.
      std::memset(p + whole, 0, len - whole);
      return true;
    }
    got += static_cast<size_t>(n);
  }
  return true;
}

// Fixed-cell files hold nothing but text. A column within ColCount that has not been added yet is
// fgcNone, which makes the typed reads and writes refuse it.
TFGColType TFGStreamData::ColumnGetType(int aCol) const {
  if (aCol < 0 || aCol >= m_dhHeader.ColCount) return fgcNone;
  if (m_dhHeader.RecSize > 0) return fgcText;
  if (aCol >= static_cast<int>(m_ColumnList.size())) return fgcNone;
  return static_cast<TFGColType>(m_ColumnList[static_cast<size_t>(aCol)].type);
}

// Gives the size as stored in the descriptor. This can differ from ColumnWidth for an fgcNone
// column, whose stored size is not checked on opening and counts as 0 in the layout.
int TFGStreamData::ColumnGetSize(int aCol) const {
  if (aCol < 0 || aCol >= m_dhHeader.ColCount) return 0;
  if (m_dhHeader.RecSize > 0) return m_dhHeader.RecSize;
  if (aCol >= static_cast<int>(m_ColumnList.size())) return 0;
  return m_ColumnList[static_cast<size_t>(aCol)].size;
}

std::string TFGStreamData::ColumnGetCapt(int aCol) const {
  if (aCol < 0 || aCol >= m_dhHeader.ColCount) return {};
  if (aCol < static_cast<int>(m_ColumnList.size())) {
    const auto& d = m_ColumnList[static_cast<size_t>(aCol)];
    return std::string(d.capt, std::min<size_t>(d.captLen, kMaxNameLength));
  }
  // Without a descriptor, as in fixed-cell files, the zero-based column number serves as the
  // caption, so column 2 is headed "2".
  return std::to_string(aCol);
}

std::string TFGStreamData::ColumnGetName(int aCol) const {
  if (aCol < 0 || aCol >= static_cast<int>(m_ColumnList.size())) return {};
  const auto& d = m_ColumnList[static_cast<size_t>(aCol)];
  return std::string(d.name, std::min<size_t>(d.nameLen, kMaxNameLength));
}

// The first match wins when names repeat. Fixed-cell files have no names, so there the result is
// -1.
int TFGStreamData::GetColByName(std::string_view name) const {
  for (size_t c = 0; c < m_ColumnList.size(); ++c) {
    const auto& d = m_ColumnList[c];
    if (AsciiEqualNoCase(std::string_view(d.name, std::min<size_t>(d.nameLen, kMaxNameLength)), name))
      return static_cast<int>(c);
  }
  return -1;
}

// An empty string may mean an empty cell, a column of another type, a cell out of range or a
// failed read. Blanks are kept here, whereas GetColumnAsText trims them.
std::string TFGStreamData::GetDataAsText(int aCol, int aRow) const {
  if (ColumnGetType(aCol) != fgcText) return {};
  int64_t off = GetCellOffset(aCol, aRow);
  if (off < 0) return {};
  int w = ColumnWidth(aCol);
  char buf[kMaxTextWidth];
  if (w <= 0 || !ReadBytes(off, buf, static_cast<size_t>(w), static_cast<size_t>(w))) return {};
  return TextOfCell(buf, static_cast<size_t>(w));
}

// The type must match exactly, with no conversion: a float column read as int gives 0. The same 0
// stands for a bad position and a failed read, so check the type and range first if the difference
// matters. The float and double getters below behave alike.
int32_t TFGStreamData::GetDataAsInt(int aCol, int aRow) const {
  if (m_dhHeader.RecSize > 0 || ColumnGetType(aCol) != fgcInt) return 0;
  int64_t off = GetCellOffset(aCol, aRow);
  int32_t v = 0;
  if (off < 0 || !ReadBytes(off, &v, sizeof v, sizeof v)) return 0;
  return v;
}

float TFGStreamData::GetDataAsFloat(int aCol, int aRow) const {
  if (m_dhHeader.RecSize > 0 || ColumnGetType(aCol) != fgcFloat) return 0;
  int64_t off = GetCellOffset(aCol, aRow);
  float v = 0;
  if (off < 0 || !ReadBytes(off, &v, sizeof v, sizeof v)) return 0;
  return v;
}

double TFGStreamData::GetDataAsDouble(int aCol, int aRow) const {
  if (m_dhHeader.RecSize > 0 || ColumnGetType(aCol) != fgcDouble) return 0;
  int64_t off = GetCellOffset(aCol, aRow);
  double v = 0;
  if (off < 0 || !ReadBytes(off, &v, sizeof v, sizeof v)) return 0;
  return v;
}

// Fills the caller's buffer with the smaller of count and RowCount values and leaves any elements
// beyond that untouched. A file without rows gives false, but a count of zero in a file with rows
// gives true.
bool TFGStreamData::ReadColumn(int aCol, TFGColType need, void* data, size_t count, size_t width) const {
  if (m_dhHeader.RecSize > 0 || ColumnGetType(aCol) != need || m_dhHeader.RowCount <= 0) return false;
  size_t n = std::min<size_t>(count, static_cast<size_t>(m_dhHeader.RowCount));
  if (n == 0) return true;
  char* out = static_cast<char*>(data);
  // Here the column's cells lie side by side and one read fetches them all; in row records they
  // are a whole row apart and each needs its own read.
  if (m_dhHeader.RecSize == 0) {
    int64_t off = GetCellOffset(aCol, 0);
    return off >= 0 && ReadBytes(off, out, n * width, width);
  }
  for (size_t r = 0; r < n; ++r) {
    int64_t off = GetCellOffset(aCol, static_cast<int>(r));
    if (off < 0 || !ReadBytes(off, out + r * width, width, width)) return false;
  }
  return true;
}

// The vector's size on entry decides how many rows are read, and it is never resized. An empty
// vector therefore receives nothing, so size it to the rows wanted before the call.
bool TFGStreamData::GetColumnAsInt(int aCol, std::vector<int32_t>& data) const {
  return ReadColumn(aCol, fgcInt, data.data(), data.size(), sizeof(int32_t));
}
bool TFGStreamData::GetColumnAsFloat(int aCol, std::vector<float>& data) const {
  return ReadColumn(aCol, fgcFloat, data.data(), data.size(), sizeof(float));
}
bool TFGStreamData::GetColumnAsDouble(int aCol, std::vector<double>& data) const {
  return ReadColumn(aCol, fgcDouble, data.data(), data.size(), sizeof(double));
}

// Appends to data instead of replacing it. When a read or an allocation fails midway, the rows
// appended before that remain.
bool TFGStreamData::GetColumnAsText(int aCol, std::vector<std::string>& data) const {
  try {
    return ReadTextColumn(aCol, data);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool TFGStreamData::ReadTextColumn(int aCol, std::vector<std::string>& data) const {
  if (ColumnGetType(aCol) != fgcText) return false;
  const int rows = m_dhHeader.RowCount;
  const size_t w = static_cast<size_t>(ColumnWidth(aCol));
  // No rows is a success here, unlike in ReadColumn.
  if (rows <= 0) return true;
  // Cells of no bytes have nothing to read, and the block size below divides by w, so the empty
  // strings are appended directly.
  if (w == 0) {
    data.resize(data.size() + static_cast<size_t>(rows));
    return true;
  }
  if (m_dhHeader.RecSize >= 0) {
    // The column's cells are contiguous: read them in blocks.
    const size_t perBlock = std::max<size_t>(1, (1u << 20) / w);
    std::vector<char> buf;
    // Blocks hold about 1 MiB: cells of 100 bytes are read 10485 at a time, and the last block
    // takes what remains.
    for (int r0 = 0; r0 < rows;) {
      size_t n = std::min<size_t>(perBlock, static_cast<size_t>(rows - r0));
      buf.resize(n * w);
      int64_t off = GetCellOffset(aCol, r0);
      if (off < 0 || !ReadBytes(off, buf.data(), buf.size(), w)) return false;
      for (size_t k = 0; k < n; ++k) {
        std::string t = TextOfCell(buf.data() + k * w, w);
        data.emplace_back(TrimBlanks(t));
      }
      r0 += static_cast<int>(n);
    }
    return true;
  }
  std::vector<char> buf(w);
  for (int r = 0; r < rows; ++r) {
    int64_t off = GetCellOffset(aCol, r);
    if (off < 0 || !ReadBytes(off, buf.data(), w, w)) return false;
    std::string t = TextOfCell(buf.data(), w);
    data.emplace_back(TrimBlanks(t));
  }
  return true;
}

std::string TFGStreamData::GetDataVisible(int aCol, int aRow) const {
  TFGColType type = ColumnGetType(aCol);
  if (type == fgcNone) return {};
  int64_t off = GetCellOffset(aCol, aRow);
  if (off < 0) return {};
  int w = ColumnWidth(aCol);
  char buf[kMaxTextWidth];
  if (w <= 0) return {};
  if (!ReadBytes(off, buf, static_cast<size_t>(w), static_cast<size_t>(w))) return {};
  return VisibleOfCell(type, buf, static_cast<size_t>(w), SystemFormatSettings());
}

// out must hold count strings, and out[k] always belongs to row firstRow + k. With firstRow -2,
// count 5 and 2 rows in the file, rows 0 and 1 go to out[2] and out[3], and the other three stay
// empty.
void TFGStreamData::GetDataVisibleRange(int aCol, int firstRow, int count, std::string* out) const {
  if (count <= 0) return;
  for (int k = 0; k < count; ++k) out[k].clear();
  const TFGColType type = ColumnGetType(aCol);
  const int w = ColumnWidth(aCol);
  if (type == fgcNone || w <= 0) return;
  // Only the rows that lie in the file are read; the rest stay empty.
  const int from = std::max(firstRow, 0);
  // Added in 64 bits because firstRow + count may pass the int range.
  const int to = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(firstRow) + count, m_dhHeader.RowCount));
  if (from >= to) return;
  const FormatSettings& fs = SystemFormatSettings();
  if (m_dhHeader.RecSize < 0) {
    for (int r = from; r < to; ++r) out[r - firstRow] = GetDataVisible(aCol, r);
    return;
  }
  const size_t width = static_cast<size_t>(w);
  const size_t perBlock = std::max<size_t>(1, (1u << 20) / width);
  std::vector<char> buf;
  for (int r0 = from; r0 < to;) {
    const size_t n = std::min<size_t>(perBlock, static_cast<size_t>(to - r0));
    buf.resize(n * width);
    const int64_t off = GetCellOffset(aCol, r0);
    // There is no result to report a failed read with; the rows from this block on simply stay
    // empty.
    if (off < 0 || !ReadBytes(off, buf.data(), buf.size(), width)) return;
    for (size_t k = 0; k < n; ++k) {
      const char* cell = buf.data() + k * width;
      std::string& dst = out[static_cast<size_t>(r0 - firstRow) + k];
      if (type == fgcText) {
        const void* zero = std::memchr(cell, 0, width);
        dst.assign(cell, zero ? static_cast<size_t>(static_cast<const char*>(zero) - cell) : width);
      } else {
        dst = VisibleOfCell(type, cell, width, fs);
      }
    }
    r0 += static_cast<int>(n);
  }
}

// Hands each calling thread a row of its own, under a lock separate from the one for writing. It
// touches neither RowCount nor the file, so in a file of fixed length it can go past the last row,
// and writing to that row then fails.
int TFGStreamData::GetNextFreeRow() {
  std::lock_guard lock(m_csCurrRow);
  return ++m_CurrRow;
}

// Text longer than the column is cut to its width and still counts as written; a number must match
// the column's type exactly.
bool TFGStreamData::WriteCell(int aCol, int aRow, TFGColType need, const void* data, size_t len) {
  if (m_fd < 0 || !m_writable) return false;
  std::lock_guard lock(m_csDataFile);
  // Has to come before GetCellOffset, which refuses rows at or beyond RowCount. Writing row 7 of
  // an empty growable file makes the count 8; INT32_MAX is left out because adding 1 to it would
  // overflow.
  if (m_RowSizeable && aRow >= m_dhHeader.RowCount && aRow < INT32_MAX) m_dhHeader.RowCount = aRow + 1;
  int64_t off = GetCellOffset(aCol, aRow);
  if (off < 0) return false;
  if (need == fgcText) {
    if (m_dhHeader.RecSize <= 0 && ColumnGetType(aCol) != fgcText) return false;
    const size_t w = static_cast<size_t>(ColumnWidth(aCol));
    const size_t n = std::min(len, w);
    // The text, then zero bytes up to the width, in one positioned write.
    char cell[kMaxTextWidth];
    // An empty view may carry a null pointer, which memcpy must not be given even for zero bytes.
    if (n > 0) std::memcpy(cell, data, n);
    std::memset(cell + n, 0, w - n);
    return PWriteAll(m_fd, cell, w, off);
  }
  if (m_dhHeader.RecSize > 0 || ColumnGetType(aCol) != need) return false;
  return PWriteAll(m_fd, data, len, off);
}

bool TFGStreamData::WriteText(int aCol, int aRow, std::string_view data) {
  return WriteCell(aCol, aRow, fgcText, data.data(), data.size());
}
bool TFGStreamData::WriteInt(int aCol, int aRow, int32_t data) {
  return WriteCell(aCol, aRow, fgcInt, &data, sizeof data);
}
bool TFGStreamData::WriteFloat(int aCol, int aRow, float data) {
  return WriteCell(aCol, aRow, fgcFloat, &data, sizeof data);
}
bool TFGStreamData::WriteDouble(int aCol, int aRow, double data) {
  return WriteCell(aCol, aRow, fgcDouble, &data, sizeof data);
}

// Writes count consecutive cells of one column, already in their stored form, under a single hold
// of the lock. A count of zero succeeds without touching the file.
bool TFGStreamData::WriteCells(int aCol, int firstRow, TFGColType need, const void* data, size_t count, size_t width) {
  if (m_fd < 0 || !m_writable || firstRow < 0) return false;
  if (count == 0) return true;
  const int64_t last = static_cast<int64_t>(firstRow) + static_cast<int64_t>(count) - 1;
  // The row count becomes last + 1 and must still fit in 32 bits. Writing 5 cells from row 10
  // gives last 14 and a count of at least 15 in a growable file.
  if (last >= INT32_MAX) return false;
  std::lock_guard lock(m_csDataFile);
  if (m_RowSizeable && last >= m_dhHeader.RowCount) m_dhHeader.RowCount = static_cast<int32_t>(last + 1);
  if (m_dhHeader.RecSize > 0 || ColumnGetType(aCol) != need) return false;
  const int64_t first = GetCellOffset(aCol, firstRow);
  // Offsets rise with the row, so when the first and last cells have a place, those between them
  // do too and need no test of their own in the loop below.
  if (first < 0 || GetCellOffset(aCol, static_cast<int>(last)) < 0) return false;
  const char* p = static_cast<const char*>(data);
  if (m_dhHeader.RecSize == 0) return PWriteAll(m_fd, p, count * width, first);
  for (size_t k = 0; k < count; ++k)
    if (!PWriteAll(m_fd, p + k * width, width, GetCellOffset(aCol, firstRow + static_cast<int>(k)))) return false;
  return true;
}

bool TFGStreamData::WriteColumnInt(int aCol, int firstRow, const int32_t* data, size_t count) {
  return WriteCells(aCol, firstRow, fgcInt, data, count, sizeof *data);
}
bool TFGStreamData::WriteColumnFloat(int aCol, int firstRow, const float* data, size_t count) {
  return WriteCells(aCol, firstRow, fgcFloat, data, count, sizeof *data);
}
bool TFGStreamData::WriteColumnDouble(int aCol, int firstRow, const double* data, size_t count) {
  return WriteCells(aCol, firstRow, fgcDouble, data, count, sizeof *data);
}

// cells must hold count cells of exactly the column's width, each padded with zeros by the caller:
// for width 4, "ab" and "xyz" are passed as "ab", two zeros, "xyz", one zero.
bool TFGStreamData::WriteColumnText(int aCol, int firstRow, const char* cells, size_t count) {
  if (m_dhHeader.RecSize > 0) return false;
  return WriteCells(aCol, firstRow, fgcText, cells, count, static_cast<size_t>(ColumnWidth(aCol)));
}

// Builds that packed form from strings. The buffer starts as zeros, so short texts come out
// padded, and long ones are cut at the width.
bool TFGStreamData::WriteColumnText(int aCol, int firstRow, const std::vector<std::string>& texts) {
  if (m_dhHeader.RecSize > 0 || ColumnGetType(aCol) != fgcText) return false;
  const size_t width = static_cast<size_t>(ColumnWidth(aCol));
  std::vector<char> cells(texts.size() * width, 0);
  for (size_t i = 0; i < texts.size(); ++i)
    std::memcpy(cells.data() + i * width, texts[i].data(), std::min(texts[i].size(), width));
  return WriteColumnText(aCol, firstRow, cells.data(), texts.size());
}

// The column is searched for by name on every call, so a loop over many rows does better to call
// GetColByName once and then use the write by number.
bool TFGStreamData::WriteData(std::string_view colName, int aRow, std::string_view data) {
  int c = GetColByName(colName);
  return c >= 0 && WriteText(c, aRow, data);
}
// The type of the argument picks the overload, and it must be the column's own: passing the int 1
// for a double column returns false instead of converting it.
bool TFGStreamData::WriteData(std::string_view colName, int aRow, int32_t data) {
  int c = GetColByName(colName);
  return c >= 0 && WriteInt(c, aRow, data);
}
bool TFGStreamData::WriteData(std::string_view colName, int aRow, float data) {
  int c = GetColByName(colName);
  return c >= 0 && WriteFloat(c, aRow, data);
}
bool TFGStreamData::WriteData(std::string_view colName, int aRow, double data) {
  int c = GetColByName(colName);
  return c >= 0 && WriteDouble(c, aRow, data);
}

bool TFGStreamData::ExportToExcel(const std::string& fileName) const {
  try {
    return Export(fileName);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Writes to a temporary name, and any early return leaves before Commit. Unlike GetColumnAsText,
// it exports texts without trimming their blanks.
bool TFGStreamData::Export(const std::string& fileName) const {
  if (m_fd < 0) return false;
  TAtomicOutput file(fileName);
  SemicolonWriter out;
  if (!out.Create(file.TempName())) return false;
  const int cols = m_dhHeader.ColCount;
  const int rows = m_dhHeader.RowCount;
  for (int c = 0; c < cols; ++c) out.Header(ColumnGetCapt(c));
  out.EndLine();
  const FormatSettings& fs = SystemFormatSettings();
  std::vector<TFGColType> types(static_cast<size_t>(cols));
  std::vector<size_t> widths(static_cast<size_t>(cols));
  size_t rowWidth = 0;
  for (int c = 0; c < cols; ++c) {
    types[static_cast<size_t>(c)] = ColumnGetType(c);
    widths[static_cast<size_t>(c)] = types[static_cast<size_t>(c)] == fgcNone ? 0 : static_cast<size_t>(ColumnWidth(c));
    rowWidth += widths[static_cast<size_t>(c)];
  }
  // Rows are exported in blocks: each column's cells of a block are read at
  // once (they are contiguous in the column-major and fixed-cell layouts), so
  // the export costs a few reads per block instead of one per cell.
  const size_t perBlock = std::max<size_t>(1, std::min<size_t>(4096, (8u << 20) / std::max<size_t>(rowWidth, 1)));
  // One buffer per column, reused from block to block. Rows of 1000 bytes would allow 8388 per
  // block and are capped at 4096, rows of 10000 bytes come 838 at a time, and a row wider than 8
  // MiB is still read one by one.
  std::vector<std::vector<char>> block(static_cast<size_t>(cols));
  for (int r0 = 0; r0 < rows && out.Ok();) {
    const size_t n = std::min<size_t>(perBlock, static_cast<size_t>(rows - r0));
    for (int c = 0; c < cols; ++c) {
      const size_t w = widths[static_cast<size_t>(c)];
      auto& b = block[static_cast<size_t>(c)];
      b.assign(n * w, 0);
      if (w == 0) continue;
      // Row records keep a column's cells apart, so they are gathered one at a time into the same
      // packed form, and the output loop below need not know the layout.
      if (m_dhHeader.RecSize >= 0) {
        int64_t off = GetCellOffset(c, r0);
        if (off < 0 || !ReadBytes(off, b.data(), b.size(), w)) return false;
      } else {
        for (size_t k = 0; k < n; ++k) {
          int64_t off = GetCellOffset(c, r0 + static_cast<int>(k));
          if (off < 0 || !ReadBytes(off, b.data() + k * w, w, w)) return false;
        }
      }
    }
    for (size_t k = 0; k < n; ++k) {
      for (int c = 0; c < cols; ++c) {
        const size_t w = widths[static_cast<size_t>(c)];
        // A column of no bytes still puts out an empty value, so that the values after it stay
        // under their own captions.
        if (w == 0)
          out.Value({});
        else
          out.Value(VisibleOfCell(types[static_cast<size_t>(c)], block[static_cast<size_t>(c)].data() + k * w, w, fs));
      }
      out.EndLine();
    }
    r0 += static_cast<int>(n);
  }
  // The order matters: Commit is reached only when Close reports success, so an output that failed
  // to close is not committed.
  return out.Close() && file.Commit();
}

}  // namespace vardex
