// The plain records of a game: score sheets, dice, table places and top-ten records, and the
// fixed numbers of the board that every subsystem shares.
#pragma once

#include <cstdint>

using Flag = uint16_t; // 0 or 1

constexpr int NumCategories = 12;
constexpr int NumSeats = 5;  // seat 0 is the computer, seats 1 to 4 are people
constexpr int NumDice = 5;   // dice in play
constexpr int DiceRoom = 10; // room for ten dice
constexpr int NumPlaces = 20;
constexpr int NameSize = 9; // at most 8 characters and a zero

// Categories, numbered as the score sheet lists them top to bottom.
enum Category : int16_t {
  CatYacht = 1,
  CatLargeStraight,
  CatSmallStraight,
  CatFourOfAKind,
  CatFullHouse,
  CatSixes,
  CatFives,
  CatFours,
  CatThrees,
  CatTwos,
  CatOnes,
  CatChoice,
};

struct ScoreSheet {
  int16_t Scores[NumCategories + 1]; // indexed 1 to 12; -1 = open
  int16_t Total;
};

struct Die {
  int16_t Face;
  int16_t Place;
  Flag InCup;
  int16_t Keep;
  int16_t PairFace1;
  int16_t PairFace2;
};

struct TablePlace {
  int16_t X;
  int16_t Y;
  Flag Occupied;
};

struct TopScoreRecord {
  char Name[NameSize];
  int16_t Score; // in record 0, the header word
};

// Row top of each category on the sheet (index 1 to 12): 75 + 24 * (c - 1).
constexpr int RowTop(int category) { return 75 + 24 * (category - 1); }
// A click scores a category in the sheet's column, on the 20 pixels of its row from its top.
constexpr int ScoreColumnLeft = 335, ScoreColumnRight = 620, RowHeight = 20;

// The sheet's printed labels (index 1 to 12): each category's name and the rule after it.
struct SheetLabel {
  const char* Text;
  int Length;
};
constexpr SheetLabel SheetLabels[NumCategories + 1] = {
    {"", 0},
    {"Yacht __________", 16},
    {"Large Straight ___", 18},
    {"Small Straight ___", 18},
    {"Four of a Kind __", 17},
    {"Full House _____", 16},
    {"Sixes __________", 16},
    {"Fives __________", 16},
    {"Fours  _________", 16},
    {"Threes  ________", 16},
    {"Twos __________", 15},
    {"Ones __________", 15},
    {"Choice ________", 15},
};

// Where a click takes the cup (bounds included), and where its picture stands at rest: the
// picture is Width() x Height() from the top-left corner, so the column and row on the far
// edges take the click without showing the cup.
struct BoardArea {
  int Left, Top, Right, Bottom;
  bool Contains(int x, int y) const { return x >= Left && x <= Right && y >= Top && y <= Bottom; }
  constexpr int Width() const { return Right - Left; }
  constexpr int Height() const { return Bottom - Top; }
};
constexpr BoardArea CupArea{30, 274, 130, 424};
// A die takes clicks on the DieSize x DieSize pixels from its table place's corner.
constexpr int DieSize = 50;

// The places where a die can land, numbered 1 to 20 (index 0 unused).
constexpr int16_t PlaceCorners[NumPlaces + 1][2] = {
    {0, 0},    {25, 25},   {80, 21},   {155, 29},  {220, 17},  {30, 90},   {95, 76},
    {150, 89}, {210, 87},  {20, 150},  {80, 146},  {145, 164}, {200, 147}, {20, 224},
    {95, 206}, {155, 224}, {230, 207}, {155, 285}, {210, 301}, {150, 344}, {225, 360},
};

// The value of a category for five faces, by the rules of the score sheet.
int CategoryValue(int category, const int16_t faces[5]);

// The game's random numbers: the standard library's linear congruential rule, 0 to 32767.
class GameRandom {
public:
  void Seed(uint16_t seed) { State = seed; }
  int Next() {
    State = State * 22695477u + 1u;
    return static_cast<int>((State >> 16) & 0x7FFF);
  }
  // r * n / 32768 + 1, computed in 32 bits: 1 to n.
  int Range(int n) { return static_cast<int>(static_cast<int32_t>(Next()) * n / 32768 + 1); }
  uint32_t GetState() const { return State; }

private:
  uint32_t State = 0;
};
