// The die, the cup and the hand-over marker.
#include "pictures.h"

#include <algorithm>
#include <cmath>

namespace art {

namespace {

float Len(float x, float y) { return std::sqrt(x * x + y * y); }

// Signed distance to a rounded rectangle (negative inside).
float RoundRect(float x, float y, float cx, float cy, float hw, float hh, float r) {
  float qx = std::fabs(x - cx) - (hw - r), qy = std::fabs(y - cy) - (hh - r);
  return Len(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - r;
}

// Keeps the darkest shading of the die and the cup away from black, which is transparent there.
Rgb NotBlack(Rgb c) { return {std::max(c.R, 10.f), std::max(c.G, 8.f), std::max(c.B, 7.f)}; }

// Supersamples a shading function over each pixel: shade(x, y, colour) answers whether the
// point lies on the object. The pixel belongs to the object when its centre does; partly
// covered pixels darken towards the outline colour.
template <class Shade> void Render(Image& img, Rgb outline, int n, Shade&& shade) {
  for (int y = 0; y < img.H; ++y)
    for (int x = 0; x < img.W; ++x) {
      Rgb c;
      if (!shade(x + 0.5f, y + 0.5f, c)) continue;
      Rgb sum;
      int hits = 0;
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
          Rgb s;
          if (shade(x + (i + 0.5f) / n, y + (j + 0.5f) / n, s)) {
            sum = sum + s;
            ++hits;
          }
        }
      Rgb avg = hits ? sum * (1.f / hits) : c;
      float cover = float(hits) / float(n * n);
      img.At(x, y) = NotBlack(Mix(outline, avg, 0.35f + 0.65f * cover));
      img.MatAt(x, y) = Marble; // on the object; the caller names its material
    }
}

} // namespace

// A die lying on the table, seen from above and a little from the front left: its top face
// square to the viewer, the right and front sides in shade below it. The game puts the pips on
// the top face (13..40, 7..32), so the face is flat there.
Image PaintDie() {
  Image img(50, 50, Outside);
  const float cx = 27, cy = 20, hw = 18.5f, hh = 18.5f, rad = 6;
  const float dx = 3.5f, dy = 8;
  const Rgb face{247, 242, 228}, side{232, 220, 196};
  auto sdFace = [&](float x, float y) { return RoundRect(x, y, cx, cy, hw, hh, rad); };
  auto normal = [&](float x, float y, float& nx, float& ny) {
    const float e = 0.25f;
    nx = sdFace(x + e, y) - sdFace(x - e, y);
    ny = sdFace(x, y + e) - sdFace(x, y - e);
    float l = Len(nx, ny);
    nx = l > 0 ? nx / l : 0;
    ny = l > 0 ? ny / l : 1;
  };
  Render(img, Rgb{70, 52, 40}, 4, [&](float x, float y, Rgb& c) {
    float s = sdFace(x, y);
    if (s <= 0) {
      float e = -s;
      // A faint fall of light across the face, and a rounded bevel at its rim.
      c = face * (1.01f - 0.03f * ((x - 9) + (y - 2)) / 74);
      if (e < 3) {
        float nx, ny;
        normal(x, y, nx, ny);
        float lit = -(nx * 0.7071f + ny * 0.7071f);
        float k = 1 - e / 3;
        c = c * (1 + 0.10f * lit * k - 0.05f * k);
      }
      return true;
    }
    for (int i = 1; i <= 64; ++i) {
      float t = i / 64.f;
      float qx = x - t * dx, qy = y - t * dy;
      if (sdFace(qx, qy) <= 0) {
        float nx, ny;
        normal(qx, qy, nx, ny);
        float b = 0.70f + 0.10f * nx - 0.12f * ny;
        // The rounded edge under the face catches some light; the foot is in shadow.
        b += 0.10f * std::exp(-t * 6);
        b *= 1 - 0.22f * t * t;
        c = side * b;
        return true;
      }
    }
    return false;
  });
  for (auto& m : img.Mat) m = m == Outside ? Outside : Ivory;
  return img;
}

// A pewter goblet on a short stem and a round foot, seen a little from above, its mouth open.
namespace {

const float SinT = 0.22f, CosT = 0.9755f, TopY = 11.f;
const float Bottom = 131.5f, HollowBottom = 90.f, Wall = 2.6f;

float Profile(float h) {
  h = std::max(h, 0.f);
  if (h < 70) return 46 - 6 * std::pow(h / 70, 1.5f);
  if (h < 100) {
    float u = (h - 70) / 30;
    return 8 + 32 * std::sqrt(std::max(0.f, 1 - u * u));
  }
  if (h < 112) {
    float u = (h - 105) / 5.5f;
    return std::max(6.5f, 10.5f * std::sqrt(std::max(0.f, 1 - u * u)));
  }
  if (h < 128.5f) return 6.5f + 33.5f * std::pow((h - 112) / 16.5f, 2.2f);
  return 40;
}

float CupField(float X, float h, float z) {
  float rho = Len(X, z), r = Profile(h);
  float outer = rho - r;
  float hollow = std::max(rho - (r - Wall), h - HollowBottom);
  return std::max({outer, -hollow, -h, h - Bottom});
}

Rgb Environment(float rx, float ry, float rz) {
  float up = -ry;
  // A dim room around the horizon, a light ceiling above, the red table far below.
  Rgb room{104, 98, 100};
  Rgb ceiling = Rgb{206, 208, 214} * (0.6f + 0.4f * Clamp01(up));
  Rgb table{92, 58, 54};
  Rgb c = up > 0 ? Mix(room, ceiling, SmoothStep(0.05f, 0.5f, up))
                 : Mix(room, table, SmoothStep(0.3f, 0.7f, -up));
  // A tall window to the left gives the bright streak of a polished cylinder.
  // Only the horizontal direction counts: the window reaches from the floor to the ceiling.
  float hl = std::max(1e-6f, std::sqrt(rx * rx + rz * rz));
  float side = (rx * -0.62f + rz * 0.78f) / (hl * 0.9964f);
  float streak = std::exp(-(1 - side) * 16) * SmoothStep(-0.85f, -0.5f, up);
  c = Mix(c, Rgb{255, 253, 248}, Clamp01(1.5f * streak));
  // A softer light from the right.
  float side2 = (rx * 0.82f + rz * 0.57f) / hl;
  c = c + Rgb{120, 120, 130} * (0.5f * std::exp(-(1 - side2) * 6));
  return c;
}

} // namespace

Image PaintCup() {
  Image img(100, 150, Outside);
  Render(img, Rgb{40, 36, 38}, 3, [&](float px, float py, Rgb& c) {
    float X = px - 50;
    // March from the viewer's side until the ray meets metal.
    float prevZ = 60, z = 60;
    auto hAt = [&](float zz) { return (py - TopY - zz * SinT) / CosT; };
    bool hit = false;
    for (z = 60; z >= -60; z -= 0.25f) {
      if (CupField(X, hAt(z), z) <= 0) {
        hit = true;
        break;
      }
      prevZ = z;
    }
    if (!hit) return false;
    float lo = z, hi = prevZ;
    for (int i = 0; i < 10; ++i) {
      float m = (lo + hi) / 2;
      (CupField(X, hAt(m), m) <= 0 ? lo : hi) = m;
    }
    z = lo;
    float h = hAt(z);
    const float e = 0.2f;
    float nx = CupField(X + e, h, z) - CupField(X - e, h, z);
    float nh = CupField(X, h + e, z) - CupField(X, h - e, z);
    float nz = CupField(X, h, z + e) - CupField(X, h, z - e);
    float l = std::max(1e-6f, std::sqrt(nx * nx + nh * nh + nz * nz));
    nx /= l;
    nh /= l;
    nz /= l;
    // Reflect the view ray.
    float dx = 0, dh = SinT, dz = -CosT;
    float dn = dx * nx + dh * nh + dz * nz;
    float rx = dx - 2 * dn * nx, rh = dh - 2 * dn * nh, rz = dz - 2 * dn * nz;
    Rgb env = Environment(rx, rh, rz);
    float diffuse = Clamp01(0.35f + 0.65f * (-0.55f * nx - 0.5f * nh + 0.67f * nz));
    Rgb metal = env * 0.8f + Rgb{150, 148, 150} * (0.22f * diffuse);
    metal = metal * Rgb{236, 234, 238};
    bool inside = Len(X, z) < Profile(h) - Wall * 0.5f && h < HollowBottom + 0.5f && h > 0.3f;
    if (inside) metal = metal * (0.35f + 0.4f * Clamp01(1 - h / HollowBottom));
    // Turned grooves below the rim and round the bowl, and a bead on the foot.
    auto groove = [&](float at, float width, float depth) {
      float u = (h - at) / width;
      return 1 - depth * std::exp(-u * u);
    };
    if (!inside) {
      metal = metal * groove(9, 0.9f, 0.45f) * groove(13, 0.6f, 0.3f) * groove(62, 0.8f, 0.35f) *
              groove(66, 0.6f, 0.25f) * groove(126, 0.7f, 0.3f);
    }
    c = metal;
    return true;
  });
  for (auto& m : img.Mat) m = m == Outside ? Outside : Metal;
  return img;
}

// The marker the game puts on the cup when the next player is to take it: a dark red button in
// a light grey frame, lettered Next Player.
Image PaintHandOver() {
  Image img(50, 50, Button);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x) {
      int edge = std::min({x, y, 49 - x, 49 - y});
      Rgb c;
      if (edge < 4) {
        // The grey frame, lit from the upper left.
        bool lit = x + y < 49 ? (x < 4 && x <= y) || (y < 4 && y <= x) : false;
        bool shade = (x > 45 && 49 - x <= 49 - y) || (y > 45 && 49 - y <= 49 - x);
        c = Rgb{196, 196, 198};
        if (edge == 0)
          c = Rgb{120, 120, 124};
        else if (lit)
          c = Rgb{232, 232, 234};
        else if (shade)
          c = Rgb{150, 150, 154};
      } else {
        float t = (y - 4) / 41.f;
        c = Mix(Rgb{150, 26, 24}, Rgb{98, 12, 12}, t);
        if (edge < 6) {
          bool top = y < 6 || x < 6;
          bool bottom = y > 43 || x > 43;
          if (top && !bottom)
            c = c * 0.7f; // the button sits a little below its frame
          else if (bottom && !top)
            c = Mix(c, Rgb{200, 70, 60}, 0.35f);
        }
      }
      img.At(x, y) = c;
    }
  Font f = FindFont("Liberation Sans:bold");
  Coverage cov(50, 50);
  float px = 12.5f;
  while (MeasureText(f, px, "Player") > 40) px -= 0.5f;
  for (auto [text, base] : {std::pair<const char*, float>{"Next", 22.5f}, {"Player", 36.5f}}) {
    float w = MeasureText(f, px, text);
    DrawText(cov, f, px, std::round(25 - w / 2), base, text);
  }
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x) {
      // A dark edge under the letters lifts them off the button.
      float sh = cov.At(x - 1, y - 1);
      img.At(x, y) = Mix(img.At(x, y), Rgb{60, 6, 6}, 0.6f * sh);
      img.At(x, y) = Mix(img.At(x, y), Rgb{250, 244, 236}, cov.At(x, y));
    }
  return img;
}

} // namespace art
