// Run parameters of a topic-model run, as the model tabs collect them just
// before a run (the main window's field my_lda). Texts are UTF-8 file names.
#pragma once
#include <string>

namespace vardex {

struct TLdaParams {
  int M = 1;            // number of documents
  int V = 1;            // vocabulary size (length of the model word map)
  int K = 1;            // number of topics
  int niters = 10;      // Gibbs sampling iterations
  int savestep = 1;     // iterations between intermediate results
  int twords = 20;      // most probable words per topic (the engines take 100)
  double alpha = 50.0;  // 50 / K
  double beta = 0.1;
  std::string islda;        // fixed-topic table of an ISLDA run, empty otherwise
  int granlda = 0;          // 1: Granulate LDA
  int granwnd = 1;          // window of Granulate LDA
  std::string worddict;     // BigARTM word dictionaries (".dwdict")
  std::string etnonimdict;  // BigARTM ethnonym list
};

}  // namespace vardex
