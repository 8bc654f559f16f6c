// vardex-cli vocab IN [--out OUT] [--threads N] [--freq-csv FILE]
//   [--collocations [--npmi 0.5] [--min-count 20] [--pair-stopwords FILE] | --pairs-of CORPUS]
// Step 2.2: word identifiers, frequencies, TF-IDF and the bag-of-words
// section of a corpus; writes the word grid file "freq_calc.bin" as well,
// beside the processed corpus unless --grid names another file. With
// --collocations, frequent word pairs are joined into one word first.
#include <filesystem>
#include <iostream>

#include "cli/cli_progress.h"
#include "cli/cli_status.h"
#include "cli/commands/vocab.h"
#include "platform/codepage.h"
#include "platform/format_settings.h"
#include "prep/stop_words.h"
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
  if (o.collocations.enabled) {
    std::vector<std::string> listed;
    for (const std::string& file : o.pairStopWords) {
      std::vector<std::string> lines;
      if (!LoadWordList(file, lines)) {
        Fail("Cannot read the word list " + file);
        return;
      }
      listed.insert(listed.end(), lines.begin(), lines.end());
    }
    stage.SetCollocations(o.collocations, listed.empty() ? TLemmaFilter() : LemmaFilterExcluding(listed));
  }
  if (!o.pairsOf.empty()) {
    TJoinedPairs pairs;
    std::string error;
    if (!TJoinedPairs::ReadFromCorpus(o.pairsOf, pairs, error)) {
      Fail(error);
      return;
    }
    stage.SetJoinedPairs(std::move(pairs));
  }
  if (!stage.Execute()) {
    Fail(stage.ErrorText());
    return;
  }
  long long total = 0;
  if (!WriteFreqCalcFile(freqFile, stage.WordMap(), &total, &stage.JoinedPairs())) {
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
  if (!o.pairsOf.empty() && !stage.Reused())
    std::cout << "Word pairs of " << o.pairsOf << " joined: " << stage.JoinedPairs().size() << "\n";
  if (o.collocations.enabled && !stage.Reused()) {
    // The pairs joined, the best first: word, count, score, as people read it.
    const auto& pairs = stage.JoinedPairs().Pairs();
    std::cout << "Collocations joined: " << pairs.size() << " (npmi at least " << FormatFixed(o.collocations.npmi, 2)
              << ", met at least " << o.collocations.minCount << " times)\n";
    for (size_t i = 0; i < pairs.size() && i < 20; ++i)
      std::cout << "  " << Cp1251ToUtf8(pairs[i].word) << "  " << pairs[i].count << "  "
                << FormatFixed(pairs[i].npmi, 4) << "  " << Cp1251ToUtf8(stage.WordForms().Shown(pairs[i].word))
                << "\n";
  }
  std::cout << "Word grid file: " << freqFile << "\n";
}

}  // namespace vardex::cli
