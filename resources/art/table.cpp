// The table picture: red-brown marble on the left, the parchment score sheet on the right.
#include "pictures.h"

#include <algorithm>
#include <cmath>

namespace art {

const std::vector<Colour> GameColours = {
    {58, 25, 47},    // category labels
    {108, 47, 66},   // scores and the total line
    {243, 218, 201}, // over-writing an old total: the parchment under the total line
    {103, 37, 33},   // pips
    {61, 26, 20},    // spent rolls
};

namespace {

using namespace board;

const Noise WarpA(101), WarpB(102), Base(103), Veins(104), Fine(105), Dark(106), Grain(107);

Rgb MarbleAt(float x, float y) {
  // The stone was laid down in beds running across the slab: stretch the pattern along them,
  // then fold it so that the veins wander as in a real slab.
  const float ca = 0.906f, sa = 0.423f; // beds at 25 degrees
  float u = (x * ca + y * sa) * 0.62f, v = -x * sa + y * ca;
  float wu = u + 55 * WarpA.Fbm(u * 0.005f, v * 0.005f, 4);
  float wv = v + 55 * WarpB.Fbm(u * 0.005f + 31, v * 0.005f + 17, 4);

  const Rgb deep{82, 27, 22}, mid{120, 45, 34}, warm{150, 70, 50};
  float t = Base.Fbm(wu * 0.007f, wv * 0.007f, 5);
  Rgb c = t < 0 ? Mix(mid, deep, SmoothStep(0, 0.45f, -t)) : Mix(mid, warm, SmoothStep(0, 0.5f, t));
  // Clouds of lighter, pinker stone, and darker nodules.
  float cloud = SmoothStep(0.1f, 0.55f, Base.Fbm(wu * 0.012f + 50, wv * 0.012f, 4));
  c = Mix(c, Rgb{170, 98, 80}, 0.4f * cloud);
  float nod = SmoothStep(0.25f, 0.6f, Grain.Fbm(wu * 0.02f + 7, wv * 0.02f - 3, 3));
  c = Mix(c, Rgb{74, 24, 20}, 0.35f * nod);

  // The main pale veins: long, branching, wider in places.
  float r = Veins.Ridged(wu * 0.0042f, wv * 0.0042f, 3);
  float width = 0.035f + 0.05f * SmoothStep(-0.4f, 0.6f, Veins.Fbm(x * 0.012f + 9, y * 0.012f, 2));
  float v1 = SmoothStep(0.955f - width * 2.2f, 0.982f - width * 0.5f, r);
  float fade = 0.45f + 0.55f * SmoothStep(-0.35f, 0.35f, Veins.Fbm(x * 0.007f + 3, y * 0.007f, 3));
  // A bleached halo around them first, then the vein itself.
  c = Mix(c, Rgb{166, 94, 76}, 0.35f * SmoothStep(0.7f, 0.92f, r) * fade);
  c = Mix(c, Rgb{218, 176, 156}, 0.85f * v1 * fade);

  // A finer network of thinner veins between them.
  float r2 = Veins.Ridged(wu * 0.011f + 20, wv * 0.011f - 5, 2);
  float fade2 = SmoothStep(-0.2f, 0.45f, Fine.Fbm(x * 0.009f - 40, y * 0.009f, 3));
  c = Mix(c, Rgb{196, 140, 120}, 0.6f * SmoothStep(0.95f, 0.985f, r2) * fade2);

  // Fine white veinlets that come and go.
  float f = 1 - std::fabs(Fine.Fbm(wu * 0.02f, wv * 0.02f, 2));
  float fv = SmoothStep(0.965f, 0.995f, f) *
             SmoothStep(0.05f, 0.4f, Fine.Fbm(x * 0.007f + 70, y * 0.007f, 3));
  c = Mix(c, Rgb{238, 214, 198}, 0.7f * fv);

  // Dark seams.
  float d = 1 - std::fabs(Dark.Fbm(wu * 0.008f + 13, wv * 0.008f - 7, 3));
  float dv = SmoothStep(0.94f, 0.992f, d) *
             SmoothStep(-0.1f, 0.3f, Dark.Fbm(x * 0.006f, y * 0.006f + 40, 2));
  c = Mix(c, Rgb{50, 16, 14}, 0.6f * dv);

  // Grain of the stone.
  float g = Grain.At(x * 0.9f, y * 0.9f) * 4.5f + Grain.At(x * 0.35f + 5, y * 0.35f) * 4 +
            Grain.At(x * 0.12f - 9, y * 0.12f) * 3;
  c = c + Rgb{g, g * 0.7f, g * 0.6f};

  // Polish: a broad sheen from the upper left, darker towards the edges of the slab.
  float sheen = std::exp(-std::pow((x * 0.8f + y - 170) / 210, 2.f));
  c = c * (0.92f + 0.16f * sheen);
  float edge = std::min({x, y, float(Height - 1) - y});
  c = c * (0.78f + 0.22f * SmoothStep(0, 36, edge));
  return c;
}

const Noise Mottle(201), Fibre(202), Stain(203), Tear(204), Ink(205);

float TearX(float y) {
  float e = 288 + 9 * Tear.Fbm(y * 0.012f, 3.7f, 4) + 3 * Tear.At(y * 0.11f, 9.1f) +
            1.2f * Tear.At(y * 0.45f, 4.4f);
  return std::clamp(e, float(SheetMinX) + 1.5f, float(SheetMaxX) - 0.5f);
}

// How much of the sheet's texture may show: almost none under the total line, so that the
// game's parchment colour over-writes an old total without a trace.
float TextureAt(float x, float y) {
  float dx = std::max({float(TotalX - 6) - x, 0.f, x - float(TotalX + TotalW + 12)});
  float dy = std::max({float(TotalY - 4) - y, 0.f, y - float(TotalY + TotalH + 2)});
  return 0.12f + 0.88f * SmoothStep(0, 18, std::sqrt(dx * dx + dy * dy));
}

// A ring left by a cup or a drop, with a faint wash inside.
float StainAt(float x, float y, float cx, float cy, float radius) {
  float dx = x - cx, dy = y - cy;
  float d = std::sqrt(dx * dx + dy * dy);
  d += 7 * Stain.Fbm(x * 0.03f, y * 0.03f, 3);
  float ring = std::exp(-std::pow((d - radius) / 2.6f, 2.f));
  float wash = 0.35f * (1 - SmoothStep(radius * 0.6f, radius, d));
  return ring + wash;
}

Rgb PaperAt(float x, float y, float fromTear) {
  const Rgb base{243, 218, 201};
  float tex = TextureAt(x, y);
  float m = Mottle.Fbm(x * 0.01f, y * 0.01f, 5);
  Rgb c = base + Rgb{-13, -16, -20} * (tex * SmoothStep(-0.05f, 0.5f, m)) +
          Rgb{3, 3, 2} * (tex * SmoothStep(0, 0.5f, -m));
  // Fibres run along the sheet.
  float fb = Fibre.At(x * 0.045f, y * 0.6f) + 0.5f * Fibre.At(x * 0.12f + 3, y * 1.3f);
  c = c + Rgb{3.5f, 3.5f, 3} * (fb * tex);
  // Age: browner towards the torn edge and the borders of the sheet.
  float border = std::min({fromTear * 1.4f, float(Width - 1) - x, y, float(Height - 1) - y});
  float age = (1 - SmoothStep(0, 40, border)) * (0.7f + 0.3f * Mottle.At(x * 0.05f, y * 0.05f));
  c = Mix(c, Rgb{206, 166, 132}, 0.55f * age * tex);
  // A few old stains, away from the writing.
  float s = StainAt(x, y, 612, 22, 34) + 0.8f * StainAt(x, y, 322, 428, 46) +
            0.6f * StainAt(x, y, 628, 300, 22);
  c = Mix(c, Rgb{196, 150, 116}, Clamp01(0.28f * s) * tex);
  // The torn edge: a pale rim where the fibres stand out, darker where the paper curls.
  if (fromTear < 2.2f)
    c = Mix(c, Rgb{250, 238, 224}, 0.7f * (1 - fromTear / 2.2f));
  else if (fromTear < 5)
    c = c * (0.96f + 0.04f * (fromTear - 2.2f) / 2.8f);
  return c;
}

// The heading: YACHT in dark ink, with a double rule under it.
void InkHeading(Image& img) {
  Font f = FindFont("Liberation Serif:bold");
  const float px = 50, spacing = 7;
  const std::string word = "YACHT";
  float w = MeasureText(f, px, word, spacing);
  float centre = (LabelX + ScoreRight + 25) / 2.f;
  Coverage cov(Width, Height);
  DrawText(cov, f, px, std::round(centre - w / 2), 56, word, spacing);
  // Rules, slightly thinner at their ends like a pen stroke.
  for (int x = LabelX - 5; x <= ScoreRight + 30; ++x) {
    float t = float(x - (LabelX - 5)) / float(ScoreRight + 35 - LabelX);
    float a = SmoothStep(0, 0.08f, t) * SmoothStep(0, 0.08f, 1 - t);
    cov.A[size_t(63) * Width + x] = std::max(cov.A[size_t(63) * Width + x], 0.9f * a);
    cov.A[size_t(64) * Width + x] = std::max(cov.A[size_t(64) * Width + x], 0.35f * a);
    cov.A[size_t(67) * Width + x] = std::max(cov.A[size_t(67) * Width + x], 0.55f * a);
  }
  const Rgb ink{52, 24, 40};
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      float a = cov.At(x, y);
      if (a <= 0 || img.MatAt(x, y) != Paper) continue;
      // Ink soaks unevenly into the sheet.
      float soak = 0.9f + 0.1f * Ink.At(x * 0.3f, y * 0.3f);
      img.At(x, y) = Mix(img.At(x, y), ink, Clamp01(a * soak));
    }
}

} // namespace

Image PaintTable() {
  Image img(Width, Height, Marble);
  for (int y = 0; y < Height; ++y) {
    float tear = TearX(float(y));
    for (int x = 0; x < Width; ++x) {
      float fx = float(x), fy = float(y);
      if (fx + 0.5f >= tear) {
        img.MatAt(x, y) = Paper;
        img.At(x, y) = PaperAt(fx, fy, fx + 0.5f - tear);
        continue;
      }
      Rgb c = MarbleAt(fx, fy);
      // The sheet lies on the slab: a soft shade along its edge.
      float d = tear - fx;
      c = c * (1 - 0.45f * std::exp(-d / 3.f));
      // The cup stands at one place; its shadow falls to the lower right.
      float sx = (fx - (CupX + 62)) / 52, sy = (fy - (CupY + 146)) / 10;
      c = c * (1 - 0.32f * (1 - SmoothStep(0.4f, 1.0f, std::sqrt(sx * sx + sy * sy))));
      img.At(x, y) = c;
    }
  }
  InkHeading(img);
  return img;
}

} // namespace art
