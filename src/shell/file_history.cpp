/*
 * Keeps a most-recent-first list of file names in a vector owned by the caller. Names are compared
 * by decoding both as UTF-8 and folding each character, and every lookup, insertion and move rests
 * on that comparison.
 */
#include "shell/file_history.h"

#include <algorithm>

namespace vardex {
namespace {

// Decodes one UTF-8 character at s[i] (advancing i); a byte that starts no
// valid sequence stands for itself.
char32_t NextChar(const std::string& s, size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  auto cont = [&](size_t k) { return k < s.size() && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80; };
  if (b >= 0xC2 && b <= 0xDF && cont(i + 1)) {
    const char32_t c = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
    i += 2;
    return c;
  }
  if (b >= 0xE0 && b <= 0xEF && cont(i + 1) && cont(i + 2)) {
    const char32_t c = ((b & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
                       (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
    i += 3;
    return c;
  }
  // Stray bytes and the bytes of four-byte sequences end up here one at a time. The offset keeps
  // them above the last code point, so a lone 0xC9 becomes 0x1100C9 and cannot equal the letter
  // U+00C9.
  ++i;
  // Bytes outside a valid sequence stay apart from every code point.
  return b < 0x80 ? b : 0x110000u + b;
}

char32_t Fold(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  // 0xD7 is the multiplication sign, which has no lower case although it lies among the letters.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;  // Latin-1
  if (c >= 0x410 && c <= 0x42F) return c + 32;             // А..Я
  if (c >= 0x400 && c <= 0x40F) return c + 80;             // Ѐ..Џ (Ё)
  return c;
}

}  // namespace

bool SameFileNameIgnoringCase(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (Fold(NextChar(a, i)) != Fold(NextChar(b, j))) return false;
  }
  // Both names must be used up, otherwise a name would equal any longer one that starts with it.
  return i == a.size() && j == b.size();
}

int HistoryIndexOf(const std::vector<std::string>& history, const std::string& name) {
  for (size_t i = 0; i < history.size(); ++i)
    if (SameFileNameIgnoringCase(history[i], name)) return static_cast<int>(i);
  return -1;
}

// A name already present keeps its stored spelling. Otherwise the list grows by one and loses at
// most one entry, so it stays within max if it was before.
void AddToHistory(std::vector<std::string>& history, int max, const std::string& name) {
  if (HistoryIndexOf(history, name) >= 0) {
    MoveHistoryEntryToFront(history, name);
    return;
  }
  history.insert(history.begin(), name);
  if (static_cast<long long>(history.size()) > max) history.pop_back();
}

void MoveHistoryEntryToFront(std::vector<std::string>& history, const std::string& name) {
  const int k = HistoryIndexOf(history, name);
  if (k <= 0) return;
  // Rotating only the first k + 1 entries keeps the order of the others: with k = 2, A B C D
  // becomes C A B D.
  std::rotate(history.begin(), history.begin() + k, history.begin() + k + 1);
}

}  // namespace vardex
