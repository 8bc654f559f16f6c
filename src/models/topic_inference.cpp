/*
 * Estimates topic mixtures for the documents of a corpus while a fitted Phi stays fixed, and
 * writes them as a Theta file. InferTopics reads Phi, settles the model description, maps the
 * corpus to the model's word indices and then runs InferTheta on a worker thread, while its own
 * thread shows progress and forwards a stop. InferTheta hands an ARTM model to the engine in one
 * call, or shares the documents of a Gibbs model among threads through an atomic counter. Each
 * document has its own row in the result, so the threads need no lock.
 */
#include "models/topic_inference.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>
#include <unordered_map>

#include "bigartmdll.h"
#include "corpus/word_id.h"
#include "platform/codepage.h"

namespace vardex {

namespace {

// xoshiro256** seeded by splitmix64: one stream per (seed, document), the
// same draws on every platform and standard library.
class DocumentRandom {
public:
  // The document number is scrambled before it meets the seed, so neighbouring documents start
  // from unrelated states. SplitMix advances x at each call and maps different inputs to different
  // outputs, so the four words differ and cannot all be zero, a state xoshiro would never leave.
  DocumentRandom(uint64_t seed, uint64_t document) {
    uint64_t x = seed ^ (document * 0xD1B54A32D192ED03ull + 0x8CB92BA72F3D8DD7ull);
    for (auto& v : s_) v = SplitMix(x);
  }
  // Uniform in [0, 1).
  double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

private:
  static uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  // Uniform keeps the upper 53 of these 64 bits, as many as a double holds exactly, so its largest
  // result is 1 - 2^-53 and 1 is not reached.
  uint64_t Next() {
    const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
  }
  uint64_t s_[4];
};

// Index k with cumulative weight above u * total (the last one for rounding).
int Draw(const std::vector<double>& cumulative, double u) {
  // With cumulative weights 1, 3, 6 and u = 0.5 the target is 3, and the first entry strictly
  // above it is index 2. The strict comparison also passes over a topic of weight 0, whose entry
  // equals the one before it.
  const double target = u * cumulative.back();
  const auto it = std::upper_bound(cumulative.begin(), cumulative.end(), target);
  return static_cast<int>(std::min<ptrdiff_t>(it - cumulative.begin(), static_cast<ptrdiff_t>(cumulative.size()) - 1));
}

// A list of K values is taken as it is. Otherwise the first value is repeated for each topic,
// which is how a single symmetric alpha is spread; an empty list gives zeros.
std::vector<double> AlphaVector(const std::vector<double>& alpha, int K) {
  if (alpha.size() == static_cast<size_t>(K)) return alpha;
  return std::vector<double>(static_cast<size_t>(K), alpha.empty() ? 0.0 : alpha[0]);
}

}  // namespace

bool ReadCorpusInModelWords(const std::string& corpusFile, const std::vector<std::string>& modelWords,
                            TCorpusInModelWords& out, std::string& error) {
  std::vector<TldaDocument> raw;
  std::vector<TWordAndFreq> wordMap;
  const TModelReadResult read = ReadBagOfWordsSection(corpusFile, raw, wordMap);
  if (!read.ok()) {
    error = read.status == TModelReadResult::Status::OldFormat
                ? "The corpus " + corpusFile + " has no bag-of-words section: run the vocabulary step on it first"
                : read.error;
    return false;
  }
  const int V = static_cast<int>(modelWords.size());
  // Identifier -> model word. The model's words by the identifier of their
  // text, then the corpus's own word map by text, which also matches words
  // whose stored text was cut (their identifier is that of the whole lemma).
  std::unordered_map<std::string, int32_t> byText;
  byText.reserve(static_cast<size_t>(V) * 2);
  // emplace keeps the first entry, so a word that stands twice in the vocabulary goes to its lower
  // index.
  for (int w = 0; w < V; ++w) byText.emplace(modelWords[static_cast<size_t>(w)], w);
  std::unordered_map<uint32_t, int32_t> byId;
  byId.reserve(static_cast<size_t>(V + static_cast<int>(wordMap.size())) * 2);
  for (int w = 0; w < V; ++w) byId.emplace(WordId(modelWords[static_cast<size_t>(w)]), w);
  std::unordered_map<uint32_t, std::string> corpusText;
  for (const TWordAndFreq& e : wordMap) {
    const std::string text = GetWordText(e);
    corpusText.emplace(e.wfuID, text);
    const auto it = byText.find(text);
    // Assignment, unlike the emplace above, replaces an entry already there: where the corpus's
    // own word map names an identifier, its text decides over the identifier computed from the
    // model's word.
    if (it != byText.end()) byId[e.wfuID] = it->second;
  }
  TCorpusInModelWords r;
  const int M = static_cast<int>(raw.size());
  // One entry for each document, also for those that end up empty, so that row d of Theta stays
  // document d of the corpus.
  r.documents.resize(static_cast<size_t>(M));
  std::unordered_map<uint32_t, long long> skipped;
  for (int d = 0; d < M; ++d) {
    auto& doc = r.documents[static_cast<size_t>(d)];
    const auto& words = raw[static_cast<size_t>(d)].words;
    doc.reserve(words.size());
    for (int32_t v : words) {
      // Tokens are stored signed but identifiers are unsigned; the cast lets identifiers above
      // 2^31 - 1 match their map keys.
      const uint32_t id = static_cast<uint32_t>(v);
      ++r.tokens;
      const auto it = byId.find(id);
      if (it != byId.end()) {
        doc.push_back(it->second);
      } else {
        ++r.tokensSkipped;
        ++skipped[id];
      }
    }
    if (doc.empty()) ++r.documentsWithoutWords;
    // Swapping with an empty vector gives the memory back, which clear would keep, so the raw and
    // the mapped tokens of the whole corpus are not held together.
    std::vector<int32_t>().swap(raw[static_cast<size_t>(d)].words);
  }
  r.wordsSkipped = static_cast<int>(skipped.size());
  std::vector<std::pair<long long, uint32_t>> order;
  for (const auto& [id, n] : skipped) order.emplace_back(n, id);
  // Equal counts are ordered by identifier, because the hash map's own order is unspecified and
  // would make the reported list vary.
  std::sort(order.begin(), order.end(),
            [](const auto& a, const auto& b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
  for (size_t i = 0; i < order.size() && i < 10; ++i) {
    // An identifier missing from the corpus's word map has no text to show and is reported as #
    // and its number.
    const auto t = corpusText.find(order[i].second);
    r.mostSkipped.emplace_back(t != corpusText.end() ? Cp1251ToUtf8(t->second) : "#" + std::to_string(order[i].second),
                               order[i].first);
  }
  out = std::move(r);
  return true;
}

std::vector<double> WordMajorPhi(const TPhiMatrix& phi) {
  // Sampling reads all K topics of one word at a time, and this layout puts them side by side.
  // With K = 2 and V = 3, topic 1 of word 1 moves from index 1 * 3 + 1 = 4 to 1 * 2 + 1 = 3.
  std::vector<double> out(static_cast<size_t>(phi.K) * phi.V);
  for (int k = 0; k < phi.K; ++k)
    for (int w = 0; w < phi.V; ++w)
      out[static_cast<size_t>(w) * phi.K + k] = phi.phi[static_cast<size_t>(k) * phi.V + w];
  return out;
}

std::vector<double> GibbsFoldInDocument(const double* phiWordMajor, int K, const std::vector<double>& alphaIn,
                                        const int32_t* words, size_t count, int iterations, int burnIn, uint64_t seed,
                                        uint64_t document) {
  const std::vector<double> alpha = AlphaVector(alphaIn, K);
  double alphaSum = 0;
  for (double a : alpha) alphaSum += a;
  std::vector<double> theta(static_cast<size_t>(K));
  // Without tokens or sweeps the answer is the mean of the prior: alpha 0.1 and 0.3 give 0.25 and
  // 0.75, and an alpha that sums to 0 gives a uniform mixture. Leaving here also keeps iterations
  // - 1 from being negative in the clamp below.
  if (count == 0 || iterations < 1) {
    for (int k = 0; k < K; ++k)
      theta[static_cast<size_t>(k)] = alphaSum > 0 ? alpha[static_cast<size_t>(k)] / alphaSum : 1.0 / K;
    return theta;
  }
  // Leaves at least one sweep to average, so samples cannot be 0 in the final division: a burn-in
  // of 100 with 100 iterations becomes 99.
  burnIn = std::clamp(burnIn, 0, iterations - 1);
  DocumentRandom rng(seed, document);
  // z is the topic of each token and ndk the number of tokens in each topic. They must change
  // together, or the counts no longer describe the assignment.
  std::vector<int32_t> z(count);
  std::vector<int32_t> ndk(static_cast<size_t>(K), 0);
  std::vector<double> cum(static_cast<size_t>(K));
  std::vector<double> sum(static_cast<size_t>(K), 0.0);
  auto sample = [&](int32_t w) {
    // The caller must already have taken the token being drawn out of ndk. With counts 2 and 0,
    // alpha 0.5 and Phi values 0.1 and 0.3, the weights are 0.25 and 0.15, and cum becomes 0.25,
    // 0.40.
    const double* f = phiWordMajor + static_cast<size_t>(w) * K;
    double c = 0;
    for (int k = 0; k < K; ++k) {
      c += (ndk[static_cast<size_t>(k)] + alpha[static_cast<size_t>(k)]) * f[k];
      cum[static_cast<size_t>(k)] = c;
    }
    // A word no topic holds (all zero in Phi) draws from the prior alone.
    if (!(c > 0)) {
      c = 0;
      for (int k = 0; k < K; ++k)
        cum[static_cast<size_t>(k)] = (c += ndk[static_cast<size_t>(k)] + alpha[static_cast<size_t>(k)]);
    }
    return Draw(cum, rng.Uniform());
  };
  // The start: each token against the tokens before it.
  for (size_t i = 0; i < count; ++i) {
    z[i] = sample(words[i]);
    ++ndk[static_cast<size_t>(z[i])];
  }
  int samples = 0;
  for (int it = 1; it <= iterations; ++it) {
    for (size_t i = 0; i < count; ++i) {
      // The token leaves the counts before its draw, since the draw is conditional on the other
      // tokens; left in, it would favour its present topic.
      --ndk[static_cast<size_t>(z[i])];
      z[i] = sample(words[i]);
      ++ndk[static_cast<size_t>(z[i])];
    }
    if (it > burnIn) {
      // Counts are summed rather than mixtures. The denominator n + alphaSum is the same in each
      // sweep, so dividing once at the end gives the same average.
      for (int k = 0; k < K; ++k) sum[static_cast<size_t>(k)] += ndk[static_cast<size_t>(k)];
      ++samples;
    }
  }
  const double n = static_cast<double>(count);
  // For 4 tokens, alpha 0.5 for each of two topics and mean counts 3 and 1, this gives 3.5 / 5 =
  // 0.7 and 1.5 / 5 = 0.3. The counts sum to n, so the mixture sums to 1 up to rounding.
  for (int k = 0; k < K; ++k)
    theta[static_cast<size_t>(k)] =
        (sum[static_cast<size_t>(k)] / samples + alpha[static_cast<size_t>(k)]) / (n + alphaSum);
  return theta;
}

bool InferTheta(const TPhiMatrix& phi, const TTopicModelInfo& info, const std::vector<std::vector<int32_t>>& docs,
                const TInferenceOptions& options, std::vector<double>& theta, std::string& error,
                std::atomic<long long>* done, const std::atomic<bool>* cancel) {
  const int K = phi.K;
  const int M = static_cast<int>(docs.size());
  // Sized before any thread starts, so that the workers write into fixed places. After a stop or
  // an error the content is incomplete, and the caller must go by the return value.
  theta.assign(static_cast<size_t>(M) * K, 0.0);
  const int iterations = std::max(1, options.iterations);
  int threads =
      options.threads > 0 ? options.threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  threads = std::clamp(threads, 1, 64);

  if (info.engine == TModelEngine::Artm) {
    std::string command;
    for (const std::string& line : info.command) command += line + "\n";
    std::vector<int32_t> lengths(static_cast<size_t>(M));
    std::vector<const int32_t*> refs(static_cast<size_t>(M));
    // data() of an empty vector may be null, so an empty document points here instead, with length
    // 0.
    static const int32_t kNone = 0;
    for (int d = 0; d < M; ++d) {
      lengths[static_cast<size_t>(d)] = static_cast<int32_t>(docs[static_cast<size_t>(d)].size());
      refs[static_cast<size_t>(d)] =
          docs[static_cast<size_t>(d)].empty() ? &kNone : docs[static_cast<size_t>(d)].data();
    }
    std::vector<float> out(static_cast<size_t>(M) * K);
    std::string why;
    const int32_t rc = bigartm::FoldIn(command, K, info.dictNames, phi.phi.data(), phi.V, M, lengths.data(),
                                       refs.data(), iterations, threads, out.data(), cancel, done, &why);
    // A stop is told apart from a failure so that the caller gets kStoppedText, as in the Gibbs
    // branch.
    if (rc == BIGARTM_STOPPED) {
      error = kStoppedText;
      return false;
    }
    if (rc != BIGARTM_OK) {
      error = "The ARTM engine cannot apply the model: " + why;
      return false;
    }
    // The engine fills floats while theta holds doubles, hence the separate buffer, which is
    // copied only on success.
    std::copy(out.begin(), out.end(), theta.begin());
    return true;
  }

  // A given alpha replaces the model's whole list by one symmetric value. With neither there is no
  // prior to sample with, and the call ends before any thread is started.
  std::vector<double> alpha = options.alpha > 0 ? std::vector<double>{options.alpha} : info.alpha;
  if (alpha.empty() || !(alpha[0] > 0)) {
    error = "The model's alpha is not known: give it (--alpha)";
    return false;
  }
  // The default for 100 iterations drops 20 sweeps and averages 80. A value that is too large is
  // cut down in GibbsFoldInDocument.
  const int burnIn = options.burnIn >= 0 ? options.burnIn : iterations / 5;
  const std::vector<double> phiW = WordMajorPhi(phi);
  std::atomic<int> next{0};
  std::atomic<bool> stopped{false};
  auto work = [&] {
    for (;;) {
      // Looked at between documents, so a document already begun is finished before the thread
      // leaves.
      if (cancel && cancel->load(std::memory_order_relaxed)) {
        stopped = true;
        return;
      }
      // Each number is handed out once, and a thread with short texts simply takes more of them.
      // Which thread gets d does not affect the result, because the random stream depends on the
      // seed and d alone.
      const int d = next.fetch_add(1);
      if (d >= M) return;
      const auto& words = docs[static_cast<size_t>(d)];
      const std::vector<double> t = GibbsFoldInDocument(phiW.data(), K, alpha, words.data(), words.size(), iterations,
                                                        burnIn, options.seed, static_cast<uint64_t>(d));
      std::copy(t.begin(), t.end(), theta.begin() + static_cast<ptrdiff_t>(d) * K);
      if (done) done->fetch_add(1, std::memory_order_relaxed);
    }
  };
  std::vector<std::thread> pool;
  // The calling thread works too, so one fewer is started, and no more than there are documents: 8
  // threads for 3 documents start 2 here.
  for (int t = 1; t < std::min(threads, std::max(1, M)); ++t) pool.emplace_back(work);
  work();
  // The workers use locals of this call by reference, so all must have ended before it returns,
  // and stopped is final only then.
  for (auto& t : pool) t.join();
  if (stopped) {
    error = kStoppedText;
    return false;
  }
  return true;
}

bool ResolveModelInfo(const std::string& phiFile, int K, const TInferenceOptions& options, TTopicModelInfo& info,
                      std::string& infoFile, std::string& error) {
  const std::string file = TopicModelInfoFileFor(phiFile);
  std::error_code ec;
  // A description that exists is binding: if it is unreadable or has another topic count the call
  // fails, even when an alpha was given. The alpha can stand in for the description only when the
  // file is absent.
  if (std::filesystem::exists(file, ec)) {
    if (!ReadTopicModelInfo(file, info, error)) return false;
    if (info.topics != K) {
      error = file + " describes a model of " + std::to_string(info.topics) + " topics, the Phi file has " +
              std::to_string(K) + ": they are not of one run";
      return false;
    }
    infoFile = file;
    return true;
  }
  if (options.alpha > 0) {
    info = TTopicModelInfo{};
    info.engine = TModelEngine::Gibbs;
    info.topics = K;
    info.alpha = {options.alpha};
    infoFile.clear();
    return true;
  }
  error = "The model has no description beside its Phi file (" + file +
          ", written by the runs of this version): give the alpha of its run (--alpha) to apply it as a Gibbs "
          "LDA model";
  return false;
}

TInferenceResult InferTopics(const std::string& phiFile, const std::string& corpusFile, const std::string& thetaFile,
                             const TInferenceOptions& options, IProgress& progress) {
  TInferenceResult r;
  r.thetaFile = thetaFile;
  {
    // equivalent compares the files themselves, so another spelling of the path or a link is
    // noticed too. If the Theta file does not exist yet, it returns false with the error in ec,
    // and the run goes on.
    std::error_code ec;
    for (const std::string& input : {phiFile, corpusFile})
      if (std::filesystem::equivalent(thetaFile, input, ec)) {
        r.error = "The Theta file " + thetaFile + " would replace " + input + ": give another name";
        return r;
      }
  }
  TPhiMatrix phi;
  if (!ReadPhiMatrix(phiFile, phi, r.error)) return r;
  TTopicModelInfo info;
  if (!ResolveModelInfo(phiFile, phi.K, options, info, r.modelInfoFile, r.error)) return r;
  r.engine = info.engine;
  r.K = phi.K;
  r.V = phi.V;

  TCorpusInModelWords corpus;
  if (!ReadCorpusInModelWords(corpusFile, phi.words, corpus, r.error)) return r;
  const std::vector<std::vector<int32_t>>& docs = corpus.documents;
  const int M = static_cast<int>(docs.size());
  r.documents = M;
  r.tokens = corpus.tokens;
  r.tokensSkipped = corpus.tokensSkipped;
  r.wordsSkipped = corpus.wordsSkipped;
  r.documentsWithoutWords = corpus.documentsWithoutWords;
  r.mostSkipped = corpus.mostSkipped;
  {
    std::vector<char> pair(phi.words.size(), 0);
    for (size_t w = 0; w < phi.words.size(); ++w) {
      // The first underscore needs text on both sides: "a_b" counts as a pair, "a_" and "_a_b" do
      // not.
      const size_t u = phi.words[w].find('_');
      pair[w] = u != std::string::npos && u > 0 && u + 1 < phi.words[w].size();
      r.modelPairWords += pair[w];
    }
    if (r.modelPairWords > 0)
      for (const auto& d : docs)
        for (const int32_t w : d) r.pairTokens += pair[static_cast<size_t>(w)];
  }

  r.iterations = std::max(1, options.iterations);
  // Repeats the default of InferTheta and the clamp of GibbsFoldInDocument, so that the sweeps
  // really dropped are reported; 150 asked for with 100 iterations shows as 99. These must be
  // changed together.
  r.burnIn = info.engine == TModelEngine::Gibbs
                 ? (options.burnIn >= 0 ? std::min(options.burnIn, r.iterations - 1) : r.iterations / 5)
                 : 0;
  r.alpha = options.alpha > 0 ? std::vector<double>{options.alpha} : info.alpha;

  std::vector<double> theta;
  std::atomic<long long> done{0};
  std::atomic<bool> cancel{false};
  bool ok = false;
  std::string error;
  progress.SetMaximum(M);
  progress.SetPosition(0);
  std::atomic<bool> ended{false};
  // The worker does not touch progress: it counts in done and reads cancel, so the calls on
  // progress stay on the caller's thread.
  std::thread worker([&] {
    ok = InferTheta(phi, info, docs, options, theta, error, &done, &cancel);
    ended = true;
  });
  // The caller's thread follows the work and passes a stop on.
  while (!ended) {
    progress.SetPosition(done.load());
    progress.Pump();
    // Setting cancel does not leave the loop; it goes on until the worker has noticed and ended.
    if (progress.StopRequested()) cancel = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  worker.join();
  // ok, error and theta are plain variables shared with the worker, so they are read only after
  // the join.
  if (!ok) {
    r.error = error;
    return r;
  }
  progress.SetPosition(M);

  // These rows point into theta, which must stay alive and keep its size until the file is
  // written.
  std::vector<const double*> rows(static_cast<size_t>(M));
  for (int d = 0; d < M; ++d) rows[static_cast<size_t>(d)] = theta.data() + static_cast<size_t>(d) * phi.K;
  TMatrixFileWriter writer;
  if (!writer.WriteTheta(thetaFile, corpusFile, rows.data(), M, phi.K, r.error)) return r;
  // The matrix gets its name only when it is whole.
  if (!writer.Commit(r.error)) return r;
  r.ok = true;
  return r;
}

}  // namespace vardex
