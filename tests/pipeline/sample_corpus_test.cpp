// The bundled sample corpus: a hundred documents with one metadata line each.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;

// Each lead byte's high bits give the number of continuation bytes to check, and the index then
// jumps past the whole sequence. An empty string is valid.
bool IsValidUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // For example, 0xD0 >> 5 is 6, so one more byte must follow; a stray continuation byte such as
    // 0x80 fits no case and gives -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0) return false;
    for (int k = 1; k <= extra; ++k) {
      // The bounds test comes first, so a sequence cut short by the end of the string is rejected
      // without reading past it.
      if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    }
    i += extra + 1;
  }
  return true;
}

TEST(SampleCorpus, HundredDocumentsWithMetadata) {
  const fs::path dir = fs::path(VARDEX_TEST_DATA_DIR) / "sample";
  std::set<std::string> files;
  int ru = 0, en = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".txt") continue;
    const std::string name = entry.path().filename().string();
    files.insert(name);
    const std::string text = test::ReadFile(entry.path());
    ASSERT_TRUE(IsValidUtf8(text)) << name;
    // One line: the import drops line feeds, so a wrapped text would glue words.
    EXPECT_EQ(text.find('\n'), text.size() - 1) << name;
    EXPECT_EQ(text.find('\r'), std::string::npos) << name;
    int sentences = 0;
    // Stopping one short keeps text[i + 1] in range; the last sentence still counts through the
    // line feed after its mark.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
      // The next character matters: "3.5" adds nothing, and "..." before a space adds one.
      if ((text[i] == '.' || text[i] == '!' || text[i] == '?') &&
          (text[i + 1] == ' ' || text[i + 1] == '\n' || text[i + 1] == '<'))
        ++sentences;
    }
    EXPECT_GE(sentences, 3) << name;
    EXPECT_LE(sentences, 8) << name;
    // In valid UTF-8, 0xD0 and 0xD1 occur only as lead bytes, together covering U+0400 to U+047F,
    // which includes the Russian alphabet.
    const bool cyrillic = text.find("\xD0") != std::string::npos || text.find("\xD1") != std::string::npos;
    if (name.rfind("ru_", 0) == 0) {
      ++ru;
      EXPECT_TRUE(cyrillic) << name;
    } else {
      ASSERT_EQ(name.rfind("en_", 0), 0u) << name;
      ++en;
      EXPECT_FALSE(cyrillic) << name;
    }
  }
  EXPECT_EQ(ru, 50);
  EXPECT_EQ(en, 50);

  // metadata.csv: file name, author, date, region, source; one line per file.
  std::istringstream meta(test::ReadFile(dir / "metadata.csv"));
  std::string line;
  std::set<std::string> ids;
  while (std::getline(meta, line)) {
    if (line.empty()) continue;
    ASSERT_TRUE(IsValidUtf8(line));
    std::vector<std::string> fields;
    std::stringstream ss(line);
    std::string f;
    while (std::getline(ss, f, ',')) fields.push_back(f);
    // getline yields no field after a trailing comma, so a row with an empty source gives four
    // fields and stops here, before the indexing below.
    ASSERT_EQ(fields.size(), 5u) << line;
    EXPECT_TRUE(ids.insert(fields[0]).second) << "duplicate " << fields[0];
    EXPECT_TRUE(files.count(fields[0])) << "no file for " << fields[0];
    EXPECT_EQ(line.find(';'), std::string::npos) << line;
    // dd.MM.yyyy
    ASSERT_EQ(fields[2].size(), 10u) << line;
    EXPECT_EQ(fields[2][2], '.');
    EXPECT_EQ(fields[2][5], '.');
    for (size_t i = 1; i < fields.size(); ++i) EXPECT_FALSE(fields[i].empty()) << line;
  }
  // The rows were already matched to files, so this adds the other direction: a text without a
  // metadata row fails.
  EXPECT_EQ(ids, files);
}

}  // namespace
}  // namespace vardex
