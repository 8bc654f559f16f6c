// Word-map records of the corpus file: TWordAndFreq (96 bytes, current
// files and in memory) and TWordAndFreq2 (68 bytes, "Vardexv2" files).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vardex {

// Number of character bytes kept in wfWord (after its length byte).
inline constexpr int kWordAndFreqMaxWord = 56;

// One word-map entry. The natural layout already gives the stored offsets,
// so arrays of these records are the file's bytes as they are.
struct TWordAndFreq {
  uint32_t wfuID;                // word identifier: CRC-32 of the 8-bit text
  int32_t wfFreq;                // occurrences in the corpus
  unsigned char wfWord[57];      // [0] = length L (0..56), [1..L] = 8-bit characters
  unsigned char wfAlign[7];      // not significant
  double wfTFIDF;                // TF-IDF weight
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

namespace detail {
template <class Rec>
inline void SetWordTextImpl(Rec& rec, std::string_view word8bit) {
  const size_t n = word8bit.size() < size_t(kWordAndFreqMaxWord) ? word8bit.size() : size_t(kWordAndFreqMaxWord);
  std::memset(rec.wfWord, 0, sizeof(rec.wfWord));
  rec.wfWord[0] = static_cast<unsigned char>(n);
  if (n > 0) std::memcpy(rec.wfWord + 1, word8bit.data(), n);
}
template <class Rec>
inline std::string GetWordTextImpl(const Rec& rec) {
  int n = rec.wfWord[0];
  if (n > kWordAndFreqMaxWord) n = kWordAndFreqMaxWord;
  return std::string(reinterpret_cast<const char*>(rec.wfWord + 1), static_cast<size_t>(n));
}
}  // namespace detail

// Stores the word text in wfWord, cut to its first 56 bytes; the unused
// character bytes are zeroed.
inline void SetWordText(TWordAndFreq& rec, std::string_view word8bit) { detail::SetWordTextImpl(rec, word8bit); }
inline void SetWordText(TWordAndFreq2& rec, std::string_view word8bit) { detail::SetWordTextImpl(rec, word8bit); }

// The word text of wfWord (a length byte above 56 is read as 56).
inline std::string GetWordText(const TWordAndFreq& rec) { return detail::GetWordTextImpl(rec); }
inline std::string GetWordText(const TWordAndFreq2& rec) { return detail::GetWordTextImpl(rec); }

// A zero-filled record with the given identifier, frequency, text and weight.
inline TWordAndFreq MakeWordAndFreq(uint32_t id, int32_t freq, std::string_view word8bit, double tfidf = 0.0) {
  TWordAndFreq rec;
  std::memset(&rec, 0, sizeof(rec));
  rec.wfuID = id;
  rec.wfFreq = freq;
  SetWordText(rec, word8bit);
  rec.wfTFIDF = tfidf;
  return rec;
}

}  // namespace vardex
