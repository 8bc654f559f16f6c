// Word-map records of the corpus file: TWordAndFreq (96 bytes, current
// files and in memory) and TWordAndFreq2 (68 bytes, "Vardexv2" files).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vardex {

// Number of character bytes kept in wfWord (after its length byte).
inline constexpr int kWordAndFreqMaxWord = 56;

// One word-map entry. The natural layout already gives the stored offsets,
// so arrays of these records are the file's bytes as they are.
struct TWordAndFreq {
  uint32_t wfuID;           // word identifier: CRC-32 of the 8-bit text
  int32_t wfFreq;           // occurrences in the corpus
  unsigned char wfWord[57]; // [0] = length L (0..56), [1..L] = 8-bit characters
  unsigned char wfAlign[7]; // not significant
  double wfTFIDF;           // TF-IDF weight
  unsigned char wfReserved[16];  // reserved, not interpreted
};
static_assert(sizeof(TWordAndFreq) == 96, "TWordAndFreq must be 96 bytes");
static_assert(offsetof(TWordAndFreq, wfuID) == 0);
static_assert(offsetof(TWordAndFreq, wfFreq) == 4);
static_assert(offsetof(TWordAndFreq, wfWord) == 8);
static_assert(offsetof(TWordAndFreq, wfAlign) == 65);
static_assert(offsetof(TWordAndFreq, wfTFIDF) == 72);
static_assert(offsetof(TWordAndFreq, wfReserved) == 80);

// The word-map record of "Vardexv2" files: no weight.
struct TWordAndFreq2 {
  uint32_t wfuID;
  int32_t wfFreq;
  unsigned char wfWord[57];
  unsigned char wfAlign[3];
};
static_assert(sizeof(TWordAndFreq2) == 68, "TWordAndFreq2 must be 68 bytes");
static_assert(offsetof(TWordAndFreq2, wfuID) == 0);
static_assert(offsetof(TWordAndFreq2, wfFreq) == 4);
static_assert(offsetof(TWordAndFreq2, wfWord) == 8);

// Stores the word text in wfWord, cut to its first 56 bytes; the unused
// character bytes are zeroed.
void SetWordText(TWordAndFreq& rec, std::string_view word8bit);
void SetWordText(TWordAndFreq2& rec, std::string_view word8bit);

// The word text of wfWord (a length byte above 56 is read as 56).
std::string GetWordText(const TWordAndFreq& rec);
std::string GetWordText(const TWordAndFreq2& rec);

// A zero-filled record with the given identifier, frequency, text and weight.
TWordAndFreq MakeWordAndFreq(uint32_t id, int32_t freq, std::string_view word8bit, double tfidf = 0.0);

}  // namespace vardex
