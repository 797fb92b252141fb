// The pattern tests: what the five dice show, and the marks each test leaves for the rule after it.
#include "computer/rules.h"

namespace computer {

namespace {

void MarkFace(DiceView& d, int face) {
  for (int i = 0; i < NumDice; ++i)
    if (d.Face[i] == face) d.Keep[i] = 1;
}

} // namespace

SheetView SheetView::FromSheet(const ScoreSheet& sheet) {
  SheetView v;
  for (int c = 1; c <= NumCategories; ++c) v.Open[c] = sheet.Scores[c] == -1;
  return v;
}

bool FindYacht(DiceView& d) { return CountFaces(d).LowestWithCount(5) != 0; }

bool FindFourOfAKind(DiceView& d) {
  // Exactly four: five equal dice are a yacht, not four of a kind, for this test.
  int f = CountFaces(d).LowestWithCount(4);
  if (f == 0) return false;
  MarkFace(d, f);
  return true;
}

bool FindLargeStraight(DiceView& d) {
  FaceCounts c = CountFaces(d);
  return c.ShowsAll(2, 6) || c.ShowsAll(1, 5);
}

bool FindSmallStraight(DiceView& d) {
  for (int16_t& k : d.Keep) k = 0;
  FaceCounts c = CountFaces(d);
  bool taken[7] = {};
  bool any = false;
  for (int start = 1; start <= 3; ++start) {
    if (!c.ShowsAll(start, start + 3)) continue;
    any = true;
    // A face shared by two runs is marked once, on the first die that shows it.
    for (int f = start; f < start + 4; ++f) {
      if (taken[f]) continue;
      taken[f] = true;
      for (int i = 0; i < NumDice; ++i)
        if (d.Face[i] == f) {
          d.Keep[i] = 1;
          break;
        }
    }
  }
  return any;
}

bool FindFullHouse(DiceView& d) {
  FaceCounts c = CountFaces(d);
  int three = c.LowestWithCount(3);
  if (three != 0) MarkFace(d, three);
  // Without a pair the three stay marked: the three-of-a-kind rule that follows relies on it.
  return three != 0 && c.LowestWithCount(2) != 0;
}

bool FindThreeOfAKind(DiceView& d) {
  int f = CountFaces(d).LowestWithCount(3);
  if (f == 0) return false;
  MarkFace(d, f);
  return true;
}

bool FindTwoPairs(DiceView& d) {
  FaceCounts c = CountFaces(d);
  int pairs = 0;
  for (int f = 1; f <= 6; ++f) {
    if (c.Of[f] != 2) continue;
    MarkFace(d, f);
    if (pairs == 0)
      d.PairFace1 = static_cast<int16_t>(f);
    else
      d.PairFace2 = static_cast<int16_t>(f);
    ++pairs;
  }
  // A single pair stays marked, with its face in PairFace1.
  return pairs == 2;
}

bool FindPair(DiceView& d) {
  int f = CountFaces(d).LowestWithCount(2);
  if (f == 0) return false;
  MarkFace(d, f);
  return true;
}

Pattern FindPattern(DiceView& d) {
  if (FindYacht(d)) return Pattern::Yacht;
  if (FindFourOfAKind(d)) return Pattern::FourOfAKind;
  if (FindLargeStraight(d)) return Pattern::LargeStraight;
  if (FindSmallStraight(d)) return Pattern::SmallStraight;
  if (FindFullHouse(d)) return Pattern::FullHouse;
  if (FindThreeOfAKind(d)) return Pattern::ThreeOfAKind;
  if (FindTwoPairs(d)) return Pattern::TwoPairs;
  if (FindPair(d)) return Pattern::Pair;
  return Pattern::None;
}

} // namespace computer
