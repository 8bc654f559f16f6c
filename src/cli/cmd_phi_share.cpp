// vardex-cli phi-share PHI.bin: the share of the Phi matrix's entries that
// exceed the probability of a uniform distribution over the words.
#include <iostream>
#include <memory>

#include "analysis/word_distances.h"
#include "cli/command_registry.h"

namespace vardex::cli {
namespace {

Registrar registrar([](CLI::App& root) {
  auto file = std::make_shared<std::string>();
  auto* cmd = root.add_subcommand(
      "phi-share",
      "Percentage of the entries of a raw Phi file (word, then one probability column per topic) above the "
      "uniform level 1 / V, after rounding to 5 decimals");
  cmd->add_option("PHI", *file, "Raw Phi column data file (<corpus>_phi.bin)")->required();
  cmd->callback([file] {
    const PhiShareResult r = PhiShareAboveUniform(*file);
    if (!r.ok) {
      Fail(r.error);
      return;
    }
    std::cout << r.text << "\n";
    std::cerr << r.above << " of " << r.total << " entries of " << *file << " lie above the uniform level\n";
  });
});

}  // namespace
}  // namespace vardex::cli
