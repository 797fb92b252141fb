// The computer player's decisions over plain dice and sheets: the pattern tests and the marks
// they leave, every keeping rule in the order of its steps, and every category-choice list.
#include "computer/rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

using namespace computer;

namespace {

// Opens just the listed categories, which works because a default SheetView has none open. The
// numbers index Open directly, so they must lie between 1 and NumCategories.
SheetView Only(std::initializer_list<int> open) {
  SheetView v;
  for (int c : open) v.Open[c] = true;
  return v;
}

// The mirror of Only: opens every category first and closes the listed ones afterwards. The order
// matters, since closing first would be undone by the opening loop. Slot 0 is left alone because
// categories count from 1.
SheetView AllBut(std::initializer_list<int> filled) {
  SheetView v;
  for (int c = 1; c <= NumCategories; ++c) v.Open[c] = true;
  for (int c : filled) v.Open[c] = false;
  return v;
}

// Must stay above the case tables. Their rows copy it while namespace-scope objects are being
// initialised, and within one source file that happens in order of definition.
const SheetView AllOpen = AllBut({});

// What the computer does after a roll: score in a category, or send these dice back.
struct Outcome {
  // 0 stands for "no score", which is free to use because categories count from 1.
  int Category = 0;
  // Positions of dice, 1 to 5, not their faces. Sending back {1, 3} from 5 5 2 5 5 throws the
  // first five and the two.
  std::vector<int> Returned;
  // Compares the vectors element by element, so the order of Returned counts and the tables list
  // positions in ascending order.
  bool operator==(const Outcome&) const = default;
  // GoogleTest finds this by argument-dependent lookup and uses it in failure messages, which
  // would otherwise show the raw bytes of the object.
  friend void PrintTo(const Outcome& o, std::ostream* os) {
    // Category decides which form is printed. An outcome with neither a category nor dice
    // therefore comes out as an empty return list.
    if (o.Category != 0) {
      *os << "score in " << o.Category;
      return;
    }
    *os << "return {";
    for (int d : o.Returned) *os << " " << d;
    *os << " }";
  }
};

// Leaves Returned empty, so a comparison with a decision that scores depends on the category
// alone.
Outcome Scores(int category) { return {category, {}}; }
Outcome Returns(std::vector<int> dice) { return {0, std::move(dice)}; }

// Copies only the field that belongs to the action, so whatever the other field holds cannot upset
// a comparison. A decision of Nothing becomes the default Outcome, which equals Returns({}); no
// table row expects an empty list, so the two do not get mixed up there.
Outcome OutcomeOf(const ComputerDecision& d) {
  if (d.Action == ComputerDecision::Score) return Scores(d.Category);
  if (d.Action == ComputerDecision::Return) return Returns(d.Returned);
  return {};
}

// The table rows fill this by position, so a member moved or inserted here shifts the meaning of
// every row.
struct DecisionCase {
  const char* Why;
  // One face per die in the order of the dice. The order is part of the case, because rules that
  // thin out equal faces pick a particular die.
  std::vector<int> Faces;
  SheetView Open;
  // 1 or 2 in the keeping table, where dice may still be thrown again, and 3 in the choice table,
  // where a category has to be taken.
  int Roll;
  Outcome Expected;
};

// Gives text such as "yacht scores at once [33333 roll 1]". CheckCase uses it for its trace and
// PrintTo for the parameter, so both name a failing row the same way.
std::string Describe(const DecisionCase& c) {
  std::ostringstream s;
  s << c.Why << " [";
  for (int f : c.Faces) s << f;
  s << " roll " << c.Roll << "]";
  return s.str();
}

void PrintTo(const DecisionCase& c, std::ostream* os) { *os << Describe(c); }

// Needs at least NumDice faces, as it reads that many without checking the length. Die 1 goes to
// index 0. Keep and the pair faces stay at their defaults, so each call starts without marks from
// an earlier test.
DiceView Dice(const std::vector<int>& faces) {
  DiceView v;
  for (int i = 0; i < NumDice; ++i) v.Face[i] = static_cast<int16_t>(faces[i]);
  return v;
}

// clang-format off
const DecisionCase KeepingCases[] = {
    // Five of a kind.
    {"yacht scores at once", {3, 3, 3, 3, 3}, AllOpen, 1, Scores(CatYacht)},
    {"yacht filled: four stay for four of a kind", {2, 2, 2, 2, 2}, AllBut({CatYacht}), 1, Returns({5})},
    {"then full house: three stay", {2, 2, 2, 2, 2}, AllBut({CatYacht, CatFourOfAKind}), 1, Returns({4, 5})},
    {"upper from Sixes down, whatever the face", {2, 2, 2, 2, 2}, Only({CatSixes, CatTwos, CatChoice}), 1, Scores(CatSixes)},
    {"an upper category before the straights", {4, 4, 4, 4, 4}, Only({CatOnes, CatSmallStraight}), 2, Scores(CatOnes)},
    {"straights: only die 1 stays", {4, 4, 4, 4, 4}, Only({CatLargeStraight, CatChoice}), 1, Returns({2, 3, 4, 5})},
    {"choice with high faces", {5, 5, 5, 5, 5}, Only({CatChoice}), 1, Scores(CatChoice)},
    {"choice with low faces: all thrown", {3, 3, 3, 3, 3}, Only({CatChoice}), 2, Returns({1, 2, 3, 4, 5})},

    // Four of a kind.
    {"yacht open: the odd die is thrown", {4, 4, 4, 4, 2}, AllOpen, 1, Returns({5})},
    {"the odd die may be anywhere", {3, 5, 5, 5, 5}, AllOpen, 2, Returns({1})},
    {"yacht filled: four of a kind scores", {3, 5, 5, 5, 5}, AllBut({CatYacht}), 1, Scores(CatFourOfAKind)},
    {"full house: the first of the four goes too", {5, 5, 2, 5, 5}, Only({CatFullHouse, CatChoice}), 1, Returns({1, 3})},
    {"the four's upper category", {5, 5, 2, 5, 5}, Only({CatFives, CatOnes}), 1, Returns({3})},
    {"upper ladder keeps the lowest open face", {5, 5, 2, 5, 5}, Only({CatTwos, CatSixes}), 1, Returns({1, 2, 4, 5})},
    {"large-straight trim drops the kept six", {6, 6, 6, 6, 1}, Only({CatLargeStraight, CatChoice}), 1, Returns({1, 2, 3, 4})},
    {"large straight without a 1 keeps one of the four", {3, 3, 3, 3, 6}, Only({CatLargeStraight}), 1, Returns({1, 2, 3})},
    {"small-straight trim with a 6 drops 1s and 2s", {2, 2, 2, 2, 6}, Only({CatSmallStraight}), 1, Returns({1, 2, 3, 4})},
    {"choice draw keeps 4 to 6", {5, 5, 5, 5, 2}, Only({CatChoice}), 1, Returns({5})},
    {"choice draw with all high scores", {6, 6, 6, 6, 5}, Only({CatChoice}), 2, Scores(CatChoice)},

    // Large straight.
    {"large straight scores", {1, 2, 3, 4, 5}, AllOpen, 1, Scores(CatLargeStraight)},
    {"then small straight", {2, 3, 4, 5, 6}, AllBut({CatLargeStraight}), 1, Scores(CatSmallStraight)},
    {"both filled: no-pattern rule, ladder at Ones", {2, 3, 4, 5, 6}, AllBut({CatLargeStraight, CatSmallStraight}), 1, Returns({1, 2, 3, 4, 5})},

    // Small straight.
    {"the run stays for large straight", {1, 2, 3, 4, 4}, AllOpen, 1, Returns({5})},
    {"the first die of a repeated face is the one kept", {3, 4, 4, 5, 6}, AllOpen, 1, Returns({3})},
    {"large filled: small straight scores", {1, 2, 3, 4, 6}, AllBut({CatLargeStraight}), 2, Scores(CatSmallStraight)},
    {"both filled: the pair stays for Sixes", {2, 3, 4, 5, 5}, Only({CatSixes, CatChoice}), 1, Returns({1, 2, 3})},
    {"both filled: the pair stays for full house", {2, 3, 4, 5, 5}, Only({CatFullHouse, CatChoice}), 1, Returns({1, 2, 3})},
    {"both filled: no higher category, ladder", {2, 3, 4, 5, 5}, Only({CatTwos, CatChoice}), 1, Returns({2, 3, 4, 5})},

    // Full house.
    {"full house scores at once", {5, 5, 5, 2, 2}, AllOpen, 1, Scores(CatFullHouse)},
    {"yacht or four of a kind: the pair is thrown", {5, 5, 5, 2, 2}, AllBut({CatFullHouse}), 1, Returns({4, 5})},
    {"the three's upper category", {5, 2, 5, 2, 5}, Only({CatFives, CatChoice}), 1, Returns({2, 4})},
    {"the pair's category: still the pair is thrown", {5, 5, 5, 2, 2}, Only({CatTwos, CatChoice}), 1, Returns({4, 5})},
    {"ladder on a face not shown: all thrown", {2, 2, 2, 4, 4}, Only({CatThrees, CatChoice}), 1, Returns({1, 2, 3, 4, 5})},
    {"large straight: one of each face", {5, 5, 5, 2, 2}, Only({CatLargeStraight, CatChoice}), 1, Returns({1, 2, 5})},
    {"large-straight trim with a 1", {1, 1, 6, 6, 6}, Only({CatLargeStraight}), 1, Returns({2, 3, 4, 5})},
    {"small-straight trim with a 6", {6, 6, 6, 2, 2}, Only({CatSmallStraight}), 1, Returns({1, 2, 4, 5})},
    {"choice draw", {5, 5, 5, 2, 2}, Only({CatChoice}), 1, Returns({4, 5})},
    {"choice draw scores high dice", {6, 6, 4, 4, 4}, Only({CatChoice}), 2, Scores(CatChoice)},

    // Three of a kind.
    {"the two others are thrown", {3, 3, 3, 1, 5}, AllOpen, 1, Returns({4, 5})},
    {"the three's upper category", {3, 1, 3, 5, 3}, Only({CatThrees, CatChoice}), 1, Returns({2, 4})},
    {"upper ladder", {3, 3, 3, 1, 5}, Only({CatFives, CatChoice}), 1, Returns({1, 2, 3, 4})},
    {"large straight keeps one three and the others", {3, 3, 3, 1, 5}, Only({CatLargeStraight}), 1, Returns({1, 2})},
    {"small-straight trim with a 1 drops 5s and 6s", {3, 3, 3, 1, 5}, Only({CatSmallStraight}), 1, Returns({1, 2, 5})},
    {"choice draw", {4, 4, 4, 1, 2}, Only({CatChoice}), 1, Returns({4, 5})},

    // Two pairs.
    {"full house: the fifth die is thrown", {2, 2, 5, 5, 6}, AllOpen, 1, Returns({5})},
    {"higher pair's category first", {2, 2, 5, 5, 6}, Only({CatFives, CatTwos}), 1, Returns({1, 2, 5})},
    {"then the lower pair's", {2, 2, 5, 5, 6}, Only({CatTwos, CatChoice}), 1, Returns({3, 4, 5})},
    {"upper ladder", {2, 2, 5, 5, 6}, Only({CatSixes, CatChoice}), 1, Returns({1, 2, 3, 4})},
    {"large straight: one of each pair", {2, 2, 5, 5, 6}, Only({CatLargeStraight}), 1, Returns({1, 3})},
    {"small straight with a 1", {1, 1, 4, 4, 3}, Only({CatSmallStraight}), 1, Returns({1, 3})},
    {"yacht: the higher pair stays", {3, 3, 5, 5, 6}, Only({CatYacht, CatChoice}), 1, Returns({1, 2, 5})},
    {"choice draw", {2, 2, 5, 5, 6}, Only({CatChoice}), 1, Returns({1, 2})},

    // One pair.
    {"the pair's category: three thrown", {2, 2, 3, 5, 6}, AllOpen, 1, Returns({3, 4, 5})},
    {"large straight before the ladder", {2, 2, 3, 5, 6}, Only({CatLargeStraight, CatOnes}), 1, Returns({1})},
    {"large-straight trim drops both 6s", {6, 4, 5, 6, 1}, Only({CatLargeStraight}), 1, Returns({1, 4})},
    {"small-straight trim keeps the 1 and the 4", {6, 4, 5, 6, 1}, Only({CatSmallStraight}), 1, Returns({1, 3, 4})},
    {"upper ladder", {2, 2, 3, 5, 6}, Only({CatOnes, CatChoice}), 1, Returns({1, 2, 3, 4, 5})},
    {"yacht: the pair stays", {2, 2, 3, 5, 6}, Only({CatYacht, CatChoice}), 1, Returns({3, 4, 5})},
    {"choice draw", {2, 2, 3, 5, 6}, Only({CatChoice}), 1, Returns({1, 2, 3})},

    // No pattern.
    {"large straight: the 1 goes when a 6 shows", {1, 2, 3, 5, 6}, AllOpen, 1, Returns({1})},
    {"small straight: the 6 wins over the 1", {1, 2, 3, 5, 6}, AllBut({CatLargeStraight}), 1, Returns({1, 2})},
    {"small straight on the other shape", {1, 2, 4, 5, 6}, AllBut({CatLargeStraight}), 2, Returns({1, 2})},
    {"upper ladder", {1, 2, 3, 5, 6}, Only({CatFives, CatChoice, CatYacht}), 1, Returns({1, 2, 3, 5})},
    {"yacht: only die 5 stays", {1, 2, 3, 5, 6}, Only({CatYacht, CatChoice}), 1, Returns({1, 2, 3, 4})},
    {"choice draw", {1, 2, 3, 5, 6}, Only({CatChoice}), 2, Returns({1, 2, 3})},
};
// clang-format on

// clang-format off
const DecisionCase ChoiceCases[] = {
    {"yacht: upper of f after four of a kind", {5, 5, 5, 5, 5}, Only({CatTwos, CatSixes}), 3, Scores(CatTwos)},
    {"yacht: four of a kind second", {4, 4, 4, 4, 4}, AllBut({CatYacht}), 3, Scores(CatFourOfAKind)},
    {"yacht: choice before the straights", {6, 6, 6, 6, 6}, Only({CatFullHouse, CatChoice, CatSmallStraight, CatLargeStraight}), 3, Scores(CatChoice)},
    {"four of a kind: choice", {6, 6, 2, 6, 6}, Only({CatTwos, CatChoice, CatYacht}), 3, Scores(CatChoice)},
    {"four of a kind: F from the marked dice, not die 1", {2, 5, 5, 5, 5}, Only({CatTwos, CatFives}), 3, Scores(CatFives)},
    {"large straight, then small", {1, 2, 3, 4, 5}, AllBut({CatLargeStraight}), 3, Scores(CatSmallStraight)},
    {"large straight: no repeated face, Ones", {1, 2, 3, 4, 5}, Only({CatOnes, CatTwos}), 3, Scores(CatOnes)},
    {"small straight: upper categories from M up", {2, 3, 4, 5, 5}, Only({CatSixes, CatChoice, CatOnes}), 3, Scores(CatSixes)},
    {"small straight without a repeat: choice", {1, 3, 4, 5, 6}, Only({CatSixes, CatChoice}), 3, Scores(CatChoice)},
    {"full house: the three before the pair", {3, 3, 3, 4, 4}, Only({CatThrees, CatFours}), 3, Scores(CatThrees)},
    {"full house: the pair before choice", {3, 3, 3, 4, 4}, Only({CatFours, CatChoice}), 3, Scores(CatFours)},
    {"three of a kind: choice before small straight", {4, 4, 4, 1, 2}, Only({CatSmallStraight, CatChoice}), 3, Scores(CatChoice)},
    {"three of a kind: Threes before small straight", {4, 4, 4, 1, 2}, Only({CatSmallStraight, CatThrees}), 3, Scores(CatThrees)},
    {"two pairs: the lower pair first", {2, 2, 6, 6, 5}, Only({CatTwos, CatSixes}), 3, Scores(CatTwos)},
    {"two pairs: small straight after Fours", {2, 2, 6, 6, 5}, Only({CatSmallStraight, CatFours, CatFives}), 3, Scores(CatFours)},
    {"pair: choice", {2, 3, 2, 5, 6}, Only({CatOnes, CatChoice}), 3, Scores(CatChoice)},
    {"pair: 0 in Twos before Threes and Fives", {1, 1, 3, 4, 5}, Only({CatTwos, CatThrees, CatFives}), 3, Scores(CatTwos)},
    {"no pattern: Ones first", {1, 2, 4, 5, 6}, Only({CatOnes, CatChoice}), 3, Scores(CatOnes)},
    {"no pattern: Sixes before choice", {1, 2, 4, 5, 6}, Only({CatYacht, CatChoice, CatSixes}), 3, Scores(CatSixes)},
    {"no pattern: small straight before Fives", {1, 2, 3, 5, 6}, Only({CatFives, CatSmallStraight}), 3, Scores(CatSmallStraight)},
    {"no pattern: the last open category", {1, 2, 3, 5, 6}, Only({CatYacht}), 3, Scores(CatYacht)},
};
// clang-format on

class Keeping : public testing::TestWithParam<DecisionCase> {};
// A fixture of its own, because GoogleTest runs every TEST_P of a fixture with every table
// instantiated for it. Sharing one class would send both tables through both tests.
class Choosing : public testing::TestWithParam<DecisionCase> {};

// Checks the outcome and then that the marks agree with it. For 2 2 3 5 6 on an open sheet, dice
// 3, 4 and 5 go back, so Keep must be set at indexes 0 and 1 and zero at 2 to 4.
void CheckCase(const DecisionCase& c) {
  SCOPED_TRACE(Describe(c));
  ComputerDecision d = DecideAfterRoll(Dice(c.Faces), c.Open, c.Roll);
  EXPECT_EQ(OutcomeOf(d), c.Expected);
  // A rule sends back exactly the dice it left unmarked.
  if (d.Action == ComputerDecision::Return)
    for (int i = 0; i < NumDice; ++i) {
      // Returned counts dice from 1 while Keep is indexed from 0, hence i + 1.
      bool returned = std::find(d.Returned.begin(), d.Returned.end(), i + 1) != d.Returned.end();
      // Comparing the two conditions catches both errors: a marked die that is sent back, and an
      // unmarked die that stays.
      EXPECT_EQ(d.Marks.Keep[i] == 0, returned) << "die " << i + 1;
    }
}

TEST_P(Keeping, DecidesAsTheRuleSays) { CheckCase(GetParam()); }
TEST_P(Choosing, ScoresTheFirstOpenOfTheList) { CheckCase(GetParam()); }

// Each row becomes a separate test, so one failing rule does not hide the rows after it.
INSTANTIATE_TEST_SUITE_P(AfterRollsOneAndTwo, Keeping, testing::ValuesIn(KeepingCases));
INSTANTIATE_TEST_SUITE_P(AfterRollThree, Choosing, testing::ValuesIn(ChoiceCases));

// The pattern tests on their own, for the marks they leave behind.
using TestFn = bool (*)(DiceView&);
// The marks are checked whether or not the pattern is found, since a failed test may leave some
// behind on purpose: 3 3 3 5 6 is no full house, yet its three stays marked.
struct PatternCase {
  const char* Why;
  TestFn Test;
  std::vector<int> Faces;
  bool Found;
  std::vector<int> Marked; // dice 1 to 5 with Keep 1 afterwards
  // The lower paired face, then the higher, with 0 for a pair not found. Rows that omit them
  // expect 0, so they also check that the other tests leave these fields alone.
  int PairFace1 = 0, PairFace2 = 0;
};

// clang-format off
const PatternCase PatternCases[] = {
    {"five equal dice are no four of a kind", FindFourOfAKind, {6, 6, 6, 6, 6}, false, {}},
    {"five equal dice are no full house", FindFullHouse, {6, 6, 6, 6, 6}, false, {}},
    {"four of a kind marks the four", FindFourOfAKind, {3, 5, 5, 5, 5}, true, {2, 3, 4, 5}},
    {"a large straight needs each face once", FindLargeStraight, {2, 3, 4, 5, 5}, false, {}},
    {"large straight from 2", FindLargeStraight, {6, 2, 5, 3, 4}, true, {}},
    {"small straight: one die per face", FindSmallStraight, {3, 4, 4, 5, 6}, true, {1, 2, 4, 5}},
    {"small straight: overlapping runs mark each face once", FindSmallStraight, {1, 2, 3, 4, 5}, true, {1, 2, 3, 4, 5}},
    {"small straight absent: everything unmarked", FindSmallStraight, {1, 1, 1, 5, 6}, false, {}},
    {"full house without a pair leaves the three marked", FindFullHouse, {3, 3, 3, 5, 6}, false, {1, 2, 3}},
    {"full house marks the three only", FindFullHouse, {2, 5, 2, 5, 2}, true, {1, 3, 5}},
    {"two pairs: lower face first", FindTwoPairs, {5, 2, 5, 2, 6}, true, {1, 2, 3, 4}, 2, 5},
    {"one pair stays marked with its face", FindTwoPairs, {2, 4, 2, 5, 6}, false, {1, 3}, 2, 0},
    {"a three is not a pair", FindPair, {4, 4, 4, 1, 2}, false, {}},
};
// clang-format on

TEST(ComputerPatterns, LeaveTheirMarks) {
  for (const PatternCase& c : PatternCases) {
    SCOPED_TRACE(c.Why);
    // A fresh view for each row, as the tests write into it. Only the small-straight rows then get
    // every die marked beforehand: 1 1 1 5 6 must end with no marks, which proves that this test
    // clears old ones.
    DiceView d = Dice(c.Faces);
    // Stale marks on every die show which tests unmark and which only add.
    if (c.Test == FindSmallStraight)
      for (int16_t& k : d.Keep) k = 1;
    // This call changes d, so it has to come before the marks and pair faces are read below.
    EXPECT_EQ(c.Test(d), c.Found);
    std::vector<int> marked;
    // Walks the dice in ascending order, which is why the Marked lists in the table must be
    // ascending too.
    for (int i = 0; i < NumDice; ++i)
      if (d.Keep[i]) marked.push_back(i + 1);
    EXPECT_EQ(marked, c.Marked);
    EXPECT_EQ(d.PairFace1, c.PairFace1);
    EXPECT_EQ(d.PairFace2, c.PairFace2);
  }
}

// Most of these hands satisfy more than one pattern, so the results pin down the order of the
// chain. 5 4 3 2 1 also contains a small straight, and 1 1 6 6 6 also contains a pair.
TEST(ComputerPatterns, ChainStopsAtTheFirstThatHolds) {
  struct {
    std::vector<int> Faces;
    Pattern Expected;
  } cases[] = {
      {{4, 4, 4, 4, 4}, Pattern::Yacht},         {{4, 4, 1, 4, 4}, Pattern::FourOfAKind},
      {{5, 4, 3, 2, 1}, Pattern::LargeStraight}, {{6, 5, 4, 3, 3}, Pattern::SmallStraight},
      {{1, 1, 6, 6, 6}, Pattern::FullHouse},     {{1, 2, 6, 6, 6}, Pattern::ThreeOfAKind},
      {{1, 1, 2, 2, 6}, Pattern::TwoPairs},      {{1, 1, 2, 3, 6}, Pattern::Pair},
      {{1, 2, 4, 5, 6}, Pattern::None},
  };
  for (auto& c : cases) {
    DiceView d = Dice(c.Faces);
    EXPECT_EQ(FindPattern(d), c.Expected)
        << c.Faces[0] << c.Faces[1] << c.Faces[2] << c.Faces[3] << c.Faces[4];
  }
}

// Rules that read marks set by a test before them: entered with other marks, they decide
// otherwise, which is why the chain must run the tests in their order.
TEST(ComputerRules, RulesReadTheMarksTheTestsLeft) {
  DiceView d = Dice({5, 5, 5, 2, 2});
  // Called for its effect on d as much as for its result: it marks dice 1 to 3. The plan then
  // throws the unmarked twos, even though Twos is the open category.
  ASSERT_TRUE(FindFullHouse(d));
  EXPECT_EQ(OutcomeOf(PlanFullHouse(d, Only({CatTwos, CatChoice}))), Returns({4, 5}));

  // The no-pair full-house test leaves the three marked for the three-of-a-kind rule.
  DiceView t = Dice({3, 1, 3, 5, 3});
  // The result is false, but dice 1, 3 and 5 are now marked, and the next call depends on that to
  // send back 2 and 4.
  ASSERT_FALSE(FindFullHouse(t));
  EXPECT_EQ(OutcomeOf(PlanThreeOfAKind(t, AllOpen)), Returns({2, 4}));

  // The small-straight test's run marks are what goes back for a large straight.
  DiceView s = Dice({4, 3, 2, 1, 3});
  // The run 1 to 4 is marked on the first four dice. The second 3, die 5, is left unmarked and so
  // is the one thrown.
  ASSERT_TRUE(FindSmallStraight(s));
  EXPECT_EQ(OutcomeOf(PlanSmallStraight(s, AllOpen)), Returns({5}));
}

TEST(ComputerRules, NoPatternUnmarksOneDieOfEachPair) {
  // Reached only with five different faces from the chain; the rule itself still thins out pairs.
  EXPECT_EQ(OutcomeOf(PlanNoPattern(Dice({1, 2, 5, 5, 6}), AllOpen)), Returns({1, 3}));
  // Without a 6 beside a 1, only the pair is thinned, and its first die goes. In the hand above,
  // die 1 goes because a 6 shows and die 3 because it is the first five.
  EXPECT_EQ(OutcomeOf(PlanNoPattern(Dice({2, 2, 3, 4, 5}), AllOpen)), Returns({1}));
}

// With no category to aim at, neither the keeping rules nor the choice lists may invent an action,
// so all three rolls are tried.
TEST(ComputerRules, NothingOpenMeansNoDecision) {
  SheetView none;
  for (int roll = 1; roll <= 3; ++roll)
    EXPECT_EQ(DecideAfterRoll(Dice({1, 2, 3, 5, 6}), none, roll).Action, ComputerDecision::Nothing);
}

TEST(ComputerRules, SameDiceSameDecision) {
  // Stale marks from an earlier roll must not change the decision.
  std::vector<std::vector<int>> faces = {
      {2, 2, 5, 5, 6}, {6, 4, 5, 6, 1}, {3, 3, 3, 1, 5}, {1, 2, 3, 5, 6}};
  for (const auto& f : faces)
    for (int roll = 1; roll <= 3; ++roll) {
      DiceView clean = Dice(f);
      DiceView stale = clean;
      for (int16_t& k : stale.Keep) k = 1;
      // Misleading on purpose: for 2 2 5 5 6 the right faces are 2 and 5, so a rule that used
      // these leftovers would aim at the wrong dice.
      stale.PairFace1 = 6;
      stale.PairFace2 = 1;
      ComputerDecision a = DecideAfterRoll(clean, AllOpen, roll);
      ComputerDecision b = DecideAfterRoll(stale, AllOpen, roll);
      EXPECT_EQ(OutcomeOf(a), OutcomeOf(b));
      // Compared separately because OutcomeOf drops the marks, and a scoring decision would
      // otherwise hide a difference in them.
      EXPECT_EQ(a.Marks, b.Marks);
    }
}

// Every decision the keeping rules can reach leaves a die in the cup or scores: over all dice
// and a spread of sheets the computer never stands still with an empty cup.
TEST(ComputerRules, EveryKeepingDecisionScoresOrThrows) {
  // Each bit of mask is one category. Starting at 1 keeps at least one category open, without
  // which the demand for a score after roll three could not be met. The step of 37 samples the
  // sheets, since every one with every hand would take far longer.
  for (int mask = 1; mask < (1 << NumCategories); mask += 37) {
    SheetView open;
    // Bit c - 1 stands for category c. Mask 38 is binary 100110, which opens categories 2, 3 and
    // 6.
    for (int c = 1; c <= NumCategories; ++c) open.Open[c] = (mask >> (c - 1)) & 1;
    // 7776 is 6 to the fifth power, one number for each ordered throw of five dice.
    for (int n = 0; n < 7776; ++n) {
      std::vector<int> f;
      // Reads n as base-6 digits, lowest first, and adds 1 to each. For n = 8 the digits are 2, 1,
      // 0, 0, 0, giving the faces 3 2 1 1 1.
      for (int i = 0, v = n; i < NumDice; ++i, v /= 6) f.push_back(v % 6 + 1);
      ComputerDecision d = DecideAfterRoll(Dice(f), open, 1);
      // The mask and n in the message are enough to rebuild the failing sheet and hand.
      ASSERT_TRUE(d.Action == ComputerDecision::Score || !d.Returned.empty()) << mask << " " << n;
      if (d.Action == ComputerDecision::Score) { ASSERT_TRUE(open.IsOpen(d.Category)); }
      // Builds the dice again from f, so the decision after roll three starts without marks from
      // the one above.
      ComputerDecision last = DecideAfterRoll(Dice(f), open, 3);
      // No throw is left after the third roll, so scoring is the only valid action, even if the
      // open category earns nothing.
      ASSERT_EQ(last.Action, ComputerDecision::Score);
      ASSERT_TRUE(open.IsOpen(last.Category));
    }
  }
}

} // namespace
