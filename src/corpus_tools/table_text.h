// Fields of the tabular corpus exports: 8-bit (Windows-1251) text written as
// UTF-8 and escaped so that every line of a table is one record for a
// standard reader (Python's csv module, spreadsheets, Orange):
//  - tab tables: TAB, CR and LF become spaces; a field that holds a double
//    quote is enclosed in double quotes with its quotes doubled (the
//    excel-tab convention), so a reader that honours quotes does not run the
//    field on into the next ones;
//  - semicolon tables: every field in double quotes with its quotes doubled,
//    followed by ";"; CR and LF become spaces.
#pragma once
#include <string>
#include <string_view>

#include "platform/codepage.h"

namespace vardex {

inline constexpr std::string_view kTableLineEnd = "\r\n";

namespace table_text_detail {
// The UTF-8 bytes of the Windows-1251 bytes 0x80..0xFF (two or three each).
struct HighBytes {
  char bytes[128][4];
  unsigned char length[128];
  HighBytes() {
    for (int c = 0x80; c <= 0xFF; ++c) {
      std::string u;
      AppendUtf8(u, Cp1251ToCodePoint(static_cast<unsigned char>(c)));
      length[c - 0x80] = static_cast<unsigned char>(u.size());
      for (size_t i = 0; i < u.size() && i < 4; ++i) bytes[c - 0x80][i] = u[i];
    }
  }
};
inline const HighBytes& High() {
  static const HighBytes table;
  return table;
}

// Appends the UTF-8 form of the 8-bit text; CR and LF become spaces, TAB
// too when `tabToSpace`; quotes are doubled when `doubleQuotes`. Runs of
// plain ASCII are copied whole.
inline void Append(std::string& out, std::string_view cp1251, bool tabToSpace, bool doubleQuotes) {
  const HighBytes& high = High();
  const char* p = cp1251.data();
  const char* end = p + cp1251.size();
  while (p < end) {
    const char* run = p;
    while (p < end) {
      const auto c = static_cast<unsigned char>(*p);
      if (c >= 0x80 || c == '\r' || c == '\n' || c == '\t' || c == '"') break;
      ++p;
    }
    out.append(run, static_cast<size_t>(p - run));
    if (p == end) break;
    const auto c = static_cast<unsigned char>(*p++);
    if (c >= 0x80) {
      out.append(high.bytes[c - 0x80], high.length[c - 0x80]);
    } else if (c == '\r' || c == '\n' || (c == '\t' && tabToSpace)) {
      out += ' ';
    } else {
      out += static_cast<char>(c);
      if (c == '"' && doubleQuotes) out += '"';
    }
  }
}
}  // namespace table_text_detail

// Appends one field of a tab table (no separator).
inline void AppendTabField(std::string& out, std::string_view cp1251) {
  if (cp1251.find('"') == std::string_view::npos) {
    table_text_detail::Append(out, cp1251, true, false);
  } else {
    out += '"';
    table_text_detail::Append(out, cp1251, true, true);
    out += '"';
  }
}

// Appends the inside of a quoted semicolon field (no quotes around it).
inline void AppendSemicolonFieldText(std::string& out, std::string_view cp1251) {
  table_text_detail::Append(out, cp1251, false, true);
}

// Appends one whole semicolon field: "text";
inline void AppendSemicolonField(std::string& out, std::string_view cp1251) {
  out += '"';
  AppendSemicolonFieldText(out, cp1251);
  out += "\";";
}

}  // namespace vardex
