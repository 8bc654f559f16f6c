// The steps of a run between its cells, shared by the engine's threaded
// driver (lda_sampler) and the driver that runs the same sampler on several
// processes (vardex-lda-mpi): both must compute them exactly alike for the
// matrices to be byte-identical.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "alpha_optimiser.h"
#include "sampler_support.h"

namespace gibbslda {

inline constexpr int kAutoMaxBlocks = 32;                // the automatic partition's most blocks
inline constexpr int64_t kWarmMinSampleTokens = 100000;  // the warm start needs a sample this large
inline constexpr int kAlphaBurnIn = 10;                  // full sweeps before alpha is first re-estimated
inline constexpr int64_t kKeptCountBytesPerToken = 2;    // budget of the kept document-topic rows

// The dense part of the word proposals, beta / (n_k + V beta), from the
// totals at a sweep's start: fills invTotals and dense (K each) and returns
// the table's mass.
double BuildDenseProposal(const int64_t* nk, int K, double beta, double Vbeta, double* invTotals, AliasEntry* dense);

// The levels (share, sweeps) of a warm start as the settings ask for them,
// before the size check of the first sample.
std::vector<std::pair<int, int>> WarmLevels(int warmStart, int warmShare, int warmSweeps, int warmShare2,
                                            int warmSweeps2, bool granulate);
// The level at which document d joins (levels.size(): with the full corpus).
uint8_t EntryLevel(int d, const std::vector<std::pair<int, int>>& levels);

// Adds the topic-count histograms of n documents (docStart: n + 1 token
// positions, topics from the token docStart[0]) to h (K topic rows).
void CountTopicHistograms(const int64_t* docStart, int n, const uint16_t* topics, int K, AlphaHistograms& h);
// dst += src (integer sums: the order of the parts does not matter).
void AddTopicHistograms(AlphaHistograms& dst, const AlphaHistograms& src);
// Minka's step on the summed histograms, and the alias table of the new alpha.
// Returns the new sum of alpha.
double UpdateAlpha(std::vector<double>& alpha, const AlphaHistograms& h, AliasEntry* alphaTable);

// One Theta row: (n_dk + alpha_k) / (n_d + sum alpha) for a document of n tokens.
void ThetaRow(const uint16_t* topics, int64_t n, const double* alpha, double alphaSum, int K, double* row);
// One Phi value.
inline double PhiValue(int32_t nwk, double beta, int64_t nk, double Vbeta) { return (nwk + beta) / (nk + Vbeta); }

}  // namespace gibbslda
