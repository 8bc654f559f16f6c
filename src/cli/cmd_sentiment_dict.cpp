// vardex-cli sentiment-dict IN.csv OUT.bin --lang ru-utf|ru-ansi|en-utf|en-ansi:
// the sentiment dictionary builder of the preparation tab.
#include <filesystem>
#include <iostream>
#include <memory>

#include "cli/cli_status.h"
#include "cli/commands/sentiment_dict.h"
#include "platform/codepage.h"
#include "prep/lemmatizer.h"
#include "prep/sentiment_dict.h"

namespace vardex::cli {

// The language and the input file are checked before the builder is made, so a wrong argument
// stops here with a plain message. The entries and counters are read after Execute has succeeded.
void RunSentimentDict(const SentDictArgs& a) {
  int option = 0;
  if (!ParseSentDictLanguage(a.lang, option)) {
    Fail("unknown language \"" + a.lang + "\" (ru-utf, ru-ansi, en-utf or en-ansi)");
    return;
  }
  std::error_code ec;
  // The overload with an error code returns false for a path that cannot be examined instead of
  // throwing, so that case gets the same message as a missing file.
  if (!std::filesystem::is_regular_file(a.in, ec)) {
    Fail("Input file not found.");
    return;
  }
  // Has to come before the builder is made and run; without the option the directory setting is
  // left as it is.
  if (!a.analyserDir.empty()) SetAnalyserDir(a.analyserDir);
  TSentimentDictBuilder worker(a.in, a.out, option);
  if (!worker.Execute()) {
    Fail(worker.ErrorText());
    return;
  }
  const auto& entries = worker.Entries();
  // The source word is in the code page of the input, so it is converted unless that is UTF-8. The
  // lemma is converted from code page 1251 in both cases.
  const bool utf = worker.m_page == kCodePageUtf;
  if (a.list)
    for (const TSentDictEntry& e : entries)
      std::cout << (utf ? e.wrd : Cp1251ToUtf8(e.wrd)) << " -> " << Cp1251ToUtf8(e.lemwrd) << " (" << e.crc32
                << "): " << e.cnt1 << ' ' << e.cnt2 << ' ' << e.cnt3 << ' ' << e.cnt4 << "\n";
  // One line is taken off the number read, and max keeps an empty input from showing a negative
  // count: 101 lines read are shown as 100, and 0 as 0.
  std::cout << "Sentiment dictionary: " << entries.size() << " words of " << std::max(worker.LinesRead() - 1, 0)
            << " lines (" << SentDictLanguageCaptions()[static_cast<size_t>(option)] << ") written to " << a.out;
  if (worker.EntriesWithoutLemma() > 0) std::cout << "; " << worker.EntriesWithoutLemma() << " without a lemma";
  std::cout << "\n";
}

}  // namespace vardex::cli
