/*
 * Loads the word lists that change how sentiment words count: negations, boundaries, negations
 * split at an apostrophe, and intensifier factors. A load goes from a file name through ReadText,
 * which converts to 8-bit text, to ForEachListLine, which hands trimmed lines to one of the two
 * parsers. ListWord normalizes words on the way in, while the lookups here compare lemmas as
 * given, so callers pass them in that same form. The negation window is a separate process-wide
 * setting.
 */
#include "results/sentiment_modifiers.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/codepage.h"
#include "platform/format_settings.h"
#include "platform/paths.h"
#include "platform/text_trim.h"

namespace vardex {
namespace {

// A list word as the lemmatized texts hold it: 8-bit, lower case, "ё" as "е".
std::string ListWord(std::string_view w) {
  // Lower case comes first, so a capital Ё has become ё (0xB8) before it is replaced by е (0xE5).
  std::string s = Cp1251Lower(TrimBlanks(w));
  for (char& c : s)
    if (static_cast<unsigned char>(c) == 0xB8) c = static_cast<char>(0xE5);
  return s;
}

// Calls fn(number, content) for every line without its comment; stops when
// fn returns false.
template <class Fn>
bool ForEachListLine(std::string_view text, Fn&& fn) {
  // Blank and comment lines are counted too, so the number in an error message is the one an
  // editor shows.
  int number = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    ++number;
    // CR LF is one line end: in "a\r\nb", end moves from 1 to 2 and the next line starts at 3.
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    start = end + 1;
    if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    line = TrimBlanks(line);
    if (line.empty()) continue;
    if (!fn(number, line)) return false;
  }
  return true;
}

bool ReadText(const std::string& file, std::string& text, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "Cannot read " + file + ".";
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) {
    error = "Cannot read " + file + ".";
    return false;
  }
  text = TextFileTo8Bit(ss.str());
  return true;
}

std::atomic<int> g_negationWindow{kDefaultNegationWindow};

}  // namespace

int NegationWindowSetting() { return g_negationWindow.load(); }

void SetNegationWindowSetting(int window) { g_negationWindow = std::clamp(window, 0, kMaxNegationWindow); }

std::string TSentimentModifiers::DefaultNegationFile() { return FindDataFile("sentiment/negations.txt").string(); }

std::string TSentimentModifiers::DefaultIntensifierFile() {
  return FindDataFile("sentiment/intensifiers.csv").string();
}

bool TSentimentModifiers::LoadDefault(std::string& error) {
  const std::string neg = DefaultNegationFile(), inten = DefaultIntensifierFile();
  // Caught here because Load takes an empty name as a list to leave out, not as an error.
  if (neg.empty() || inten.empty()) {
    error = "The negation and intensifier lists (data/sentiment/negations.txt, intensifiers.csv) are not found.";
    return false;
  }
  return Load(neg, inten, error);
}

// Each empty name is replaced on its own, so one custom list can be combined with the other
// bundled one.
bool TSentimentModifiers::LoadOrDefault(const std::string& negationFile, const std::string& intensifierFile,
                                        std::string& error) {
  const std::string neg = negationFile.empty() ? DefaultNegationFile() : negationFile;
  const std::string inten = intensifierFile.empty() ? DefaultIntensifierFile() : intensifierFile;
  if (neg.empty() || inten.empty()) {
    error = "The bundled negation or intensifier list (data/sentiment/negations.txt, intensifiers.csv) is not found.";
    return false;
  }
  return Load(neg, inten, error);
}

bool TSentimentModifiers::Load(const std::string& negationFile, const std::string& intensifierFile,
                               std::string& error) {
  // The old entries go before anything is read, so after a failed load they are gone and the new
  // lists may be incomplete.
  m_negations.clear();
  m_boundaries.clear();
  m_apostrophe.clear();
  m_factors.clear();
  std::string text;
  if (!negationFile.empty() && (!ReadText(negationFile, text, error) || !ParseNegations(text, negationFile, error)))
    return false;
  if (!intensifierFile.empty() &&
      (!ReadText(intensifierFile, text, error) || !ParseIntensifiers(text, intensifierFile, error)))
    return false;
  return true;
}

bool TSentimentModifiers::ParseNegations(std::string_view text, const std::string& listName, std::string& error) {
  return ForEachListLine(text, [&](int number, std::string_view line) {
    const size_t semi = line.find(';');
    const std::string w = ListWord(line.substr(0, semi));
    std::string_view kind = semi == std::string_view::npos ? std::string_view() : line.substr(semi + 1);
    // Text after a second semicolon is ignored; a missing kind means negation.
    kind = TrimBlanks(kind.substr(0, kind.find(';')));
    if (w.empty()) {
      error = "Line " + std::to_string(number) + " of " + listName + " holds no word.";
      return false;
    }
    if (!kind.empty() && kind != "negation" && kind != "boundary") {
      error = "Line " + std::to_string(number) + " of " + listName + ": \"" + Cp1251ToUtf8(kind) +
              "\" is no kind of entry (negation or boundary).";
      return false;
    }
    // The apostrophe is either the plain one or 0x92, the curved one of code page 1251. "n't" is
    // stored as before "n" and after "t"; a boundary word is kept whole.
    const size_t apo = w.find_first_of("'\x92");
    if (kind == "boundary") {
      m_boundaries.insert(w);
    } else if (apo == std::string::npos) {
      m_negations.insert(w);
    } else if (apo + 1 < w.size()) {
      m_apostrophe.push_back({w.substr(0, apo), w.substr(apo + 1)});
    } else {
      error = "Line " + std::to_string(number) + " of " + listName + ": nothing follows the apostrophe of \"" +
              Cp1251ToUtf8(w) + "\".";
      return false;
    }
    return true;
  });
}

bool TSentimentModifiers::ParseIntensifiers(std::string_view text, const std::string& listName, std::string& error) {
  // The decimal sign is a point whatever the system's locale, so a list reads the same everywhere.
  const FormatSettings point = FormatSettingsForLocale("C");
  bool first = true;
  return ForEachListLine(text, [&](int number, std::string_view line) {
    const size_t semi = line.find(';');
    const std::string w = ListWord(line.substr(0, semi));
    std::string_view factorText = semi == std::string_view::npos ? std::string_view() : line.substr(semi + 1);
    factorText = TrimBlanks(factorText.substr(0, factorText.find(';')));
    // Blank and comment lines do not use up this chance, so the header may follow them.
    if (std::exchange(first, false) && factorText == "factor") return true;  // the header line
    double factor = 0;
    // Written as !(factor > 0) so that NaN is refused too; 100 itself is still accepted.
    if (w.empty() || !TryParseDouble(factorText, factor, point) || !(factor > 0) || factor > 100) {
      error = "Line " + std::to_string(number) + " of " + listName +
              " is no \"word;factor\" line with a factor above 0 (such as \"very;1.5\").";
      return false;
    }
    m_factors.emplace(w, factor);  // the first line of a word counts
    return true;
  });
}

// With the entry "n" and "t", the lemma "t" after "don" matches, since "don" ends in "n". The size
// test comes first because a shorter word would make the subtraction wrap around.
bool TSentimentModifiers::IsApostropheNegation(std::string_view lemma, std::string_view wordBefore) const {
  for (const ApostropheEntry& e : m_apostrophe)
    if (lemma == e.after && wordBefore.size() >= e.before.size() &&
        wordBefore.substr(wordBefore.size() - e.before.size()) == e.before)
      return true;
  return false;
}

// A word outside the list gets 1.0, which leaves a product unchanged.
double TSentimentModifiers::Factor(std::string_view lemma) const {
  const auto it = m_factors.find(std::string(lemma));
  return it == m_factors.end() ? 1.0 : it->second;
}

}  // namespace vardex
