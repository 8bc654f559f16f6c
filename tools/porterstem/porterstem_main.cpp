// porterstem: English stemmer speaking the analyser protocol; every word gets
// its stem by the Porter algorithm, as in "running{run}".
#include <libstemmer.h>

#include <cstdio>
#include <string>
#include <vector>

#include "analyser_protocol.h"
#include "analyser_text.h"

namespace va = vardex::analyser;

namespace {

class PorterAnalyser : public va::WordAnalyser {
public:
  explicit PorterAnalyser(sb_stemmer* stemmer) : stemmer_(stemmer) {}

  // Appends the stem to out. Combining marks are dropped first, so a word with and without them
  // gets the same stem.
  void Analyse(std::u32string_view word, std::u32string& out) override {
    lower_.clear();
    for (char32_t cp : word)
      if (!va::IsCombiningMark(cp)) va::AppendUtf8(lower_, va::ToLower(cp));
    // The lower-case word stands in when the stemmer returns null or an empty stem.
    std::string_view stem = lower_;
    const sb_symbol* s =
        sb_stemmer_stem(stemmer_, reinterpret_cast<const sb_symbol*>(lower_.data()), static_cast<int>(lower_.size()));
    int len = sb_stemmer_length(stemmer_);
    // The stem lies in the stemmer's own buffer, which the next sb_stemmer_stem call overwrites,
    // so it is decoded right away.
    if (s && len > 0) stem = std::string_view(reinterpret_cast<const char*>(s), static_cast<size_t>(len));
    const auto* p = reinterpret_cast<const unsigned char*>(stem.data());
    for (size_t i = 0; i < stem.size();) {
      char32_t cp;
      int n = va::DecodeUtf8(p + i, stem.size() - i, cp);
      // Without this stop, a result of 0 would leave i where it is and the loop would not end.
      if (n <= 0) break;
      out += cp;
      i += static_cast<size_t>(n);
    }
  }

private:
  sb_stemmer* stemmer_;
  std::string lower_;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  va::Options options = va::ParseOptions(args);
  sb_stemmer* stemmer = sb_stemmer_new("porter", "UTF_8");
  // Analyse uses the stemmer without a null check, so the program has to stop here.
  if (!stemmer) {
    std::fprintf(stderr, "porterstem: the Porter stemmer is not available\n");
    return 2;
  }
  PorterAnalyser analyser(stemmer);
  int rc = va::RunAnalyserProgram(options, analyser);
  // The analyser only borrows the stemmer, so it is deleted after the run.
  sb_stemmer_delete(stemmer);
  return rc;
}
