// Every worked example in the help scores, by the game's own rules, what the help says it
// scores; and every category of the sheet has one.
#include "core/state.h"
#include "platform/help/helpfile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

// Feeds the dice of each example block in the help to CategoryValue and compares the result with
// the points printed beside them. The category numbers met on the way are gathered in a set, which
// is held against the name table at the end, so a category without an example fails just as a
// wrong score does. Nothing is scored unless the parsed file is usable.
TEST(HelpExamples, AgreeWithTheScoringRules) {
  std::ifstream in(std::string(DM_SOURCE_DIR) + "/resources/help/dm_help.txt", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  plat::help::HelpFile help = plat::help::Parse(text);
  ASSERT_TRUE(help.Valid());
  for (const auto& e : help.Errors) ADD_FAILURE() << "line " << e.Line << ": " << e.Message;

  // The keys are the spellings the help has to use, since the lookup is by exact text.
  const std::map<std::string, int> categories = {
      {"Yacht", CatYacht},   {"Large Straight", CatLargeStraight},
      {"Small Straight", CatSmallStraight}, {"Four of a Kind", CatFourOfAKind},
      {"Full House", CatFullHouse}, {"Sixes", CatSixes}, {"Fives", CatFives},
      {"Fours", CatFours},   {"Threes", CatThrees}, {"Twos", CatTwos},
      {"Ones", CatOnes},     {"Choice", CatChoice},
  };
  std::set<int> shown;
  int checked = 0;
  for (const auto& topic : help.Topics)
    for (const auto& block : topic.Blocks) {
      if (block.Type != plat::help::Block::ExampleBlock) continue;
      const auto& ex = block.Ex;
      int16_t faces[5];
      std::string dice;
      for (int i = 0; i < 5; ++i) {
        faces[i] = static_cast<int16_t>(ex.Faces[i]);
        dice += std::to_string(ex.Faces[i]) + ' ';
      }
      for (const auto& v : ex.Values) {
        auto c = categories.find(v.Category);
        if (c == categories.end()) {
          ADD_FAILURE() << "line " << ex.Line << ": no category \"" << v.Category << "\"";
          // An unknown name is reported, and the other values of the same dice are still scored.
          continue;
        }
        shown.insert(c->second);
        ++checked;
        EXPECT_EQ(CategoryValue(c->second, faces), v.Points)
            << "line " << ex.Line << ": " << dice << "in " << v.Category;
      }
    }
  EXPECT_GT(checked, 0);
  for (const auto& [name, number] : categories)
    EXPECT_TRUE(shown.count(number)) << "no example scores in " << name;
}
