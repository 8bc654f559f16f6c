// Surface forms of the words of a corpus, counted while the vocabulary is
// built: for every lemma or stem, how often each written form stands before
// it in the lemmatized texts ("images{imag}", "image{imag}"), so that people
// can be shown a word ("image") where the identity is a stem ("imag").
//
// The counting is cheap and separate from the vocabulary's own counts: each
// counting thread feeds its own TSurfaceFormCounter with the (form, lemma)
// pairs of ForEachFormAndLemma, the counters are merged, and Result() gives
// the forms to show (corpus/word_forms.h), the same whatever the number of
// threads or the order of the merges.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "corpus/word_forms.h"
#include "platform/codepage.h"
#include "prep/vocabulary.h"

namespace vardex {

// Calls fn(form, lemma) for every lemma of an analysed 8-bit text, in text
// order: the lemmas of ForEachLemma, each with the letters just before its
// "{" (the word as the analyser copied it; empty for the "{00000}" of a text
// without lemmas or a brace that follows no letter).
template <typename Fn>
void ForEachFormAndLemma(std::string_view s, Fn&& fn) {
  const char* const begin = s.data();
  const char* const end = s.data() + s.size();
  ForEachLemma(s, [&](std::string_view lemma) {
    std::string_view form;
    if (lemma.data() >= begin && lemma.data() < end) {
      const char* p = lemma.data();
      while (p > begin && p[-1] != '{') --p;  // back over the blanks the lemma was trimmed of
      if (p > begin) {
        const char* brace = p - 1;
        const char* b = brace;
        while (b > begin && IsCp1251WordLetter(static_cast<unsigned char>(b[-1]))) --b;
        form = std::string_view(b, static_cast<size_t>(brace - b));
      }
    }
    fn(form, lemma);
  });
}

class TSurfaceFormCounter {
public:
  TSurfaceFormCounter();
  // One occurrence of word id, whose lemma (lower case, 8-bit) was written
  // as form (any letter case; counted in lower case, cut to 56 bytes). An
  // empty form counts nothing, nor does a Cyrillic lemma: the Russian
  // analyser's dictionary form is a word, shown as it is.
  void Add(uint32_t id, std::string_view lemma, std::string_view form);
  // Adds the counts of another counter.
  void Merge(const TSurfaceFormCounter& other);
  // The forms to show: for every word, its most frequent written form (among
  // equal counts the smaller text in byte order), except where the lemma
  // itself is written at least half as often as that form: the lemma is a
  // word the texts use, and it is shown as it is (no record).
  TWordForms Result() const;
  // The most frequent written form of a word (lemma included; ties as
  // above), empty when none was counted.
  std::string MostFrequent(uint32_t id) const;
  // Distinct (word, form) pairs counted.
  size_t Pairs() const { return m_used; }

private:
  struct Slot {
    uint32_t id = 0;
    uint32_t count = 0;  // 0: empty slot
    uint32_t off = 0;    // the form in m_text
    uint8_t len = 0;
    bool lemma = false;  // the form is the lemma itself
  };
  static uint64_t Hash(uint32_t id, std::string_view form);
  Slot& Find(uint32_t id, std::string_view form, uint64_t h);
  void Insert(uint32_t id, std::string_view form, bool lemma, uint32_t count);
  void Grow();
  std::string_view Text(const Slot& s) const { return std::string_view(m_text).substr(s.off, s.len); }

  std::vector<Slot> m_slots;
  size_t m_used = 0;
  std::string m_text;   // the forms, one after another
  std::string m_lower;  // scratch: the form in lower case
};

}  // namespace vardex
