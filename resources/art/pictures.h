// The painted pictures of the board, in full colour, before they are reduced to the table.
#pragma once

#include "art.h"

namespace art {

// Where the game puts things on the board; the pictures leave room for them.
namespace board {
constexpr int Width = 632, Height = 434;
constexpr int SheetMinX = 275, SheetMaxX = 301; // the torn edge of the score sheet
constexpr int CupX = 30, CupY = 274;
constexpr int LabelX = 335, FirstRowY = 75, RowStep = 24;
constexpr int ScoreRight = 575;
constexpr int TotalX = 335, TotalY = 375, TotalW = 258, TotalH = 37;
} // namespace board

Image PaintTable();
Image PaintDie();
Image PaintCup();
Image PaintHandOver();

// The text colours the game writes on the sheet, and its pips and roll dots; they go into the
// shared table exactly, so the game's text shows in its own colours.
extern const std::vector<Colour> GameColours;

} // namespace art
