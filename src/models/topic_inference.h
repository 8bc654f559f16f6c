// Applying a fitted topic model to new texts: the topic mixture of every
// document of a corpus prepared with the same steps, with the model's topics
// (Phi) held fixed ("fold-in"). The result is a Theta file in the layout of a
// run's Theta (model_result_files.h), so every result window, export,
// timeline, sentiment and map step works on it.
//
// Words. A document's words are matched to the model's vocabulary (the words
// of the Phi file) by their text; words the model does not know are skipped
// and counted.
//
// Gibbs LDA models: collapsed Gibbs sampling of the document's tokens with
// the model's alpha,
//   p(z_i = k) ~ (n_dk without i + alpha_k) phi_k,w_i,
// from topics drawn in text order against the tokens before them; after the
// burn-in sweeps the mixtures (n_dk + alpha_k) / (n_d + sum alpha) of every
// sweep are averaged. Every document draws from a random stream of its own
// (the seed and its number), so a seed gives the same Theta on any number of
// threads.
// ARTM models: the ARTM engine's E-step with Phi fixed (its Theta
// regularizers from the run's command text), repeated from a uniform Theta.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "corpus/word_and_freq.h"
#include "models/model_data.h"
#include "models/model_result_files.h"
#include "models/topic_model_info.h"
#include "platform/progress.h"

namespace vardex {

inline constexpr int kDefaultInferIterations = 100;  // Gibbs sweeps, or EM passes of an ARTM model

struct TInferenceOptions {
  int iterations = kDefaultInferIterations;
  int burnIn = -1;    // Gibbs: sweeps before the average (-1: a fifth of the iterations)
  uint64_t seed = 1;  // Gibbs
  int threads = 0;    // 0: one per processor
  double alpha = 0;   // > 0: this symmetric prior instead of the model's
  // When the model has no description beside its Phi file: a Gibbs model
  // with `alpha` (which must then be given).
};

// The result of InferTopics.
struct TInferenceResult {
  bool ok = false;
  std::string error;
  std::string thetaFile;
  TModelEngine engine = TModelEngine::Gibbs;
  std::string modelInfoFile;  // the description read ("" when --alpha stood in for it)
  int K = 0, V = 0;
  int documents = 0;
  long long tokens = 0;           // tokens of all documents
  long long tokensSkipped = 0;    // of words the model does not know
  int wordsSkipped = 0;           // distinct words of the corpus the model does not know
  int documentsWithoutWords = 0;  // documents with no word the model knows: their Theta is the prior
  std::vector<std::pair<std::string, long long>> mostSkipped;  // the most frequent skipped words (UTF-8), up to 10
  std::vector<double> alpha;                                   // the prior used (Gibbs; 1 or K values)
  // Words of the model that are joined word pairs ("a_b"), and the tokens of
  // the corpus that are one of them (none: the corpus was prepared without
  // the model's pairs, vocab --pairs-of).
  int modelPairWords = 0;
  long long pairTokens = 0;
  int iterations = 0, burnIn = 0;
};

// A corpus's documents in a model's words: its bag-of-words read and every
// identifier matched to the model's vocabulary (the words of its Phi file,
// 8-bit) by the text of the word; words the model does not know are skipped
// and counted.
struct TCorpusInModelWords {
  std::vector<std::vector<int32_t>> documents;  // by document number, model word indices in text order
  long long tokens = 0, tokensSkipped = 0;
  int wordsSkipped = 0;
  int documentsWithoutWords = 0;
  std::vector<std::pair<std::string, long long>> mostSkipped;  // UTF-8, up to 10, the most frequent first
};
// False, with one sentence in error, when the corpus cannot be read or has
// no bag-of-words section.
bool ReadCorpusInModelWords(const std::string& corpusFile, const std::vector<std::string>& modelWords,
                            TCorpusInModelWords& out, std::string& error);

// Phi (K x V row-major) turned word-major for fold-in: V rows of K.
std::vector<double> WordMajorPhi(const TPhiMatrix& phi);

// One document by Gibbs fold-in (words: indices into the model's
// vocabulary, all valid); alpha holds 1 or K values. The mixture of K values.
std::vector<double> GibbsFoldInDocument(const double* phiWordMajor, int K, const std::vector<double>& alpha,
                                        const int32_t* words, size_t count, int iterations, int burnIn, uint64_t seed,
                                        uint64_t document);

// Theta of documents given as model word indices (docs[d]: valid indices
// only), M x K row-major, on `threads` threads. `done` (optional) counts the
// documents finished; `cancel` (optional) ends the work early (then false and
// error kStoppedText).
bool InferTheta(const TPhiMatrix& phi, const TTopicModelInfo& info, const std::vector<std::vector<int32_t>>& docs,
                const TInferenceOptions& options, std::vector<double>& theta, std::string& error,
                std::atomic<long long>* done = nullptr, const std::atomic<bool>* cancel = nullptr);

// The model's description beside its Phi file, or, without one, a Gibbs
// model with the options' alpha. False with the reason when neither is there.
bool ResolveModelInfo(const std::string& phiFile, int K, const TInferenceOptions& options, TTopicModelInfo& info,
                      std::string& infoFile, std::string& error);

// The whole step: reads the model (Phi and its description) and the corpus's
// bag-of-words, infers every document's topics and writes the Theta file
// (whole, or nothing). Progress: the maximum is the number of documents;
// a stop request ends it with kStoppedText and no file.
TInferenceResult InferTopics(const std::string& phiFile, const std::string& corpusFile, const std::string& thetaFile,
                             const TInferenceOptions& options, IProgress& progress);

}  // namespace vardex
