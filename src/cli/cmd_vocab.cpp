// vardex-cli vocab IN [--out OUT] [--threads N] [--freq-csv FILE]
// Step 2.2: word identifiers, frequencies, TF-IDF and the bag-of-words
// section of a corpus; writes the word grid file "freq_calc.bin" as well,
// beside the processed corpus unless --grid names another file.
#include <filesystem>
#include <iostream>

#include "cli/cli_progress.h"
#include "cli/cli_status.h"
#include "cli/commands/vocab.h"
#include "prep/vocabulary.h"
#include "platform/output_io.h"

namespace vardex::cli {

void RunVocab(const VocabOptions& o) {
  TVocabularyBuilder stage(o.in, o.out, o.threads);
  const std::string corpus = o.out.empty() ? o.in : o.out;
  const std::string freqFile =
      !o.grid.empty() ? o.grid : (std::filesystem::absolute(corpus).parent_path() / kFreqCalcFileName).string();
  stage.SetGridFile(freqFile);
  stage.SetOnProgress(ExecutionPercentPrinter());
  if (!stage.Execute()) {
    Fail(stage.ErrorText());
    return;
  }
  long long total = 0;
  if (!WriteFreqCalcFile(freqFile, stage.WordMap(), &total)) {
    Fail(WriteErrorText(freqFile));
    return;
  }
  if (!o.freqCsv.empty() && !WriteFreqCalcCsv(freqFile, o.freqCsv)) {
    Fail(WriteErrorText(o.freqCsv));
    return;
  }
  if (stage.Reused()) std::cout << "Existing word map reused: " << stage.WorkFileName() << "\n";
  std::cout << "Documents: " << stage.DocumentsWritten() << "\n";
  std::cout << "Total word number: " << total << "\n";
  std::cout << "Number of unic words: " << stage.exitcode() << "\n";
  std::cout << "Word grid file: " << freqFile << "\n";
}

}  // namespace vardex::cli
