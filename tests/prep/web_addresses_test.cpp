// Web and e-mail addresses are no words of a text: the analysed text gets
// spaces in their place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codepage.h"
#include "prep/source_text.h"
#include "prep/web_addresses.h"

namespace vardex {
namespace {

// Checks that addresses are blanked in place, one space for each Windows-1251 byte, so the words
// around them keep their offsets. The first test calls BlankWebAddresses directly and builds each
// expected text from the addresses listed beside the input; the second goes through
// PrepareFolderText and compares the original with the analysed text.
TEST(WebAddresses, AddressesBecomeSpacesAndWordsStay) {
  using V = std::vector<std::string>;
  const struct {
    std::string in;
    V addresses;  // what becomes spaces
  } cases[] = {
      {"see https://www.debian.org/doc/faq.html.", V{"https://www.debian.org/doc/faq.html"}},
      {"(http://example.com/a_(b)) and more", V{"http://example.com/a_(b)"}},
      {"mail ivan.petrov+news@gmail.com now", V{"ivan.petrov+news@gmail.com"}},
      {"www.yandex.ru/search?q=x, then", V{"www.yandex.ru/search?q=x"}},
      {"читайте lenta.ru и vk.com/id42!", V{"lenta.ru", "vk.com/id42"}},
      {"ftp://ftp.debian.org mailto:a@b.org", V{"ftp://ftp.debian.org", "mailto:a@b.org"}},
      // No addresses: file names, versions, abbreviations, a lone "@".
      {"sources.list version 3.14 e.g. i.e. user@ @home", V{}},
      {"setup.py README.md word.word", V{}},
  };
  for (const auto& c : cases) {
    std::string want = Utf8ToCp1251(c.in);
    for (const auto& a : c.addresses) {
      // Positions are taken after conversion, since a Cyrillic letter is two bytes in UTF-8 and
      // one in Windows-1251.
      const size_t at = want.find(Utf8ToCp1251(a));
      ASSERT_NE(at, std::string::npos) << a;
      want.replace(at, Utf8ToCp1251(a).size(), Utf8ToCp1251(a).size(), ' ');
    }
    std::string text = Utf8ToCp1251(c.in);
    EXPECT_EQ(BlankWebAddresses(text), static_cast<int>(c.addresses.size())) << c.in;
    EXPECT_EQ(Cp1251ToUtf8(text), Cp1251ToUtf8(want)) << c.in;
  }
}

TEST(WebAddresses, TheOriginalKeepsThemAndTheAnalyserDoesNotSeeThem) {
  const TSourceText t = PrepareFolderText("Write to help@example.org or see <a href=\"x\">https://x.org</a>", {}, true);
  EXPECT_EQ(t.original, "Write to help@example.org or see https://x.org");
  // The mail address leaves 16 spaces and the link text 13, beside the ordinary spaces around
  // them; the href value goes with its tag and is not counted.
  EXPECT_EQ(t.analysed, "Write to                  or see              ");
  EXPECT_EQ(t.addresses, 2);
}

}  // namespace
}  // namespace vardex
