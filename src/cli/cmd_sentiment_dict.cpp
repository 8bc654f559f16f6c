// vardex-cli sentiment-dict IN.csv OUT.bin --lang ru-utf|ru-ansi|en-utf|en-ansi:
// the sentiment dictionary builder of the preparation tab.
#include <filesystem>
#include <iostream>
#include <memory>

#include "cli/command_registry.h"
#include "platform/codepage.h"
#include "prep/lemmatizer.h"
#include "prep/sentiment_dict.h"

namespace vardex::cli {
namespace {

struct SentDictArgs {
  std::string in, out, lang = "ru-utf", analyserDir;
  bool list = false;
};

void Run(const SentDictArgs& a) {
  int option = 0;
  if (!ParseSentDictLanguage(a.lang, option)) {
    Fail("unknown language \"" + a.lang + "\" (ru-utf, ru-ansi, en-utf or en-ansi)");
    return;
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(a.in, ec)) {
    Fail("Input file not found.");
    return;
  }
  if (!a.analyserDir.empty()) SetAnalyserDir(a.analyserDir);
  TSentimentDictBuilder worker(a.in, a.out, option);
  if (!worker.Execute()) {
    Fail(worker.ErrorText());
    return;
  }
  const auto& entries = worker.Entries();
  const bool utf = worker.m_page == kCodePageUtf;
  if (a.list)
    for (const TSentDictEntry& e : entries)
      std::cout << (utf ? e.wrd : Cp1251ToUtf8(e.wrd)) << " -> " << Cp1251ToUtf8(e.lemwrd) << " (" << e.crc32
                << "): " << e.cnt1 << ' ' << e.cnt2 << ' ' << e.cnt3 << ' ' << e.cnt4 << "\n";
  std::cout << "Sentiment dictionary: " << entries.size() << " words of " << std::max(worker.LinesRead() - 1, 0)
            << " lines (" << SentDictLanguageCaptions()[static_cast<size_t>(option)] << ") written to " << a.out;
  if (worker.EntriesWithoutLemma() > 0) std::cout << "; " << worker.EntriesWithoutLemma() << " without a lemma";
  std::cout << "\n";
}

Registrar registrar([](CLI::App& root) {
  auto a = std::make_shared<SentDictArgs>();
  auto* cmd = root.add_subcommand(
      "sentiment-dict",
      "Build a binary sentiment dictionary from a word list (header line, then word;CNT1;CNT2;CNT3;CNT4 per line; "
      "words with CNT1 = 0 are left out), keyed by the identifiers of the words' lemmas");
  cmd->add_option("IN", a->in, "Word list (.csv)")->required();
  cmd->add_option("OUT", a->out, "Dictionary to write (.bin)")->required();
  cmd->add_option("--lang", a->lang, "ru-utf (default), ru-ansi, en-utf or en-ansi: analyser and encoding of the list");
  cmd->add_option("--analyser-dir", a->analyserDir, "Folder of mystem and porterstem (default: beside vardex-cli)");
  cmd->add_flag("--list", a->list, "Print every word with its lemma, identifier and scores");
  cmd->callback([a] { Run(*a); });
});

}  // namespace
}  // namespace vardex::cli
