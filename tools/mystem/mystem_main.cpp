// mystem: Russian lemmatizer speaking the analyser protocol. Lemmas come from the
// dictionary prepared at build time (file "mystem-ru.dict", found with the
// program's other shared files: beside it in a build, in share/vardex when installed);
// a word the dictionary does not know gets its Snowball Russian stem as a guess.
#include <libstemmer.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

#include "analyser_protocol.h"
#include "analyser_text.h"
#include "platform/paths.h"
#include "ru_dict.h"

namespace va = vardex::analyser;

namespace {

constexpr const char* kDictionaryName = "mystem-ru.dict";

class RussianAnalyser : public va::WordAnalyser {
public:
  RussianAnalyser(const va::RuDictionary& dict, sb_stemmer* stemmer) : dict_(dict), stemmer_(stemmer) {}

  void Analyse(std::u32string_view word, std::u32string& out) override {
    bool cyrillic = false, latin = false;
    for (char32_t cp : word) (va::IsCyrillic(cp) ? cyrillic : latin) = true;
    const bool keyed = cyrillic && !latin && va::DictionaryKey(word, key_);
    // A single capital letter is an initial ("Б. Трушкин"), its own lemma.
    const bool initial = word.size() == 1 && va::ToLower(word[0]) != word[0];
    if (keyed && !initial) {
      bool first = true;
      size_t found = dict_.Lookup(key_, [&](std::string_view lemma) {
        if (!first) out += U'|';
        first = false;
        for (char c : lemma) out += va::Cp1251ToUnicode(static_cast<unsigned char>(c));
      });
      if (found > 0) return;
    }
    // Not in the dictionary: a capitalised word is most likely a name, and
    // stays as it is; any other Russian word takes the lemma that known words
    // with the longest matching ending suggest.
    const bool capitalised = va::ToLower(word[0]) != word[0];
    if (keyed && !capitalised && Guess(out)) return;
    // No ending matches: the stem of a Russian word, the lower-case word otherwise.
    lower_.clear();
    for (char32_t cp : word) {
      if (va::IsCombiningMark(cp)) continue;
      char32_t l = va::ToLower(cp);
      if (l == 0x0451) l = 0x0435;
      va::AppendUtf8(lower_, l);
    }
    std::string_view guess = lower_;
    if (cyrillic && !latin && stemmer_ && !capitalised) {
      const sb_symbol* stem =
          sb_stemmer_stem(stemmer_, reinterpret_cast<const sb_symbol*>(lower_.data()), static_cast<int>(lower_.size()));
      int len = sb_stemmer_length(stemmer_);
      if (stem && len > 0) guess = std::string_view(reinterpret_cast<const char*>(stem), static_cast<size_t>(len));
    }
    const auto* p = reinterpret_cast<const unsigned char*>(guess.data());
    for (size_t i = 0; i < guess.size();) {
      char32_t cp;
      int n = va::DecodeUtf8(p + i, guess.size() - i, cp);
      if (n <= 0) break;
      out += cp;
      i += static_cast<size_t>(n);
    }
    out += U"??";
  }

private:
  bool Guess(std::u32string& out) {
    const size_t n = key_.size();
    for (size_t len = std::min<size_t>(7, n >= 2 ? n - 2 : 0); len >= 1; --len) {
      probe_.assign(1, va::kSuffixRuleMark);
      probe_.append(key_, n - len, len);
      std::string_view rule;
      if (dict_.Lookup(probe_, [&](std::string_view r) { rule = r; }) == 0 || rule.empty()) continue;
      const size_t strip = static_cast<unsigned char>(rule[0]);
      if (strip > len) continue;
      for (size_t i = 0; i < n - strip; ++i) out += va::Cp1251ToUnicode(static_cast<unsigned char>(key_[i]));
      for (char c : rule.substr(1)) out += va::Cp1251ToUnicode(static_cast<unsigned char>(c));
      out += U"??";
      return true;
    }
    return false;
  }

  std::string probe_;
  const va::RuDictionary& dict_;
  sb_stemmer* stemmer_;
  std::string key_, lower_;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  va::Options options = va::ParseOptions(args);
  va::RuDictionary dict;
  std::string error;
  const std::filesystem::path dictFile = vardex::FindDataFile(kDictionaryName);
  if (dictFile.empty()) {
    std::string searched;
    for (const auto& dir : vardex::DataDirs()) searched += (searched.empty() ? "" : ", ") + dir.string();
    std::fprintf(stderr, "mystem: dictionary %s not found in %s\n", kDictionaryName, searched.c_str());
    return 2;
  }
  if (!dict.Open(dictFile.string(), error)) {
    std::fprintf(stderr, "mystem: %s\n", error.c_str());
    return 2;
  }
  sb_stemmer* stemmer = sb_stemmer_new("russian", "UTF_8");
  RussianAnalyser analyser(dict, stemmer);
  int rc = va::RunAnalyserProgram(options, analyser);
  if (stemmer) sb_stemmer_delete(stemmer);
  return rc;
}
