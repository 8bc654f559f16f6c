#include "prep/csv_source.h"

#include "platform/codepage.h"
#include "platform/paths.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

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
  // A UTF-16 file is read through a UTF-8 copy.
  char bom[2] = {0, 0};
  m_in.read(bom, 2);
  const bool le = m_in.gcount() == 2 && bom[0] == '\xFF' && bom[1] == '\xFE';
  const bool be = m_in.gcount() == 2 && bom[0] == '\xFE' && bom[1] == '\xFF';
  m_in.clear();
  m_in.seekg(0);
  if (le || be) {
    m_in.close();
    m_open = MakeUtf8Copy(file, le);
    if (!m_open) return;
    m_in.open(m_copy, std::ios::binary);
    m_open = static_cast<bool>(m_in);
    if (!m_open) return;
  }

  // One pass: the encoding, and the line ends outside quoted fields. A field
  // is quoted when it starts with a double quote; inside it a doubled quote
  // is a quote and the next single one closes it.
  std::string carry;
  TCyrillicCodePageVote vote;
  std::vector<char> block(kBlock);
  bool fieldStart = true, quoted = false, quoteSeen = false, lastCr = false;
  for (;;) {
    m_in.read(block.data(), static_cast<std::streamsize>(block.size()));
    const size_t n = static_cast<size_t>(m_in.gcount());
    if (n == 0) break;
    m_size += static_cast<int64_t>(n);
    for (size_t i = 0; i < n; ++i) {
      const char c = block[i];
      if (quoted) {
        if (!quoteSeen) {
          quoteSeen = c == '"';
          continue;
        }
        quoteSeen = false;
        if (c == '"') continue;  // a doubled quote
        quoted = false;          // the quote before closed the field; c is outside it
      }
      if (c == '\n') {
        ++(lastCr ? m_crlfEnds : m_lfEnds);
        fieldStart = true;
      } else if (c == ';') {
        fieldStart = true;
      } else if (c == '"' && fieldStart) {
        quoted = true;
        fieldStart = false;
      } else if (c != '\r') {
        fieldStart = false;
      }
      lastCr = c == '\r';
    }
    for (size_t i = 0; i < n && !m_nonAscii; ++i) m_nonAscii = static_cast<unsigned char>(block[i]) >= 0x80;
    if (m_validUtf8) {
      std::string chunk = carry;
      chunk.append(block.data(), n);
      const size_t tail = IncompleteTail(chunk.data(), chunk.size());
      m_validUtf8 = IsValidUtf8(std::string_view(chunk).substr(0, chunk.size() - tail));
      carry = chunk.substr(chunk.size() - tail);
    }
    vote.Feed(std::string_view(block.data(), n));
  }
  if (!carry.empty()) m_validUtf8 = false;
  m_crlf = m_crlfEnds > 0 && m_crlfEnds >= m_lfEnds;
  if (le || be)
    m_encoding = le ? TTextEncoding::Utf16LE : TTextEncoding::Utf16BE;
  else if (!m_nonAscii)
    m_encoding = TTextEncoding::Ascii;
  else if (m_validUtf8)
    m_encoding = TTextEncoding::Utf8;
  else
    m_encoding = vote.Decision();
  m_in.clear();
  Seek(0);
}

TCsvSourceReader::~TCsvSourceReader() {
  m_in.close();
  if (!m_copy.empty()) std::remove(m_copy.c_str());
}

bool TCsvSourceReader::MakeUtf8Copy(const std::string& file, bool littleEndian) {
  std::ifstream in(file, std::ios::binary);
  std::string pattern = (TempDir() / "vardex-csv-XXXXXX").string();
  const int fd = ::mkstemp(pattern.data());
  if (!in || fd < 0) {
    if (fd >= 0) ::close(fd);
    return false;
  }
  ::close(fd);
  m_copy = pattern;
  std::ofstream out(m_copy, std::ios::binary | std::ios::trunc);
  in.seekg(2);  // past the byte-order mark
  std::vector<char> block(kBlock);
  std::string pending;  // an odd byte or a high surrogate waiting for the rest
  for (;;) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    const size_t n = static_cast<size_t>(in.gcount());
    if (n == 0) break;
    pending.append(block.data(), n);
    size_t whole = pending.size() & ~size_t{1};
    if (whole >= 2 && in) {
      // Keep a high surrogate for the next block, which holds its partner.
      const auto hi = static_cast<unsigned char>(pending[whole - (littleEndian ? 1 : 2)]);
      if (hi >= 0xD8 && hi <= 0xDB) whole -= 2;
    }
    const std::string utf8 = Utf16ToUtf8(std::string_view(pending).substr(0, whole), littleEndian);
    out.write(utf8.data(), static_cast<std::streamsize>(utf8.size()));
    pending.erase(0, whole);
  }
  if (!pending.empty()) {
    const std::string utf8 = Utf16ToUtf8(pending, littleEndian);
    out.write(utf8.data(), static_cast<std::streamsize>(utf8.size()));
  }
  out.close();
  return static_cast<bool>(out) && !in.bad();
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
