// vardex-cli word-distances CORPUS --phi-sorted P --theta-sorted T --topic N
// --words W --docs D --out-dir DIR: the window "Average distance between
// words" without the window: how far apart the W most probable words of a
// topic stand in its D most probable documents.
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <memory>

#include "analysis/word_distances.h"
#include "cli/cli_progress.h"
#include "cli/cli_status.h"
#include "cli/commands/word_distances.h"
#include "cli/option_text.h"
#include "platform/codepage.h"
#include "platform/format_settings.h"

namespace vardex::cli {

void RunWordDistances(const DistArgs& a) {
  std::error_code ec;
  std::filesystem::create_directories(a.outDir, ec);
  if (ec || !std::filesystem::is_directory(a.outDir)) {
    Fail("cannot create the output folder " + a.outDir + (ec ? ": " + ec.message() : std::string()));
    return;
  }
  TerminalProgress progress("Calculation of distance between words");
  const AvgDistResult r = CalcAverageDist(a.corpus, a.phi, a.theta, a.params, a.outDir, &progress);
  progress.Finish();
  if (!r.ok) {
    if (r.badParameter.empty())
      Fail(r.error);
    else
      FailOption(r.badParameter == "window" ? "--max-dist" : "--" + r.badParameter, r.error);
    return;
  }
  std::cout << "Topic " << a.params.topic << ": " << r.words << " words over " << r.documents << " documents (window "
            << a.params.window << ")\n";
  std::cout << "  word                 prob      avg dist\n";
  for (size_t i = 0; i < r.wordList.size(); ++i) {
    if (r.wordList[i].empty()) continue;
    std::cout << "  " << std::left << std::setw(20) << Cp1251ToUtf8(r.wordList[i]) << std::right << " "
              << FormatFloatFixed(r.probs[i], 8, 5) << "  " << FormatFloatFixed(r.avgDist[i], 8, 5) << "\n";
  }
  std::cout << "Files: " << r.vectorsFile << ", " << r.matrixFile << "\n";
}

}  // namespace vardex::cli
