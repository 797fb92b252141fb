// The desktop icons, drawn shape by shape at the size asked for: the design is laid out on the
// 32-unit grid of the class icons, and every size rasterises it afresh, with 4 x 4 samples per
// pixel and rectangle edges put on whole pixels, so a large icon is sharp rather than an
// enlarged 32 x 32 one.
#include "desktop_icons.h"

#include "platform/files/byte_order.h"
#include "platform/files/pixel_runs.h"
#include "platform/gdi/png.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

namespace art {

namespace {

constexpr int Samples = 4;

// Colours of the standard sixteen used by the designs.
constexpr Colour Black{0, 0, 0}, DarkRed{128, 0, 0}, Navy{0, 0, 128}, Grey{128, 128, 128},
    Silver{192, 192, 192}, Red{255, 0, 0}, Yellow{255, 255, 0}, White{255, 255, 255};

struct Sample {
  float R = 0, G = 0, B = 0, A = 0;
};

// A canvas at Samples x the icon's size, painted in design units (32 across).
class Sketch {
public:
  explicit Sketch(int size) : Size(size), N(size * Samples), Px(size_t(N) * N) {}

  // A pixel edge: the design unit u on the pixel grid, in samples.
  int Edge(float u) const { return int(std::lround(u * Size / 32.f)) * Samples; }

  void Rect(float x0, float y0, float x1, float y1, Colour c, float alpha = 1) {
    int X0 = Edge(x0), Y0 = Edge(y0), X1 = std::max(Edge(x1), X0 + Samples),
        Y1 = std::max(Edge(y1), Y0 + Samples);
    Fill(X0, Y0, X1, Y1, c, alpha, [](float, float) { return true; });
  }
  // A rectangle with rounded corners of radius r (design units); edges on whole pixels.
  void RoundRect(float x0, float y0, float x1, float y1, float r, Colour c) {
    int X0 = Edge(x0), Y0 = Edge(y0), X1 = Edge(x1), Y1 = Edge(y1);
    float R = r * Size / 32.f * Samples;
    Fill(X0, Y0, X1, Y1, c, 1, [=](float x, float y) {
      float dx = std::max({X0 + R - x, 0.f, x - (X1 - R)});
      float dy = std::max({Y0 + R - y, 0.f, y - (Y1 - R)});
      return dx * dx + dy * dy <= R * R;
    });
  }
  void Disc(float cx, float cy, float r, Colour c) {
    float k = Size / 32.f * Samples, X = cx * k, Y = cy * k, R = r * k;
    Fill(int(X - R) - 1, int(Y - R) - 1, int(X + R) + 2, int(Y + R) + 2, c, 1,
         [=](float x, float y) { return (x - X) * (x - X) + (y - Y) * (y - Y) <= R * R; });
  }
  // A triangle (design units), for the cut corner of the diskette.
  void Triangle(float ax, float ay, float bx, float by, float cx, float cy, Colour c) {
    float k = Size / 32.f * Samples;
    ax *= k, ay *= k, bx *= k, by *= k, cx *= k, cy *= k;
    auto side = [](float px, float py, float qx, float qy, float x, float y) {
      return (qx - px) * (y - py) - (qy - py) * (x - px);
    };
    Fill(int(std::min({ax, bx, cx})), int(std::min({ay, by, cy})), int(std::max({ax, bx, cx})) + 1,
         int(std::max({ay, by, cy})) + 1, c, 1, [=](float x, float y) {
           float d1 = side(ax, ay, bx, by, x, y), d2 = side(bx, by, cx, cy, x, y),
                 d3 = side(cx, cy, ax, ay, x, y);
           return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
         });
  }
  // Text centred on cx with its baseline at y (design units), cap height about capUnits.
  void Text(const std::string& text, float cx, float baseline, float px, Colour c) {
    static const Font font = FindFont("Liberation Sans:bold");
    float k = Size / 32.f * Samples;
    float w = MeasureText(font, px * k, text);
    Coverage cov(N, N);
    DrawText(cov, font, px * k, cx * k - w / 2, baseline * k, text);
    for (int y = 0; y < N; ++y)
      for (int x = 0; x < N; ++x)
        if (float a = cov.At(x, y); a > 0) Blend(x, y, c, a);
  }

  Argb Result() const {
    Argb out{Size, std::vector<uint32_t>(size_t(Size) * Size)};
    for (int y = 0; y < Size; ++y)
      for (int x = 0; x < Size; ++x) {
        float r = 0, g = 0, b = 0, a = 0;
        for (int sy = 0; sy < Samples; ++sy)
          for (int sx = 0; sx < Samples; ++sx) {
            const Sample& s = Px[size_t(y * Samples + sy) * N + x * Samples + sx];
            r += s.R * s.A, g += s.G * s.A, b += s.B * s.A, a += s.A;
          }
        uint32_t A = uint32_t(std::lround(a / (Samples * Samples) * 255));
        uint32_t R = a > 0 ? uint32_t(std::lround(r / a)) : 0,
                 G = a > 0 ? uint32_t(std::lround(g / a)) : 0,
                 B = a > 0 ? uint32_t(std::lround(b / a)) : 0;
        out.Px[size_t(y) * Size + x] = A << 24 | R << 16 | G << 8 | B;
      }
    return out;
  }

  const int Size;

private:
  int N;
  std::vector<Sample> Px;

  void Fill(int x0, int y0, int x1, int y1, Colour c, float alpha,
            const std::function<bool(float, float)>& inside) {
    x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, N), y1 = std::min(y1, N);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (inside(x + 0.5f, y + 0.5f)) Blend(x, y, c, alpha);
  }
  void Blend(int x, int y, Colour c, float a) {
    Sample& s = Px[size_t(y) * N + x];
    float na = a + s.A * (1 - a);
    if (na <= 0) return;
    s.R = (c.R * a + s.R * s.A * (1 - a)) / na;
    s.G = (c.G * a + s.G * s.A * (1 - a)) / na;
    s.B = (c.B * a + s.B * s.A * (1 - a)) / na;
    s.A = na;
  }
};

// A red die at x0, y0 (its 10-unit outline as on the class icon), showing four or five.
void GameDie(Sketch& s, float x0, float y0, bool five) {
  float r = s.Size >= 48 ? 1.5f : 0;
  s.RoundRect(x0, y0, x0 + 10, y0 + 10, r, Black);
  s.RoundRect(x0 + 1, y0 + 1, x0 + 9, y0 + 9, r * 0.7f, DarkRed);
  s.RoundRect(x0 + 1, y0 + 1, x0 + 8.3f, y0 + 8.3f, r * 0.7f, Red);
  float pip = s.Size >= 48 ? 0.85f : 0.6f;
  for (auto [dx, dy] : {std::pair{2.5f, 2.5f}, {6.5f, 2.5f}, {2.5f, 6.5f}, {6.5f, 6.5f}})
    if (s.Size >= 32)
      s.Disc(x0 + dx, y0 + dy, pip, White);
    else
      s.Rect(x0 + dx - 0.5f, y0 + dy - 0.5f, x0 + dx + 0.5f, y0 + dy + 0.5f, White);
  if (five) {
    if (s.Size >= 32)
      s.Disc(x0 + 4.5f, y0 + 4.5f, pip, White);
    else
      s.Rect(x0 + 4, y0 + 4, x0 + 5, y0 + 5, White);
  }
}

} // namespace

Argb FromGrid(const Grid32& grid, const std::array<Colour, 16>& table) {
  Argb out{32, std::vector<uint32_t>(32 * 32)};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if (uint8_t v = grid[y][x]) {
        Colour c = table[v - 1];
        out.Px[size_t(y) * 32 + x] = 0xFF000000u | uint32_t(c.R) << 16 | uint32_t(c.G) << 8 | c.B;
      }
  return out;
}

Argb GameIcon(int size) {
  Sketch s(size);
  bool small = size < 32;
  // The pad, its shadow and outline, the paper.
  s.Rect(6, 4, 28, 32, Grey, size >= 48 ? 0.55f : 1);
  s.Rect(4, 2, 26, 30, Black);
  s.Rect(5, 3, 25, 29, White);
  // The binding along the top, with its rings.
  s.Rect(5, 3, 25, 6, DarkRed);
  for (int x = 7; x <= 23; x += 4)
    if (size >= 48)
      s.RoundRect(x - 0.3f, 1.2f, x + 1.3f, 4.5f, 0.8f, Silver);
    else if (!small || x % 8 == 7)
      s.Rect(x, 2, x + 1, 4, Silver);
  // The heading and the ruled lines.
  if (size >= 64)
    s.Text("YACHT", 15, 12.2f, 4.9f, Navy);
  else
    s.Rect(7, 8, 23, small ? 10 : 11, Navy);
  float line = std::max(1.f, 32.f / size) * (size >= 48 ? 0.7f : 1);
  for (int y = 15; y <= 27; y += small ? 6 : 3) s.Rect(7, y, 23, y + line, Silver);
  // Two dice lying on the pad.
  GameDie(s, 13, 16, false);
  GameDie(s, 20, 21, true);
  return s.Result();
}

Argb InstallerIcon(int size) {
  Sketch s(size);
  bool large = size >= 48;
  // The diskette: body, cut corner, metal shutter with its slot.
  s.RoundRect(2, 2, 31, 31, large ? 1.2f : 0, Black);
  s.RoundRect(3, 3, 30, 30, large ? 0.8f : 0, Navy);
  s.Triangle(26, 2, 31, 2, 31, 7, Black);
  s.Rect(9, 3, 24, 12, Silver);
  s.Rect(18, 4, 22, 11, Navy);
  // The label and the die on it.
  s.Rect(6, 14, 27, 30, White);
  s.Rect(6, 14, 27, 17, Red);
  float r = large ? 1.5f : 0;
  s.RoundRect(10, 17, 23, 30, r, Black);
  s.RoundRect(11, 18, 22, 29, r * 0.7f, Silver);
  s.RoundRect(11, 18, 20.3f, 27.3f, r * 0.7f, White);
  for (auto [x, y] :
       {std::pair{13.5f, 20.5f}, {19.5f, 20.5f}, {16.5f, 23.5f}, {13.5f, 26.5f}, {19.5f, 26.5f}})
    if (size >= 32)
      s.Disc(x - 0.5f + (size >= 48 ? 0 : 0.5f), y - 0.5f + (size >= 48 ? 0 : 0.5f),
             large ? 1.3f : 1.2f, Black);
    else
      s.Rect(x - 1, y - 1, x + 1, y + 1, Black);
  return s.Result();
}

Argb HelpIcon(int size) {
  Sketch s(size);
  // A closed book: its shadow, the pages showing below and beside the cover, the spine.
  s.Rect(6, 4, 29, 32, Grey, size >= 48 ? 0.55f : 1);
  s.Rect(4, 2, 27, 30, Black);
  s.Rect(5, 3, 26, 29, White);
  if (size >= 24)
    for (float y = 27.5f; y < 29; y += 1) s.Rect(6, y, 26, y + 32.f / size * 0.5f, Silver);
  s.Rect(5, 3, 24, 27, Navy);
  s.Rect(5, 3, 8, 27, Black);
  // The question mark on the cover.
  s.Text("?", 16.5f, 22.5f, 19, Yellow);
  return s.Result();
}

void WritePngArgb(const std::string& path, const Argb& img) {
  if (!plat::WritePng(path, img.Size, img.Size, 4, plat::ArgbRows(img.Px, img.Size, 4)))
    throw std::runtime_error("cannot write " + path);
}

std::vector<uint8_t> IconSet(const std::vector<Argb>& images) {
  std::vector<uint8_t> out;
  plat::AppendLe16(out, uint16_t(images.size()));
  for (const Argb& img : images) {
    plat::AppendLe16(out, uint16_t(img.Size));
    plat::AppendPixelRuns(out, img.Px.data(), img.Px.size());
  }
  return out;
}

} // namespace art
