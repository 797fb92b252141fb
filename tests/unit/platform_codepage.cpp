// The programs' 8-bit text and the host's UTF-8: one mapping, both ways, for paths and names.
#include "platform/files/dosfile.h"
#include "platform/win/codepage.h"

#include <gtest/gtest.h>

#include <string>

TEST(CodePage, EveryByteHasItsCharacterAndComesBack) {
  for (int b = 1; b < 256; ++b) {
    std::string one(1, static_cast<char>(b));
    std::string utf8 = plat::AnsiToUtf8(one);
    EXPECT_EQ(plat::Utf8ToAnsi(utf8), one) << b;
  }
  struct Case {
    const char* Ansi;
    const char* Utf8;
  };
  for (const Case& c : {Case{"W\xFCrfel", "W\xC3\xBCrfel"}, Case{"\x80", "\xE2\x82\xAC"},
                        Case{"\x9F", "\xC5\xB8"}, Case{"\xA0\xFF", "\xC2\xA0\xC3\xBF"}}) {
    EXPECT_EQ(plat::AnsiToUtf8(c.Ansi), c.Utf8);
    EXPECT_EQ(plat::Utf8ToAnsi(c.Utf8), std::string(c.Ansi));
  }
  // Characters the code page lacks, and what is no UTF-8 at all.
  for (const char* bad :
       {"\xE6\x97\xA5", "\xF0\x9F\x8E\xB2", "\xFC", "\xC3", "\xC0\xAF", "\xED\xA0\x80"})
    EXPECT_FALSE(plat::Utf8ToAnsi(bad)) << bad;
}

TEST(CodePage, DosPathsReachTheHostAsUtf8) {
  plat::SetDriveCRoot("/drive");
  auto host = plat::MapDosPath("C:\\W\xFCrfel\\\x80.txt");
  ASSERT_TRUE(host);
  EXPECT_EQ(host->string(), "/drive/W\xC3\xBCrfel/\xE2\x82\xAC.txt");
}
