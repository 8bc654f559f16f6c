#include "corpus/meta_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace vardex {
namespace {

int32_t LengthAt(const std::string& block, int i) {
  int32_t v;
  std::memcpy(&v, block.data() + 4 * i, 4);
  return v;
}

std::array<std::string, kMetaFieldCount> AuthorAndField3() { return {"x", "", "", "yz"}; }

TEST(MetaBlock, AuthorAndOneFieldMakeAn87ByteBlock) {
  const std::string block = BuildMetaBlock(AuthorAndField3());
  ASSERT_EQ(block.size(), 87u);
  EXPECT_EQ(LengthAt(block, 0), 1);
  EXPECT_EQ(LengthAt(block, 1), 0);
  EXPECT_EQ(LengthAt(block, 2), 0);
  EXPECT_EQ(LengthAt(block, 3), 2);
  for (int i = 4; i < kMetaFieldCount; ++i) EXPECT_EQ(LengthAt(block, i), 0) << i;
  EXPECT_EQ(block.substr(84), "xyz");

  const int size = static_cast<int>(block.size());
  EXPECT_EQ(GetMetaField(block.data(), size, 0), "x");
  EXPECT_EQ(GetMetaField(block.data(), size, 3), "yz");
  EXPECT_EQ(GetMetaField(block.data(), size, 1), "");
  EXPECT_EQ(GetMetaField(block.data(), size, 21), "");
  EXPECT_EQ(GetMetaField(block.data(), size, -1), "");
}

TEST(MetaBlock, AllFieldsRoundTrip) {
  std::array<std::string, kMetaFieldCount> fields;
  for (int i = 0; i < kMetaFieldCount; ++i) fields[i] = std::string(static_cast<size_t>(i % 4), char('a' + i));
  fields[20] = "\xCF\xF0\xE8\xE2\xE5\xF2";  // 8-bit text passes through unchanged
  const std::string block = BuildMetaBlock(fields);
  EXPECT_EQ(SplitMetaBlock(block.data(), static_cast<int>(block.size())), fields);
}

TEST(MetaBlock, ReadsOnlyWithinTheGivenSize) {
  const std::string block = BuildMetaBlock(AuthorAndField3());
  // A copy in a buffer of exactly the given size, so a read beyond it would be
  // caught by the address sanitizer as well as by the results.
  struct Case {
    int size;
    int index;
    const char* expected;
  };
  const Case cases[] = {
      {87, 3, "yz"},  // whole block
      {86, 3, ""},    // the field's last byte is cut off
      {85, 0, "x"},   // the author still fits
      {84, 0, ""},    // header only
      {16, 3, ""},    // the field's length lies beyond the size
      {15, 3, ""},   {4, 0, ""}, {0, 0, ""},
  };
  for (const Case& c : cases) {
    std::string buf = block.substr(0, static_cast<size_t>(c.size));
    EXPECT_EQ(GetMetaField(buf.data(), c.size, c.index), c.expected) << "size " << c.size << " index " << c.index;
  }
  EXPECT_EQ(GetMetaField(nullptr, 87, 0), "");
}

TEST(MetaBlock, BrokenLengthsGiveEmptyFields) {
  std::string block = BuildMetaBlock(AuthorAndField3());
  const int size = static_cast<int>(block.size());
  // Field 1 claims -100 bytes: field 3 would start inside the header.
  int32_t bad = -100;
  std::memcpy(block.data() + 4, &bad, 4);
  EXPECT_EQ(GetMetaField(block.data(), size, 1), "");
  EXPECT_EQ(GetMetaField(block.data(), size, 3), "");
  // A huge length is not read past the end.
  bad = 0x7FFFFFFF;
  std::memcpy(block.data() + 4, &bad, 4);
  EXPECT_EQ(GetMetaField(block.data(), size, 1), "");
  EXPECT_EQ(GetMetaField(block.data(), size, 3), "");
  EXPECT_EQ(GetMetaField(block.data(), size, 0), "x");
}

}  // namespace
}  // namespace vardex
