/*
 * Counts (word id, written form) pairs in one open-addressing hash table whose slots point into a
 * shared text buffer. Add lower-cases an occurrence and Merge replays another counter's slots,
 * both through Insert, which looks up with Find and enlarges the table with Grow. Result and
 * MostFrequent scan the slots, and ties are broken by text, so slot order never shows in the
 * answer.
 */
#include "prep/surface_forms.h"

#include <algorithm>
#include <unordered_map>

namespace vardex {
namespace {

struct Best {
  std::string_view form;
  uint32_t count = 0;
  uint32_t lemmaCount = 0;
};

// a is a better choice than b: more frequent, or as frequent and smaller.
bool Better(std::string_view a, uint32_t ca, std::string_view b, uint32_t cb) { return ca != cb ? ca > cb : a < b; }

}  // namespace

// The slot count must stay a power of two, because probing wraps with size - 1 as a mask.
TSurfaceFormCounter::TSurfaceFormCounter() : m_slots(1u << 10) {}

uint64_t TSurfaceFormCounter::Hash(uint32_t id, std::string_view form) {
  // The id goes into the seed, so one form written for two words starts its probes at different
  // slots.
  uint64_t h = 0xcbf29ce484222325ull ^ (static_cast<uint64_t>(id) * 0x9E3779B97F4A7C15ull);
  for (unsigned char c : form) h = (h ^ c) * 0x100000001b3ull;
  return h ^ (h >> 31);
}

TSurfaceFormCounter::Slot& TSurfaceFormCounter::Find(uint32_t id, std::string_view form, uint64_t h) {
  const size_t mask = m_slots.size() - 1;
  for (size_t i = static_cast<size_t>(h) & mask;; i = (i + 1) & mask) {
    Slot& s = m_slots[i];
    // An empty slot ends the search, and Insert keeps at least 30% of them free, so the loop
    // terminates.
    if (s.count == 0 || (s.id == id && s.len == form.size() && Text(s) == form)) return s;
  }
}

void TSurfaceFormCounter::Grow() {
  std::vector<Slot> old(m_slots.size() * 2);
  old.swap(m_slots);
  const size_t mask = m_slots.size() - 1;
  for (const Slot& s : old) {
    if (s.count == 0) continue;
    size_t i = static_cast<size_t>(Hash(s.id, Text(s))) & mask;
    while (m_slots[i].count != 0) i = (i + 1) & mask;
    // The offset stays valid, since growing moves slots but not m_text.
    m_slots[i] = s;
  }
}

void TSurfaceFormCounter::Insert(uint32_t id, std::string_view form, bool lemma, uint32_t count) {
  Slot* s = &Find(id, form, Hash(id, form));
  if (s->count == 0) {
    // With 1024 slots, 716 pairs fit; the 717th (7170 > 7168) doubles the table first.
    if ((m_used + 1) * 10 > m_slots.size() * 7) {
      Grow();
      // Grow replaced the slot array, so the earlier pointer is dead and the place must be
      // searched again.
      s = &Find(id, form, Hash(id, form));
    }
    s->id = id;
    s->off = static_cast<uint32_t>(m_text.size());
    // One byte is enough because Add cuts the form before it gets here.
    s->len = static_cast<uint8_t>(form.size());
    s->lemma = lemma;
    m_text.append(form);
    ++m_used;
  }
  s->count += count;
}

namespace {
// A Cyrillic lemma is the dictionary form the Russian analyser gives
// ("память" for "памяти"): a word people read, shown as it is. Only the
// stems of the English analyser ("imag") need a written form.
bool IsDictionaryForm(std::string_view lemma) {
  for (unsigned char c : lemma)
    if (IsCyrillicLetter(Cp1251ToCodePoint(c))) return true;
  return false;
}
}  // namespace

void TSurfaceFormCounter::Add(uint32_t id, std::string_view lemma, std::string_view form) {
  if (form.empty() || IsDictionaryForm(lemma)) return;
  if (form.size() > static_cast<size_t>(kWordAndFreqMaxWord)) form = form.substr(0, kWordAndFreqMaxWord);
  m_lower.resize(form.size());
  for (size_t i = 0; i < form.size(); ++i)
    m_lower[i] = static_cast<char>(Cp1251ToLower(static_cast<unsigned char>(form[i])));
  Insert(id, m_lower, m_lower == lemma, 1);
}

void TSurfaceFormCounter::Merge(const TSurfaceFormCounter& other) {
  for (const Slot& s : other.m_slots)
    if (s.count != 0) Insert(s.id, other.Text(s), s.lemma, s.count);
}

TWordForms TSurfaceFormCounter::Result() const {
  std::unordered_map<uint32_t, Best> best;
  best.reserve(m_used);
  for (const Slot& s : m_slots) {
    if (s.count == 0) continue;
    Best& b = best[s.id];
    // The lemma's own count is kept aside, so it competes with the best other form only in the
    // final test.
    if (s.lemma) {
      b.lemmaCount += s.count;
      continue;
    }
    if (b.count == 0 || Better(Text(s), s.count, b.form, b.count)) {
      b.form = Text(s);
      b.count = s.count;
    }
  }
  TWordForms forms;
  // With "image" counted 10 times, a lemma count of 4 gives a record (8 < 10) and 5 gives none (10
  // < 10 fails).
  for (const auto& [id, b] : best)
    if (b.count > 0 && static_cast<uint64_t>(b.lemmaCount) * 2 < b.count) forms.Set(id, b.form);
  return forms;
}

// Scans the whole table on each call.
std::string TSurfaceFormCounter::MostFrequent(uint32_t id) const {
  std::string_view form;
  uint32_t count = 0;
  for (const Slot& s : m_slots)
    if (s.count != 0 && s.id == id && (count == 0 || Better(Text(s), s.count, form, count))) {
      form = Text(s);
      count = s.count;
    }
  return std::string(form);
}

}  // namespace vardex
