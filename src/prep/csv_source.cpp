/*
 * Reads a CSV source in two passes over one stream. The constructor scans the whole file block by
 * block to settle its size, line ends and encoding, then rewinds; Next delivers one record per
 * call. Next relies on ReadFields, which works byte by byte through Get, Peek and AtRecordEnd over
 * a sliding buffer. The line-end choice of the first pass steers AtRecordEnd, so it must be
 * settled before the first record is read.
 */
#include "prep/csv_source.h"

#include "platform/codepage.h"

namespace vardex {
namespace {

constexpr size_t kBlock = 1 << 16;

// Bytes at the end of a block that start a UTF-8 sequence the block does not finish.
size_t IncompleteTail(const char* p, size_t n) {
  // A block ending in the single byte 0xD0 gives back = 1 and need = 2, so 1 byte is held over;
  // ending in 0xD0 0x9F gives back = 2 and need = 2, so nothing is.
  for (size_t back = 1; back <= 3 && back <= n; ++back) {
    const auto c = static_cast<unsigned char>(p[n - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return need > back ? back : 0;
  }
  return 0;
}

}  // namespace

TCsvSourceReader::TCsvSourceReader(const std::string& file) : m_in(file, std::ios::binary), m_buf(kBlock) {
  m_open = static_cast<bool>(m_in);
  if (!m_open) return;
  std::string carry;
  char last = 0;
  std::vector<char> block(kBlock);
  for (;;) {
    m_in.read(block.data(), static_cast<std::streamsize>(block.size()));
    const size_t n = static_cast<size_t>(m_in.gcount());
    if (n == 0) break;
    m_size += static_cast<int64_t>(n);
    if (!m_crlf) {
      // A CR LF pair can be split between two blocks; the last byte of the previous block is kept
      // to see it.
      if (last == '\r' && block[0] == '\n') m_crlf = true;
      for (size_t i = 0; i + 1 < n && !m_crlf; ++i)
        if (block[i] == '\r' && block[i + 1] == '\n') m_crlf = true;
    }
    last = block[n - 1];
    for (size_t i = 0; i < n && !m_nonAscii; ++i) m_nonAscii = static_cast<unsigned char>(block[i]) >= 0x80;
    if (m_validUtf8) {
      std::string chunk = carry;
      chunk.append(block.data(), n);
      const size_t tail = IncompleteTail(chunk.data(), chunk.size());
      m_validUtf8 = IsValidUtf8(std::string_view(chunk).substr(0, chunk.size() - tail));
      // The unfinished sequence is put in front of the next block, so a character cut by the block
      // border is not taken for bad UTF-8.
      carry = chunk.substr(chunk.size() - tail);
    }
  }
  // Bytes still carried at the end of the file are a sequence that never got finished.
  if (!carry.empty()) m_validUtf8 = false;
  // Reading to the end leaves the stream in a failed state, in which later reads would do nothing.
  m_in.clear();
  Seek(0);
}

void TCsvSourceReader::Seek(int64_t pos) {
  m_pos = pos;
  m_bufLen = 0;
  m_bufStart = pos;
}

int TCsvSourceReader::Peek() {
  // The position can also lie before the buffer: AtRecordEnd steps one byte ahead, which may
  // refill the buffer, and then steps back.
  if (m_pos < m_bufStart || m_pos >= m_bufStart + static_cast<int64_t>(m_bufLen)) {
    m_in.clear();
    m_in.seekg(m_pos);
    m_in.read(m_buf.data(), static_cast<std::streamsize>(m_buf.size()));
    m_bufStart = m_pos;
    m_bufLen = static_cast<size_t>(m_in.gcount());
    if (m_bufLen == 0) return -1;
  }
  return static_cast<unsigned char>(m_buf[static_cast<size_t>(m_pos - m_bufStart)]);
}

int TCsvSourceReader::Get() {
  const int c = Peek();
  if (c >= 0) {
    ++m_pos;
    if (c == '\n') ++m_line;
  }
  return c;
}

bool TCsvSourceReader::AtRecordEnd() {
  const int c = Peek();
  if (m_crlf) {
    // In a CR LF file a lone LF or lone CR is ordinary field text and ends nothing.
    if (c != '\r') return false;
    ++m_pos;
    const bool lf = Peek() == '\n';
    --m_pos;
    if (!lf) return false;
    Get();
    Get();
    return true;
  }
  if (c != '\n') return false;
  Get();
  return true;
}

bool TCsvSourceReader::ReadFields(TCsvRecord& rec) {
  std::string field;
  for (;;) {
    field.clear();
    if (Peek() == '"') {
      rec.raw += static_cast<char>(Get());
      for (;;) {
        const int c = Get();
        if (c < 0) return false;
        rec.raw += static_cast<char>(c);
        if (c == '"') {
          // A doubled quote adds one quote to the field and two to raw; a single one closes the
          // quoted part. So "a;""b";c gives the fields a;"b and c.
          if (Peek() != '"') break;
          rec.raw += static_cast<char>(Get());
        }
        field += static_cast<char>(c);
      }
    }
    // Unquoted text (or what follows a closing quote) runs to ";" or the record end.
    for (;;) {
      // Taken before AtRecordEnd consumes the line end, so that rec.end excludes it.
      const int64_t here = m_pos;
      if (AtRecordEnd()) {
        rec.fields.push_back(field);
        rec.end = here;
        rec.terminated = true;
        return true;
      }
      const int c = Get();
      if (c < 0) {
        rec.fields.push_back(field);
        rec.end = here;
        return true;
      }
      rec.raw += static_cast<char>(c);
      if (c == ';') break;
      field += static_cast<char>(c);
    }
    rec.fields.push_back(field);
  }
}

bool TCsvSourceReader::Next(TCsvRecord& rec) {
  if (!m_open) return false;
  // Skips empty lines, and through Get keeps the line count right for the record that follows.
  for (int c = Peek(); c == '\r' || c == '\n'; c = Peek()) Get();
  if (Peek() < 0) return false;
  rec = TCsvRecord{};
  const int64_t start = m_pos;
  const int line = m_line;
  rec.line = line;
  if (ReadFields(rec)) return true;
  // A quoted field runs to the end of the file: the record's first line is
  // bad, and the records after it are read as usual.
  Seek(start);
  // Seek restores the position but not the line count, which the failed attempt had advanced to
  // the end of the file.
  m_line = line;
  rec = TCsvRecord{};
  rec.line = line;
  rec.error = "a quoted field is not closed";
  for (;;) {
    rec.end = m_pos;
    if (AtRecordEnd()) {
      rec.terminated = true;
      break;
    }
    const int c = Get();
    if (c < 0) break;
    rec.raw += static_cast<char>(c);
  }
  return true;
}

}  // namespace vardex
