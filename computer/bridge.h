// Carries the dice and the computer's sheet between the game window and the plain rules.
#pragma once

#include "computer/rules.h"
#include "core/yacht_window.h"

namespace computer {

inline DiceView ReadDice(const TYachtWindow& w) {
  DiceView v;
  for (int i = 0; i < NumDice; ++i) {
    v.Face[i] = w.Dice[i + 1].Face;
    v.Keep[i] = w.Dice[i + 1].Keep;
  }
  v.PairFace1 = w.Dice[1].PairFace1;
  v.PairFace2 = w.Dice[1].PairFace2;
  return v;
}

inline void WriteMarks(TYachtWindow& w, const DiceView& v) {
  for (int i = 0; i < NumDice; ++i) w.Dice[i + 1].Keep = v.Keep[i];
  w.Dice[1].PairFace1 = v.PairFace1;
  w.Dice[1].PairFace2 = v.PairFace2;
}

// The computer always plays seat 0.
inline SheetView ReadOpen(const TYachtWindow& w) { return SheetView::FromSheet(w.ScoreSheets[0]); }

// The pattern tests in their order, run on the window's dice: the marks of every test run stay
// on the dice, as the keeping and choice rules expect them.
inline Pattern FindPatternOnWindow(TYachtWindow& w) {
  DiceView v = ReadDice(w);
  Pattern p = FindPattern(v);
  WriteMarks(w, v);
  return p;
}

// The keeping rule of the pattern, decided and carried out on the window.
void PlanOnWindow(TYachtWindow& w, Pattern pattern);

// Tells the decision observer, if any; call it before the decision is carried out.
void TraceDecision(const TYachtWindow& w, const ComputerDecision& d);

} // namespace computer
