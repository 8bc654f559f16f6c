// The analyser protocol shared by "mystem" and "porterstem": options, the
// streaming tokenizer of standard input and the output of word analyses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vardex::analyser {

enum class Encoding { kCp1251, kUtf8 };

struct Options {
  bool copy = false;  // -c: copy the input and follow every word by its analysis
  Encoding encoding = Encoding::kCp1251;
};

// Parses the command line. Every argument is also split at white space, so the
// parameter text may arrive as one argument. Letters may be grouped ("-cwl");
// "-e" takes the encoding from the rest of its group or the next argument.
// Unknown options and stray words are ignored.
Options ParseOptions(const std::vector<std::string>& args);

// Recognises the spellings of an encoding name; returns false for an unknown one.
bool ParseEncodingName(std::string_view name, Encoding& encoding);

class WordAnalyser {
public:
  virtual ~WordAnalyser() = default;
  // Appends the analysis of one word (without the braces) to out as Unicode
  // code points: "lemma", "lemma1|lemma2" or "guess??". The word holds letters only.
  virtual void Analyse(std::u32string_view word, std::u32string& out) = 0;
};

// Longest word analysed as one piece; a longer run of letters is cut into pieces.
inline constexpr size_t kMaxWordLetters = 1024;

// Transforms input into output, streaming: reads until end of input or the byte
// 0x1A. Invalid bytes and everything that is not a word are copied unchanged.
class ProtocolStream {
public:
  using Sink = void (*)(void* context, const char* data, size_t size);
  ProtocolStream(const Options& options, WordAnalyser& analyser, Sink sink, void* context);
  ~ProtocolStream();
  // Feeds a piece of input; returns false once the end marker 0x1A has been seen.
  bool Feed(const char* data, size_t size);
  // Ends the input: finishes a pending word and flushes the output.
  void Finish();

private:
  void FeedCp1251(const unsigned char* data, size_t size);
  void FeedUtf8(const unsigned char* data, size_t size);
  void AddLetter(char32_t cp, const unsigned char* bytes, size_t n);
  void AddOther(const unsigned char* bytes, size_t n);
  void EndWord();
  void Flush();

  Options options_;
  WordAnalyser& analyser_;
  Sink sink_;
  void* context_;
  bool ended_ = false;
  std::u32string word_;   // letters of the pending word
  std::string word_raw_;  // its bytes as they came
  std::u32string analysis_;
  std::string out_;
  unsigned char carry_[4];  // start of a UTF-8 sequence cut by the end of a piece
  size_t carry_size_ = 0;
};

// Runs a whole analyser program on standard input and output.
int RunAnalyserProgram(const Options& options, WordAnalyser& analyser);

}  // namespace vardex::analyser
