// The bytes of a record: texts are Latin-1, control characters and everything past ASCII are
// written as \uXXXX, and members keep the order they were added in.
#include "platform/win/record.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

TEST(Record, TextsAreWrittenByteForByte) {
  struct Case {
    std::string Text, Written;
  } cases[] = {
      {"plain text", "\"plain text\""},
      {"a\"b\\c/d", "\"a\\\"b\\\\c/d\""},
      {"tab\tnew\nreturn\r", "\"tab\\tnew\\nreturn\\r\""},
      // Backspace and form feed like every other control character, not as \b and \f ...
      {"\b\f\x01\x1f", "\"\\u0008\\u000c\\u0001\\u001f\""},
      // ... while a backslash before a b is still the two characters it was.
      {"\\b\\f", "\"\\\\b\\\\f\""},
      // Latin-1: each byte is its own code point.
      {"\x7f\xe9\xff", "\"\\u007f\\u00e9\\u00ff\""},
      {std::string("a\0b", 3), "\"a\\u0000b\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Written);
    EXPECT_EQ(plat::JsonString(c.Text), c.Written);
    // What the record says is what a reader gets back, as UTF-8.
    std::string back = nlohmann::json::parse(c.Written).get<std::string>();
    EXPECT_EQ(plat::JsonText(c.Text).get<std::string>(), back);
  }
}

TEST(Record, MembersKeepTheirOrderAndNumbersTheirForm) {
  plat::Json effect{{"sound", nullptr}, {"mode", "sync"}, {"flags", 4294967295u}, {"result", -1}};
  effect["playable"] = false;
  EXPECT_EQ(
      plat::DumpJson(effect),
      "{\"sound\":null,\"mode\":\"sync\",\"flags\":4294967295,\"result\":-1,\"playable\":false}");
}

TEST(Record, AStrayByteIsReplacedInsteadOfThrowing) {
  // Bytes that bypassed JsonText are not valid UTF-8; the line is still written.
  EXPECT_EQ(plat::DumpJson(plat::Json("\xe9")), "\"\\ufffd\"");
}

} // namespace
