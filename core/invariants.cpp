// The rules of a game in progress: what the cup, the dice, the places and the sheets must agree
// on after every message.
#include "core/invariants.h"

#include "core/yacht_window.h"

// Checks the dice first, then the places, the roll count and the sheets, and answers with the
// first rule broken; outside a game nothing is checked. The dice loop gathers the cup's count and
// the places in use, which the checks after it compare with the window's own records.
std::string CheckInvariants(const TYachtWindow& w) {
  if (!w.GameInProgress) return {};
  int inCup = 0;
  bool onPlace[NumPlaces + 1] = {};
  for (int i = 1; i <= NumDice; ++i) {
    const Die& d = w.Dice[i];
    if (d.InCup) {
      ++inCup;
      if (!w.ToRoll[i]) return "die " + std::to_string(i) + " is in the cup but not to be rolled";
      continue;
    }
    if (d.Place < 1 || d.Place > NumPlaces) return "die " + std::to_string(i) + " lies nowhere";
    if (!w.TablePlaces[d.Place].Occupied)
      return "die " + std::to_string(i) + " lies on a free place";
    // The range check above must come first, as Place indexes both arrays.
    if (onPlace[d.Place]) return "two dice share place " + std::to_string(d.Place);
    onPlace[d.Place] = true;
  }
  if (inCup != w.CupCount)
    return "the cup counts " + std::to_string(w.CupCount) + " dice but holds " +
           std::to_string(inCup);
  // The other direction: a place still marked occupied after its die has left it.
  for (int p = 1; p <= NumPlaces; ++p)
    if (w.TablePlaces[p].Occupied && !onPlace[p])
      return "place " + std::to_string(p) + " is taken by no die";
  if (w.RollCount < 0 || w.RollCount > w.RollLimit) return "the roll count is out of range";
  if (w.RollCount == w.RollLimit && w.CupCount != 0) return "dice in the cup after the last roll";
  for (int s = 0; s < NumSeats; ++s) {
    int sum = 0;
    // Open rows hold -1 and are skipped, else each would lower the sum by one.
    for (int c = 1; c <= NumCategories; ++c)
      if (w.ScoreSheets[s].Scores[c] != -1) sum += w.ScoreSheets[s].Scores[c];
    if (sum != w.ScoreSheets[s].Total)
      return "seat " + std::to_string(s) + "'s total is not its sum";
  }
  if (w.HandOverPending && w.GameMode == 1) return "a hand-over in a one-player game";
  return {};
}
