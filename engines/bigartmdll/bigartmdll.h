/* bigartmdll: the ARTM engine of Vardex, linked at load time (libbigartmdll.so).
 *
 * Additive regularization of topic models fitted by EM: PLSA as the base,
 * with smoothing/sparsing of Phi and Theta, topic decorrelation, modality
 * weights, background topics and ethnonym regularizers, set by a command
 * text (README.md in this folder describes its language). Documents carry,
 * besides their words, one token block per metadata dictionary; each
 * dictionary is a modality with a topic-word matrix of its own.
 *
 * Exports (C linkage):
 *
 *   int32_t bigartmCalc(hwnd, stop, command, M, V, K, niters, savestep, lengths, docs,
 *                       dictCount, dictNames, nEthnonyms, ethnonyms)
 *     docs[d] holds lengths[d] values: the document's word indices (0 .. V-1), then, for
 *     each metadata dictionary n = 1, 2, ... in order, the value -1 followed by the
 *     indices of the document's tokens in dictionary n (the "_bigartm" corpus records,
 *     after the model data load). Dictionary n's size is one more than its largest index
 *     over all documents. Word indices outside 0 .. V-1 and blocks beyond dictCount (or
 *     beyond the fifth) are not modelled. dictNames[n-1] (zero-terminated UTF-16, may be
 *     null) names dictionary n in the command text.
 *     ethnonyms: nEthnonyms word indices (0 .. V-1). As the program passes 0 for a listed
 *     word that is not in the corpus, 0 is ignored unless the command text says
 *     "ethnonyms zero word"; other values outside 0 .. V-1 are ignored.
 *     command: zero-terminated UTF-16 text, one setting per line (may be null: PLSA).
 *     Runs `niters` EM iterations on the number of threads the command text (or the
 *     machine) gives. Every `savestep` iterations (savestep <= 0: never) and once at the
 *     end it sends to `hwnd`, in this order,
 *       WM_LDADATAREADY, wParam = 1 | (iteration << 8): Theta, M rows of K values (p(t|d));
 *       WM_LDADATAREADY, wParam = 2 | (iteration << 8): Phi of the words, K rows of V values;
 *       WM_LDADATAREADY, wParam = (2 + n) | (iteration << 8), n = 1 .. dictionaries (at most
 *         5): Phi of dictionary n, K rows of its size (sent only when the size is above 0).
 *     Rows of Phi are p(w|t) within the modality (each row sums to 1, or is all zero when
 *     sparsing removed the topic). The rows belong to the engine and are valid only while
 *     the receiver's `send` runs. The same data, command text and seed give bit-identical
 *     matrices at any number of threads.
 *     `stop` (may be null) is polled many times a second; when it is signalled the run
 *     ends without a final send within a second and the call returns 1 (the auto-reset
 *     event is consumed).
 *     Returns 0 when all iterations ran, 1 when stopped, 2 when the arguments were
 *     rejected (K < 1, V < 1, M < 0, niters < 0, missing arrays), 3 when memory ran out,
 *     4 when the command text has an unknown or malformed line. Nothing is sent after a
 *     failure; bigartmGetLastError tells why.
 *
 *   int32_t bigartmGetLastError(char* buffer, int32_t size)
 *     The message of the last failed call (UTF-8, empty after a successful one), cut to
 *     fit size bytes with its zero; returns the message's full length.
 *
 *   void bigartmGetRunStats(BigArtmRunStats* stats)
 *     Figures of the last (or the running) call.
 *
 * C++ entries (for the program's run controller and vardex-cli): bigartm::Run below
 * takes the same data with UTF-8 strings, optional dictionary sizes, ethnonym indices
 * where -1 marks a word not in the corpus, and a thread count and seed that take
 * precedence over the command text; bigartm::RunDocuments takes the loaded model
 * documents themselves; bigartm::FoldIn gives the Theta of new documents with a
 * fitted model's Phi held fixed.
 */
#ifndef VARDEX_BIGARTMDLL_H
#define VARDEX_BIGARTMDLL_H

#include <stdint.h>

#include "platform/event.h"
#include "platform/notify.h"

#define BIGARTM_EXPORT __attribute__((visibility("default")))

extern "C" {

enum {
  BIGARTM_OK = 0,
  BIGARTM_STOPPED = 1,
  BIGARTM_BAD_ARGUMENTS = 2,
  BIGARTM_OUT_OF_MEMORY = 3,
  BIGARTM_BAD_COMMAND = 4
};

typedef struct BigArtmRunStats {
  double setupSeconds;     /* documents, lists, random start */
  double iterationSeconds; /* EM iterations */
  double sendSeconds;      /* building the matrices and the receivers' handlers */
  double perplexity;       /* of the words of the training documents, last iteration */
  int32_t iterations;      /* iterations done */
  int32_t threads;
  int32_t modalities; /* 1 + dictionaries modelled */
  int32_t topics;
  int64_t tokens;  /* word tokens modelled */
  int64_t entries; /* distinct (document, token) pairs of all modalities */
} BigArtmRunStats;

BIGARTM_EXPORT int32_t bigartmCalc(const VdNotifyTarget* hwnd, vardex::Event* stopEvent, const char16_t* command,
                                   int32_t M, int32_t V, int32_t K, int32_t niters, int32_t savestep,
                                   const int32_t* lengths, const int32_t* const* docs, int32_t dictCount,
                                   const char16_t* const* dictNames, int32_t nEthnonyms, const int32_t* ethnonyms);
BIGARTM_EXPORT int32_t bigartmGetLastError(char* buffer, int32_t size);
BIGARTM_EXPORT void bigartmGetRunStats(BigArtmRunStats* stats);

typedef int32_t (*bigartmCalcFn)(const VdNotifyTarget*, vardex::Event*, const char16_t*, int32_t, int32_t, int32_t,
                                 int32_t, int32_t, const int32_t*, const int32_t* const*, int32_t,
                                 const char16_t* const*, int32_t, const int32_t*);
}

#include <atomic>
#include <string>
#include <vector>

namespace bigartm {

struct RunInput {
  int32_t M = 0, V = 0;
  const int32_t* lengths = nullptr;      // M document lengths
  const int32_t* const* docs = nullptr;  // M documents, as for bigartmCalc
  std::vector<std::string> dictNames;    // UTF-8; their number is the dictionary count
  // Rows of each dictionary's Phi; empty: one more than its largest index. Indices
  // at or above a given size are not modelled.
  std::vector<int32_t> dictSizes;
  std::vector<int32_t> ethnonyms;  // word indices; -1 (or any value outside 0 .. V-1) = none
  int threads = 0;                 // > 0: used instead of the command text's
  int64_t seed = -1;               // >= 0: used instead of the command text's
};

// The run of bigartmCalc with these inputs and a UTF-8 command text; the same
// results and messages. error (may be null) receives the reason of a failure.
BIGARTM_EXPORT int32_t Run(const VdNotifyTarget* target, vardex::Event* stop, const std::string& command, int K,
                           int niters, int savestep, const RunInput& input, std::string* error = nullptr);

// Theta of new documents with the topics held fixed: from a uniform Theta,
// `iterations` passes of the fit's document step (theta_td ~ theta_td *
// sum_w weight n_dw phi_wt / p_dw, plus the Theta regularizers of the command
// text, clamped at 0 and normalised). The command text is the model's (its
// Phi settings do not apply; the words' modality weight does). phi: K rows of
// V values p(w|t); docs[d] holds lengths[d] word indices (values outside
// 0 .. V-1 are skipped). theta receives M rows of K. `cancel` (may be null)
// ends the work early (BIGARTM_STOPPED); `done` (may be null) counts the
// documents finished. Returns BIGARTM_OK, BIGARTM_BAD_ARGUMENTS,
// BIGARTM_BAD_COMMAND or BIGARTM_OUT_OF_MEMORY with the reason in error.
// The result does not depend on the number of threads.
BIGARTM_EXPORT int32_t FoldIn(const std::string& command, int K, const std::vector<std::string>& dictNames,
                              const double* phi, int32_t V, int32_t M, const int32_t* lengths,
                              const int32_t* const* docs, int iterations, int threads, float* theta,
                              const std::atomic<bool>* cancel = nullptr, std::atomic<long long>* done = nullptr,
                              std::string* error = nullptr);

// Run on the model data as the load leaves it: any sequence of documents with
// `words` (contiguous int32 indices: words, then the dictionary blocks) and
// `wlen` (their number). `extras` gives the dictionaries, ethnonyms, thread
// count and seed; its M, V and arrays are filled here.
template <typename Documents>
int32_t RunDocuments(const VdNotifyTarget* target, vardex::Event* stop, const std::string& command, int K, int niters,
                     int savestep, int32_t V, const Documents& docs, RunInput extras = {},
                     std::string* error = nullptr) {
  std::vector<int32_t> lengths;
  std::vector<const int32_t*> words;
  for (const auto& d : docs) {
    lengths.push_back(static_cast<int32_t>(d.wlen));
    words.push_back(d.words.data());
  }
  extras.M = static_cast<int32_t>(lengths.size());
  extras.V = V;
  extras.lengths = lengths.data();
  extras.docs = words.data();
  return Run(target, stop, command, K, niters, savestep, extras, error);
}

}  // namespace bigartm

#endif
