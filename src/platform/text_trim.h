// Blanks around a field: every byte of code 32 or below (space, tab, line
// ends and other control bytes) at either end. The one trim of the program,
// for 8-bit and UTF-8 text alike (no byte of a multi-byte character is a
// blank).
#pragma once
#include <string_view>

namespace vardex {

inline std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

}  // namespace vardex
