// Run parameters of a topic-model run, as the model tabs collect them.
#pragma once

namespace vardex {

struct TLDA {
  int M = 1;             // number of documents
  int V = 1;             // vocabulary size
  int K = 1;             // number of topics
  int niters = 10;       // Gibbs sampling iterations
  int savestep = 1;      // iterations between intermediate results
  int twords = 20;       // most probable words shown per topic
  double alpha = 50.0;   // 50 / K
  double beta = 0.1;
};

}  // namespace vardex
