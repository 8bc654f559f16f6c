/*
 * Keeps the pairs in one vector, m_pairs, with two hash maps that lead from the two lemma
 * identifiers and from the joined identifier to a position in it. Pairs come in through Add, which
 * FromWordMap uses and, through it, ReadFromCorpus. KeepOnly rebuilds vector and maps together,
 * because positions shift when a pair goes. Join looks up neighbouring identifiers in m_byLemmas
 * and changes nothing in the object. Code that reorders or removes entries of m_pairs must renew
 * both maps.
 */
#include "prep/joined_pairs.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "corpus/binary_doc.h"
#include "corpus/word_id.h"

namespace vardex {

std::string TJoinedPairs::JoinedWord(std::string_view a, std::string_view b) {
  std::string w;
  w.reserve(a.size() + 1 + b.size());
  w.append(a);
  w += '_';
  w.append(b);
  return w;
}

TJoinedPairs TJoinedPairs::FromWordMap(const std::vector<TWordAndFreq>& wordMap) {
  TJoinedPairs out;
  for (const TWordAndFreq& w : wordMap) {
    const std::string word = GetWordText(w);
    const size_t u = word.find('_');
    // The first underscore splits, so "a_b_c" becomes "a" and "b_c"; a word with nothing before or
    // after that underscore, such as "_b" or "a_", is no pair.
    if (u == std::string::npos || u == 0 || u + 1 >= word.size()) continue;
    out.Add(std::string_view(word).substr(0, u), std::string_view(word).substr(u + 1), w.wfFreq,
            std::numeric_limits<double>::quiet_NaN());
  }
  return out;
}

bool TJoinedPairs::ReadFromCorpus(const std::string& corpusFile, TJoinedPairs& out, std::string& error) {
  std::vector<TWordAndFreq> wordMap;
  try {
    TBinaryDoc source(corpusFile, false);
    const int n = source.GetLDAWordmapBinarySize();
    // A negative n is raised to 0 first, since cast to size_t it would ask for an enormous vector.
    wordMap.resize(static_cast<size_t>(std::max(n, 0)));
    if (n <= 0 || !source.GetLDAWordmapBinary(wordMap.data(), n)) {
      error = "The corpus " + corpusFile + " has no word map (run step 2.2 on it first)";
      return false;
    }
  } catch (const std::exception& e) {
    error = std::string("Cannot open corpus file: ") + e.what();
    return false;
  }
  out = FromWordMap(wordMap);
  return true;
}

void TJoinedPairs::Add(std::string_view a, std::string_view b, long long count, double npmi) {
  Pair p;
  p.a = WordId(a);
  p.b = WordId(b);
  if (m_byLemmas.count(Key(p.a, p.b))) return;
  p.word = JoinedWord(a, b);
  p.id = WordId(p.word);
  p.count = count;
  p.npmi = npmi;
  // The size before push_back is the position the new pair is about to take.
  m_byLemmas.emplace(Key(p.a, p.b), m_pairs.size());
  // Two pairs can give one joined text ("a" with "b_c", "a_b" with "c"); emplace leaves the first
  // in place, so FindById finds that one.
  m_byId.emplace(p.id, m_pairs.size());
  m_pairs.push_back(std::move(p));
}

void TJoinedPairs::KeepOnly(const std::function<bool(uint32_t id)>& keep) {
  std::vector<Pair> pairs;
  pairs.swap(m_pairs);
  m_byLemmas.clear();
  m_byId.clear();
  for (Pair& p : pairs) {
    if (!keep(p.id)) continue;
    m_byLemmas.emplace(Key(p.a, p.b), m_pairs.size());
    m_byId.emplace(p.id, m_pairs.size());
    m_pairs.push_back(std::move(p));
  }
}

const TJoinedPairs::Pair* TJoinedPairs::FindById(uint32_t id) const {
  const auto it = m_byId.find(id);
  return it == m_byId.end() ? nullptr : &m_pairs[it->second];
}

void TJoinedPairs::Join(std::vector<uint32_t>& ids, size_t from, std::string& text, std::vector<size_t>& ends,
                        std::vector<std::string>* forms) const {
  if (m_pairs.empty() || ids.size() < from + 2) return;
  const size_t n = ids.size() - from;
  // Most documents hold no pair: they are left as they are.
  bool any = false;
  for (size_t i = 0; i + 1 < n && !any; ++i) any = m_byLemmas.count(Key(ids[from + i], ids[from + i + 1])) != 0;
  if (!any) return;
  std::vector<uint32_t> outIds;
  std::string outText;
  std::vector<size_t> outEnds;
  outIds.reserve(n);
  outText.reserve(text.size() + 8);
  outEnds.reserve(n);
  std::vector<std::string> outForms;
  if (forms) outForms.reserve(n);
  auto lemma = [&](size_t i) {
    // ends counts bytes from the start of text: with ends {1, 3} lemma 0 is [0, 1) and lemma 1 is
    // [1, 3).
    const size_t b = i == 0 ? 0 : ends[i - 1];
    return std::string_view(text).substr(b, ends[i] - b);
  };
  for (size_t i = 0; i < n; ++i) {
    if (i + 1 < n) {
      const auto it = m_byLemmas.find(Key(ids[from + i], ids[from + i + 1]));
      if (it != m_byLemmas.end()) {
        outIds.push_back(m_pairs[it->second].id);
        outText.append(lemma(i));
        outText += '_';
        outText.append(lemma(i + 1));
        outEnds.push_back(outText.size());
        if (forms) {
          const std::string& fa = (*forms)[i];
          const std::string& fb = (*forms)[i + 1];
          outForms.push_back(fa.empty() || fb.empty() ? std::string() : fa + " " + fb);
        }
        // Steps over the second lemma, so it cannot also open the next pair.
        ++i;
        continue;
      }
    }
    outIds.push_back(ids[from + i]);
    outText.append(lemma(i));
    outEnds.push_back(outText.size());
    if (forms) outForms.push_back(std::move((*forms)[i]));
  }
  // Identifiers before from stay as they were; just the tail is replaced.
  ids.resize(from);
  ids.insert(ids.end(), outIds.begin(), outIds.end());
  text.swap(outText);
  ends.swap(outEnds);
  if (forms) forms->swap(outForms);
}

}  // namespace vardex
