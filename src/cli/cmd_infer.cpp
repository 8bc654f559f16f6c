// vardex-cli infer MODEL_PHI CORPUS.vdlda --out THETA.bin [--iters N]
//   [--burn-in N] [--seed N] [--threads N] [--alpha A]
// The topics of a fitted model (its Phi file and the description beside it)
// for the documents of another corpus prepared with the same steps: a Theta
// file in the layout of a run's Theta.
#include <cstdio>
#include <iostream>

#include "cli/cli_progress.h"
#include "cli/cli_status.h"
#include "cli/commands/infer.h"
#include "platform/format_settings.h"

namespace vardex::cli {

namespace {
std::string Percent(long long part, long long whole) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f",
                whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0);
  return buf;
}
}  // namespace

void RunInfer(const InferArgs& a) {
  TerminalProgress progress("Applying the model");
  const TInferenceResult r = InferTopics(a.phi, a.corpus, a.out, a.options, progress);
  progress.Finish();
  if (!r.ok) return Fail(r.error);
  std::cout << "Model: " << a.phi << " (" << r.K << " topics, " << r.V << " words, "
            << (r.engine == TModelEngine::Artm ? "ARTM" : "Gibbs LDA") << ")\n";
  if (r.modelInfoFile.empty())
    std::cout << "Model description: none beside the Phi file; alpha from --alpha\n";
  else
    std::cout << "Model description: " << r.modelInfoFile << "\n";
  if (r.engine == TModelEngine::Artm) {
    std::cout << "Fold-in: EM with Phi fixed, " << r.iterations << " passes\n";
  } else {
    std::string alpha;
    if (r.alpha.size() == 1) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%g", r.alpha[0]);
      alpha = buf;
      for (char& c : alpha)
        if (c == ',') c = '.';
    } else {
      alpha = "asymmetric (" + std::to_string(r.alpha.size()) + " values)";
    }
    std::cout << "Fold-in: Gibbs sampling with Phi fixed, alpha " << alpha << ", " << r.iterations << " sweeps, "
              << r.burnIn << " of them burn-in, seed " << a.options.seed << "\n";
  }
  std::cout << "Documents: " << r.documents << "\n";
  std::cout << "Tokens: " << r.tokens << "\n";
  std::cout << "Tokens skipped (words outside the model's vocabulary): " << r.tokensSkipped << " ("
            << Percent(r.tokensSkipped, r.tokens) << "%), " << r.wordsSkipped << " distinct words\n";
  if (!r.mostSkipped.empty()) {
    std::cout << "Most frequent skipped words:";
    for (const auto& [w, n] : r.mostSkipped) std::cout << " " << w << " (" << n << ")";
    std::cout << "\n";
  }
  std::cout << "Documents without a word of the model: " << r.documentsWithoutWords << "\n";
  if (r.modelPairWords > 0) {
    std::cout << "Word pairs of the model: " << r.modelPairWords << ", " << r.pairTokens
              << " tokens of them in the corpus\n";
    if (r.pairTokens == 0)
      std::cerr << "Note: the corpus holds none of the model's word pairs; prepare it with vardex-cli vocab --pairs-of "
                   "(the model's corpus) so that they are not lost\n";
  }
  std::cout << "Theta file: " << r.thetaFile << "\n";
}

}  // namespace vardex::cli
