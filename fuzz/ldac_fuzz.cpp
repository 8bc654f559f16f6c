// The LDA-C reader of the HDP library (hdp/hdp_corpus.h) on arbitrary bytes:
// the check the program runs before it starts a run, and the read of the run
// itself, which must agree with it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hdp/hdp_corpus.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vardex::fuzz::ScratchFile file(".ldac");
  static std::FILE* sink = std::fopen("/dev/null", "w");
  const std::string& path = file.Write(data, size);
  const vardex::hdp::LdaCCheck check = vardex::hdp::CheckLdaCFile(path);
  if (!check.ok && check.reason.empty()) std::abort();  // every refusal says why
  vardex::hdp::Corpus corpus;
  if (!corpus.Read(path, 0, sink)) std::abort();
  // The check reads the file as the run does.
  if (corpus.num_docs != check.documents || corpus.num_total_words != check.words ||
      corpus.size_vocab != check.vocabulary)
    std::abort();
  if (check.ok && !corpus.read_problem.empty()) std::abort();
  vardex::hdp::Corpus shifted;
  shifted.Read(path, 1, sink);
  return 0;
}
