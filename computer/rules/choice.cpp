// The category choice after the third roll: each pattern has a fixed preference list, and the
// computer takes the first open category of it, even for 0 when a later one would score more.
#include "computer/rules.h"

#include <algorithm>
#include <vector>

namespace computer {

namespace {

// The order of the list is the whole preference. A category named twice does no harm, as an open
// one is taken at its first mention. Categories start at 1, so 0 can stand for none open.
int FirstOpen(const SheetView& open, std::initializer_list<int> list) {
  for (int c : list)
    if (open.IsOpen(c)) return c;
  return 0;
}

} // namespace

int ChooseForYacht(const DiceView& d, const SheetView& open) {
  // FindYacht leaves no marks, but all five dice are equal, so die 1 gives the face.
  int f = d.Face[0];
  return FirstOpen(open, {CatYacht, CatFourOfAKind, UpperCategory(f), CatChoice, CatSmallStraight,
                          CatFullHouse, CatLargeStraight, CatOnes, CatTwos, CatThrees, CatFours,
                          CatFives, CatSixes});
}

int ChooseForFourOfAKind(const DiceView& d, const SheetView& open) {
  // Only the four equal dice are marked, so 2 5 5 5 5 gives 5 although die 1 is the odd one.
  int f = FirstMarkedFace(d);
  return FirstOpen(open, {CatFourOfAKind, UpperCategory(f), CatChoice, CatOnes, CatTwos, CatThrees,
                          CatFours, CatSmallStraight, CatFives, CatSixes, CatFullHouse,
                          CatLargeStraight, CatYacht});
}

int ChooseForLargeStraight(const DiceView& d, const SheetView& open) {
  if (open.IsOpen(CatLargeStraight)) return CatLargeStraight;
  // FindLargeStraight leaves no marks; the small straight's rule can still take over because it
  // reads faces only.
  return ChooseForSmallStraight(d, open);
}

int ChooseForSmallStraight(const DiceView& d, const SheetView& open) {
  if (open.IsOpen(CatSmallStraight)) return CatSmallStraight;
  int m = CountFaces(d).LowestWithAtLeast(2);
  // The climb starts at the paired face and goes on to faces the dice may not show. For 1 2 3 4 4
  // with Fours filled and Fives open, Fives is taken before Choice is looked at. Without a pair,
  // as in 1 3 4 5 6, the list below decides.
  if (m != 0)
    for (int f = m; f <= 6; ++f)
      if (open.IsOpen(UpperCategory(f))) return UpperCategory(f);
  return FirstOpen(open, {CatChoice, CatOnes, CatTwos, CatThrees, CatFours, CatFives, CatSixes,
                          CatFullHouse, CatFourOfAKind, CatLargeStraight, CatYacht});
}

int ChooseForFullHouse(const DiceView& d, const SheetView& open) {
  // FindFullHouse marks the three and not the pair: 4 4 2 2 2 gives t = 2 and p = 4.
  int t = FirstMarkedFace(d), p = FirstUnmarkedFace(d);
  return FirstOpen(open, {CatFullHouse, UpperCategory(t), UpperCategory(p), CatChoice, CatOnes,
                          CatTwos, CatThrees, CatFours, CatFives, CatSixes, CatFourOfAKind,
                          CatSmallStraight, CatLargeStraight, CatYacht});
}

int ChooseForThreeOfAKind(const DiceView& d, const SheetView& open) {
  int t = FirstMarkedFace(d);
  return FirstOpen(open, {UpperCategory(t), CatChoice, CatOnes, CatTwos, CatThrees,
                          CatSmallStraight, CatFours, CatFives, CatSixes, CatFullHouse,
                          CatFourOfAKind, CatLargeStraight, CatYacht});
}

int ChooseForTwoPairs(const DiceView& d, const SheetView& open) {
  // The lower pair is offered first, so 2s and 5s try Twos before Fives. PlanTwoPairs goes the
  // other way and tries the higher pair first.
  int l = std::min(d.PairFace1, d.PairFace2), h = std::max(d.PairFace1, d.PairFace2);
  return FirstOpen(open, {UpperCategory(l), UpperCategory(h), CatChoice, CatOnes, CatTwos,
                          CatThrees, CatFours, CatSmallStraight, CatFives, CatSixes, CatFullHouse,
                          CatFourOfAKind, CatLargeStraight, CatYacht});
}

int ChooseForPair(const DiceView& d, const SheetView& open) {
  int q = FirstMarkedFace(d);
  return FirstOpen(open, {UpperCategory(q), CatChoice, CatOnes, CatTwos, CatThrees,
                          CatSmallStraight, CatFours, CatFives, CatSixes, CatFullHouse,
                          CatFourOfAKind, CatLargeStraight, CatYacht});
}

// Through FindPattern only 1 2 3 5 6 and 1 2 4 5 6, in any order, come here, so the dice need no
// look.
int ChooseForNoPattern(const DiceView&, const SheetView& open) {
  return FirstOpen(open,
                   {CatOnes, CatTwos, CatThrees, CatFours, CatSmallStraight, CatFives, CatSixes,
                    CatChoice, CatFullHouse, CatFourOfAKind, CatLargeStraight, CatYacht});
}

int ChooseFor(Pattern pattern, const DiceView& d, const SheetView& open) {
  switch (pattern) {
  case Pattern::Yacht: return ChooseForYacht(d, open);
  case Pattern::FourOfAKind: return ChooseForFourOfAKind(d, open);
  case Pattern::LargeStraight: return ChooseForLargeStraight(d, open);
  case Pattern::SmallStraight: return ChooseForSmallStraight(d, open);
  case Pattern::FullHouse: return ChooseForFullHouse(d, open);
  case Pattern::ThreeOfAKind: return ChooseForThreeOfAKind(d, open);
  case Pattern::TwoPairs: return ChooseForTwoPairs(d, open);
  case Pattern::Pair: return ChooseForPair(d, open);
  case Pattern::None: break;
  }
  // Pattern::None leaves the switch and ends here.
  return ChooseForNoPattern(d, open);
}

} // namespace computer
