/*
 * Scores corpus documents for polarity on demand and remembers each outcome by document number, so
 * a repeated request skips both the read and the scoring. Open must succeed before Get returns
 * anything, and it empties the memory first, because the same numbers mean other documents in
 * another corpus.
 */
#include "results/corpus_polarity.h"

#include "corpus/binary_doc.h"

namespace vardex {

// Document numbers above this are read each time instead of cached.
constexpr int kMaxCachedDocument = 50000000;

TCorpusPolarity::TCorpusPolarity(const TSentimentDictionary& dict, const TSentimentModifiers& mods,
                                 TPolarityRules rules)
    : m_dict(dict), m_mods(mods), m_rules(rules) {}

TCorpusPolarity::~TCorpusPolarity() = default;

bool TCorpusPolarity::Open(const std::string& corpusFile, std::string& error) {
  m_cache.clear();
  m_known.clear();
  try {
    m_doc = std::make_unique<TBinaryDoc>(corpusFile, false);
  } catch (const std::exception& e) {
    m_doc.reset();
    error = e.what();
    return false;
  }
  return true;
}

std::optional<TDocPolarity> TCorpusPolarity::Get(int d) {
  if (!m_doc || d < 1) return std::nullopt;
  const bool cacheable = d <= kMaxCachedDocument;
  const size_t i = static_cast<size_t>(d);
  if (cacheable && i < m_known.size() && m_known[i]) return m_cache[i];
  std::optional<TDocPolarity> p;
  m_lem.clear();
  if (m_doc->GetDocument(d - 1, m_lem)) p = ScoreDocumentPolarity(m_lem, m_dict, m_mods, m_rules);
  if (cacheable) {
    if (i >= m_known.size()) {
      m_known.resize(i + 1, 0);
      m_cache.resize(i + 1);
    }
    // An empty outcome is remembered too: the flag tells "looked up, has none" from "not looked up
    // yet".
    m_known[i] = 1;
    m_cache[i] = p;
  }
  return p;
}

}  // namespace vardex
