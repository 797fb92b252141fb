// The four pointers and the program's icon, drawn from simple shapes on a 32 x 32 grid.
#include "pointers.h"

#include <cmath>
#include <map>

namespace art {

namespace {

constexpr uint8_t Clear = 0, Black = 1, White = 2;

struct Grid {
  Grid32 P{};
  void Set(int x, int y, uint8_t v) {
    if (x >= 0 && y >= 0 && x < 32 && y < 32) P[y][x] = v;
  }
  uint8_t Get(int x, int y) const {
    return x >= 0 && y >= 0 && x < 32 && y < 32 ? P[y][x] : Clear;
  }
  // Shapes are filled where the pixel's centre lies inside.
  template <class In> void Fill(uint8_t v, In&& in) {
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        if (in(x + 0.5f, y + 0.5f)) P[y][x] = v;
  }
  void Ellipse(float cx, float cy, float rx, float ry, uint8_t v) {
    Fill(v, [&](float x, float y) {
      float a = (x - cx) / rx, b = (y - cy) / ry;
      return a * a + b * b <= 1;
    });
  }
  // A stroke of the given width with round ends.
  void Stroke(float x0, float y0, float x1, float y1, float width, uint8_t v) {
    Fill(v, [&](float x, float y) {
      float dx = x1 - x0, dy = y1 - y0;
      float t = ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy);
      t = t < 0 ? 0 : t > 1 ? 1 : t;
      float ex = x - (x0 + t * dx), ey = y - (y0 + t * dy);
      return ex * ex + ey * ey <= width * width / 4;
    });
  }
  void Polygon(std::initializer_list<std::pair<float, float>> pts, uint8_t v) {
    std::vector<std::pair<float, float>> p(pts);
    Fill(v, [&](float x, float y) {
      bool in = false;
      for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        auto [xi, yi] = p[i];
        auto [xj, yj] = p[j];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
      }
      return in;
    });
  }
  void Rect(int x0, int y0, int x1, int y1, uint8_t v) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) Set(x, y, v);
  }
  // Rings every drawn pixel with black where it borders the screen, so the pointer shows on
  // any background.
  void Outline() {
    Grid32 out = P;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        if (P[y][x] != Clear) continue;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            if (Get(x + dx, y + dy) == White) out[y][x] = Black;
      }
    P = out;
  }
};

// Letters three or four pixels wide and five high.
const std::map<char, std::vector<const char*>> Letters = {
    {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},  {'O', {".#.", "#.#", "#.#", "#.#", ".#."}},
    {'L', {"#..", "#..", "#..", "#..", "###"}},  {'N', {"#..#", "##.#", "#.##", "#..#", "#..#"}},
    {'E', {"###", "#..", "##.", "#..", "###"}},  {'X', {"#.#", "#.#", ".#.", "#.#", "#.#"}},
    {'T', {"###", ".#.", ".#.", ".#.", ".#."}},  {'Y', {"#.#", "#.#", ".#.", ".#.", ".#."}},
    {'A', {".#.", "#.#", "###", "#.#", "#.#"}},  {'C', {".##", "#..", "#..", "#..", ".##"}},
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

// A white hand holding a black fountain pen; the nib, at the hot spot (4, 26), points to the
// lower left where it writes.
Grid32 PenPointer() {
  Grid g;
  // The barrel, from behind the hand up to the top right.
  g.Stroke(12, 18, 27, 3, 5.2f, Black);
  g.Stroke(14, 14, 25, 3, 1.0f, White); // the shine along the lacquer
  // The nib: a pointed white blade with its slit.
  g.Polygon({{4, 27}, {7.5f, 19.5f}, {11.5f, 23.5f}}, White);
  g.Stroke(5.5f, 25.5f, 8.5f, 22.5f, 0.9f, Black);
  // The grip section, black, between nib and fingers.
  g.Stroke(9, 21.5f, 12, 18.5f, 5, Black);
  // The hand: the back of it to the lower right, the wrist leaving at the corner.
  g.Ellipse(22, 21, 7.5f, 6.5f, White);
  g.Polygon({{22, 27}, {29, 18}, {32, 26}, {32, 32}, {26, 32}}, White);
  // Index finger lying on the pen, thumb under it, the curled fingers below.
  g.Stroke(12.5f, 17, 20, 14.5f, 4.2f, White);
  g.Stroke(12, 23.5f, 19, 25, 4, White);
  g.Stroke(17, 28, 23, 27.5f, 3.6f, White);
  g.Outline();
  // Creases between the fingers.
  g.Stroke(15, 20.5f, 19.5f, 22, 0.9f, Black);
  g.Stroke(17.5f, 26.2f, 21.5f, 26.0f, 0.9f, Black);
  g.Set(4, 26, Black); // the tip itself
  return g.P;
}

// A hand holding a die between thumb and fingers, the die at the top left on the hot spot.
Grid32 DiePointer() {
  Grid g;
  // Palm and wrist, towards the lower right.
  g.Ellipse(20, 19, 8.5f, 8, White);
  g.Polygon({{18, 24}, {28, 15}, {32, 22}, {32, 32}, {22, 32}}, White);
  // Fingers reaching over the die from the right, thumb from below.
  g.Stroke(10, 3.5f, 20, 7, 4.2f, White);
  g.Stroke(11, 8, 22, 12, 4.2f, White);
  g.Stroke(3.5f, 12, 9, 20, 4.4f, White);
  g.Outline();
  g.Stroke(12, 6, 19, 8.8f, 0.9f, Black);
  g.Stroke(13, 10.5f, 20, 13.8f, 0.9f, Black);
  g.Stroke(7, 16, 11, 20, 0.9f, Black);
  // The die, a corner at the hot spot, showing five.
  g.Rect(0, 0, 11, 11, Black);
  g.Rect(1, 1, 10, 10, White);
  for (auto [x, y] : {std::pair{3, 3}, {7, 3}, {5, 5}, {3, 7}, {7, 7}}) g.Rect(x, y, x + 1, y + 1, Black);
  return g.P;
}

// A small white card rolled at its left edge, the word written across it from the top left
// down to the right, and two dice showing four. The hot spot is its top left corner.
Grid32 CardPointer(const char* word) {
  Grid g;
  g.Rect(1, 0, 27, 30, White);
  g.Outline();
  // The roll along the left edge: a tube with its end showing at the top.
  g.Rect(0, 1, 5, 30, Black);
  g.Rect(1, 2, 4, 29, White);
  g.Rect(3, 2, 3, 29, Black);
  g.Set(1, 0, Black);
  g.Rect(0, 0, 5, 0, Black);
  g.Set(2, 1, Black);
  g.Set(0, 0, Black);
  int x = 8, y = 3;
  for (const char* p = word; *p; ++p) {
    int w = Letter(g, *p, x, y, Black);
    x += w + 1;
    y += 3;
  }
  SmallDie(g, 8, 21, 8);
  SmallDie(g, 18, 21, 8);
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
    for (auto [dx, dy] : {std::pair{2, 2}, {6, 2}, {2, 6}, {6, 6}}) rect(x0 + dx, y0 + dy, x0 + dx, y0 + dy, white);
    if (five) p[y0 + 4][x0 + 4] = white;
  };
  die(13, 16, false);
  die(20, 21, true);
  return p;
}

} // namespace art
