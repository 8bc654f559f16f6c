// Helpers of the commands that take a list file or a metadata column.
#pragma once
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/codepage.h"

namespace vardex::cli {

// The lines of a text file as 8-bit text (UTF-8 or Windows-1251, see
// TextFileTo8Bit), CR LF or LF line ends; a final line end adds no line.
inline bool ReadListFile(const std::string& file, std::vector<std::string>& lines) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  const std::string text = TextFileTo8Bit(std::string(std::istreambuf_iterator<char>(in), {}));
  lines.clear();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return true;
}

// A metadata column: "author" (any case) is field 0, a number k is field k
// (0..20). Nothing for anything else.
inline std::optional<int> ParseMetaColumn(std::string text) {
  for (auto& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (text == "author") return 0;
  if (text.empty() || text.size() > 2) return std::nullopt;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v > 20) return std::nullopt;
  return v;
}

}  // namespace vardex::cli
