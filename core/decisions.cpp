// The telling of the seats' decisions: a plain record read off the window's state.
#include "core/decisions.h"
#include "core/yacht_window.h"

#include <cstring>
#include <utility>

namespace play {

namespace {
// Tell copies the window's state into a Decision and hands it to the one observer kept here, or
// returns at once when none is installed. The local static is built on the first call, so
// installing an observer doesn't depend on start-up order.
DecisionObserver& Observer() {
  static DecisionObserver observer;
  return observer;
}
} // namespace

void SetDecisionObserver(DecisionObserver observer) { Observer() = std::move(observer); }
bool Watched() { return static_cast<bool>(Observer()); }

void Tell(const TYachtWindow& w, Decision::Kind what, int category) {
  if (!Observer()) return;
  Decision d;
  d.What = what;
  d.FirstSeat = w.GameMode == 0 ? 0 : 1;
  d.LastSeat = w.GameMode == 0 ? 1 : w.GameMode;
  d.Seat = w.CurrentPlayer;
  d.Roll = w.RollCount;
  d.Category = category;
  if (d.Seat >= 0 && d.Seat < NumSeats) {
    const ScoreSheet& sheet = w.ScoreSheets[d.Seat];
    // Row c takes bit c - 1: with only rows 1 and 12 open, Open is 0x801.
    for (int c = 1; c <= NumCategories; ++c)
      if (sheet.Scores[c] == -1) d.Open |= static_cast<uint16_t>(1u << (c - 1));
    d.Scored = sheet.Total;
    d.Name.assign(w.PlayerNames[d.Seat], strnlen(w.PlayerNames[d.Seat], NameSize));
  }
  for (int i = 0; i < NumDice; ++i) {
    d.Faces[i] = w.Dice[i + 1].Face;
    // Dice 1 and 3 out of the cup give Kept 5.
    if (!w.Dice[i + 1].InCup) d.Kept |= static_cast<uint8_t>(1u << i);
  }
  Observer()(d);
}

} // namespace play
