// The result files of a model run as the pipeline leaves them: the sorted
// Phi and Theta (as the result windows' sort commands write them, by the
// sorter program) and two spreadsheet files of them, the documents of every
// topic (layout 3) and the most probable words (layout 4, each word in the
// form people read, corpus/word_forms.h), both with the
// windows' default row count (100) and boundary (0.001).
#pragma once
#include <filesystem>
#include <functional>
#include <string>

namespace vardex {

struct ResultFilesOptions {
  std::string phi;               // "<corpus>_phi.bin"
  std::string theta;             // "<corpus>_theta.bin"
  std::string folder;            // where the files go (the corpus's folder)
  std::string corpus;            // the model's corpus: the words' shown forms (none: words as stored)
  std::filesystem::path sorter;  // empty: fastcpusort beside the executable
  int rowCount = 100;            // the count edits' default
  double boundProb = 0.001;      // the boundary edits' default
};

struct ResultFilesReport {
  bool ok = false;
  std::string error;         // one sentence when !ok
  std::string phiSorted;     // <folder>/vd_phi_sort_3.bin
  std::string thetaSorted;   // <folder>/vd_theta_sort_4.bin
  std::string wordsCsv;      // <folder>/vd_phi_sort_3.csv (layout 4)
  std::string documentsCsv;  // <folder>/vd_theta_sort_4.csv (layout 3)
  int topics = 0;
  long long wordRows = 0, documentRows = 0;  // data lines of the two files
};

// progress(percent) follows the four steps. Stops at the first failure.
ResultFilesReport SortAndExportResults(const ResultFilesOptions& options,
                                       const std::function<void(int)>& progress = {});

// The row count an export command passes for a count edit holding `count`
// when `visible` rows are shown: a count above the shown rows becomes the
// shown rows - 1.
int WindowExportCount(int count, int visible);

}  // namespace vardex
