// The dynamic program of best play over multisets of faces: 252 hands of five dice, 462 keeps of
// none to five, and for each keep the hands its throw can end in with their chances.
#include "coach/solver.h"

#include <algorithm>
#include <bit>

namespace coach {

namespace {

constexpr int NumHands = 252;
constexpr int NumKeeps = 462;
constexpr int KeyRoom = 6 * 6 * 6 * 6 * 6 * 6; // base 6, one digit per face

// A multiset of faces by how many dice show each face (index 1 to 6).
struct Counts {
  int Of[7] = {};
  int Size() const { return Of[1] + Of[2] + Of[3] + Of[4] + Of[5] + Of[6]; }
  int Key() const {
    int k = 0;
    for (int f = 6; f >= 1; --f) k = k * 6 + Of[f];
    return k;
  }
};

struct Tables {
  std::vector<Counts> Keeps;                  // every multiset of 0 to 5 faces
  std::vector<int16_t> KeepOfKey;             // KeyRoom entries, -1 where no keep
  std::array<int16_t, NumHands> KeepOfHand{}; // a hand as a keep of all five
  std::array<int16_t, NumKeeps> HandOfKeep{}; // -1 unless the keep has five dice
  // The throw after a keep: for keep k, entries OutStart[k] to OutStart[k + 1] - 1.
  std::vector<int> OutStart;
  std::vector<int16_t> OutHand;
  std::vector<double> OutChance;
  // The keeps a hand allows that throw at least one die, each once.
  std::vector<int> SubStart;
  std::vector<int16_t> SubKeep;
  // Points of each category (1 to 12) for each hand, by the game's own rule.
  std::array<std::array<int, NumCategories + 1>, NumHands> Points{};

  Tables();
  int KeepOf(const Counts& c) const { return KeepOfKey[c.Key()]; }
};

Tables::Tables() : KeepOfKey(KeyRoom, -1) {
  HandOfKeep.fill(-1);
  int hands = 0;
  // Every count vector of at most five dice, fewer dice first.
  for (int size = 0; size <= NumDice; ++size) {
    for (int key = 0; key < KeyRoom; ++key) {
      int k = key, total = 0;
      Counts v;
      for (int f = 1; f <= 6; ++f) {
        v.Of[f] = k % 6;
        k /= 6;
        total += v.Of[f];
      }
      if (total != size) continue;
      KeepOfKey[key] = static_cast<int16_t>(Keeps.size());
      if (size == NumDice) {
        HandOfKeep[Keeps.size()] = static_cast<int16_t>(hands);
        KeepOfHand[hands++] = static_cast<int16_t>(Keeps.size());
      }
      Keeps.push_back(v);
    }
  }

  // The chance of a multiset thrown with n dice: n! / (product of count!) / 6^n.
  const double factorial[6] = {1, 1, 2, 6, 24, 120};
  for (int k = 0; k < NumKeeps; ++k) {
    OutStart.push_back(static_cast<int>(OutHand.size()));
    const Counts& kept = Keeps[k];
    int thrown = NumDice - kept.Size();
    double ways = 1;
    for (int i = 0; i < thrown; ++i) ways *= 6;
    for (int t = 0; t < NumKeeps; ++t) {
      const Counts& roll = Keeps[t];
      if (roll.Size() != thrown) continue;
      double chance = factorial[thrown] / ways;
      Counts hand;
      for (int f = 1; f <= 6; ++f) {
        chance /= factorial[roll.Of[f]];
        hand.Of[f] = kept.Of[f] + roll.Of[f];
      }
      OutHand.push_back(HandOfKeep[KeepOf(hand)]);
      OutChance.push_back(chance);
    }
  }
  OutStart.push_back(static_cast<int>(OutHand.size()));

  for (int h = 0; h < NumHands; ++h) {
    SubStart.push_back(static_cast<int>(SubKeep.size()));
    const Counts& hand = Keeps[KeepOfHand[h]];
    for (int k = 0; k < NumKeeps; ++k) {
      const Counts& kept = Keeps[k];
      bool inside = kept.Size() < NumDice;
      for (int f = 1; f <= 6 && inside; ++f) inside = kept.Of[f] <= hand.Of[f];
      if (inside) SubKeep.push_back(static_cast<int16_t>(k));
    }
    int16_t faces[NumDice];
    int n = 0;
    for (int f = 1; f <= 6; ++f)
      for (int i = 0; i < hand.Of[f]; ++i) faces[n++] = static_cast<int16_t>(f);
    for (int cat = 1; cat <= NumCategories; ++cat) Points[h][cat] = CategoryValue(cat, faces);
  }
  SubStart.push_back(static_cast<int>(SubKeep.size()));
}

const Tables& T() {
  static const Tables tables;
  return tables;
}

using HandValues = std::array<double, NumHands>;

// The value of a throw after keep k, when the hands it ends in are worth `next`.
double AfterThrow(const Tables& t, int k, const HandValues& next) {
  double sum = 0;
  for (int i = t.OutStart[k]; i < t.OutStart[k + 1]; ++i)
    sum += t.OutChance[i] * next[t.OutHand[i]];
  return sum;
}

// The values of every hand after roll 3 (only scores), and after an earlier roll whose next
// roll's hands are worth `next` (the better of scoring and the best keep).
void ScoreValues(const Tables& t, const std::vector<double>& start, OpenSet open, HandValues& v) {
  int rows[NumCategories], n = 0;
  for (int c = 1; c <= NumCategories; ++c)
    if (open & Bit(c)) rows[n++] = c;
  for (int h = 0; h < NumHands; ++h) {
    double best = -1;
    for (int i = 0; i < n; ++i)
      best = std::max(best, t.Points[h][rows[i]] + start[open & ~Bit(rows[i])]);
    v[h] = best;
  }
}

void EarlierValues(const Tables& t, const HandValues& scores, const HandValues& next,
                   HandValues& v) {
  std::array<double, NumKeeps> afterKeep;
  for (int k = 0; k < NumKeeps; ++k)
    afterKeep[k] = t.HandOfKeep[k] >= 0 ? 0 : AfterThrow(t, k, next);
  for (int h = 0; h < NumHands; ++h) {
    double best = scores[h];
    for (int i = t.SubStart[h]; i < t.SubStart[h + 1]; ++i)
      best = std::max(best, afterKeep[t.SubKeep[i]]);
    v[h] = best;
  }
}

// The hand values of each roll of a turn with this open set: [0] after roll 1 ... [2] after roll 3.
// Only as many rolls as asked for are worked out, from the last back.
void TurnValues(const Tables& t, const std::vector<double>& start, OpenSet open, int fromRoll,
                std::array<HandValues, 3>& v) {
  ScoreValues(t, start, open, v[2]);
  if (fromRoll <= 2) EarlierValues(t, v[2], v[2], v[1]);
  if (fromRoll <= 1) EarlierValues(t, v[2], v[1], v[0]);
}

// The keep masks in the tie order: most dice kept first, then by die numbers.
std::array<uint8_t, 31> KeepOrder() {
  std::array<uint8_t, 31> order{};
  for (int m = 0; m < 31; ++m) order[m] = static_cast<uint8_t>(m);
  auto dice = [](uint8_t m) {
    std::vector<int> d;
    for (int i = 0; i < NumDice; ++i)
      if (m & (1 << i)) d.push_back(i + 1);
    return d;
  };
  std::sort(order.begin(), order.end(), [&](uint8_t a, uint8_t b) {
    int ca = std::popcount(a), cb = std::popcount(b);
    if (ca != cb) return ca > cb;
    return dice(a) < dice(b);
  });
  return order;
}

bool Valid(const Position& p) {
  if (p.Roll < 1 || p.Roll > 3 || (p.Open & AllOpen) == 0) return false;
  for (int f : p.Dice)
    if (f < 1 || f > 6) return false;
  return true;
}

Counts CountsOf(const Faces& faces, uint8_t kept) {
  Counts c;
  for (int i = 0; i < NumDice; ++i)
    if (kept & (1 << i)) ++c.Of[faces[i]];
  return c;
}

} // namespace

std::vector<int> Rows(OpenSet open) {
  std::vector<int> rows;
  for (int c = 1; c <= NumCategories; ++c)
    if (open & Bit(c)) rows.push_back(c);
  return rows;
}

std::vector<int> Action::KeptDice() const {
  std::vector<int> dice;
  if (What == Keep)
    for (int i = 0; i < NumDice; ++i)
      if (Kept & (1 << i)) dice.push_back(i + 1);
  return dice;
}

Solver::Solver() : Start(AllOpen + 1, 0.0) {
  const Tables& t = T();
  // Fewer open categories first: each set's value needs those of the sets one smaller.
  std::vector<OpenSet> sets;
  for (int s = 1; s <= AllOpen; ++s) sets.push_back(static_cast<OpenSet>(s));
  std::stable_sort(sets.begin(), sets.end(),
                   [](OpenSet a, OpenSet b) { return std::popcount(a) < std::popcount(b); });
  std::array<HandValues, 3> v;
  const int none = t.KeepOf(Counts{});
  for (OpenSet s : sets) {
    TurnValues(t, Start, s, 1, v);
    Start[s] = AfterThrow(t, none, v[0]);
  }
}

std::vector<Choice> Solver::Choices(const Position& p) const {
  std::vector<Choice> out;
  if (!Valid(p)) return out;
  const Tables& t = T();
  const OpenSet open = p.Open & AllOpen;
  int16_t faces[NumDice];
  for (int i = 0; i < NumDice; ++i) faces[i] = static_cast<int16_t>(p.Dice[i]);
  for (int c : Rows(open))
    out.push_back({Action::ScoreIn(c), CategoryValue(c, faces) + Start[open & ~Bit(c)]});
  if (p.Roll == 3) return out;

  std::array<HandValues, 3> v;
  TurnValues(t, Start, open, p.Roll + 1, v);
  const HandValues& next = v[p.Roll]; // the hands of the next roll
  static const std::array<uint8_t, 31> order = KeepOrder();
  for (uint8_t m : order)
    out.push_back({Action::KeepDice(m), AfterThrow(t, t.KeepOf(CountsOf(p.Dice, m)), next)});
  return out;
}

Choice Solver::Best(const Position& p) const {
  std::vector<Choice> all = Choices(p);
  if (all.empty()) return {};
  double top = all.front().Value;
  for (const Choice& c : all) top = std::max(top, c.Value);
  for (const Choice& c : all)
    if (c.Value >= top - 1e-9) return c;
  return all.front();
}

double Solver::ValueOf(const Position& p, const Action& a) const {
  if (!Valid(p)) return -1;
  if (a.What == Action::Keep && (a.Kept & 31) == 31) {
    if (p.Roll == 3) return -1;
    Position next = p;
    ++next.Roll;
    return Best(next).Value;
  }
  for (const Choice& c : Choices(p))
    if (c.What == a) return c.Value;
  return -1;
}

} // namespace coach
