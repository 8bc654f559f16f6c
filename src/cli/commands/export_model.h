// vardex-cli export-model: a model run's Phi, Theta and corpus in the files
// of gensim, MALLET or the LDAvis viewers.
#pragma once

#include <string>

namespace vardex::cli {

struct ExportModelArgs {
  std::string phi, theta, corpus, format, out;
};

void RunExportModel(const ExportModelArgs& a);

}  // namespace vardex::cli
