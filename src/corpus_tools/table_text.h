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
// Appends the UTF-8 form of the 8-bit text; `tabToSpace` also turns TAB
// into a space, CR and LF always become spaces; quotes are doubled when
// `doubleQuotes`.
inline void Append(std::string& out, std::string_view cp1251, bool tabToSpace, bool doubleQuotes) {
  for (char ch : cp1251) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x80) {
      AppendUtf8(out, Cp1251ToCodePoint(c));
    } else if (c == '\r' || c == '\n' || (tabToSpace && c == '\t')) {
      out += ' ';
    } else {
      out += ch;
      if (doubleQuotes && ch == '"') out += '"';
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
