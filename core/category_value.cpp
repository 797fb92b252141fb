// The value of a category for five faces: the one rule the game scores with, kept apart from the
// window so that the computer's rules and the coach build on it without the platform.
#include "core/faces.h"

int CategoryValue(int category, const int16_t faces[5]) {
  const FaceCounts counts(faces, 5);
  const int* count = counts.Of;
  int sum = 0;
  for (int i = 0; i < 5; ++i) sum += faces[i];
  switch (category) {
  case CatYacht: return counts.LowestWithCount(5) != 0 ? 50 : 0;
  case CatLargeStraight: return counts.ShowsAll(2, 6) || counts.ShowsAll(1, 5) ? 30 : 0;
  case CatSmallStraight:
    return counts.ShowsAll(1, 4) || counts.ShowsAll(2, 5) || counts.ShowsAll(3, 6) ? 15 : 0;
  case CatFourOfAKind: return counts.LowestWithAtLeast(4) != 0 ? sum : 0;
  case CatFullHouse:
    return counts.LowestWithCount(3) != 0 && counts.LowestWithCount(2) != 0 ? sum : 0;
  case CatSixes: return 6 * count[6];
  case CatFives: return 5 * count[5];
  case CatFours: return 4 * count[4];
  case CatThrees: return 3 * count[3];
  case CatTwos: return 2 * count[2];
  case CatOnes: return count[1];
  case CatChoice: return sum;
  default: return 0;
  }
}
