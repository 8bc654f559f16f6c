// The analyser programs mystem and porterstem, run as child processes the way
// the import step runs them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/codepage.h"
#include "run_program.h"
#include "test_support.h"

namespace vardex::test {
namespace {

// Named strings rather than temporaries, so that the tables and loops below can hold pointers to
// them.
const std::string kMystem = BinPath("mystem");
const std::string kPorter = BinPath("porterstem");

// The input with every "{...}" group removed.
std::string StripAnalyses(const std::string& s) {
  std::string out;
  // Counts open braces, so nested groups vanish whole. A closing brace outside a group is kept:
  // "a} b{c}" gives "a} b". After a group that is never closed, the rest of the text is dropped.
  size_t depth = 0;
  for (char c : s) {
    if (c == '{')
      ++depth;
    else if (c == '}' && depth > 0)
      --depth;
    else if (depth == 0)
      out += c;
  }
  return out;
}

// The first lemma of every analysis, as the lemma extractor of the import reads it.
std::vector<std::string> FirstLemmas(const std::string& s) {
  std::vector<std::string> lemmas;
  size_t j = 0;
  while ((j = s.find('{', j)) != std::string::npos) {
    size_t i = s.find_first_of(".?|}", j + 1);
    if (i == std::string::npos) i = s.size();
    lemmas.push_back(s.substr(j + 1, i - j - 1));
    // Goes on from the end of the lemma, so the other readings in the group are passed over until
    // the next opening brace.
    j = i;
  }
  return lemmas;
}

// One run of an analyser: its arguments, its input and the exact bytes it must print.
struct ProtocolCase {
  const char* name;
  const std::string* program;
  std::vector<std::string> args;
  std::string input;  // UTF-8 unless the case says otherwise
  std::string expected;
};

TEST(Analysers, ProtocolCases) {
  // The end marker literals are split after \x1A because the "ca" of "cats" would otherwise be
  // read as further hex digits of the escape.
  const std::vector<ProtocolCase> cases = {
      {"copy mode", &kPorter, {"-c"}, "running cats happily", "running{run} cats{cat} happily{happili}"},
      {"without -c only analyses", &kPorter, {}, "running cats", "{run} {cat}"},
      {"sentiment word list form", &kPorter, {"-e", "utf-8"}, "good bad ", "{good} {bad} "},
      {"non-words copied", &kPorter, {"-c"}, "12, <b>Dogs</b>!\r\n\t--", "12, <b{b}>Dogs{dog}</b{b}>!\r\n\t--"},
      {"end marker",
       &kPorter,
       {"-c"},
       std::string("dogs\x1A"
                   "cats"),
       "dogs{dog}"},
      {"end marker first",
       &kPorter,
       {"-c"},
       std::string("\x1A"
                   "cats"),
       ""},
      {"empty input", &kPorter, {"-c"}, "", ""},
      {"digits split words", &kPorter, {"-c"}, "abc123def", "abc{abc}123def{def}"},
      {"russian copy", &kMystem, {"-c", "-wl", "-e", "utf-8"}, "Мама раму.", "Мама{мама} раму{рама}."},
      {"parameter text as one argument", &kMystem, {"-c -wl -e  utf-8"}, "Кошки", "Кошки{кошка}"},
      {"grouped letters", &kMystem, {"-cwl", "-eutf-8"}, "столами", "столами{стол}"},
      {"upper-case spelling", &kMystem, {"-c", "-e", "UTF-8"}, "ДОМАМИ", "ДОМАМИ{дом}"},
      {"utf8 spelling", &kMystem, {"-e", "utf8", "-c"}, "книгу", "книгу{книга}"},
      {"unknown options ignored",
       &kMystem,
       {"-x", "--fancy", "-c", "-i", "-e", "utf-8", "stray"},
       "книгу",
       "книгу{книга}"},
      {"unknown word guessed", &kMystem, {"-c", "-e", "utf-8"}, "qwerty", "qwerty{qwerty??}"},
      {"lemmas lower case", &kMystem, {"-c", "-e", "utf-8"}, "МОСКВЕ", "МОСКВЕ{москва}"},
      {"yo", &kMystem, {"-c", "-e", "utf-8"}, "Ёлки", "Ёлки{елка}"},
      {"stress mark stays in the word", &kMystem, {"-c", "-e", "utf-8"}, "кни\xCC\x81ги", "кни\xCC\x81ги{книга}"},
      {"hyphen splits words", &kMystem, {"-c", "-e", "utf-8"}, "книга-дом", "книга{книга}-дом{дом}"},
      {"russian without -c", &kMystem, {"-e", "utf-8"}, "кошки столами", "{кошка} {стол}"},
  };
  for (const ProtocolCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The input is a std::string, which picks the RunProgram overload without environment or
    // folder options.
    ProgramResult r = RunProgram(*c.program, c.args, c.input);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, c.expected);
    // Ignored options and guessed words must not cause a message either: standard error has to
    // stay empty in each case.
    EXPECT_EQ(r.err, "");
  }
}

// Only the readings of the first word may come in either order; "сталь" ahead of "стать" fails.
TEST(Analysers, AmbiguousWordListsAlternatives) {
  ProgramResult r = RunProgram(kMystem, {"-c", "-e", "utf-8"}, "мыла стали");
  ASSERT_EQ(r.exit_code, 0);
  // Both readings, each once; "stali" is first of all the past tense of "stat".
  EXPECT_TRUE(r.out == "мыла{мыло|мыть} стали{стать|сталь}" || r.out == "мыла{мыть|мыло} стали{стать|сталь}") << r.out;
}

// The lemmas have to come back in the same encoding as the copied text, so the expected output is
// converted as a whole. The argument lists cover no -e at all, four spellings of the name, and all
// parameters in a single argument with a double space.
TEST(Analysers, DefaultEncodingIsWindows1251) {
  const std::string input = Utf8ToCp1251("Мама раму, кошки.");
  const std::string expected = Utf8ToCp1251("Мама{мама} раму{рама}, кошки{кошка}.");
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-c", "-wl"},
                                               {"-c", "-e", "cp1251"},
                                               {"-c", "-e", "CP1251"},
                                               {"-c", "-e", "windows-1251"},
                                               {"-c", "-e", "Windows-1251"},
                                               {"-c -wl -e  cp1251"}}) {
    SCOPED_TRACE(args.back());
    ProgramResult r = RunProgram(kMystem, args, input);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, expected);
  }
}

TEST(Analysers, Windows1251UkrainianLettersAreLetters) {
  // "i" with dots (0xB3) and "yi" (0xBF) belong to words; the guess keeps them.
  const std::string word = Utf8ToCp1251("їжак");
  ProgramResult r = RunProgram(kMystem, {"-c"}, word);
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(StripAnalyses(r.out), word);
  // The word is four letters and so four bytes in this encoding, and the first group must open at
  // index 4. If the first letter did not count as one, a brace would turn up earlier or not at
  // all.
  EXPECT_EQ(r.out.find('{'), word.size());
}

TEST(Analysers, InvalidUtf8AndNulBytesAreCopied) {
  // Mixes bytes that never occur in UTF-8, a NUL, a lead byte followed by "(", cut sequences, an
  // overlong form and a surrogate. The NUL needs the explicit length 1, as the literal alone would
  // make an empty string.
  const std::string input = std::string("\xFF\xFE") + "dogs" + std::string("\0", 1) + "cats\xC3(\xE2\x82" + "\xC0\xAF" +
                            "trees\xED\xA0\x80 end\xF0\x9F";
  ProgramResult r = RunProgram(kPorter, {"-c", "-e", "utf-8"}, input);
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(StripAnalyses(r.out), input);
  // The broken bytes end a word without becoming part of it: all four words are still found and
  // stemmed.
  EXPECT_EQ(FirstLemmas(r.out), (std::vector<std::string>{"dog", "cat", "tree", "end"}));

  // For mystem only the copied text is compared; its lemmas are left open.
  ProgramResult m = RunProgram(kMystem, {"-c", "-e", "utf-8"}, input);
  ASSERT_EQ(m.exit_code, 0);
  EXPECT_EQ(StripAnalyses(m.out), input);
}

// Whatever the bytes, copy mode gives back the input once the analyses are removed,
// and every analysis is a well-formed group.
TEST(Analysers, RandomBytesRoundTrip) {
  // The fixed seed repeats the same inputs on each run of a build, so a failure can be reproduced.
  std::mt19937 rng(12345);
  for (int round = 0; round < 6; ++round) {
    std::string input;
    std::uniform_int_distribution<int> len(1, 20000);
    int n = len(rng);
    for (int i = 0; i < n; ++i) {
      int b = static_cast<int>(rng() % 256);
      // Braces in the input would be taken for analyses by StripAnalyses, and 0x1A would end the
      // input early; all three become spaces.
      if (b == '{' || b == '}' || b == 0x1A) b = ' ';
      input += static_cast<char>(b);
    }
    for (const char* enc : {"utf-8", "cp1251"}) {
      for (const std::string* program : {&kMystem, &kPorter}) {
        ProgramResult r = RunProgram(*program, {"-c", "-e", enc}, input);
        // ASSERT stops at the first bad exit code; the message names the program and encoding,
        // since up to 24 runs pass through here.
        ASSERT_EQ(r.exit_code, 0) << *program << " " << enc;
        EXPECT_EQ(StripAnalyses(r.out), input) << *program << " " << enc;
      }
    }
  }
}

TEST(Analysers, VeryLongWordIsAnalysedInPieces) {
  // The long word stands between two short ones, so the lemmas at both ends show whether the text
  // around it was still analysed properly.
  std::string input = "start " + std::string(300000, 'x') + " end";
  ProgramResult r = RunProgram(kMystem, {"-c", "-e", "utf-8"}, input);
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(StripAnalyses(r.out), input);
  std::vector<std::string> lemmas = FirstLemmas(r.out);
  // At least one group for the long word besides the two short ones. Into how many pieces it is
  // cut is left open.
  ASSERT_GE(lemmas.size(), 3u);
  EXPECT_EQ(lemmas.front(), "start");
  EXPECT_EQ(lemmas.back(), "end");
}

// A run whose peak memory is the program's own. In a sanitized build freed
// memory waits in AddressSanitizer's quarantine and would count in the peak
// (mystem: about 62 MiB of which 15 MiB quarantine), so the child runs
// without it there.
RunOptions OwnMemoryRun(const std::string& input) {
  RunOptions options;
  options.input = input;
#ifdef __SANITIZE_ADDRESS__
  const char* asan = std::getenv("ASAN_OPTIONS");
  // Inherited options are kept in front and joined with a colon: "detect_leaks=0" becomes
  // "detect_leaks=0:quarantine_size_mb=0". An unset or empty variable adds no colon.
  const std::string inherited = asan && *asan ? std::string(asan) + ":" : std::string();
  options.env = {{"ASAN_OPTIONS", inherited + "quarantine_size_mb=0"}};
#endif
  return options;
}

TEST(Analysers, LargeInputStreamsInBoundedMemory) {
  // About 12 MB of text: the output arrives whole while the programs stay small.
  std::string unit = "Кошки сидели на крыше, и dogs were barking 12345.\n";
  std::string input;
  // 12u << 20 is 12,582,912 bytes; the loop stops at the first whole line that reaches it, so no
  // line is cut.
  input.reserve(12u << 20);
  while (input.size() < (12u << 20)) input += unit;
  for (const std::string* program : {&kMystem, &kPorter}) {
    ProgramResult r = RunProgram(*program, {"-c", "-e", "utf-8"}, OwnMemoryRun(input));
    ASSERT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out.size() > input.size(), true);
    // Only the lengths are compared, so a failure prints two numbers and not megabytes of text.
    EXPECT_EQ(StripAnalyses(r.out).size(), input.size());
    // The limit is 61,440 KiB, that is 60 MiB, compared with the highest sample RunProgram took.
    EXPECT_LT(r.max_rss_kb, 60 * 1024) << *program;
    std::printf("%s: peak memory %ld KiB for %zu bytes of input\n", program->c_str(), r.max_rss_kb, input.size());
  }
}

// A caller that writes the whole document before reading (as the import step
// does) gets its result even when the output is far larger than a pipe holds.
TEST(Analysers, CallerWritingWholeInputFirstIsServed) {
  // At least 3 MiB of input, far more than a pipe holds. The program must therefore keep taking
  // input while nobody reads its output, or both sides wait for each other.
  std::string input;
  while (input.size() < (3u << 20)) input += "Кошки сидели на крыше, cats were sitting on the roof.\n";
  for (const std::string* program : {&kMystem, &kPorter}) {
    ProgramResult r = RunProgramWriteFirst(*program, {"-c", "-wl", "-e", "utf-8"}, input, 120);
    // If the program is stuck for 120 seconds, the watchdog kills it and the exit code is -1,
    // which fails here.
    ASSERT_EQ(r.exit_code, 0) << *program << " did not finish";
    // RunProgramWriteFirst merges standard error into out, so a stray message would also break
    // this comparison.
    EXPECT_EQ(StripAnalyses(r.out), input);
  }
}

TEST(Analysers, MissingDictionaryIsReported) {
  TempDir dir;
  // The program is copied alone into an empty folder, away from the files beside it in the build
  // folder.
  std::filesystem::copy_file(kMystem, dir.file("mystem"));
  std::filesystem::permissions(dir.file("mystem"), std::filesystem::perms::owner_all);
  ProgramResult r = RunProgram(dir.file("mystem"), {"-c"}, "abc");
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("mystem-ru.dict"), std::string::npos);
  // A failed start must leave no partial output that a caller could take for a result.
  EXPECT_EQ(r.out, "");
}

TEST(Analysers, RussianFirstLemmaAccuracy) {
  std::ifstream list(std::string(VARDEX_TEST_DATA_DIR) + "/analyser/ru_lemmas.tsv");
  ASSERT_TRUE(list.good());
  std::vector<std::pair<std::string, std::string>> items;
  std::string line;
  while (std::getline(list, line)) {
    // Blank lines and lines starting with # are skipped; each other line is a form, a tab and its
    // expected lemma.
    if (line.empty() || line[0] == '#') continue;
    size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    items.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  }
  // Keeps a shortened list from passing: the share below would mean little with few forms.
  ASSERT_GE(items.size(), 300u);
  std::string input;
  for (const auto& [form, lemma] : items) input += form + "\n";
  ProgramResult r = RunProgram(kMystem, {"-c", "-e", "utf-8"}, input);
  ASSERT_EQ(r.exit_code, 0);
  std::vector<std::string> lemmas = FirstLemmas(r.out);
  // Forms and lemmas are matched by position, so each form must give exactly one group. A form
  // split in two, as "книга-дом" is, would shift all that follow.
  ASSERT_EQ(lemmas.size(), items.size());
  size_t correct = 0;
  std::ostringstream misses;
  for (size_t i = 0; i < items.size(); ++i) {
    if (lemmas[i] == items[i].second)
      ++correct;
    else
      misses << items[i].first << "->" << lemmas[i] << " ";
  }
  double accuracy = static_cast<double>(correct) / static_cast<double>(items.size());
  std::printf("Russian first-lemma accuracy: %zu of %zu = %.1f%%\n", correct, items.size(), 100.0 * accuracy);
  // The bound is strict: with 300 forms, 270 right is exactly 0.90 and fails, while 271 passes. On
  // failure the message lists each miss as form->lemma.
  EXPECT_GT(accuracy, 0.90) << misses.str();
}

TEST(Analysers, FrequentReadingsComeFirst) {
  // Forms whose first lemma used to be a rare reading, and guesses for words
  // the dictionaries lack (suffix analogy, "??" kept; names stay as they are).
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"данные", "данные"},
      {"данных", "данные"},
      {"текущий", "текущий"},
      {"разных", "разный"},
      {"конечно", "конечно"},
      {"имеются", "иметься"},
      {"минут", "минута"},
      {"необходимо", "необходимо"},
      {"вы", "вы"},
      {"твои", "твой"},
      {"предустановка", "предустановка"},
      {"предустановки", "предустановка"},
      {"Ильичев", "ильичев"},
  };
  std::string input;
  // One form per line, so that the lemmas come back in the order of the table.
  for (const auto& [form, lemma] : cases) input += form + "\n";
  ProgramResult r = RunProgram(kMystem, {"-c", "-e", "utf-8"}, input);
  ASSERT_EQ(r.exit_code, 0);
  const std::vector<std::string> lemmas = FirstLemmas(r.out);
  ASSERT_EQ(lemmas.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(lemmas[i], cases[i].second) << cases[i].first;
  // FirstLemmas cuts at the first question mark, so the guess mark can only be checked in the raw
  // output.
  EXPECT_NE(r.out.find("предустановки{предустановка??}"), std::string::npos) << r.out;
}

TEST(Analysers, RussianFirstLemmaAccuracyOnRunningText) {
  // Every word of a stretch of ordinary text, weighted by its occurrences.
  std::ifstream list(std::string(VARDEX_TEST_DATA_DIR) + "/analyser/ru_eval_tokens.tsv");
  ASSERT_TRUE(list.good());
  std::vector<std::tuple<std::string, std::string, int>> items;
  std::string line;
  while (std::getline(list, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t a = line.find('\t'), b = line.find('\t', a + 1);
    // This also catches a line without any tab: a is then npos, a + 1 wraps to 0, and the second
    // search finds nothing either.
    ASSERT_NE(b, std::string::npos) << line;
    // The third column is the number of occurrences; atoi reads it from just after the second tab.
    items.emplace_back(line.substr(0, a), line.substr(a + 1, b - a - 1), std::atoi(line.c_str() + b + 1));
  }
  ASSERT_GE(items.size(), 300u);
  std::string input;
  for (const auto& item : items) input += std::get<0>(item) + "\n";
  ProgramResult r = RunProgram(kMystem, {"-c", "-e", "utf-8"}, input);
  ASSERT_EQ(r.exit_code, 0);
  const std::vector<std::string> lemmas = FirstLemmas(r.out);
  ASSERT_EQ(lemmas.size(), items.size());
  int right = 0, total = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    total += std::get<2>(items[i]);
    // A form counts as often as it occurs: one seen 50 times and right beside one seen twice and
    // wrong gives 50 of 52, about 96.2%, not one half.
    if (lemmas[i] == std::get<1>(items[i])) right += std::get<2>(items[i]);
  }
  // The cast comes before the division; dividing the two ints would give 0 for anything short of
  // full marks.
  const double accuracy = static_cast<double>(right) / total;
  std::printf("Russian first-lemma accuracy on running text: %d of %d tokens = %.1f%%\n", right, total,
              100.0 * accuracy);
  EXPECT_GT(accuracy, 0.95);
}

TEST(Analysers, PorterStems) {
  // The expected values are stems and often no real words, as "poni" for "ponies". The last two
  // entries check that upper case in the input still gives lower-case stems.
  const std::vector<std::pair<std::string, std::string>> table = {
      {"caresses", "caress"},
      {"ponies", "poni"},
      {"ties", "ti"},
      {"cats", "cat"},
      {"feed", "feed"},
      {"agreed", "agre"},
      {"plastered", "plaster"},
      {"motoring", "motor"},
      {"sing", "sing"},
      {"conflated", "conflat"},
      {"hopping", "hop"},
      {"falling", "fall"},
      {"filing", "file"},
      {"happy", "happi"},
      {"relational", "relat"},
      {"conditional", "condit"},
      {"rational", "ration"},
      {"digitizer", "digit"},
      {"operator", "oper"},
      {"hopefulness", "hope"},
      {"formalize", "formal"},
      {"electrical", "electr"},
      {"adjustable", "adjust"},
      {"replacement", "replac"},
      {"generalizations", "gener"},
      {"oscillators", "oscil"},
      {"Running", "run"},
      {"STUDIES", "studi"},
  };
  std::string input;
  for (const auto& [word, stem] : table) input += word + " ";
  ProgramResult r = RunProgram(kPorter, {"-c", "-wl"}, input);
  ASSERT_EQ(r.exit_code, 0);
  std::vector<std::string> stems = FirstLemmas(r.out);
  // Guards the index loop below: a word with no group, or with two, would pair stems with the
  // wrong words.
  ASSERT_EQ(stems.size(), table.size());
  for (size_t i = 0; i < table.size(); ++i) EXPECT_EQ(stems[i], table[i].second) << table[i].first;
  // The copied words keep their own spelling and spaces; "Running" stays capitalised although its
  // stem is "run".
  EXPECT_EQ(StripAnalyses(r.out), input);
}

}  // namespace
}  // namespace vardex::test
