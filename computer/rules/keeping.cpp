// The keeping rules after the first and second roll: score at once, or keep some dice and send the
// others back into the cup. Fixed priority lists over the computer's own open categories.
#include "computer/rules.h"

#include <algorithm>

namespace computer {

using D = ComputerDecision;

D D::ScoreIn(int category, const DiceView& dice) {
  D d;
  d.Action = Score;
  d.Category = category;
  d.Marks = dice;
  return d;
}

D D::ReturnUnkept(const DiceView& dice) {
  D d;
  d.Action = Return;
  d.Marks = dice;
  // Indexes become die numbers: Keep 1 0 1 1 0 sends back dice 2 and 5. With all five kept the
  // action is still Return, with an empty list, which ChoiceDraw checks for.
  for (int i = 0; i < NumDice; ++i)
    if (dice.Keep[i] == 0) d.Returned.push_back(i + 1);
  return d;
}

namespace {

// The keeping rules end here only when all twelve categories are filled.
D Nothing(const DiceView& dice) {
  D d;
  d.Marks = dice;
  return d;
}

bool Shows(const DiceView& d, int face) { return CountFaces(d).Of[face] != 0; }

void UnmarkFace(DiceView& d, int face) {
  for (int i = 0; i < NumDice; ++i)
    if (d.Face[i] == face) d.Keep[i] = 0;
}

// Overwrites earlier marks. Both dice of a pair get marked, so a caller that wants single faces
// must unmark one afterwards.
void MarkAllExcept(DiceView& d, std::initializer_list<int> faces) {
  for (int i = 0; i < NumDice; ++i) {
    d.Keep[i] = 1;
    for (int f : faces)
      if (d.Face[i] == f) d.Keep[i] = 0;
  }
}

// Unmarks the first n marked dice in die order.
void UnmarkFirstMarked(DiceView& d, int n) {
  for (int i = 0; i < NumDice && n > 0; ++i)
    if (d.Keep[i]) {
      d.Keep[i] = 0;
      --n;
    }
}

void UnmarkFirstShowing(DiceView& d, int face) {
  for (int i = 0; i < NumDice; ++i)
    if (d.Face[i] == face) {
      d.Keep[i] = 0;
      return;
    }
}

// Only adds marks; dice that show the face stay as they were.
void MarkNotShowing(DiceView& d, int face) {
  for (int i = 0; i < NumDice; ++i)
    if (d.Face[i] != face) d.Keep[i] = 1;
}

D KeepFace(DiceView d, int k) {
  // Earlier marks are replaced. When no die shows k, all five go back.
  for (int i = 0; i < NumDice; ++i) d.Keep[i] = d.Face[i] == k;
  return D::ReturnUnkept(d);
}

// The first open upper category from Ones up decides which face to keep; false when all six
// are filled, and the rule then goes on.
bool UpperLadder(const DiceView& d, const SheetView& open, D& out) {
  // The dice have no say in the face. With 4 4 4 4 1, Fours filled and Ones open, a rule that gets
  // this far keeps the single 1 and throws the four 4s. out is written only when the result is
  // true.
  for (int f = 1; f <= 6; ++f)
    if (open.IsOpen(UpperCategory(f))) {
      out = KeepFace(d, f);
      return true;
    }
  return false;
}

bool StraightOpen(const SheetView& open) {
  return open.IsOpen(CatLargeStraight) || open.IsOpen(CatSmallStraight);
}

// After a rule has kept one die of each face it wants, drops the faces that cannot be part of
// the straight still open (the large one first), and sends every unkept die back.
D DrawToStraight(DiceView d, const SheetView& open) {
  if (open.IsOpen(CatLargeStraight)) {
    // No large straight holds both 1 and 6, and the 1 wins. Shows counts unkept dice too.
    if (Shows(d, 1)) UnmarkFace(d, 6);
  } else if (Shows(d, 1)) {
    UnmarkFace(d, 5);
    UnmarkFace(d, 6);
  } else if (Shows(d, 6)) {
    UnmarkFace(d, 1);
    UnmarkFace(d, 2);
  }
  return D::ReturnUnkept(d);
}

D ChoiceDraw(DiceView d) {
  // Keeps the faces above a die's average of 3.5, whatever was marked before.
  for (int i = 0; i < NumDice; ++i) d.Keep[i] = d.Face[i] >= 4;
  D r = D::ReturnUnkept(d);
  // Nothing to throw means every die is 4 or more, so the roll is scored at once. The caller must
  // have found Choice open.
  if (r.Returned.empty()) return D::ScoreIn(CatChoice, d);
  return r;
}

bool AnyOpen(const SheetView& open, std::initializer_list<int> cats) {
  for (int c : cats)
    if (open.IsOpen(c)) return true;
  return false;
}

} // namespace

D PlanYacht(DiceView d, const SheetView& open) {
  int f = d.Face[0];
  if (open.IsOpen(CatYacht)) return D::ScoreIn(CatYacht, d);
  if (open.IsOpen(CatFourOfAKind)) {
    // FindYacht marks nothing and the dice are equal, so any four would do; die 5 is thrown.
    for (int i = 0; i < NumDice; ++i) d.Keep[i] = i < 4;
    return D::ReturnUnkept(d);
  }
  if (open.IsOpen(CatFullHouse)) {
    for (int i = 0; i < NumDice; ++i) d.Keep[i] = i < 3;
    return D::ReturnUnkept(d);
  }
  // Sixes first whatever the dice show: five 2s with Sixes and Twos open fill Sixes with 0.
  for (int c = CatSixes; c <= CatOnes; ++c)
    if (open.IsOpen(c)) return D::ScoreIn(c, d);
  if (StraightOpen(open)) {
    for (int i = 0; i < NumDice; ++i) d.Keep[i] = i == 0;
    return D::ReturnUnkept(d);
  }
  if (open.IsOpen(CatChoice)) {
    // The same limit as in ChoiceDraw: five 4s are scored, five 3s all go back.
    if (f >= 4) return D::ScoreIn(CatChoice, d);
    for (int16_t& k : d.Keep) k = 0;
    return D::ReturnUnkept(d);
  }
  return Nothing(d);
}

D PlanFourOfAKind(DiceView d, const SheetView& open) {
  int f = FirstMarkedFace(d);
  D r;
  // Comes before the sure score: with Yacht and Four of a Kind both open, the odd die is thrown
  // again.
  if (open.IsOpen(CatYacht)) return D::ReturnUnkept(d);
  if (open.IsOpen(CatFourOfAKind)) return D::ScoreIn(CatFourOfAKind, d);
  if (open.IsOpen(CatFullHouse)) {
    // Three stay and two dice fly, to make the pair: 5 5 5 5 2 keeps dice 2 to 4.
    UnmarkFirstMarked(d, 1);
    return D::ReturnUnkept(d);
  }
  if (open.IsOpen(UpperCategory(f))) return D::ReturnUnkept(d);
  if (UpperLadder(d, open, r)) return r;
  if (StraightOpen(open)) {
    // Must come before the odd die is marked. In 2 5 5 5 5 the 2 would otherwise be the first
    // marked die and lose its mark.
    UnmarkFirstMarked(d, 3);
    MarkNotShowing(d, f);
    return DrawToStraight(d, open);
  }
  if (open.IsOpen(CatChoice)) return ChoiceDraw(d);
  return Nothing(d);
}

D PlanLargeStraight(DiceView d, const SheetView& open) {
  if (open.IsOpen(CatLargeStraight)) return D::ScoreIn(CatLargeStraight, d);
  if (open.IsOpen(CatSmallStraight)) return D::ScoreIn(CatSmallStraight, d);
  return PlanNoPattern(d, open);
}

D PlanSmallStraight(DiceView d, const SheetView& open) {
  // The marked run of four stays and the fifth die is thrown, even when Small Straight could be
  // scored now.
  if (open.IsOpen(CatLargeStraight)) return D::ReturnUnkept(d);
  if (open.IsOpen(CatSmallStraight)) return D::ScoreIn(CatSmallStraight, d);
  return PlanNoPattern(d, open);
}

D PlanFullHouse(DiceView d, const SheetView& open) {
  int t = FirstMarkedFace(d);
  int p = FirstUnmarkedFace(d);
  D r;
  if (open.IsOpen(CatFullHouse)) return D::ScoreIn(CatFullHouse, d);
  if (AnyOpen(open, {CatYacht, CatFourOfAKind})) return D::ReturnUnkept(d);
  if (open.IsOpen(UpperCategory(t))) return D::ReturnUnkept(d);
  // Kept: with the pair's own category open, the three still stay and the pair is thrown.
  if (open.IsOpen(UpperCategory(p))) return D::ReturnUnkept(d);
  if (UpperLadder(d, open, r)) return r;
  if (StraightOpen(open)) {
    // One die of the three and one of the pair are to stay: 2 2 2 5 5 keeps dice 3 and 4.
    UnmarkFirstMarked(d, 2);
    for (int i = 0; i < NumDice; ++i)
      if (d.Face[i] == p) {
        d.Keep[i] = 1;
        break;
      }
    return DrawToStraight(d, open);
  }
  if (open.IsOpen(CatChoice)) return ChoiceDraw(d);
  return Nothing(d);
}

D PlanThreeOfAKind(DiceView d, const SheetView& open) {
  int t = FirstMarkedFace(d);
  D r;
  if (AnyOpen(open, {CatYacht, CatFourOfAKind, CatFullHouse})) return D::ReturnUnkept(d);
  if (open.IsOpen(UpperCategory(t))) return D::ReturnUnkept(d);
  if (UpperLadder(d, open, r)) return r;
  if (StraightOpen(open)) {
    // The other two dice differ, or this would be a full house, so three different faces are now
    // kept. With Large Straight open, 4 4 4 1 6 then loses the 6 in DrawToStraight and keeps dice
    // 3 and 4.
    UnmarkFirstMarked(d, 2);
    MarkNotShowing(d, t);
    return DrawToStraight(d, open);
  }
  if (open.IsOpen(CatChoice)) return ChoiceDraw(d);
  return Nothing(d);
}

D PlanTwoPairs(DiceView d, const SheetView& open) {
  int h = std::max(d.PairFace1, d.PairFace2);
  int l = std::min(d.PairFace1, d.PairFace2);
  D r;
  if (open.IsOpen(CatFullHouse)) return D::ReturnUnkept(d);
  if (open.IsOpen(UpperCategory(h))) return KeepFace(d, h);
  if (open.IsOpen(UpperCategory(l))) return KeepFace(d, l);
  if (UpperLadder(d, open, r)) return r;
  if (StraightOpen(open)) {
    int p1 = d.PairFace1, p2 = d.PairFace2;
    // Both pairs come in fully marked; taking one die from each leaves single faces.
    UnmarkFirstShowing(d, p1);
    UnmarkFirstShowing(d, p2);
    for (int i = 0; i < NumDice; ++i)
      if (d.Face[i] != p1 && d.Face[i] != p2) d.Keep[i] = 1;
    return DrawToStraight(d, open);
  }
  if (AnyOpen(open, {CatYacht, CatFourOfAKind})) return KeepFace(d, h);
  if (open.IsOpen(CatChoice)) return ChoiceDraw(d);
  return Nothing(d);
}

D PlanPair(DiceView d, const SheetView& open) {
  int q = FirstMarkedFace(d);
  D r;
  if (open.IsOpen(UpperCategory(q))) return D::ReturnUnkept(d);
  // A pair tries the straights before the upper ladder; the rules for two pairs, three and four of
  // a kind do the reverse.
  if (StraightOpen(open)) {
    UnmarkFirstMarked(d, 1);
    MarkNotShowing(d, q);
    return DrawToStraight(d, open);
  }
  if (UpperLadder(d, open, r)) return r;
  if (AnyOpen(open, {CatYacht, CatFourOfAKind, CatFullHouse})) return D::ReturnUnkept(d);
  if (open.IsOpen(CatChoice)) return ChoiceDraw(d);
  return Nothing(d);
}

D PlanNoPattern(DiceView d, const SheetView& open) {
  const FaceCounts counts = CountFaces(d);
  int m = counts.LowestWithAtLeast(2);
  D r;
  // The straight rules come here only with both straights filled, so for them this branch and the
  // next are skipped.
  if (open.IsOpen(CatLargeStraight)) {
    if (Shows(d, 6))
      MarkAllExcept(d, {1});
    else
      MarkAllExcept(d, {6});
    // MarkAllExcept marked both dice of a pair, and a straight has use for one.
    for (int f = 1; f <= 6; ++f)
      if (counts.Of[f] == 2) UnmarkFirstShowing(d, f);
    return D::ReturnUnkept(d);
  }
  if (open.IsOpen(CatSmallStraight)) {
    // Here a 6 wins over a 1, the other way round from DrawToStraight.
    if (Shows(d, 6))
      MarkAllExcept(d, {1, 2});
    else if (Shows(d, 1))
      MarkAllExcept(d, {5, 6});
    else
      MarkAllExcept(d, {1, 6});
    return D::ReturnUnkept(d);
  }
  if (m != 0) {
    bool worth = AnyOpen(open, {CatFullHouse, CatFourOfAKind, CatYacht});
    // A higher open category is enough to keep the pair: 2 3 4 4 5 with only Fives open keeps the
    // two 4s.
    for (int f = m; f <= 6; ++f) worth = worth || open.IsOpen(UpperCategory(f));
    if (worth) return KeepFace(d, m);
  }
  if (UpperLadder(d, open, r)) return r;
  if (AnyOpen(open, {CatFullHouse, CatFourOfAKind, CatYacht})) {
    // With a pair the rule would have returned above, so all faces differ here and one die serves
    // as well as another; die 5 stays.
    for (int i = 0; i < NumDice; ++i) d.Keep[i] = i == 4;
    return D::ReturnUnkept(d);
  }
  if (open.IsOpen(CatChoice)) return ChoiceDraw(d);
  return Nothing(d);
}

D PlanFor(Pattern pattern, const DiceView& d, const SheetView& open) {
  switch (pattern) {
  case Pattern::Yacht: return PlanYacht(d, open);
  case Pattern::FourOfAKind: return PlanFourOfAKind(d, open);
  case Pattern::LargeStraight: return PlanLargeStraight(d, open);
  case Pattern::SmallStraight: return PlanSmallStraight(d, open);
  case Pattern::FullHouse: return PlanFullHouse(d, open);
  case Pattern::ThreeOfAKind: return PlanThreeOfAKind(d, open);
  case Pattern::TwoPairs: return PlanTwoPairs(d, open);
  case Pattern::Pair: return PlanPair(d, open);
  case Pattern::None: break;
  }
  return PlanNoPattern(d, open);
}

D DecideAfterRoll(const DiceView& dice, const SheetView& open, int rollCount) {
  DiceView d = dice;
  // Most tests only add marks. An old mark on die 1 of 2 5 5 5 5 would make FirstMarkedFace answer
  // 2 instead of 5.
  for (int16_t& k : d.Keep) k = 0;
  d.PairFace1 = d.PairFace2 = 0;
  Pattern p = FindPattern(d);
  // The choice rules read the same marks as the keeping rules, so FindPattern has to run before
  // either.
  if (rollCount > 2) {
    int c = ChooseFor(p, d, open);
    return c != 0 ? D::ScoreIn(c, d) : Nothing(d);
  }
  return PlanFor(p, d, open);
}

} // namespace computer
