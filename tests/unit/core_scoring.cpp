// The value of each category for five dice, including the rules players take for mistakes.
#include "core/state.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  int16_t Faces[5];
  int Category;
  int Value;
};

// Four of a kind and full house score the sum of all five dice: 2, 2, 2, 2, 5 gives 13 and 3, 3,
// 3, 5, 5 gives 19. Five equal dice count as four of a kind but not as a full house. A small
// straight needs four faces in a row in any order, so 1, 2, 3, 5, 6 gives 0.
const Case Cases[] = {
    {{3, 3, 3, 5, 5}, CatFullHouse, 19},     {{3, 3, 3, 5, 5}, CatFourOfAKind, 0},
    {{3, 3, 3, 5, 5}, CatThrees, 9},         {{3, 3, 3, 5, 5}, CatFives, 10},
    {{3, 3, 3, 5, 5}, CatChoice, 19},        {{6, 6, 6, 6, 6}, CatYacht, 50},
    {{6, 6, 6, 6, 6}, CatFourOfAKind, 30},   {{6, 6, 6, 6, 6}, CatFullHouse, 0},
    {{6, 6, 6, 6, 6}, CatSixes, 30},         {{1, 1, 1, 1, 1}, CatYacht, 50},
    {{1, 1, 1, 1, 1}, CatOnes, 5},           {{5, 1, 3, 2, 4}, CatLargeStraight, 30},
    {{5, 1, 3, 2, 4}, CatSmallStraight, 15}, {{6, 2, 4, 3, 5}, CatLargeStraight, 30},
    {{6, 2, 4, 3, 5}, CatSmallStraight, 15}, {{1, 2, 3, 4, 6}, CatSmallStraight, 15},
    {{1, 2, 3, 4, 6}, CatLargeStraight, 0},  {{1, 3, 4, 5, 6}, CatSmallStraight, 15},
    {{1, 3, 4, 5, 6}, CatLargeStraight, 0},  {{2, 3, 4, 5, 5}, CatSmallStraight, 15},
    {{2, 3, 4, 5, 5}, CatLargeStraight, 0},  {{1, 2, 3, 5, 6}, CatSmallStraight, 0},
    {{1, 2, 3, 5, 6}, CatLargeStraight, 0},  {{2, 2, 2, 2, 5}, CatFourOfAKind, 13},
    {{2, 2, 2, 2, 5}, CatFullHouse, 0},      {{1, 2, 3, 4, 5}, CatSixes, 0},
    {{2, 2, 4, 4, 4}, CatTwos, 4},           {{2, 2, 4, 4, 4}, CatFours, 12},
    {{6, 5, 6, 5, 6}, CatChoice, 28},        {{1, 1, 2, 2, 3}, CatFullHouse, 0},
};

TEST(CategoryValue, FollowsTheSheetsRules) {
  for (const Case& c : Cases) {
    EXPECT_EQ(CategoryValue(c.Category, c.Faces), c.Value)
        << "category " << c.Category << " for " << c.Faces[0] << c.Faces[1] << c.Faces[2]
        << c.Faces[3] << c.Faces[4];
  }
}

TEST(CategoryValue, BestSheetTotals288) {
  const int16_t yacht[5] = {6, 6, 6, 6, 6}, large[5] = {2, 3, 4, 5, 6}, full[5] = {6, 6, 6, 5, 5};
  // These six give 50 + 30 + 15 + 30 + 28 + 30 = 183. The number categories add 5 * (1 + 2 + 3 + 4
  // + 5 + 6) = 105, which makes 288.
  int total = CategoryValue(CatYacht, yacht) + CategoryValue(CatLargeStraight, large) +
              CategoryValue(CatSmallStraight, large) + CategoryValue(CatFourOfAKind, yacht) +
              CategoryValue(CatFullHouse, full) + CategoryValue(CatChoice, yacht);
  for (int face = 1; face <= 6; ++face) {
    const int16_t same[5] = {int16_t(face), int16_t(face), int16_t(face), int16_t(face),
                             int16_t(face)};
    // The number categories run downwards from CatOnes, so face 6 is found at CatOnes - 5.
    total += CategoryValue(CatOnes - (face - 1), same);
  }
  EXPECT_EQ(total, 288);
}

TEST(GameRandom, StandardLinearCongruentialRule) {
  GameRandom r;
  // From state 1 the first step gives 22695478, and dividing by 65536 leaves 346 as the whole
  // part.
  r.Seed(1);
  // state * 22695477 + 1, bits 16 to 30: the first draws after seeding with 1.
  EXPECT_EQ(r.Next(), 346);
  EXPECT_EQ(r.Next(), 130);
  EXPECT_EQ(r.Next(), 10982);
  r.Seed(1);
  for (int i = 0; i < 1000; ++i) {
    // Range counts from 1 and includes its upper bound, so a result can serve directly as a die
    // face or a place number.
    int v = r.Range(20);
    ASSERT_GE(v, 1);
    ASSERT_LE(v, 20);
  }
}

} // namespace
