// What a run knows about its model besides Phi: which engine fitted it, with
// which priors and settings, and on which corpus. Applying the model to new
// texts (topic_inference.h) needs it; the run writes it beside the Phi file
// as a small UTF-8 text file, one setting per line:
//
//   c_phi.bin  ->  c_phi_model.txt
//
//   # Model of c_phi.bin ...
//   engine gibbs              (gibbs or artm)
//   topics 40
//   alpha 0.5                 (one value, or K values for an asymmetric prior)
//   beta 0.1
//   iterations 1000
//   seed 1
//   corpus /data/c.vdlda
//   command smooth_theta 0.5  (ARTM: one line per line of the command text)
//   dictionary Field 3        (ARTM: the metadata dictionaries, in order)
//
// Unknown keys are ignored, so later versions may add settings.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vardex {

enum class TModelEngine { Gibbs, Artm };

struct TTopicModelInfo {
  TModelEngine engine = TModelEngine::Gibbs;
  int topics = 0;
  std::vector<double> alpha;  // Gibbs: 1 value (symmetric) or K values
  double beta = 0;
  int iterations = 0;
  uint64_t seed = 0;
  std::string corpus;                  // the corpus the model was fitted on (UTF-8 file name)
  std::vector<std::string> command;    // ARTM: the lines of the command text (UTF-8)
  std::vector<std::string> dictNames;  // ARTM: the metadata dictionaries (UTF-8)

  // The prior of topic k (0-based); 0 when none is known.
  double Alpha(int k) const;
};

// "<phi stem>_model.txt" beside the Phi file.
std::string TopicModelInfoFileFor(const std::string& phiFile);

// The corpus a Phi file's model was fitted on, when it still exists: the one
// its description names, else the corpus the Phi name comes from
// ("c_phi.bin" -> "c.vdlda"); "" when neither is there.
std::string ModelCorpusFor(const std::string& phiFile);

// Writes the file whole (temporary name, then renamed). False, with the
// reason in error, when it cannot be written.
bool WriteTopicModelInfo(const std::string& file, const TTopicModelInfo& info, std::string& error);
// False, with one sentence in error, when the file is missing, cannot be
// read or has a malformed value (the line number is named).
bool ReadTopicModelInfo(const std::string& file, TTopicModelInfo& info, std::string& error);

}  // namespace vardex
