// The metadata block stored with each document of a corpus file:
// 21 int32 lengths (author, then additional fields 1..20), then the bytes of
// the 21 fields concatenated in the same order.
#pragma once
#include <array>
#include <string>

namespace vardex {

inline constexpr int kMetaFieldCount = 21;
inline constexpr int kMetaHeaderSize = 4 * kMetaFieldCount;  // 84

// The text of field index (0 = author, 1..20 = additional fields) of a block
// of the given size. Empty when the index is out of range, the field's
// length is not above 0, or the field does not lie within the block.
// Never reads outside [block, block + size).
std::string GetMetaField(const void* block, int size, int index);

// All 21 fields of a block (each as GetMetaField gives it).
std::array<std::string, kMetaFieldCount> SplitMetaBlock(const void* block, int size);

// Builds the block for the 21 fields: 84 + the sum of the field lengths bytes.
std::string BuildMetaBlock(const std::array<std::string, kMetaFieldCount>& fields);

}  // namespace vardex
