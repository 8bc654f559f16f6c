// make_vdlda OUT.vdlda --docs M --vocab V --topics K --doclen L [--seed S]
// A generated corpus file with a bag-of-words section for the benchmarks of
// vardex-lda-mpi: K topics, each with 90 % of its mass on its own V / K words
// (Zipf-like weights) and 10 % spread over all words; documents of about L
// tokens (Poisson) mixing the topics with Dirichlet(0.1) weights; words
// "w<i>". The same corpus as gibbs_bench gen, written as the program's
// corpus file so that both vardex-cli lda and vardex-lda-mpi read it.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "corpus/binary_doc.h"
#include "corpus/word_and_freq.h"
#include "corpus/word_id.h"

namespace {
const char* Arg(int argc, char** argv, const char* name, const char* def) {
  for (int i = 2; i + 1 < argc; ++i)
    if (std::string(argv[i]) == name) return argv[i + 1];
  return def;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: make_vdlda OUT.vdlda --docs M --vocab V --topics K --doclen L [--seed S]\n";
    return 2;
  }
  using namespace vardex;
  const std::string out = argv[1];
  const int M = std::atoi(Arg(argc, argv, "--docs", "20000"));
  const int V = std::atoi(Arg(argc, argv, "--vocab", "20000"));
  const int K = std::atoi(Arg(argc, argv, "--topics", "100"));
  const int L = std::atoi(Arg(argc, argv, "--doclen", "200"));
  const unsigned seed = static_cast<unsigned>(std::atoi(Arg(argc, argv, "--seed", "1")));
  std::vector<std::string> words(V);
  std::vector<uint32_t> ids(V);
  for (int w = 0; w < V; ++w) {
    words[w] = "w" + std::to_string(w);
    ids[w] = WordId(words[w]);
  }
  try {
    {
      TBinaryDoc bd(out, true);
      for (int d = 0; d < M; ++d)
        if (!bd.AddDocuments(d, "document " + std::to_string(d), "lem", nullptr, 0)) throw std::runtime_error("write");
    }
    TBinaryDoc bd(out, false);
    std::mt19937_64 rng(seed);
    const int block = std::max(1, V / K);
    std::vector<double> zipf(block);
    for (int i = 0; i < block; ++i) zipf[i] = 1.0 / (i + 1.0);
    std::discrete_distribution<int> ownDist(zipf.begin(), zipf.end());
    std::uniform_int_distribution<int> anyWord(0, V - 1);
    std::uniform_real_distribution<double> unif(0.0, 1.0);
    std::gamma_distribution<double> gam(0.1, 1.0);
    std::poisson_distribution<int> len(L);
    std::vector<double> theta(K);
    std::vector<int64_t> freq(V, 0);
    std::vector<uint32_t> doc;
    for (int d = 0; d < M; ++d) {
      for (auto& t : theta) t = gam(rng) + 1e-12;
      std::discrete_distribution<int> topic(theta.begin(), theta.end());
      const int n = std::max(1, len(rng));
      doc.clear();
      for (int i = 0; i < n; ++i) {
        const int k = topic(rng);
        const int w = std::min(V - 1, unif(rng) < 0.9 ? k * block + ownDist(rng) : anyWord(rng));
        doc.push_back(ids[w]);
        ++freq[w];
      }
      if (!bd.AddLDADocumentBinary(doc.data(), n, d)) throw std::runtime_error("write");
    }
    std::vector<TWordAndFreq> wm(V);
    for (int w = 0; w < V; ++w) wm[w] = MakeWordAndFreq(ids[w], static_cast<int32_t>(freq[w]), words[w], 0.0);
    if (!bd.AddLDAWordmapBinary(wm.data(), V)) throw std::runtime_error("write");
  } catch (const std::exception& e) {
    std::cerr << "cannot write " << out << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
