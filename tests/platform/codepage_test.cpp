/*
 * Checks conversion between UTF-8 and Windows-1251, case mapping in both encodings, and the
 * reading of user text that may arrive in either one. Most expectations go through a conversion
 * and back, so the literals can stay readable UTF-8.
 */
#include <gtest/gtest.h>

#include "platform/codepage.h"

namespace vardex {

TEST(Codepage, RoundTripsCyrillicAndLatin) {
  const std::string utf8 = "Мама мыла раму. Ёлка ёж, hello №5 — «x»";
  std::string cp = Utf8ToCp1251(utf8);
  // One byte per character: 39 characters, though the UTF-8 form is longer.
  EXPECT_EQ(cp.size(), 39u);
  EXPECT_EQ(static_cast<unsigned char>(cp[0]), 0xCC);  // М
  EXPECT_EQ(Cp1251ToUtf8(cp), utf8);
}

TEST(Codepage, UnmappableAndInvalidBecomeQuestionMarks) {
  // The literal is split because "b" is a hex digit and would otherwise join the \x9E escape. All
  // three bytes of the character yield a single question mark.
  EXPECT_EQ(Utf8ToCp1251("a\xE2\x88\x9E"
                         "b"),
            "a?b");  // ∞ has no Windows-1251 byte
  EXPECT_EQ(Utf8ToCp1251("a\xFF"
                         "b"),
            "a?b");
  EXPECT_EQ(Utf8ToCp1251("\xD0"), "?");  // truncated sequence
}

TEST(Codepage, CaseMappingCoversYo) {
  EXPECT_EQ(Cp1251ToUtf8(Cp1251Lower(Utf8ToCp1251("ЁЛКА Tree"))), "ёлка tree");
  EXPECT_EQ(Cp1251ToUtf8(Cp1251Upper(Utf8ToCp1251("ёлка tree"))), "ЁЛКА TREE");
  // Unlike the conversion to Windows-1251, Utf8Lower keeps an invalid byte as it is.
  EXPECT_EQ(Utf8Lower("ЁЛКА Tree \xFF"), "ёлка tree \xFF");
}

}  // namespace vardex

namespace vardex {

TEST(Codepage, UserTextFilesInEitherEncodingGiveTheSame8BitText) {
  const std::string cp = Utf8ToCp1251("при\r\nпосле");
  EXPECT_EQ(TextFileTo8Bit("при\r\nпосле"), cp);
  EXPECT_EQ(TextFileTo8Bit("\xEF\xBB\xBF"
                           "при\r\nпосле"),
            cp);
  EXPECT_EQ(TextFileTo8Bit(cp), cp);  // Windows-1251 Cyrillic is not valid UTF-8
  EXPECT_EQ(TextFileTo8Bit("plain"), "plain");
  // An encoded U+FFFD is itself well-formed, so its presence doesn't make text invalid.
  EXPECT_TRUE(IsValidUtf8("ёж \xEF\xBF\xBD"));
  EXPECT_FALSE(IsValidUtf8("\xD0"));
  EXPECT_FALSE(IsValidUtf8(cp));
}

}  // namespace vardex
