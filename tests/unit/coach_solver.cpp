// Best play: the value of an empty sheet, a second computation by ordered dice that must agree
// everywhere on small sheets, and positions whose best action a player can reason out.
#include "coach/solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>

namespace {

using coach::Action;
using coach::Bit;
using coach::OpenSet;
using coach::Position;

const coach::Solver& TheSolver() {
  static const coach::Solver solver;
  return solver;
}

TEST(CoachSolver, EmptySheetIsWorth176_1010) {
  EXPECT_NEAR(TheSolver().TurnStart(coach::AllOpen), 176.1010, 0.00005);
  EXPECT_EQ(TheSolver().TurnStart(0), 0.0);
}

// Sheets of one category a player can work out by hand.
TEST(CoachSolver, OneCategoryValuesByHand) {
  const coach::Solver& s = TheSolver();
  // Ones: each die ends on a one with chance 1 - (5/6)^3 when every one is kept.
  EXPECT_NEAR(s.TurnStart(Bit(CatOnes)), 5 * (1 - std::pow(5.0 / 6, 3)), 1e-9);
  // Choice: a die thrown last is worth 3.5, so after roll 2 a die keeps 4 and up (worth 4.25
  // then), and after roll 1 it keeps 5 and up: 11/6 + 4/6 * 4.25 a die.
  EXPECT_NEAR(s.TurnStart(Bit(CatChoice)), 5 * (11.0 / 6 + 4.0 / 6 * 4.25), 1e-9);
  // Yacht: 50 times the chance of five alike in three rolls, 0.0460286 by keeping the most alike.
  EXPECT_NEAR(s.TurnStart(Bit(CatYacht)), 50 * 0.0460286, 1e-4);
}

// ---- a second computation: ordered dice, keep masks, one die averaged at a time ---------------

constexpr int Ordered = 6 * 6 * 6 * 6 * 6;

coach::Faces FacesOf(int code) {
  coach::Faces f{};
  for (int i = 0; i < NumDice; ++i, code /= 6) f[i] = code % 6 + 1;
  return f;
}

int Points(int category, const coach::Faces& f) {
  int16_t faces[NumDice];
  for (int i = 0; i < NumDice; ++i) faces[i] = static_cast<int16_t>(f[i]);
  return CategoryValue(category, faces);
}

using Table = std::vector<double>; // one value per ordered hand

// For each set of thrown dice (a mask), the value of throwing them from every hand: the
// average over the six faces of one thrown die after another.
std::vector<Table> AveragesOverThrows(const Table& next) {
  std::vector<Table> avg(32);
  avg[0] = next;
  for (int thrown = 1; thrown < 32; ++thrown) {
    int die = std::countr_zero(static_cast<unsigned>(thrown));
    int place = 1;
    for (int i = 0; i < die; ++i) place *= 6;
    const Table& before = avg[thrown & (thrown - 1)];
    avg[thrown].assign(Ordered, 0);
    for (int code = 0; code < Ordered; ++code) {
      int base = code - (code / place % 6) * place;
      double sum = 0;
      for (int face = 0; face < 6; ++face) sum += before[base + face * place];
      avg[thrown][code] = sum / 6;
    }
  }
  return avg;
}

struct BruteForce {
  std::map<OpenSet, double> Start{{0, 0.0}};
  // For each open set: the value of every ordered hand after each roll, and of every keep.
  std::map<OpenSet, std::array<Table, 3>> Hands;
  std::map<OpenSet, std::array<std::vector<Table>, 2>> Keeps;

  double Solve(OpenSet open) {
    if (auto it = Start.find(open); it != Start.end()) return it->second;
    std::array<Table, 3> v;
    v[2].assign(Ordered, -1);
    for (int c = 1; c <= NumCategories; ++c) {
      if (!(open & Bit(c))) continue;
      double rest = Solve(open & ~Bit(c));
      for (int code = 0; code < Ordered; ++code)
        v[2][code] = std::max(v[2][code], Points(c, FacesOf(code)) + rest);
    }
    std::array<std::vector<Table>, 2> keeps;
    for (int roll = 1; roll >= 0; --roll) {
      keeps[roll] = AveragesOverThrows(v[roll + 1]);
      v[roll] = v[2];
      for (int thrown = 1; thrown < 32; ++thrown)
        for (int code = 0; code < Ordered; ++code)
          v[roll][code] = std::max(v[roll][code], keeps[roll][thrown][code]);
    }
    double start = AveragesOverThrows(v[0])[31][0];
    Hands[open] = v;
    Keeps[open] = keeps;
    return Start[open] = start;
  }
};

TEST(CoachSolver, AgreesWithOrderedDiceOnSmallSheets) {
  const coach::Solver& s = TheSolver();
  const std::vector<std::vector<int>> sheets = {
      {CatYacht, CatFourOfAKind, CatOnes},
      {CatLargeStraight, CatSmallStraight, CatFullHouse},
      {CatSixes, CatTwos, CatChoice},
      {CatFives, CatFours, CatThrees},
  };
  for (const auto& rows : sheets) {
    BruteForce brute;
    OpenSet all = 0;
    for (int c : rows) all |= Bit(c);
    brute.Solve(all);
    // Every smaller sheet at the start of a turn, and every position of the whole one.
    for (OpenSet open = 1; open <= all; ++open) {
      if ((open & all) != open) continue;
      ASSERT_NEAR(s.TurnStart(open), brute.Start.at(open), 1e-9) << "open " << open;
    }
    {
      const OpenSet open = all;
      const auto& hands = brute.Hands.at(open);
      const auto& keeps = brute.Keeps.at(open);
      for (int roll = 1; roll <= 3; ++roll) {
        for (int code = 0; code < Ordered; ++code) {
          Position p{open, roll, FacesOf(code)};
          std::vector<coach::Choice> choices = s.Choices(p);
          ASSERT_EQ(choices.size(), coach::Rows(open).size() + (roll < 3 ? 31u : 0u));
          for (const coach::Choice& c : choices) {
            double expected;
            if (c.What.What == Action::Score) {
              expected =
                  Points(c.What.Category, p.Dice) + brute.Start.at(open & ~Bit(c.What.Category));
            } else {
              expected = keeps[roll - 1][~c.What.Kept & 31][code];
            }
            ASSERT_NEAR(c.Value, expected, 1e-9)
                << "open " << open << " roll " << roll << " hand " << code;
          }
          ASSERT_NEAR(s.Best(p).Value, hands[roll - 1][code], 1e-9);
        }
      }
    }
  }
}

// ---- positions a player can reason out --------------------------------------------------------

Action Keep(std::initializer_list<int> dice) {
  uint8_t mask = 0;
  for (int d : dice) mask |= static_cast<uint8_t>(1 << (d - 1));
  return Action::KeepDice(mask);
}

struct Reasoned {
  const char* Why;
  Position Where;
  Action Best;
};

TEST(CoachSolver, BestActionsAPlayerCanReasonOut) {
  const OpenSet onesAndLarge = Bit(CatOnes) | Bit(CatLargeStraight);
  const Reasoned cases[] = {
      {"a Yacht thrown with Yacht open is scored at once",
       {coach::AllOpen, 1, {4, 4, 4, 4, 4}},
       Action::ScoreIn(CatYacht)},
      {"a straight after roll 3 goes where it scores 30",
       {onesAndLarge, 3, {5, 3, 1, 4, 2}},
       Action::ScoreIn(CatLargeStraight)},
      {"no straight: one point in Ones keeps the straight's chance",
       {onesAndLarge, 3, {6, 4, 3, 2, 1}},
       Action::ScoreIn(CatOnes)},
      {"only Sixes: keep the sixes", {Bit(CatSixes), 1, {2, 6, 3, 6, 1}}, Keep({2, 4})},
      {"only Choice after roll 2: keep four and up",
       {Bit(CatChoice), 2, {6, 3, 4, 1, 5}},
       Keep({1, 3, 5})},
      {"only Choice after roll 1: keep five and up",
       {Bit(CatChoice), 1, {6, 3, 4, 1, 5}},
       Keep({1, 5})},
      {"only Yacht: keep the three alike", {Bit(CatYacht), 1, {5, 2, 2, 6, 2}}, Keep({2, 3, 5})},
      {"two pairs alike in worth: the earlier dice",
       {Bit(CatYacht), 2, {3, 5, 3, 5, 1}},
       Keep({1, 3})},
      {"only Yacht after roll 3: there is nothing else",
       {Bit(CatYacht), 3, {1, 2, 3, 4, 5}},
       Action::ScoreIn(CatYacht)},
  };
  for (const Reasoned& c : cases) {
    coach::Choice best = TheSolver().Best(c.Where);
    EXPECT_EQ(best.What, c.Best) << c.Why;
    EXPECT_EQ(TheSolver().LossOf(c.Where, c.Best), 0.0) << c.Why;
  }
}

TEST(CoachSolver, PointsLostByABadChoice) {
  const coach::Solver& s = TheSolver();
  // Five ones with Yacht and Ones open: Ones takes 5 where Yacht takes 50, and leaves the
  // harder category for later.
  Position p{Bit(CatYacht) | Bit(CatOnes), 3, {1, 1, 1, 1, 1}};
  double loss = 45 + s.TurnStart(Bit(CatOnes)) - s.TurnStart(Bit(CatYacht));
  EXPECT_NEAR(s.LossOf(p, Action::ScoreIn(CatOnes)), loss, 1e-9);
  EXPECT_NEAR(loss, 45 + 2.1065 - 2.3014, 1e-3);
  // Throwing a Yacht back after roll 1 with only Yacht open gives away all but the chance of
  // throwing it again.
  Position yacht{Bit(CatYacht), 1, {2, 2, 2, 2, 2}};
  EXPECT_NEAR(s.Best(yacht).Value, 50, 1e-12);
  EXPECT_GT(s.LossOf(yacht, Action::KeepDice(0)), 47);
  // Keeping all five is worth the next roll's best; not allowed after roll 3.
  EXPECT_NEAR(s.ValueOf(yacht, Action::KeepDice(31)), 50, 1e-12);
  EXPECT_EQ(s.ValueOf(Position{Bit(CatYacht), 3, {2, 2, 2, 2, 2}}, Action::KeepDice(1)), -1);
  EXPECT_EQ(s.ValueOf(yacht, Action::ScoreIn(CatOnes)), -1);
}

} // namespace
