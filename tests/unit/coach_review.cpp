// The coach's record of a game: decisions judged where they were made, a taken-back score
// forgotten, and the summary's costliest decisions.
#include "coach/review.h"

#include <gtest/gtest.h>

namespace {

using coach::Action;
using play::Decision;

// The static local is built on the first call and then shared, so the solver is set up only once
// in this program.
const coach::Solver& TheSolver() {
  static const coach::Solver solver;
  return solver;
}

Decision Made(Decision::Kind what, int seat, int roll, std::array<int16_t, NumDice> faces,
              uint16_t open, int scored, int category = 0, uint8_t kept = 0) {
  Decision d;
  d.What = what;
  d.FirstSeat = 1;
  d.LastSeat = 2;
  d.Seat = seat;
  d.Roll = roll;
  d.Faces = faces;
  d.Open = open;
  d.Scored = scored;
  d.Category = category;
  d.Kept = kept;
  return d;
}

// One review takes every decision in order, so each step relies on the ones before it.
TEST(CoachReview, JudgesForgetsAndSumsUp) {
  coach::Review review(TheSolver());
  review.Take(Made(Decision::NewGame, 1, 0, {}, coach::AllOpen, 0));
  const uint16_t all = coach::AllOpen;

  // Seat 1 throws a Yacht and scores it in Ones, then takes that back and scores Yacht.
  review.Take(Made(Decision::Rolled, 1, 1, {3, 3, 3, 3, 3}, all, 0));
  ASSERT_TRUE(review.Advice());
  EXPECT_EQ(review.Advice()->Best, Action::ScoreIn(CatYacht));
  auto bad = review.Take(Made(Decision::Score, 1, 1, {3, 3, 3, 3, 3}, all, 0, CatOnes));
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->At.Turn, 1);
  // Five threes score nothing in Ones against 50 in Yacht. Keeping Yacht open for later wins back
  // only a little of that.
  EXPECT_GT(bad->Loss(), 40);
  EXPECT_FALSE(review.Current());
  // The open set is the one left after the score, already without Ones. Taking it back must drop
  // the judged decision and bring back the position after roll 1.
  review.Take(
      Made(Decision::Withdraw, 1, 0, {3, 3, 3, 3, 3}, all & ~coach::Bit(CatOnes), 0, CatOnes));
  EXPECT_TRUE(review.Decisions().empty());
  ASSERT_TRUE(review.Current());
  EXPECT_EQ(review.Current()->Where.Roll, 1);
  auto good = review.Take(Made(Decision::Score, 1, 1, {3, 3, 3, 3, 3}, all, 0, CatYacht));
  EXPECT_NEAR(good->Loss(), 0, 1e-12);
  EXPECT_NEAR(good->ValueChosen, 50 + TheSolver().TurnStart(all & ~coach::Bit(CatYacht)), 1e-9);

  // Seat 2 gives points away three times; seat 1's next turn starts from its 50 points.
  const uint16_t noYacht = all & ~coach::Bit(CatYacht);
  // Read with the first die as bit 0, the mask keeps the second and third sixes and throws the
  // first six again.
  auto small = review.Take(Made(Decision::Keep, 2, 1, {6, 6, 6, 1, 2}, all, 0, 0, 0b00110));
  auto big = review.Take(Made(Decision::Score, 2, 2, {6, 6, 6, 6, 6}, all, 0, CatOnes));
  auto mid = review.Take(
      Made(Decision::Score, 2, 3, {1, 2, 3, 4, 5}, all & ~coach::Bit(CatOnes), 6, CatChoice));
  auto none =
      review.Take(Made(Decision::Score, 1, 3, {6, 6, 6, 6, 1}, noYacht, 50, CatFourOfAKind));
  EXPECT_EQ(none->At.Turn, 2);
  // ValueBest includes the points already on the sheet, while the solver counts only those still
  // to come, so the 50 comes off first.
  EXPECT_NEAR(none->ValueBest - none->At.Scored, TheSolver().Best(none->At.Where).Value, 1e-12);
  // The summary checks below need this strict order, and the rolls 2, 3 and 1 then tell the three
  // decisions apart.
  ASSERT_GT(big->Loss(), mid->Loss());
  ASSERT_GT(mid->Loss(), small->Loss());
  ASSERT_GT(small->Loss(), 0.005);

  auto summary = review.Summary();
  ASSERT_EQ(summary.size(), 2u);
  EXPECT_EQ(summary[0].Seat, 1);
  // The total is the score passed with the seat's last decision plus the points of that decision:
  // 6 + 6 + 6 + 6 + 1 = 25.
  EXPECT_EQ(summary[0].Total, 50 + 25);
  // The withdrawn Ones score is not counted.
  EXPECT_EQ(summary[0].Decisions, 2);
  EXPECT_TRUE(summary[0].Costliest.empty() || summary[0].Costliest[0].Loss() > 0.005);
  EXPECT_NEAR(summary[1].Lost, big->Loss() + mid->Loss() + small->Loss(), 1e-9);
  EXPECT_NEAR(summary[1].Expected, TheSolver().TurnStart(all) - summary[1].Lost, 1e-9);
  EXPECT_EQ(summary[1].Total, 6 + 15);
  ASSERT_EQ(summary[1].Costliest.size(), 3u);
  EXPECT_EQ(summary[1].Costliest[0].At.Where.Roll, 2);
  EXPECT_EQ(summary[1].Costliest[1].At.Where.Roll, 3);
  EXPECT_EQ(summary[1].Costliest[2].At.Where.Roll, 1);

  review.Take(Made(Decision::NewGame, 1, 0, {}, all, 0));
  EXPECT_TRUE(review.Decisions().empty());
}

} // namespace
