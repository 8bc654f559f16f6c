/*
 * Builds quoted fields ending in a semicolon, either onto a caller's string or through a buffered
 * file writer. Create or OpenAppend must succeed first; fields then collect in m_buf, which Flush
 * hands to the file once it reaches 64 KiB and again at Close. The first failed write clears m_ok,
 * later output is dropped, and Close reports the outcome.
 */
#include "corpus/semicolon_export.h"

#include "platform/output_io.h"

namespace vardex {

std::string SemicolonCleanValue(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    if (c == ';')
      out += " : ";
    else if (c == '"')
      out += ' ';
    else
      out += c;
  }
  return out;
}

void AppendSemicolonValue(std::string& line, std::string_view value) {
  line += '"';
  for (char c : value) {
    if (c == ';')
      line += " : ";
    else if (c == '"')
      line += ' ';
    else
      line += c;
  }
  line += "\";";
}

void AppendSemicolonHeader(std::string& line, std::string_view caption) {
  line += '"';
  line += caption;
  line += "\";";
}

SemicolonWriter::~SemicolonWriter() { Close(); }

bool SemicolonWriter::Create(const std::string& fileName) {
  Close();
  m_buf.clear();
  m_file = OpenOutputStream(fileName, "wb");
  m_ok = m_file != nullptr;
  return m_ok;
}

bool SemicolonWriter::OpenAppend(const std::string& fileName) {
  Close();
  m_buf.clear();
  // Appending needs an existing file: open it for update, never create it.
  m_file = OpenOutputStream(fileName, "r+b");
  // An update stream starts at offset 0, so without this seek new lines would overwrite the old
  // ones.
  if (m_file && std::fseek(m_file, 0, SEEK_END) != 0) {
    std::fclose(m_file);
    m_file = nullptr;
  }
  m_ok = m_file != nullptr;
  return m_ok;
}

void SemicolonWriter::Flush() {
  if (!m_file || !m_ok || m_buf.empty()) return;
  // The buffer is emptied even after a short write, so lost bytes are not retried.
  if (std::fwrite(m_buf.data(), 1, m_buf.size(), m_file) != m_buf.size()) m_ok = false;
  m_buf.clear();
}

void SemicolonWriter::Value(std::string_view value) {
  std::string field;
  field.reserve(value.size() + 3);
  AppendSemicolonValue(field, value);
  Put(field);
}

void SemicolonWriter::Header(std::string_view caption) {
  Put("\"");
  Put(caption);
  Put("\";");
}

void SemicolonWriter::Raw(std::string_view text) { Header(text); }

void SemicolonWriter::Escaped(std::string_view text) {
  if (!m_ok) return;
  m_buf += '"';
  // Each pass copies up to and including a quote, then adds a second one: a"b is stored as "a""b";
  // with its closing semicolon.
  for (size_t q; (q = text.find('"')) != std::string_view::npos; text.remove_prefix(q + 1)) {
    m_buf.append(text.data(), q + 1);
    m_buf += '"';
  }
  m_buf.append(text.data(), text.size());
  m_buf += "\";";
  if (m_buf.size() >= kBufferSize) Flush();
}

void SemicolonWriter::EndLine() { Put(kSemicolonLineEnd); }

bool SemicolonWriter::Close() {
  if (!m_file) return false;
  Flush();
  if (std::fflush(m_file) != 0) m_ok = false;
  if (std::fclose(m_file) != 0) m_ok = false;
  m_file = nullptr;
  m_buf.clear();
  // Saved before the reset, so a second Close finds no file and returns false.
  bool ok = m_ok;
  m_ok = false;
  return ok;
}

}  // namespace vardex
