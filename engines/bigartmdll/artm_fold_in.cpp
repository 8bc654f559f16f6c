// Theta of new documents with the topics of a fitted model held fixed: the
// document part of the fit's E-step (artm_engine.cpp), repeated from a
// uniform Theta. Documents are independent, so threads only share them out.
#include <algorithm>
#include <atomic>
#include <new>
#include <thread>
#include <vector>

#include "artm_command.h"
#include "artm_kernels.h"
#include "bigartmdll.h"

namespace bigartm {

// Checks the arguments, parses the command text and lays phi out as float rows per word, then lets
// workers claim documents from a shared counter and iterate each one's Theta into its row of
// theta. The rows, the tau sums and the weight are only read once the workers start, and each
// worker has its own buffers. A document index is handed out once, so rows of theta are written
// without a lock. The calling thread works too and joins the others before choosing the result.
// After a stop, rows of unclaimed documents are left as the caller had them.
int32_t FoldIn(const std::string& command, int K, const std::vector<std::string>& dictNames, const double* phi,
               int32_t V, int32_t M, const int32_t* lengths, const int32_t* const* docs, int iterations, int threads,
               float* theta, const std::atomic<bool>* cancel, std::atomic<long long>* done, std::string* error) {
  std::string why;
  if (K < 1 || V < 1 || M < 0 || iterations < 1 || !phi || !theta || (M > 0 && (!lengths || !docs))) {
    if (error) *error = "invalid arguments";
    return BIGARTM_BAD_ARGUMENTS;
  }
  ArtmSettings set;
  if (!ParseArtmCommand(command, K, dictNames, set, why)) {
    if (error) *error = "command text, " + why;
    return BIGARTM_BAD_COMMAND;
  }
  // K rounded up to a multiple of 8, the step Dot advances by: K = 10 gives 17 / 8 * 8 = 16.
  const int Kp = (K + 7) / 8 * 8;
  try {
    // Phi word-major, padded with zeros as in the fit.
    std::vector<float> rows(static_cast<size_t>(V) * Kp, 0.0f);
    for (int t = 0; t < K; ++t)
      for (int32_t w = 0; w < V; ++w)
        rows[static_cast<size_t>(w) * Kp + t] = static_cast<float>(phi[static_cast<size_t>(t) * V + w]);
    std::vector<float> add(static_cast<size_t>(Kp), 0.0f);
    // Regularizers that share a topic add up: tau 0.5 and -0.2 give 0.3. A negative sum is
    // allowed, since UpdateTheta clamps at 0.
    for (const ThetaRegularizer& r : set.theta)
      for (int t = 0; t < K; ++t)
        if (r.topics[static_cast<size_t>(t)]) add[static_cast<size_t>(t)] += static_cast<float>(r.tau);
    const float weight = set.weights.empty() ? 1.0f : static_cast<float>(set.weights[0]);

    if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    threads = std::clamp(threads, 1, 64);
    std::atomic<int32_t> next{0};
    std::atomic<bool> stopped{false};
    auto work = [&] {
      std::vector<float> th(static_cast<size_t>(Kp)), acc(static_cast<size_t>(Kp)), tmp(static_cast<size_t>(Kp));
      std::vector<std::pair<int32_t, float>> entries;
      for (;;) {
        if (cancel && cancel->load(std::memory_order_relaxed)) {
          stopped = true;
          return;
        }
        const int32_t d = next.fetch_add(1);
        if (d >= M) return;
        // The document's distinct words with their counts (the fit's entries).
        entries.clear();
        const int32_t* p = docs[d];
        for (int32_t i = 0; p && i < lengths[d]; ++i)
          if (p[i] >= 0 && p[i] < V) entries.emplace_back(p[i], 1.0f);
        // Sorting puts equal words side by side so that one pass can merge them in place: 5, 2, 5
        // becomes (2, 1), (5, 2). n never passes i, so no unread entry is overwritten.
        std::sort(entries.begin(), entries.end());
        size_t n = 0;
        for (size_t i = 0; i < entries.size(); ++i) {
          if (n > 0 && entries[n - 1].first == entries[i].first)
            entries[n - 1].second += 1.0f;
          else
            entries[n++] = entries[i];
        }
        entries.resize(n);
        std::fill(th.begin(), th.end(), 0.0f);
        // Only the first K values are set; the padding stays zero. A document without entries
        // skips the iterations and keeps 1/K everywhere.
        std::fill_n(th.begin(), K, 1.0f / static_cast<float>(K));
        for (int it = 0; it < iterations && n > 0; ++it) {
          std::fill(acc.begin(), acc.end(), 0.0f);
          for (const auto& [w, cnt] : entries) {
            const float* f = rows.data() + static_cast<size_t>(w) * Kp;
            const float pw = Dot(f, th.data(), Kp);
            // A word that no topic of this document can produce has pw 0 and is left out, which
            // avoids dividing by zero.
            if (pw > 0) Axpy(acc.data(), weight * (cnt / pw), f, Kp);
          }
          // UpdateTheta reads th again after writing its output when it has to fall back, so the
          // result goes to tmp first.
          UpdateTheta(th.data(), acc.data(), add.data(), K, tmp.data());
          std::copy_n(tmp.begin(), K, th.begin());
        }
        std::copy_n(th.begin(), K, theta + static_cast<size_t>(d) * K);
        if (done) done->fetch_add(1, std::memory_order_relaxed);
      }
    };
    std::vector<std::thread> pool;
    // The caller counts as one worker, and there are no more workers than documents: M = 3 with 8
    // threads starts two.
    for (int t = 1; t < std::min<int>(threads, std::max(1, M)); ++t) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
    if (stopped) {
      if (error) *error = "stopped";
      return BIGARTM_STOPPED;
    }
  } catch (const std::bad_alloc&) {
    if (error) *error = "out of memory";
    return BIGARTM_OUT_OF_MEMORY;
  }
  if (error) error->clear();
  return BIGARTM_OK;
}

}  // namespace bigartm
