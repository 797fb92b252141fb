// The build's check of what the help says about the game: each kind of statement that the game
// contradicts is caught. (That the shipped help passes is the build's own step: dm.hlp is not
// made otherwise; tests/help/helpcheck.sh tests that step.)
#include "platform/help/helpfile.h"
#include "resources/help/game_facts.h"
#include "core/yacht_window.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

using plat::help::Parse;

// Reads in binary, so the text keeps its bytes and line ends just as stored. A file that cannot be
// opened gives an empty string; the first test then stops at its first ASSERT_NE, since no passage
// is found.
std::string Shipped() {
  std::ifstream in(std::string(DM_SOURCE_DIR) + "/resources/help/dm_help.txt", std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Joins the messages of CheckGameFacts, one to a line, so that a single find can look for a part
// of any of them, whatever their order. Errors of the parse itself are not in the result.
std::string Problems(const std::string& text) {
  std::string out;
  for (const auto& p : CheckGameFacts(Parse(text))) out += p.Message + "\n";
  return out;
}

class HelpFacts : public ::testing::Test {
protected:
  void SetUp() override { RegisterGameResources(); }
};

} // namespace

// Each row swaps one passage of the shipped text and names a part of the message that must follow.
// Every row starts again from the unchanged text, so no change can hide another.
TEST_F(HelpFacts, EachContradictionIsCaught) {
  const std::string text = Shipped();
  struct Case {
    const char* Name;
    std::string From, To; // a change to the shipped text
    const char* Problem;  // part of the message expected
  };
  // Must match the shipped help byte for byte: whoever rewords that figure has to change this
  // string too. The dice in the caption, 3 3 3 5 5, add up to the 19 points.
  const std::string fullHouse =
      "{figure: \xE2\x9A\x82\xE2\x9A\x82\xE2\x9A\x82\xE2\x9A\x84\xE2\x9A\x84 | 3 3 3 5 5 | Full "
      "House: *19* points}";
  const Case cases[] = {
      {"wrong score", fullHouse,
       "{figure: \xE2\x9A\x82\xE2\x9A\x82\xE2\x9A\x82\xE2\x9A\x84\xE2\x9A\x84 | 3 3 3 5 5 | Full "
       "House: *25* points}",
       "scores 19 in Full House, not 25"},
      {"caption not the dice", fullHouse,
       "{figure: \xE2\x9A\x82\xE2\x9A\x82\xE2\x9A\x82\xE2\x9A\x84\xE2\x9A\x84 | 3 3 3 5 6 | Full "
       "House: *19* points}",
       "caption under the dice"},
      {"four dice", fullHouse,
       "{figure: \xE2\x9A\x82\xE2\x9A\x82\xE2\x9A\x82\xE2\x9A\x84 | 3 3 3 5 | Full House: *0* "
       "points}",
       "five die symbols"},
      {"no such category", fullHouse,
       "{figure: \xE2\x9A\x82\xE2\x9A\x82\xE2\x9A\x82\xE2\x9A\x84\xE2\x9A\x84 | 3 3 3 5 5 | Full "
       "Houses: *19* points}",
       "no category is called \"Full Houses\""},
      {"the About text", "Dicemere V3.0 - five dice on marble", "Dicemere by somebody",
       "quotes the About box"},
      {"a menu item the game lacks", "- *Help*: this help.",
       "- *Help*: this help.\n- *Undo*: takes back a roll.", "names \"Undo\""},
      {"a menu item left out", "- *Current Totals* and *Top Ten Scores*", "- *Current Totals*",
       "does not name \"Top Ten Scores\""},
      {"the highest total", "highest possible total is 288", "highest possible total is 300",
       "total as 300, the game 288"},
      {"the longest name", "at most eight letters", "at most ten letters",
       "name as ten, the game 8"},
      {"the most players", "Up to four people", "Up to six people", "table as six, the game 4"},
      {"a limit no longer stated", "The highest possible total is 288.", "",
       "no longer states the highest"},
      {"the top-ten file", "\"dmkel30a.dat\" in the Windows", "\"scores.dat\" in the Windows",
       "not \"scores.dat\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::size_t at = text.find(c.From);
    // Without this stop, replace would throw on npos. It ends the whole test, so the rows after a
    // passage that was not found do not run.
    ASSERT_NE(at, std::string::npos);
    std::string changed = text;
    changed.replace(at, c.From.size(), c.To);
    // Other messages may come with the expected one; a failure prints them all.
    EXPECT_NE(Problems(changed).find(c.Problem), std::string::npos) << Problems(changed);
  }
}

TEST_F(HelpFacts, EveryCategoryNeedsAFigure) {
  std::string text = Shipped();
  // Without the figures of the Choice topic, no figure scores in Choice.
  std::string cut;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // On a last line without a newline END is npos; the count is then far too large, and substr
    // cuts it to what is left.
    std::size_t end = text.find('\n', pos);
    std::string line = text.substr(pos, end - pos);
    if (line.find("| Choice: *") == std::string::npos) cut += line + "\n";
    pos = end == std::string::npos ? text.size() : end + 1;
  }
  EXPECT_NE(Problems(cut).find("no figure of dice scores in Choice"), std::string::npos);
}
