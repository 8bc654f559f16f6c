// The record reader of a CSV source (a text and its metadata fields per
// record, separated by ";"). A field that starts with a double quote is a
// quoted field: ";", line breaks and doubled quotes ("") inside it belong to
// it. Records end at CR LF or at LF, whichever the line ends outside quoted
// fields mostly are (texts pasted into quoted fields keep their own line
// breaks). The file's encoding is decided as platform/text_encoding.h does
// for the whole file; a UTF-16 file (with its byte-order mark) is read
// through a UTF-8 copy in the temporary folder, so its records come in UTF-8.
#pragma once
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/text_encoding.h"

namespace vardex {

struct TCsvRecord {
  std::vector<std::string> fields;  // the fields, quotes removed
  std::string raw;                  // the record's bytes as they stand in the file
  int line = 0;                     // line of the file where the record starts (from 1)
  std::string error;                // why the record cannot be used (empty: it can)
  int64_t end = 0;                  // file position just after its last byte (before its line end)
  bool terminated = false;          // a line end follows it (else the file ends there)
};

class TCsvSourceReader {
public:
  // Opens the file and reads it once to learn its line ends and encoding.
  explicit TCsvSourceReader(const std::string& file);
  ~TCsvSourceReader();
  TCsvSourceReader(const TCsvSourceReader&) = delete;
  TCsvSourceReader& operator=(const TCsvSourceReader&) = delete;
  bool IsOpen() const { return m_open; }
  bool CrLf() const { return m_crlf; }  // records end at CR LF (else at LF)
  // Line ends outside quoted fields, by kind.
  int64_t CrLfLineEnds() const { return m_crlfEnds; }
  int64_t LfLineEnds() const { return m_lfEnds; }
  // The file's encoding (UTF-16: the records come in UTF-8).
  TTextEncoding Encoding() const { return m_encoding; }
  bool ValidUtf8() const { return m_validUtf8; }  // the records are well-formed UTF-8
  bool NonAscii() const { return m_nonAscii; }    // they hold bytes of 0x80 and above
  int64_t Size() const { return m_size; }
  int64_t Position() const { return m_pos; }  // bytes consumed so far

  // The next record that is not empty; false at the end of the file. A
  // quoted field that is never closed makes a bad record of its first line
  // (error set) and reading goes on after that line.
  bool Next(TCsvRecord& rec);

private:
  int Get();  // next byte or -1
  int Peek();
  void Seek(int64_t pos);
  // Reads a record from the current position; false when a quoted field is not closed.
  bool ReadFields(TCsvRecord& rec);
  bool AtRecordEnd();  // consumes the terminator when there is one

  // A UTF-16 file as a UTF-8 copy in the temporary folder (empty: read as it is).
  bool MakeUtf8Copy(const std::string& file, bool littleEndian);

  std::ifstream m_in;
  std::string m_copy;  // the UTF-8 copy of a UTF-16 file, removed with the reader
  TTextEncoding m_encoding = TTextEncoding::Ascii;
  int64_t m_crlfEnds = 0, m_lfEnds = 0;
  bool m_open = false, m_crlf = false, m_validUtf8 = true, m_nonAscii = false;
  int64_t m_size = 0, m_pos = 0;
  int m_line = 1;
  std::vector<char> m_buf;
  int64_t m_bufStart = 0;
  size_t m_bufLen = 0;
};

}  // namespace vardex
