/*
 * Counts the adjacent lemma pairs of a corpus on several threads and hands the sums to
 * SelectCollocations, which picks the pairs to join. Each worker opens its own reader and fills
 * its own Counted, so counting takes no lock; the tables are merged only after all workers have
 * been joined. The pair counter knows just 32-bit identifiers, so the lemma texts are collected
 * beside it, for the filter and for the names in the result. On failure or a stop the result stays
 * empty.
 */
#include "prep/collocation_finder.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "corpus/binary_doc.h"
#include "corpus/word_id.h"
#include "platform/codepage.h"
#include "platform/progress.h"
#include "prep/vocabulary.h"

namespace vardex {

namespace {

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What one counting thread saw: the pairs of identifiers and the text of
// every lemma (to name the joined word).
struct Counted {
  TPairCounter pairs;
  std::unordered_map<uint32_t, std::string> text;
};

}  // namespace

// The set sits behind a shared_ptr because std::function copies its callable: copies of the filter
// share one set, which lives as long as the last of them. Words are lowered here since the lemmas
// tested arrive in lower case.
TLemmaFilter LemmaFilterExcluding(const std::vector<std::string>& words) {
  auto listed = std::make_shared<std::unordered_set<std::string>>();
  for (std::string w : words) {
    for (char& c : w) c = static_cast<char>(Cp1251ToLower(static_cast<unsigned char>(c)));
    if (!w.empty()) listed->insert(std::move(w));
  }
  return [listed](std::string_view w) { return !listed->count(std::string(w)); };
}

bool FindCorpusCollocations(const std::string& corpusFile, const TCollocationSettings& settings, int threads,
                            TJoinedPairs& out, std::string& error, const TLemmaFilter& allowed,
                            const std::atomic<bool>* cancel) {
  out = TJoinedPairs();
  error.clear();
  int documents = 0;
  try {
    TBinaryDoc doc(corpusFile, false);
    documents = doc.GetDocumentCount();
  } catch (const std::exception& e) {
    error = std::string("Cannot open corpus file: ") + e.what();
    return false;
  }
  if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // At least 64 documents per thread, but never less than one thread: 1000 documents allow 15
  // threads, fewer than 128 run on one.
  threads = std::max(1, std::min(threads, std::max(1, documents / 64)));

  unsigned char lower[256];
  for (int c = 0; c < 256; ++c) lower[c] = Cp1251ToLower(static_cast<unsigned char>(c));

  std::vector<Counted> counted(static_cast<size_t>(threads));
  std::mutex mu;
  std::string threadError;
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      std::unique_ptr<TBinaryDoc> reader;
      try {
        reader = std::make_unique<TBinaryDoc>(corpusFile, false);
      } catch (const std::exception& e) {
        std::lock_guard lk(mu);
        threadError = std::string("Cannot open corpus file: ") + e.what();
        return;
      }
      Counted& c = counted[static_cast<size_t>(t)];
      std::string text, lemma;
      std::vector<uint32_t> ids;
      // Documents by number, every threads-th one: the counts are sums, the
      // same on any number of threads.
      for (int d = t; d < documents; d += threads) {
        if (cancel && cancel->load()) return;
        if (!reader->GetDocument(d, text)) continue;
        ids.clear();
        ForEachLemma(text, [&](std::string_view raw) {
          lemma.resize(raw.size());
          for (size_t i = 0; i < raw.size(); ++i)
            lemma[i] = static_cast<char>(lower[static_cast<unsigned char>(raw[i])]);
          const uint32_t id = WordId(lemma);
          ids.push_back(id);
          if (!c.text.count(id)) c.text.emplace(id, lemma);
        });
        c.pairs.Add(ids.data(), ids.size());
      }
    });
  }
  for (auto& w : workers) w.join();
  // Tested before the thread errors, so a stopped run reports the stop even when a reader also
  // failed. Either way the counts are partial and are dropped.
  if (cancel && cancel->load()) {
    error = kStoppedText;
    return false;
  }
  if (!threadError.empty()) {
    error = threadError;
    return false;
  }
  // The text merge moves over only the identifiers slot 0 lacks; resetting the slot then frees its
  // tables before the next one is merged.
  for (size_t t = 1; t < counted.size(); ++t) {
    counted[0].pairs.Merge(counted[t].pairs);
    counted[0].text.merge(counted[t].text);
    counted[t] = Counted();
  }
  const Counted& all = counted[0];
  std::unordered_map<uint32_t, bool> ok;
  ok.reserve(all.text.size());
  // The caller's filter is asked once per distinct lemma here, not once per pair the lemma occurs
  // in.
  for (const auto& [id, word] : all.text)
    ok.emplace(id, word != "{00000}" && !AllDigits(word) && (!allowed || allowed(word)));
  const auto chosen = SelectCollocations(all.pairs, settings.npmi, settings.minCount, [&ok](uint32_t id) {
    const auto it = ok.find(id);
    return it != ok.end() && it->second;
  });
  // at() finds both words, since the worker stored a text for each identifier it counted.
  for (const TCollocation& c : chosen) out.Add(all.text.at(c.a), all.text.at(c.b), c.count, c.npmi);
  return true;
}

}  // namespace vardex
