// The share of one process of an MPI run: the corpus's partition (the same
// on every process, computed from the whole corpus as the engine computes
// it) and the tokens of the process's own document blocks, read from the
// corpus file without the others'. The bag-of-words is read as the program's
// model load reads it: a record's word identifiers become word-map
// positions, identifiers without one stay as they are (and are not sampled
// when they fall outside the word map).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "corpus/word_and_freq.h"
#include "lda_mpi/rank_comm.h"

namespace vardex::ldampi {

struct LocalCorpus {
  int M = 0, V = 0, B = 1;           // documents, words, blocks of the whole corpus
  int64_t tokens = 0;                // sampled tokens of the whole corpus
  std::vector<int> docBegin;         // B + 1
  std::vector<uint32_t> wordBegin;   // B + 1, internal words
  std::vector<uint32_t> internalOf;  // V
  std::vector<uint32_t> originalOf;  // V
  std::vector<int64_t> wordFreq;     // V, by internal word
  std::vector<TWordAndFreq> wordMap;

  // This process's document blocks [blockLo, blockHi), documents [docLo, docHi).
  int blockLo = 0, blockHi = 0, docLo = 0, docHi = 0;
  std::vector<int64_t> docStart;    // docHi - docLo + 1 token positions in the whole corpus
  std::vector<uint32_t> words;      // internal words from docStart[0], each document in its sweep order
  std::vector<int64_t> cellTokens;  // (blockHi - blockLo) x B

  int64_t TokenLo() const { return docStart.empty() ? 0 : docStart.front(); }
};

struct LocalCorpusResult {
  bool ok = false;
  bool stopped = false;
  std::string error;
};

// Collective: every process calls it. `stop` is polled while reading.
LocalCorpusResult ReadLocalCorpus(const std::string& file, RankComm& comm, const volatile int& stop, LocalCorpus& out);

}  // namespace vardex::ldampi
