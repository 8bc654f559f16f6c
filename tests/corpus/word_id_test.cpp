/*
 * Pins WordId to the standard CRC-32 of the word's bytes and pins the stored form of word records.
 * The id is computed from the full word, while a record keeps at most 56 bytes of text, so the id
 * of a longer word cannot be recomputed from its record.
 */
#include "corpus/word_id.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "corpus/word_and_freq.h"
#include "crc32lib.h"

namespace vardex {
namespace {

TEST(WordId, IsTheIeeeCrc32) {
  EXPECT_EQ(WordId("123456789"), 0xCBF43926u);
  EXPECT_EQ(WordId(""), 0u);
  EXPECT_EQ(WordId("a"), 0xE8B7BE43u);
  const std::string word = "\xEC\xE0\xEC\xE0";  // 8-bit Cyrillic bytes
  EXPECT_EQ(WordId(word), crc32get(0, word.data(), word.size()));
}

TEST(WordId, UsesAllBytesOfALongWord) {
  const std::string longWord(60, 'q');
  EXPECT_NE(WordId(longWord), WordId(longWord.substr(0, kWordAndFreqMaxWord)));
  // The same three letters with a zero byte after them give another id, so the length comes from
  // the string and not from a terminator.
  EXPECT_NE(WordId("abc"), WordId(std::string("abc\0", 4)));
}

TEST(WordId, SameValueFromEveryThread) {
  const uint32_t expected = WordId("topic");
  std::vector<uint32_t> results(8);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < results.size(); ++t)
    threads.emplace_back([&results, t] {
      uint32_t v = 0;
      for (int i = 0; i < 1000; ++i) v = WordId("topic");
      results[t] = v;
    });
  for (auto& th : threads) th.join();
  for (uint32_t v : results) EXPECT_EQ(v, expected);
}

TEST(WordAndFreq, WordTextIsCutTo56Bytes) {
  TWordAndFreq rec = MakeWordAndFreq(7, 3, std::string(70, 'w'), 1.5);
  EXPECT_EQ(rec.wfWord[0], 56);
  EXPECT_EQ(GetWordText(rec), std::string(56, 'w'));
  EXPECT_EQ(rec.wfuID, 7u);
  EXPECT_EQ(rec.wfFreq, 3);
  EXPECT_EQ(rec.wfTFIDF, 1.5);

  SetWordText(rec, "ab");
  EXPECT_EQ(rec.wfWord[0], 2);
  EXPECT_EQ(GetWordText(rec), "ab");
  EXPECT_EQ(rec.wfWord[3], 0);  // the rest is cleared

  rec.wfWord[0] = 200;  // a broken length byte reads as 56
  EXPECT_EQ(GetWordText(rec).size(), 56u);

  TWordAndFreq2 old{};
  SetWordText(old, "old");
  EXPECT_EQ(GetWordText(old), "old");
}

TEST(WordAndFreq, StoredLayout) {
  TWordAndFreq rec = MakeWordAndFreq(0x04030201u, 0x08070605, "hi", 2.0);
  unsigned char bytes[96];
  std::memcpy(bytes, &rec, sizeof(bytes));
  // The lowest byte comes first, so this holds on little-endian hosts. The length byte at 8 and 56
  // bytes of text end at 65, and the double starts at 72.
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[4], 5);
  EXPECT_EQ(bytes[8], 2);
  EXPECT_EQ(bytes[9], 'h');
  EXPECT_EQ(bytes[10], 'i');
  double w;
  std::memcpy(&w, bytes + 72, 8);
  EXPECT_EQ(w, 2.0);
}

}  // namespace
}  // namespace vardex
