// Build tool: paints the installer's pictures in the sixteen standard colours on pure blue:
// the title picture (dice and a score pad with the name), the progress scale (a white tube
// whose inside is where the installer draws its red bar, with marks 10 to 100), and the icon.
//
//   dm_make_installer_art OUTDIR   writes install_title.bmp, install_scale.bmp, install.ico
#include "art.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

using art::Indexed;

// The standard colours by name.
enum : uint8_t {
  Black = 0,
  Maroon = 1,
  Green = 2,
  Olive = 3,
  Navy = 4,
  Purple = 5,
  Teal = 6,
  Grey = 7,
  Silver = 8,
  Red = 9,
  Lime = 10,
  Yellow = 11,
  Blue = 12,
  Magenta = 13,
  Cyan = 14,
  White = 15
};

Indexed Canvas(int w, int h, uint8_t fill) {
  return Indexed{w, h, std::vector<uint8_t>(size_t(w) * h, fill)};
}

void Set(Indexed& img, int x, int y, uint8_t c) {
  if (x >= 0 && y >= 0 && x < img.W && y < img.H) img.Px[size_t(y) * img.W + x] = c;
}

// Paints the pixels of which at least half of 4 x 4 samples lie inside the shape.
void Fill(Indexed& img, const std::function<bool(float, float)>& inside, uint8_t c) {
  for (int y = 0; y < img.H; ++y)
    for (int x = 0; x < img.W; ++x) {
      int n = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) n += inside(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4);
      if (n >= 8) Set(img, x, y, c);
    }
}

void Rect(Indexed& img, int x0, int y0, int x1, int y1, uint8_t c) { // x1, y1 exclusive
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) Set(img, x, y, c);
}

// A square of side s centred at cx, cy, turned by angle (radians), corners rounded by r; grown
// by g on every side.
std::function<bool(float, float)> RoundSquare(float cx, float cy, float s, float angle, float r,
                                              float g = 0) {
  float ca = std::cos(angle), sa = std::sin(angle);
  return [=](float x, float y) {
    float dx = x - cx, dy = y - cy;
    float u = std::fabs(dx * ca + dy * sa), v = std::fabs(-dx * sa + dy * ca);
    float h = s / 2 - r;
    float qx = std::max(u - h, 0.f), qy = std::max(v - h, 0.f);
    return std::sqrt(qx * qx + qy * qy) <= r + g;
  };
}

std::function<bool(float, float)> Disc(float cx, float cy, float r) {
  return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

// A thick segment from a to b.
std::function<bool(float, float)> Segment(float ax, float ay, float bx, float by, float half) {
  return [=](float x, float y) {
    float vx = bx - ax, vy = by - ay;
    float t = std::clamp(((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy), 0.f, 1.f);
    float dx = x - ax - t * vx, dy = y - ay - t * vy;
    return dx * dx + dy * dy <= half * half;
  };
}

// Which of a face's 3 x 3 places hold a pip, for the faces 1 to 6.
const int PipLayout[7][9] = {{},
                             {0, 0, 0, 0, 1, 0, 0, 0, 0},
                             {1, 0, 0, 0, 0, 0, 0, 0, 1},
                             {1, 0, 0, 0, 1, 0, 0, 0, 1},
                             {1, 0, 1, 0, 0, 0, 1, 0, 1},
                             {1, 0, 1, 0, 1, 0, 1, 0, 1},
                             {1, 0, 1, 1, 0, 1, 1, 0, 1}};

// The pips of a face on a die of side s at cx, cy turned by angle.
void Pips(Indexed& img, float cx, float cy, float s, float angle, int face, uint8_t c) {
  const auto& layout = PipLayout;
  float ca = std::cos(angle), sa = std::sin(angle), step = s * 0.27f;
  for (int i = 0; i < 9; ++i) {
    if (!layout[face][i]) continue;
    float u = (i % 3 - 1) * step, v = (i / 3 - 1) * step;
    Fill(img, Disc(cx + u * ca - v * sa, cy + u * sa + v * ca, s * 0.095f), c);
  }
}

// A die seen from above with a little of its side: shadow side, outline, face, pips.
void Die(Indexed& img, float cx, float cy, float s, float angle, int face) {
  float r = s * 0.18f;
  Fill(img, RoundSquare(cx + 3, cy + 3, s, angle, r, 1), Black);
  Fill(img, RoundSquare(cx + 2, cy + 2, s, angle, r), Grey);
  Fill(img, RoundSquare(cx, cy, s, angle, r, 1), Black);
  Fill(img, RoundSquare(cx, cy, s, angle, r), White);
  Fill(img, RoundSquare(cx + 1, cy + 1, s - 3, angle, r), Silver);
  Fill(img, RoundSquare(cx - 0.5f, cy - 0.5f, s - 4, angle, r), White);
  Pips(img, cx, cy, s, angle, face, face == 1 ? Red : Black);
}

// A 3 x 5 pixel figure font for the marks and the written scores.
void Digits(Indexed& img, int x, int y, const std::string& text, uint8_t c) {
  static const char* glyph[10] = {"111101101101111", "010110010010111", "111001111100111",
                                  "111001111001111", "101101111001001", "111100111001111",
                                  "111100111101111", "111001001010010", "111101111101111",
                                  "111101111001111"};
  for (char ch : text) {
    if (ch >= '0' && ch <= '9') {
      const char* g = glyph[ch - '0'];
      for (int i = 0; i < 15; ++i)
        if (g[i] == '1') Set(img, x + i % 3, y + i / 3, c);
    }
    x += 4;
  }
}

void Lettering(Indexed& img, const std::string& text, const std::string& pattern, float px, float x,
               float baseline, uint8_t c) {
  art::Coverage cov(img.W, img.H);
  art::DrawText(cov, art::FindFont(pattern), px, x, baseline, text);
  for (int y = 0; y < img.H; ++y)
    for (int xx = 0; xx < img.W; ++xx)
      if (cov.At(xx, y) >= 0.5f) Set(img, xx, y, c);
}

// The title picture, 247 x 150. The window shows only its first 232 columns, so everything
// that matters stays left of that.
Indexed Title() {
  Indexed img = Canvas(247, 150, Blue);
  // The score pad, with its shadow, a red head band and ruled rows: a small die face for each of
  // the six number rows, and the scores written in.
  Rect(img, 12, 18, 100, 146, Navy);
  Rect(img, 8, 14, 96, 142, Black);
  Rect(img, 9, 15, 95, 141, White);
  Rect(img, 9, 15, 95, 29, Red);
  Lettering(img, "SCORES", "Liberation Sans:bold", 10, 30, 26, White);
  const char* scores[6] = {"3", "8", "12", "16", "15", "24"};
  for (int row = 0; row < 6; ++row) {
    int y = 33 + row * 14;
    Rect(img, 13, y, 22, y + 9, Black);
    Rect(img, 14, y + 1, 21, y + 8, White);
    for (int i = 0; i < 9; ++i)
      if (PipLayout[row + 1][i]) Set(img, 15 + (i % 3) * 2, y + 2 + (i / 3) * 2, Black);
    Rect(img, 26, y + 10, 91, y + 11, Silver);
    Rect(img, 62, y - 2, 63, y + 11, Silver);
    Digits(img, 70, y + 3, scores[row], Navy);
  }
  Rect(img, 12, 118, 92, 119, Black);
  Rect(img, 12, 120, 92, 121, Black);
  Lettering(img, "Total", "Liberation Serif:bold:italic", 11, 14, 133, Navy);
  Digits(img, 48, 127, "78", Red);

  // A pencil lying across the pad's corner.
  Fill(img, Segment(64, 138, 104, 104, 4.2f), Black);
  Fill(img, Segment(66, 136, 102, 106, 3.0f), Yellow);
  Fill(img, Segment(96, 111, 104, 104, 3.2f), Silver);
  Fill(img, Segment(58, 143, 64, 138, 2.2f), Olive);
  Fill(img, Segment(56, 145, 59, 142, 1.2f), Black);

  // Three dice rolled beside it.
  Die(img, 134, 78, 34, 0.0f, 5);
  Die(img, 195, 86, 32, 0.38f, 3);
  Die(img, 160, 122, 30, -0.26f, 6);

  // The name, in yellow with a dark shadow.
  std::string name = "Dicemere";
  std::string font = "Liberation Serif:bold:italic";
  float size = 36;
  while (size > 12 && art::MeasureText(art::FindFont(font), size, name) > 120) size -= 1;
  Lettering(img, name, font, size, 109, 45, Navy);
  Lettering(img, name, font, size, 107, 43, Yellow);
  return img;
}

// The progress scale, 34 x 206, drawn at 25, 55 in the window. The installer fills columns 4 to
// 14 from row 204 upward (to row 25 when every file is copied): that is the tube's white inside.
Indexed Scale() {
  Indexed img = Canvas(34, 206, Blue);
  Fill(img, Disc(9.5f, 11.5f, 9.6f), Black);
  Rect(img, 3, 16, 16, 206, Black);
  Fill(img, Disc(9.5f, 11.5f, 8.4f), White);
  Rect(img, 4, 16, 15, 205, White);
  // A glint on the bulb and a shadow line down the tube's right inside edge.
  Fill(img, Disc(6.5f, 8.5f, 2.0f), Silver);
  Set(img, 6, 8, White);
  for (int y = 18; y < 205; ++y) Set(img, 14, y, Silver);
  // Marks where the bar stands at 10 % to 100 % of the files: 1.79 rows a per cent.
  for (int p = 10; p <= 100; p += 10) {
    int y = static_cast<int>(std::lround(205 - 1.79 * p));
    Rect(img, 16, y, 19, y + 1, Red);
    std::string label = std::to_string(p);
    Digits(img, 20, y - 2, label, Red);
  }
  return img;
}

// The window's icon: a diskette with a die on its label.
art::Grid32 Icon() {
  Indexed img = Canvas(32, 32, 255);
  Rect(img, 2, 2, 30, 30, Black);
  Rect(img, 3, 3, 29, 29, Navy);
  Set(img, 28, 3, Black); // the cut corner of a diskette
  Rect(img, 9, 3, 23, 11, Silver);
  Rect(img, 18, 4, 21, 10, Navy);
  Rect(img, 6, 14, 26, 29, White);
  Rect(img, 6, 14, 26, 16, Red);
  Rect(img, 10, 17, 22, 29, Black);
  Rect(img, 11, 18, 21, 28, White);
  Rect(img, 12, 27, 21, 28, Silver);
  Rect(img, 20, 19, 21, 28, Silver);
  for (auto [x, y] : {std::pair{12, 19}, {18, 19}, {15, 22}, {12, 25}, {18, 25}})
    Rect(img, x, y, x + 2, y + 2, Black);
  art::Grid32 g{};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      uint8_t c = img.At(x, y);
      g[y][x] = c == 255 ? 0 : static_cast<uint8_t>(c + 1);
    }
  return g;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dm_make_installer_art OUTDIR\n");
    return 2;
  }
  std::string dir = argv[1];
  try {
    art::WriteFile(dir + "/install_title.bmp", art::Bmp4(Title(), art::StandardColours));
    art::WriteFile(dir + "/install_scale.bmp", art::Bmp4(Scale(), art::StandardColours));
    art::WriteFile(dir + "/install.ico", art::Ico(Icon(), art::StandardColours));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dm_make_installer_art: %s\n", e.what());
    return 1;
  }
  return 0;
}
