// Every seat's decisions as the game takes them, for whoever watches (the coach): read from the
// game's state at the moment each is made, before it is carried out. Nothing of the game
// changes whether anyone watches.
#pragma once

#include "core/state.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class TYachtWindow;

namespace play {

struct Decision {
  enum Kind : uint8_t {
    NewGame,  // the sheets were cleared for a game of seats FirstSeat to LastSeat
    Rolled,   // a roll has landed: Roll is its number and Faces are the dice now
    Keep,     // the cup was clicked for the next roll: Kept holds the dice left on the table
    Score,    // Category is scored with the dice as they lie
    Withdraw, // the seat's last score (Category) was taken back by the correction command
    GameOver, // the last category of the game has been scored
  };
  Kind What = NewGame;
  int FirstSeat = 1, LastSeat = 1;      // the seats of the game (0 is the computer)
  int Seat = 0;                         // whose decision
  std::string Name;                     // the seat's player as the game names it ("" for none)
  int Roll = 0;                         // the rolls made so far this turn, 1 to 3
  std::array<int16_t, NumDice> Faces{}; // dice 1 to 5
  uint16_t Open = 0; // the seat's open categories before the decision: bit c - 1 for row c
  int Scored = 0;    // the seat's total before the decision
  uint8_t Kept = 0;  // Keep: bit i for die i + 1
  int Category = 0;  // Score, Withdraw
};

using DecisionObserver = std::function<void(const Decision&)>;

// Installs the observer told of every decision; an empty one (the default) stops the telling.
void SetDecisionObserver(DecisionObserver observer);
bool Watched();

// Reads the decision of kind `what` from the window and tells the observer, if any.
void Tell(const TYachtWindow& w, Decision::Kind what, int category = 0);

} // namespace play
