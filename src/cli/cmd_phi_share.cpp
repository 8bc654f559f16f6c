// vardex-cli phi-share PHI.bin: the share of the Phi matrix's entries that
// exceed the probability of a uniform distribution over the words.
#include <iostream>

#include "analysis/word_distances.h"
#include "cli/cli_status.h"
#include "cli/commands/phi_share.h"

namespace vardex::cli {

void RunPhiShare(const std::string& file) {
  const PhiShareResult r = PhiShareAboveUniform(file);
  if (!r.ok) {
    Fail(r.error);
    return;
  }
  std::cout << r.text << "\n";
  std::cerr << r.above << " of " << r.total << " entries of " << file << " lie above the uniform level\n";
}

}  // namespace vardex::cli
