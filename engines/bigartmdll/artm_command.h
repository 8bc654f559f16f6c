// The command text of an ARTM run: one setting per line (README.md in this
// folder describes the language). Parsing checks every line against the run
// (its topic count and dictionaries) and turns the text into one settings
// record; the first unknown or malformed line is an error.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bigartm {

// A regularizer of the topic-word matrices: smoothing (tau > 0) or sparsing
// (tau < 0) adds tau to every count of the chosen topics and modalities;
// decorrelation subtracts tau * phi_wt * (sum of the word's other chosen topics).
struct PhiRegularizer {
  enum class Kind { SmoothSparse, Decorrelate } kind = Kind::SmoothSparse;
  double tau = 0;
  std::vector<char> topics;      // K flags
  std::vector<char> modalities;  // 1 + dictionaries flags (0 = words)
  int line = 0;
};

struct ThetaRegularizer {
  double tau = 0;
  std::vector<char> topics;
  int line = 0;
};

// What the ethnonym list does: tau added to (or, negative, taken from) the
// counts of every listed word in the chosen topics.
struct EthnonymRegularizer {
  double tau = 0;
  std::vector<char> topics;
  int line = 0;
};

struct ArtmSettings {
  std::optional<uint64_t> seed;
  std::optional<int> threads;
  int documentPasses = 1;
  int backgroundTopics = 0;
  std::vector<double> weights;  // per modality (0 = words), default 1
  std::vector<PhiRegularizer> phi;
  std::vector<ThetaRegularizer> theta;
  std::vector<EthnonymRegularizer> ethnonyms;
  bool ethnonymsOff = false;        // "ethnonyms off": the list has no effect
  bool ethnonymsGiven = false;      // some "ethnonyms" line was given
  bool ethnonymZeroIsWord = false;  // "ethnonyms zero word": index 0 names word 0
};

// Parses `text` (UTF-8; lines end in LF or CR LF) for a run with K topics and
// the given dictionary names (modality n + 1 is dictionary n). On error
// returns false with "line N: ..." in error.
bool ParseArtmCommand(const std::string& text, int K, const std::vector<std::string>& dictNames, ArtmSettings& out,
                      std::string& error);

// The lines a run uses when the command text says nothing about an ethnonym
// list it was given (documented in README.md).
inline constexpr double kDefaultEthnonymSmooth = 1.0;
inline constexpr double kDefaultEthnonymSparse = 1.0;

}  // namespace bigartm
