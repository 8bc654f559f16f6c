#pragma once
// QApplication hands the user's locale to the C library. The program formats
// and parses its numbers by its own regional settings (or VARDEX_LOCALE), so
// printf, strtod and the streams must keep the C library's "." whatever the
// machine's language: call this right after the QApplication is made.
#include <clocale>

namespace vardex {

inline void KeepCNumericLocale() { std::setlocale(LC_NUMERIC, "C"); }

}  // namespace vardex
