// bench_cv: the C_V coherence of a model's topics beside gensim's.
//
//   bench_cv CORPUS.vdlda PHI.bin WORKDIR [--top 10] [--window 110]
//
// Takes the top words of every topic of the Phi file and the documents of the
// corpus (its bag-of-words, the words in text order), computes C_V per topic
// (TopicCoherenceCv, as the quality report does), writes the same topics and
// texts to WORKDIR (texts.txt: one document a line, topics.txt: one topic a
// line, words as "w<index>" so that no text coding can differ) and runs
// cv_gensim.py on them, which prints gensim's C_V per topic, a C_V
// recomputed by plain counting in Python and one counted the way gensim keeps
// its sliding windows. Prints the three side by side, the
// largest and the mean absolute differences, and both times.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "models/model_data.h"
#include "models/model_result_files.h"
#include "models/topic_quality.h"

namespace fs = std::filesystem;
using namespace vardex;

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: bench_cv CORPUS.vdlda PHI.bin WORKDIR [--top N] [--window N]\n";
    return 2;
  }
  int top = kQualityTopWords, window = kCvWindow;
  for (int i = 4; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) == "--top") top = std::atoi(argv[i + 1]);
    if (std::string(argv[i]) == "--window") window = std::atoi(argv[i + 1]);
  }
  const fs::path work = argv[3];
  fs::create_directories(work);
  std::vector<TldaDocument> docs;
  std::vector<TWordAndFreq> wordMap;
  NullProgress none;
  const TModelReadResult read = ReadModelData(argv[1], 4, docs, wordMap, none);
  TPhiMatrix phi;
  std::string error;
  if (!read.ok() || !ReadPhiMatrix(argv[2], phi, error)) {
    std::cerr << read.error << error << "\n";
    return 1;
  }
  if (phi.V != static_cast<int>(wordMap.size())) {
    std::cerr << "the Phi file is not of this corpus\n";
    return 1;
  }
  std::vector<const double*> rows;
  for (int k = 0; k < phi.K; ++k) rows.push_back(phi.Row(k));
  const auto topWords = TopWordsOfTopics(rows.data(), phi.K, phi.V, top);

  const auto t0 = std::chrono::steady_clock::now();
  const TCoherenceCv ours = TopicCoherenceCv(topWords, docs, phi.V, nullptr, window);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

  {
    std::ofstream texts(work / "texts.txt"), topics(work / "topics.txt");
    for (const auto& d : docs) {
      for (size_t i = 0; i < d.words.size(); ++i) texts << (i ? " w" : "w") << d.words[i];
      texts << "\n";
    }
    for (const auto& t : topWords) {
      for (size_t i = 0; i < t.size(); ++i) topics << (i ? " w" : "w") << t[i];
      topics << "\n";
    }
  }
  const std::string cmd = std::string("/usr/bin/python3 ") + VARDEX_BENCH_CV_SCRIPT + " " +
                          (work / "texts.txt").string() + " " + (work / "topics.txt").string() + " " +
                          std::to_string(window) + " > " + (work / "gensim.txt").string();
  if (std::system(cmd.c_str()) != 0) {
    std::cerr << "cv_gensim.py failed\n";
    return 1;
  }
  std::ifstream in(work / "gensim.txt");
  std::vector<double> gensim, exact, likeGensim;
  double gensimSeconds = 0, gensimMean = 0;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string tag;
    s >> tag;
    if (tag == "topic") {
      double g = 0, e = 0, l = 0;
      int k = 0;
      s >> k >> g >> e >> l;
      gensim.push_back(g);
      exact.push_back(e);
      likeGensim.push_back(l);
    } else if (tag == "seconds") {
      s >> gensimSeconds;
    } else if (tag == "mean") {
      s >> gensimMean;
    }
  }
  if (gensim.size() != topWords.size()) {
    std::cerr << "gensim gave " << gensim.size() << " topics\n";
    return 1;
  }
  double maxDiff = 0, meanDiff = 0, maxExact = 0, maxLike = 0;
  std::printf("%d documents, %d topics of %d words, window %d\n", static_cast<int>(docs.size()), phi.K, top, window);
  std::printf("topic  vardex      gensim      exact(py)   like-gensim(py)  vardex-gensim\n");
  for (size_t k = 0; k < gensim.size(); ++k) {
    const double d = ours.topics[k] - gensim[k];
    maxDiff = std::max(maxDiff, std::fabs(d));
    meanDiff += std::fabs(d) / static_cast<double>(gensim.size());
    maxExact = std::max(maxExact, std::fabs(ours.topics[k] - exact[k]));
    maxLike = std::max(maxLike, std::fabs(gensim[k] - likeGensim[k]));
    std::printf("%5zu  %.6f    %.6f    %.6f    %.6f         %+.6f\n", k + 1, ours.topics[k], gensim[k], exact[k],
                likeGensim[k], d);
  }
  std::printf("mean C_V: vardex %.6f, gensim %.6f (difference %+.6f)\n", ours.mean, gensimMean, ours.mean - gensimMean);
  std::printf(
      "per topic |vardex - gensim|: max %.6f, mean %.6f; |vardex - exact(py)| max %.2e; "
      "|gensim - like-gensim(py)| max %.2e\n",
      maxDiff, meanDiff, maxExact, maxLike);
  std::printf("time: vardex %.3f s, gensim %.3f s\n", seconds, gensimSeconds);
  return 0;
}
