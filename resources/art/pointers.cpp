// The four pointers and the program's icon, drawn from simple shapes on a 32 x 32 grid.
#include "pointers.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace art {

namespace {

constexpr uint8_t Clear = 0, Black = 1, White = 2;

struct Grid {
  Grid32 P{};
  void Set(int x, int y, uint8_t v) {
    if (x >= 0 && y >= 0 && x < 32 && y < 32) P[y][x] = v;
  }
  void Rect(int x0, int y0, int x1, int y1, uint8_t v) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) Set(x, y, v);
  }
};

// Letters three or four pixels wide and five high.
const std::map<char, std::vector<const char*>> Letters = {
    {'R', {"##.", "#.#", "##.", "#.#", "#.#"}}, {'O', {".#.", "#.#", "#.#", "#.#", ".#."}},
    {'L', {"#..", "#..", "#..", "#..", "###"}}, {'N', {"#..#", "##.#", "#.##", "#..#", "#..#"}},
    {'E', {"###", "#..", "##.", "#..", "###"}}, {'X', {"#.#", "#.#", ".#.", "#.#", "#.#"}},
    {'T', {"###", ".#.", ".#.", ".#.", ".#."}}, {'Y', {"#.#", "#.#", ".#.", ".#.", ".#."}},
    {'A', {".#.", "#.#", "###", "#.#", "#.#"}}, {'C', {".##", "#..", "#..", "#..", ".##"}},
    {'H', {"#.#", "#.#", "###", "#.#", "#.#"}},
};

int Letter(Grid& g, char ch, int x, int y, uint8_t v) {
  const auto& rows = Letters.at(ch);
  for (int r = 0; r < 5; ++r)
    for (int c = 0; rows[r][c]; ++c)
      if (rows[r][c] == '#') g.Set(x + c, y + r, v);
  return int(std::char_traits<char>::length(rows[0]));
}

// A small die face of size n at x, y showing four, outlined in black.
void SmallDie(Grid& g, int x, int y, int n) {
  g.Rect(x, y, x + n - 1, y + n - 1, Black);
  g.Rect(x + 1, y + 1, x + n - 2, y + n - 2, White);
  int a = x + 2, b = x + n - 3, c = y + 2, d = y + n - 3;
  for (auto [px, py] : {std::pair{a, c}, {b, c}, {a, d}, {b, d}}) g.Set(px, py, Black);
}

} // namespace

// Shapes as signed distances (negative inside), so that each can be drawn with a ring.
using Shape = std::function<float(float, float)>;

Shape Capsule(float x0, float y0, float x1, float y1, float r) {
  return [=](float x, float y) {
    float dx = x1 - x0, dy = y1 - y0;
    float t = std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.f, 1.f);
    return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) - r;
  };
}
Shape Oval(float cx, float cy, float rx, float ry) {
  return [=](float x, float y) {
    float k = std::hypot((x - cx) / rx, (y - cy) / ry);
    return (k - 1) * std::min(rx, ry);
  };
}
Shape Union(Shape a, Shape b) {
  return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

// Draws a shape filled with one colour and ringed with another, over what is there; pixels
// exactly on a shape's edge count as inside.
void Layer(Grid& g, const Shape& s, uint8_t fill, uint8_t ring, float ringWidth = 1.0f) {
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      float d = s(x + 0.5f, y + 0.5f);
      if (d <= 0)
        g.P[y][x] = fill;
      else if (d <= ringWidth)
        g.P[y][x] = ring;
    }
}

// A white hand holding a black fountain pen; the nib, at the hot spot (4, 26), points to the
// lower left where it writes. The pen runs along x + y = 30.
Grid32 PenPointer() {
  Grid g;
  // The barrel, black with a white rim so it shows on dark ground too.
  Layer(g, Capsule(12, 18, 26.5f, 3.5f, 2.1f), Black, White);
  // The back of the hand and the wrist, leaving at the lower right.
  Layer(g, Union(Oval(22, 21, 7, 6), Capsule(24, 24, 32, 32, 4.6f)), White, Black);
  // The middle finger curled under the pen.
  Layer(g, Capsule(12.5f, 23.5f, 19, 25.5f, 2.2f), White, Black);
  // The nib: a pointed blade with its slit.
  Layer(
      g,
      [](float x, float y) {
        float a = (x - y + 22) / 1.4142f;    // along the pen, from the tip
        float p = (x + y - 30.5f) / 1.4142f; // across it
        if (a < 0) return std::hypot(a, p);
        return std::max(std::fabs(p) - a * 0.36f, a - 8.5f);
      },
      White, Black);
  for (int i = 0; i < 3; ++i) g.Set(6 + i, 23 - i, Black);
  // The index finger lying along the pen, its tip just above the nib.
  Layer(g, Capsule(12.5f, 18.5f, 21, 15, 2.3f), White, Black);
  g.Set(4, 26, Black); // the tip itself
  return g.P;
}

// A hand holding a die between thumb and fingers, the die at the top left on the hot spot.
Grid32 DiePointer() {
  Grid g;
  // The back of the hand and the wrist, towards the lower right.
  Layer(g, Union(Oval(20, 19, 7, 7), Capsule(23, 23, 32, 32, 5)), White, Black);
  // Two fingers reaching to the die's right side, the thumb to its lower side.
  Layer(g, Capsule(13, 3.5f, 21, 10, 2.1f), White, Black);
  Layer(g, Capsule(13, 9, 21.5f, 14, 2.1f), White, Black);
  Layer(g, Capsule(4, 14, 12, 21, 2.3f), White, Black);
  // The die on top, a corner at the hot spot, showing five.
  g.Rect(0, 0, 13, 13, Black);
  g.Rect(1, 1, 12, 12, White);
  for (auto [x, y] : {std::pair{3, 3}, {9, 3}, {6, 6}, {3, 9}, {9, 9}})
    g.Rect(x, y, x + 1, y + 1, Black);
  return g.P;
}

// A small white card rolled at its left edge, the word written across it from the top left
// down to the right, and two dice showing four. The hot spot is its top left corner.
Grid32 CardPointer(const char* word) {
  Grid g;
  g.Rect(0, 0, 23, 26, Black);
  g.Rect(1, 1, 22, 25, White);
  // The roll along the left edge: a tube, its end curling at the top and bottom.
  g.Rect(4, 1, 4, 25, Black);
  g.Rect(2, 2, 2, 24, Black);
  g.Set(3, 1, Black);
  g.Set(3, 25, Black);
  int x = 7, y = 2;
  for (const char* p = word; *p; ++p) {
    int w = Letter(g, *p, x, y, Black);
    x += w + 1;
    y += 3;
  }
  SmallDie(g, 7, 18, 7);
  SmallDie(g, 15, 18, 7);
  return g.P;
}

// The icon: a score pad headed YACHT with two red dice on it.
Grid32 IconPicture() {
  // Colour numbers of the standard table, plus one, as the grid stores them.
  const uint8_t black = 1, darkRed = 2, grey = 8, silver = 9, red = 10, white = 16, navy = 5;
  Grid32 p{};
  auto rect = [&](int x0, int y0, int x1, int y1, uint8_t v) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) p[y][x] = v;
  };
  // The pad and its shadow.
  rect(6, 4, 27, 31, grey);
  rect(4, 2, 25, 29, black);
  rect(5, 3, 24, 28, white);
  // The binding along the top.
  rect(5, 3, 24, 5, darkRed);
  for (int x = 7; x <= 23; x += 4) p[2][x] = silver, p[3][x] = silver;
  // The heading and the ruled lines.
  Grid tmp;
  int x = 6;
  for (char ch : std::string("YACHT")) x += Letter(tmp, ch, x, 8, Black) + 1;
  for (int y = 0; y < 32; ++y)
    for (int c = 0; c < 32; ++c)
      if (tmp.P[y][c] == Black) p[y][c] = navy;
  for (int y = 15; y <= 27; y += 3) rect(7, y, 22, y, silver);
  // Two dice, one showing four, one five, lying on the pad.
  auto die = [&](int x0, int y0, bool five) {
    rect(x0, y0, x0 + 9, y0 + 9, black);
    rect(x0 + 1, y0 + 1, x0 + 8, y0 + 8, red);
    rect(x0 + 1, y0 + 8, x0 + 8, y0 + 8, darkRed);
    rect(x0 + 8, y0 + 1, x0 + 8, y0 + 8, darkRed);
    for (auto [dx, dy] : {std::pair{2, 2}, {6, 2}, {2, 6}, {6, 6}})
      rect(x0 + dx, y0 + dy, x0 + dx, y0 + dy, white);
    if (five) p[y0 + 4][x0 + 4] = white;
  };
  die(13, 16, false);
  die(20, 21, true);
  return p;
}

} // namespace art
