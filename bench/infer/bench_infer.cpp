// bench_infer: how well a model applied to new texts places them.
//
//   bench_infer CORPUS.vdlda WORKDIR [--topics 20] [--iters 400] [--alpha 0.1]
//       [--beta 0.1] [--seed 1] [--threads 4] [--infer-iters 100]
//
// The corpus (with its bag-of-words, for example the pipeline's
// corpus_clean.vdlda) is fitted twice by the Gibbs LDA run controller, as
// `vardex-cli lda` runs it: once on all documents ("whole") and once with
// the tenth of the documents the quality figures hold out left out of
// training ("part", `lda --report`). The held-out tenth is then placed in
// the part model's topics by `vardex-cli infer` (InferTopics) and compared
// with the whole run's Theta of the same documents, after the part model's
// topics are matched one to one to the whole model's (the Hungarian method
// on the Jensen-Shannon distances of their Phi rows):
//   - top-topic agreement: the share of documents whose most probable topic
//     is the same;
//   - mean total-variation distance: mean over documents of
//     1/2 sum_k |theta_inferred - theta_whole|.
// For scale it prints the same figures for the EM fold-in the run itself
// writes for its held-out documents, for the training documents of the part
// run (two fits of the same documents), and for `infer` of the whole model on
// its own training documents against its Theta.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "analysis/solution_assignment.h"
#include "analysis/topic_overview.h"
#include "corpus/fg_stream_data.h"
#include "models/lda_batch.h"
#include "models/model_result_files.h"
#include "models/topic_inference.h"
#include "models/topic_quality.h"

namespace fs = std::filesystem;
using namespace vardex;

namespace {

std::vector<std::vector<double>> ReadTheta(const std::string& file) {
  TFGStreamData fg;
  if (!fg.OpenDataFile(file, true)) {
    std::cerr << "cannot open " << file << "\n";
    std::exit(1);
  }
  const int K = fg.ColCount() - kThetaTextColumns;
  std::vector<std::vector<double>> rows(static_cast<size_t>(fg.RowCount() - 1), std::vector<double>(K));
  std::vector<float> col(static_cast<size_t>(fg.RowCount()));
  for (int k = 0; k < K; ++k) {
    fg.GetColumnAsFloat(kThetaTextColumns + k, col);
    for (size_t d = 0; d < rows.size(); ++d) rows[d][static_cast<size_t>(k)] = col[d + 1];
  }
  return rows;
}

struct Figures {
  int documents = 0;
  double topAgreement = 0, meanTv = 0;
};

// Compares rows of `a` (topics mapped by map: topic of a -> topic of b) with
// rows of b, for the documents selected.
Figures Compare(const std::vector<std::vector<double>>& a, const std::vector<std::vector<double>>& b,
                const std::vector<int>& map, const std::vector<char>& select) {
  Figures f;
  int same = 0;
  double tv = 0;
  for (size_t d = 0; d < a.size(); ++d) {
    if (!select[d]) continue;
    const size_t K = a[d].size();
    std::vector<double> mapped(K, 0.0);
    for (size_t k = 0; k < K; ++k) mapped[static_cast<size_t>(map[k])] = a[d][k];
    double s = 0;
    for (size_t k = 0; k < K; ++k) s += std::fabs(mapped[k] - b[d][k]);
    tv += s / 2;
    same += std::max_element(mapped.begin(), mapped.end()) - mapped.begin() ==
            std::max_element(b[d].begin(), b[d].end()) - b[d].begin();
    ++f.documents;
  }
  f.topAgreement = f.documents ? static_cast<double>(same) / f.documents : 0;
  f.meanTv = f.documents ? tv / f.documents : 0;
  return f;
}

void Print(const char* what, const Figures& f) {
  std::printf("%-58s %6d docs  top topic %6.2f %%  mean TV %.4f\n", what, f.documents, 100 * f.topAgreement, f.meanTv);
}

class Quiet final : public ILdaBatchObserver {};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: bench_infer CORPUS.vdlda WORKDIR [--topics K] [--iters N] [--alpha A] [--beta B] [--seed S] "
                 "[--threads T] [--infer-iters N]\n";
    return 2;
  }
  const std::string corpus = argv[1];
  const fs::path work = argv[2];
  TLdaBatchOptions b;
  b.topics = 20;
  b.iters = 400;
  b.alpha = 0.1;
  b.beta = 0.1;
  b.threads = 4;
  b.savestep = 0;
  TInferenceOptions io;
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string o = argv[i];
    const double v = std::atof(argv[i + 1]);
    if (o == "--topics")
      b.topics = static_cast<int>(v);
    else if (o == "--iters")
      b.iters = static_cast<int>(v);
    else if (o == "--alpha")
      b.alpha = v;
    else if (o == "--beta")
      b.beta = v;
    else if (o == "--seed")
      b.seed = static_cast<uint64_t>(v);
    else if (o == "--threads")
      b.threads = static_cast<int>(v);
    else if (o == "--infer-iters")
      io.iterations = static_cast<int>(v);
  }
  io.threads = b.threads;
  fs::create_directories(work);
  const std::string whole = (work / "whole.vdlda").string(), part = (work / "part.vdlda").string();
  fs::copy_file(corpus, whole, fs::copy_options::overwrite_existing);
  fs::copy_file(corpus, part, fs::copy_options::overwrite_existing);

  Quiet quiet;
  b.corpus = whole;
  TLdaBatchResult rw = RunLdaBatch(b, quiet);
  b.corpus = part;
  b.holdOut = true;
  TLdaBatchResult rp = RunLdaBatch(b, quiet);
  if (!rw.ok || !rp.ok) {
    std::cerr << "run failed: " << rw.error << rp.error << "\n";
    return 1;
  }

  NullProgress none;
  const auto t0 = std::chrono::steady_clock::now();
  const TInferenceResult inf = InferTopics(rp.phiFile, part, (work / "inferred_theta.bin").string(), io, none);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const TInferenceResult self = InferTopics(rw.phiFile, whole, (work / "self_theta.bin").string(), io, none);
  if (!inf.ok || !self.ok) {
    std::cerr << "infer failed: " << inf.error << self.error << "\n";
    return 1;
  }

  // The part model's topics matched to the whole model's.
  TPhiMatrix pw, pp;
  std::string error;
  if (!ReadPhiMatrix(rw.phiFile, pw, error) || !ReadPhiMatrix(rp.phiFile, pp, error)) {
    std::cerr << error << "\n";
    return 1;
  }
  const int K = pw.K, V = pw.V;
  std::vector<double> weights(static_cast<size_t>(K) * K);
  for (int a = 0; a < K; ++a)
    for (int c = 0; c < K; ++c)
      weights[static_cast<size_t>(a) * K + c] =
          -JensenShannonDistance(std::span<const double>(pp.Row(a), static_cast<size_t>(V)),
                                 std::span<const double>(pw.Row(c), static_cast<size_t>(V)));
  std::vector<int> map(static_cast<size_t>(K)), identity(static_cast<size_t>(K));
  double matched = 0;
  for (const auto& [a, c] : MaxWeightAssignment(weights, K, K)) {
    map[static_cast<size_t>(a)] = c;
    matched += -weights[static_cast<size_t>(a) * K + c];
  }
  for (int k = 0; k < K; ++k) identity[static_cast<size_t>(k)] = k;

  const auto wholeTheta = ReadTheta(rw.thetaFile);
  const int M = static_cast<int>(wholeTheta.size());
  const std::vector<char> held = SelectHeldOut(M, b.seed);
  std::vector<char> trained(held.size()), all(held.size(), 1);
  for (size_t d = 0; d < held.size(); ++d) trained[d] = !held[d];

  std::printf("Corpus %s: %d documents, %d words; K = %d, %d sweeps, alpha %g, beta %g, seed %llu\n", corpus.c_str(), M,
              V, K, b.iters, b.alpha, b.beta, static_cast<unsigned long long>(b.seed));
  std::printf("Topics matched one to one: mean Jensen-Shannon distance %.4f\n", matched / K);
  std::printf("infer of %d documents: %.3f s on %d threads (%d sweeps, %d burn-in)\n", inf.documents, seconds,
              io.threads, inf.iterations, inf.burnIn);
  Print("held-out tenth, infer (Gibbs fold-in) vs whole run", Compare(ReadTheta(inf.thetaFile), wholeTheta, map, held));
  Print("held-out tenth, the run's own EM fold-in vs whole run",
        Compare(ReadTheta(rp.thetaFile), wholeTheta, map, held));
  Print("training documents, part run vs whole run", Compare(ReadTheta(rp.thetaFile), wholeTheta, map, trained));
  Print("all documents, infer with the whole model vs its Theta",
        Compare(ReadTheta(self.thetaFile), wholeTheta, identity, all));
  return 0;
}
