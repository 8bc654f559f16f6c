// Layout of the prepared Russian dictionary file "mystem-ru.dict" (little-endian),
// written by mkrudict at build time and mapped read-only by mystem.
//
//   header
//   slots    uint32[slot_count]   open addressing by Fnv1a(key); 0 = empty, else form index + 1
//   forms    FormRecord[form_count]
//   lists    uint32 words: for each list, the lemma count n, then n string offsets
//   strings  byte pool: uint8 length + Windows-1251 bytes
//
// Keys are lower-case Windows-1251 word forms with "yo" written as "ye"; lemmas
// are written the same way, most likely first.
//
// Keys that start with kSuffixRuleMark hold the guesses for unknown words: the
// key is the mark followed by an ending, its list one string: the number of
// letters to strip from a word with that ending (one byte), then the letters
// to add, which gives the word's lemma. The longest ending found answers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vardex::analyser {

inline constexpr char kSuffixRuleMark = '\x01';

inline constexpr char kRuDictMagic[8] = {'V', 'D', 'X', 'R', 'U', 'D', 'C', '1'};

struct RuDictHeader {
  char magic[8];
  uint32_t slot_count;  // a power of two
  uint32_t form_count;
  uint64_t slots_offset;
  uint64_t forms_offset;
  uint64_t lists_offset;
  uint64_t lists_words;
  uint64_t strings_offset;
  uint64_t strings_size;
  uint64_t file_size;
};

struct FormRecord {
  uint32_t key;   // offset of the form in the string pool
  uint32_t list;  // index of its lemma list in the lists (in uint32 words)
};

inline uint32_t Fnv1a(const unsigned char* data, size_t size) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < size; ++i) {
    h ^= data[i];
    h *= 16777619u;
  }
  return h;
}

}  // namespace vardex::analyser
