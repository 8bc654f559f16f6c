// The solution CSV of the comparison of solutions (analysis/solution_file.h)
// on arbitrary bytes: the load into a solution data file and the read of that
// file, which must hold every data line; the same bytes are also read as a
// solution data file of their own.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "analysis/solution_file.h"
#include "analysis/solution_jaccard.h"
#include "platform/format_settings.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vardex::fuzz::ScratchFile csv(".csv");
  static vardex::fuzz::ScratchFile dataFile(".bin");
  const vardex::SolutionLoadResult loaded =
      vardex::LoadClusterSolution(csv.Write(data, size), dataFile.Path(), nullptr, vardex::SystemFormatSettings());
  vardex::TClusterSolution solution;
  std::string error;
  if (!loaded.ok) {
    if (loaded.error.empty()) std::abort();  // every refusal says why
  } else {
    if (!vardex::ReadClusterSolution(dataFile.Path(), solution, error)) std::abort();
    if (solution.rows != loaded.info.rows || solution.topics != loaded.info.Topics()) std::abort();
  }
  if (vardex::ReadClusterSolution(dataFile.Write(data, size), solution, error)) {
    if (solution.probs.size() != static_cast<size_t>(solution.rows) * solution.topics) std::abort();
    for (int t = 0; t <= solution.topics + 1 && t < 8; ++t) vardex::TopTopicWords(solution, t, 10);
  } else if (error.empty()) {
    std::abort();
  }
  return 0;
}
