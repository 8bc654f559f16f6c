// The polarity of the documents of a corpus file, worked out once per
// document as the topic summaries and the topic table ask for them.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "results/document_polarity.h"

namespace vardex {

class TBinaryDoc;

class TCorpusPolarity {
public:
  // dict and mods must outlive this object.
  TCorpusPolarity(const TSentimentDictionary& dict, const TSentimentModifiers& mods, TPolarityRules rules = {});
  ~TCorpusPolarity();
  TCorpusPolarity(const TCorpusPolarity&) = delete;
  TCorpusPolarity& operator=(const TCorpusPolarity&) = delete;

  // False, with the reason, when the corpus file cannot be opened.
  bool Open(const std::string& corpusFile, std::string& error);
  // The polarity of document number d (1-based, as in the sorted Theta
  // file); a document that is not in the corpus has none.
  std::optional<TDocPolarity> Get(int d);

private:
  const TSentimentDictionary& m_dict;
  const TSentimentModifiers& m_mods;
  TPolarityRules m_rules;
  std::unique_ptr<TBinaryDoc> m_doc;
  std::vector<std::optional<TDocPolarity>> m_cache;
  std::vector<char> m_known;  // m_cache[d] has been worked out
  std::string m_lem;
};

}  // namespace vardex
