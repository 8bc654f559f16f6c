// The forms people see for the words of a corpus. A word's identity stays its
// lemma or stem (its identifier, the CRC-32 of that text); what the topic
// lists, result windows, exports and reports show is the word's most
// frequent surface form in the texts ("image" for the stem "imag"), or the
// lemma itself where it is a real word: a Russian dictionary form ("память"
// for "памяти"), or a stem the texts use as often. The vocabulary step finds
// these forms (prep/surface_forms.h) and stores them after the word map of
// the corpus file, in a block that readers of the word map never reach:
//
//   8 bytes  "VdxForm1"
//   int32    N, the number of records
//   N records: uint32 word identifier, uint8 length L (1..56), L bytes of the
//              shown form (8-bit text, lower case)
//
// Only words whose shown form differs from their stored text have a record;
// a corpus without the block (older files, corpora made elsewhere) shows
// every word as it is stored. The steps that copy a word map (stop words,
// repair, the ARTM copy) copy the block with it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "corpus/word_and_freq.h"

namespace vardex {

class TBinaryDoc;

inline constexpr char kWordFormsTag[] = "VdxForm1";

class TWordForms {
public:
  // Reads the block of a corpus file; false (table empty) when the block is
  // damaged. A corpus without one gives an empty table and true.
  bool Read(TBinaryDoc& doc, std::string* error = nullptr);
  // The same by file name; a file that cannot be opened gives an empty
  // table and false.
  bool ReadFile(const std::string& corpusFile, std::string* error = nullptr);
  // Appends the records of the words of wordMap that have one (in word-map
  // order) after the word map of doc. Nothing is written when none has.
  bool Write(TBinaryDoc& doc, const std::vector<TWordAndFreq>& wordMap) const;

  // Sets the shown form of a word (8-bit text, cut to 56 bytes; the caller
  // gives only forms that differ from the word's stored text); an empty form
  // removes the record.
  void Set(uint32_t id, std::string_view shown);
  bool Empty() const { return m_forms.empty(); }
  size_t Size() const { return m_forms.size(); }
  // The shown form of a word map entry / of a stored word text (its
  // identifier is WordId of the text); the text itself when it has none.
  std::string Shown(const TWordAndFreq& w) const;
  std::string Shown(std::string_view stored) const;
  // Null when the word has no record.
  const std::string* Find(uint32_t id) const;

  // The block's bytes for these records, and the records of a block.
  std::string Encode(const std::vector<TWordAndFreq>& wordMap) const;
  bool Decode(std::string_view block, std::string* error = nullptr);

private:
  std::unordered_map<uint32_t, std::string> m_forms;
};

}  // namespace vardex
