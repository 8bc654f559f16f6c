// Word identifiers: the CRC-32 of a word's 8-bit text. Every place that
// makes or compares identifiers calls WordId, so all of them agree.
#pragma once
#include <cstdint>
#include <string_view>

namespace vardex {

// crc32get(0, bytes, length) over all bytes of the word (no cut at 56).
// Thread-safe; the value depends only on the bytes.
uint32_t WordId(std::string_view word8bit);

}  // namespace vardex
