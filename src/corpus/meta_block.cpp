/*
 * Reads and builds metadata blocks, in which only field lengths are stored and never field
 * positions. A reader therefore finds a field by adding up the lengths before it, so the builder
 * has to write lengths and bytes in the same order.
 */
#include "corpus/meta_block.h"

#include <cstdint>
#include <cstring>

namespace vardex {

namespace {

// Copies the bytes because the block may start at an address not aligned for int32. The caller has
// already checked that entry i lies within the block.
int32_t ReadLength(const unsigned char* p, int i) {
  int32_t v;
  std::memcpy(&v, p + 4 * i, 4);
  return v;
}

}  // namespace

std::string GetMetaField(const void* block, int size, int index) {
  if (block == nullptr || index < 0 || index >= kMetaFieldCount) return {};
  if (size < 4 * (index + 1)) return {};
  const auto* p = static_cast<const unsigned char*>(block);
  const int32_t len = ReadLength(p, index);
  if (len <= 0) return {};
  // Offset of the field: the header plus the lengths of the fields before it.
  // Those lengths lie in the header too, which the check above covers.
  int64_t offs = kMetaHeaderSize;
  // With lengths 3, 5 and 2, field 2 starts at 84 + 3 + 5 = 92 and needs a block of at least 94
  // bytes. The 64-bit sum cannot overflow, and a sum pulled below 84 by negative lengths is
  // refused.
  for (int i = 0; i < index; ++i) offs += ReadLength(p, i);
  if (offs < kMetaHeaderSize || offs + len > static_cast<int64_t>(size)) return {};
  return std::string(reinterpret_cast<const char*>(p + offs), static_cast<size_t>(len));
}

std::array<std::string, kMetaFieldCount> SplitMetaBlock(const void* block, int size) {
  std::array<std::string, kMetaFieldCount> fields;
  for (int i = 0; i < kMetaFieldCount; ++i) fields[i] = GetMetaField(block, size, i);
  return fields;
}

std::string BuildMetaBlock(const std::array<std::string, kMetaFieldCount>& fields) {
  size_t total = kMetaHeaderSize;
  for (const auto& f : fields) total += f.size();
  std::string block(total, '\0');
  size_t pos = kMetaHeaderSize;
  for (int i = 0; i < kMetaFieldCount; ++i) {
    const int32_t len = static_cast<int32_t>(fields[i].size());
    std::memcpy(block.data() + 4 * i, &len, 4);
    if (len > 0) std::memcpy(block.data() + pos, fields[i].data(), fields[i].size());
    pos += fields[i].size();
  }
  return block;
}

}  // namespace vardex
