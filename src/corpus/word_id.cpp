/*
 * Computes a word's identifier as a CRC-32 started from zero.
 */
#include "corpus/word_id.h"

#include "crc32lib.h"

namespace vardex {

uint32_t WordId(std::string_view word8bit) { return crc32get(0, word8bit.data(), word8bit.size()); }

}  // namespace vardex
