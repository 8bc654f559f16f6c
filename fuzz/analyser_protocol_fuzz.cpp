// Both directions of the analyser protocol on arbitrary bytes. The analyser's
// side (tools/mystem/analyser_protocol.h): the options of its command line
// and the streaming tokenizer of the text it receives, fed in pieces that cut
// UTF-8 sequences anywhere. The program's side (prep/lemmatizer.h,
// prep/sentiment_dict.h): the conversion of an analyser's reply into the
// stored form and the lemmas cut out of it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "analyser_protocol.h"
#include "prep/lemmatizer.h"
#include "prep/sentiment_dict.h"

namespace {

namespace an = vardex::analyser;

// Answers every word with its own letters, as a guess when it is long.
class EchoAnalyser final : public an::WordAnalyser {
public:
  void Analyse(std::u32string_view word, std::u32string& out) override {
    out.append(word);
    if (word.size() > 3) out.append(U"|x??");
  }
};

void Collect(void* context, const char* data, size_t size) { static_cast<std::string*>(context)->append(data, size); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // The command line: the input's words as arguments.
  std::vector<std::string> args;
  for (size_t at = 0; at < input.size() && args.size() < 16;) {
    const size_t sp = input.find(' ', at);
    const size_t end = sp == std::string_view::npos ? input.size() : sp;
    args.emplace_back(input.substr(at, end - at));
    at = end + 1;
  }
  an::ParseOptions(args);

  EchoAnalyser analyser;
  for (int mode = 0; mode < 4; ++mode) {
    an::Options options;
    options.copy = mode & 1;
    options.encoding = mode & 2 ? an::Encoding::kUtf8 : an::Encoding::kCp1251;
    std::string out;
    an::ProtocolStream stream(options, analyser, Collect, &out);
    // Pieces of 1, 2, 3, ... bytes, so every cut position is met.
    size_t at = 0;
    for (size_t piece = 1; at < input.size(); ++piece) {
      const size_t n = std::min(piece, input.size() - at);
      if (!stream.Feed(input.data() + at, n)) break;
      at += n;
    }
    stream.Finish();
  }

  // The reply as the program receives it.
  for (int page : {vardex::kCodePageUtf, vardex::kCodePageAnsi}) {
    const std::string stored = vardex::ConvertAnalyserOutput(input, page);
    if (stored.empty()) std::abort();  // an empty reply is stored as the marker
    vardex::ExtractLemmas(stored);
    vardex::FirstCorpusLemma(stored);
    vardex::ConvertOriginalText(input, page);
    std::vector<vardex::TSentDictEntry> entries(3);
    vardex::AssignSentLemmas(entries, input, page);
  }
  return 0;
}
