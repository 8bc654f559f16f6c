/*
 * Keeps a table from word identifier to display text and moves it to and from a tagged byte block
 * behind the corpus word map. Read and ReadFile fetch the block and hand it to Decode, which
 * replaces the table; Write appends what Encode builds. Both Shown overloads look up through Find
 * and fall back to the stored text.
 */
#include "corpus/word_forms.h"

#include <cstring>
#include <exception>

#include "corpus/binary_doc.h"
#include "corpus/word_id.h"

namespace vardex {
namespace {

constexpr size_t kTagSize = 8;
// A block larger than this is no block of ours (5 million words of 62 bytes).
constexpr int64_t kMaxBlockBytes = int64_t{320} << 20;

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

}  // namespace

void TWordForms::Set(uint32_t id, std::string_view shown) {
  // The cut keeps the length within the one byte Encode writes and the 56 bytes Decode accepts.
  if (shown.size() > static_cast<size_t>(kWordAndFreqMaxWord)) shown = shown.substr(0, kWordAndFreqMaxWord);
  if (shown.empty())
    m_forms.erase(id);
  else
    m_forms[id] = std::string(shown);
}

// The pointer refers into m_forms, so it lasts only until that record is erased or the table is
// cleared.
const std::string* TWordForms::Find(uint32_t id) const {
  const auto it = m_forms.find(id);
  return it == m_forms.end() ? nullptr : &it->second;
}

std::string TWordForms::Shown(const TWordAndFreq& w) const {
  if (const std::string* f = Find(w.wfuID)) return *f;
  return GetWordText(w);
}

std::string TWordForms::Shown(std::string_view stored) const {
  // An empty table skips the CRC computation for each lookup.
  if (!m_forms.empty())
    if (const std::string* f = Find(WordId(stored))) return *f;
  return std::string(stored);
}

std::string TWordForms::Encode(const std::vector<TWordAndFreq>& wordMap) const {
  std::string out(kWordFormsTag, kTagSize);
  // Holds the place of the record count, known only after the loop and copied in at offset 8.
  out.append(4, '\0');
  int32_t n = 0;
  for (const auto& w : wordMap) {
    const std::string* f = Find(w.wfuID);
    if (!f) continue;
    const uint32_t id = w.wfuID;
    out.append(reinterpret_cast<const char*>(&id), 4);
    out += static_cast<char>(f->size());
    out += *f;
    ++n;
  }
  std::memcpy(out.data() + kTagSize, &n, 4);
  return n > 0 ? out : std::string();
}

bool TWordForms::Decode(std::string_view block, std::string* error) {
  m_forms.clear();
  if (block.empty()) return true;
  if (block.size() < kTagSize + 4 || block.substr(0, kTagSize) != std::string_view(kWordFormsTag, kTagSize))
    return true;  // bytes of another kind after the word map: no forms
  int32_t n = 0;
  std::memcpy(&n, block.data() + kTagSize, 4);
  size_t pos = kTagSize + 4;
  // The smallest record takes 6 bytes: identifier 4, length 1, text 1. A 30-byte block has 18 left
  // after its 12-byte header, so a count above 3 is refused before any record is read.
  if (n < 0 || static_cast<size_t>(n) > (block.size() - pos) / 6)
    return Fail(error, "the word forms block claims " + std::to_string(n) + " records, more than it holds");
  for (int32_t i = 0; i < n; ++i) {
    if (block.size() - pos < 5) return Fail(error, "the word forms block is cut short");
    uint32_t id = 0;
    std::memcpy(&id, block.data() + pos, 4);
    // Through unsigned char, a length byte above 127 stays positive and fails the range check
    // below.
    const size_t len = static_cast<unsigned char>(block[pos + 4]);
    pos += 5;
    if (len == 0 || len > static_cast<size_t>(kWordAndFreqMaxWord) || block.size() - pos < len) {
      m_forms.clear();
      return Fail(error, "the word forms block is damaged (record " + std::to_string(i + 1) + ")");
    }
    m_forms[id] = std::string(block.substr(pos, len));
    pos += len;
  }
  return true;
}

bool TWordForms::Read(TBinaryDoc& doc, std::string* error) {
  m_forms.clear();
  std::string block;
  if (!doc.GetLDAWordmapTrailer(block, kMaxBlockBytes)) return Fail(error, "the word forms cannot be read");
  return Decode(block, error);
}

bool TWordForms::ReadFile(const std::string& corpusFile, std::string* error) {
  m_forms.clear();
  try {
    TBinaryDoc doc(corpusFile, false);
    return Read(doc, error);
  } catch (const std::exception& e) {
    return Fail(error, e.what());
  }
}

bool TWordForms::Write(TBinaryDoc& doc, const std::vector<TWordAndFreq>& wordMap) const {
  if (m_forms.empty()) return true;
  const std::string block = Encode(wordMap);
  return block.empty() || doc.AddLDAWordmapTrailer(block);
}

}  // namespace vardex
