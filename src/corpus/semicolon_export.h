// The semicolon export line shared by every semicolon export of the program:
// each field is a double quote, the field text, a double quote and a
// semicolon (a line of n fields holds n semicolons and ends with one); lines
// end with CR LF; texts are 8-bit (Windows-1251) bytes, written unchanged.
// In a data value every ';' is first replaced by " : ", then every '"' by one
// space. Header captions are written as they are.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

namespace vardex {

inline constexpr std::string_view kSemicolonLineEnd = "\r\n";

// The value with ';' -> " : " and then '"' -> ' '.
std::string SemicolonCleanValue(std::string_view value);
// Appends one data-value field ("cleaned value";).
void AppendSemicolonValue(std::string& line, std::string_view value);
// Appends one header field ("caption";), caption unchanged.
void AppendSemicolonHeader(std::string& line, std::string_view caption);
// Appends one field without any replacement ("text";). Same bytes as a header
// field; for exports that write data verbatim.
inline void AppendSemicolonRaw(std::string& line, std::string_view text) { AppendSemicolonHeader(line, text); }
// Appends CR LF.
inline void EndSemicolonLine(std::string& line) { line += kSemicolonLineEnd; }

// A buffered semicolon file writer that remembers the first I/O error.
//   SemicolonWriter w;
//   if (!w.Create(name)) return false;
//   w.Header("Topic 1"); w.EndLine(); w.Value(text); w.EndLine();
//   return w.Close();
class SemicolonWriter {
public:
  SemicolonWriter() = default;
  ~SemicolonWriter();  // closes (result ignored)
  SemicolonWriter(const SemicolonWriter&) = delete;
  SemicolonWriter& operator=(const SemicolonWriter&) = delete;

  // Creates or truncates the file. False when it cannot be created.
  bool Create(const std::string& fileName);
  // Opens an existing file for appending. False when it does not exist or
  // cannot be opened.
  bool OpenAppend(const std::string& fileName);

  void Value(std::string_view value);     // data-value field (with replacement)
  void Header(std::string_view caption);  // header field (as is)
  void Raw(std::string_view text);        // field without replacement
  void Escaped(std::string_view text);    // field as it stands, a '"' doubled (CSV)
  void EndLine();                         // CR LF

  // True while no error happened since Create / OpenAppend.
  bool Ok() const { return m_file != nullptr && m_ok; }
  // Writes what is buffered and closes. True when every write succeeded.
  bool Close();

private:
  // Appends to the buffer, written out in 64 KiB pieces (exports of
  // millions of fields spend their time here, so it stays inline).
  void Put(std::string_view bytes) {
    if (!m_ok) return;
    m_buf.append(bytes.data(), bytes.size());
    if (m_buf.size() >= kBufferSize) Flush();
  }
  void Flush();
  static constexpr size_t kBufferSize = size_t{1} << 16;

  std::FILE* m_file = nullptr;
  bool m_ok = false;
  std::string m_buf;
};

}  // namespace vardex
