// Noise, random numbers and lettering for the picture generator.
#include "art.h"

#include <cmath>
#include <stdexcept>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace art {

// Supplies repeatable noise and random numbers, and draws text into coverage masks. Random
// shuffles the table of a Noise, so equal seeds give equal pictures; Fbm and Ridged then sum
// layers of Noise::At. For lettering, FindFont turns a pattern into a font file, Face opens it for
// the length of one call, and Walk sets the pen positions. MeasureText and DrawText share Walk, so
// measured and drawn widths agree.
float Clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// The edges must differ, as their distance is the divisor. With edges 0 and 4, a value of 1 gives
// t = 0.25 and the result 0.15625.
float SmoothStep(float e0, float e1, float v) {
  float t = Clamp01((v - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

// A xorshift step: a state of 0 would stay 0 for ever, which is why the constructor replaces a
// seed of 0 by 1.
uint32_t Random::Next() {
  State ^= State << 13;
  State ^= State >> 17;
  State ^= State << 5;
  return State;
}

// Keeps the upper 24 bits, which a float holds exactly, so the result stays below 1.
float Random::Unit() { return float(Next() >> 8) / float(1u << 24); }

Noise::Noise(uint32_t seed) {
  Random r(seed);
  for (int i = 0; i < 256; ++i) Perm[i] = uint8_t(i);
  // Shuffles by swapping each entry with one at or below it, so the table remains a permutation of
  // 0 to 255.
  for (int i = 255; i > 0; --i) std::swap(Perm[i], Perm[r.Next() % (i + 1)]);
  // The second copy spares At a wrap: its largest index is 255 + 255 + 1 = 511, the last entry.
  for (int i = 0; i < 256; ++i) Perm[256 + i] = Perm[i];
}

namespace {
// Slope and curvature are zero at 0 and 1, so neighbouring cells join without a visible seam.
float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }
float Grad(int h, float x, float y) {
  // Eight directions, so the noise has no axis bias worth seeing.
  static const float g[8][2] = {{1, 0},
                                {-1, 0},
                                {0, 1},
                                {0, -1},
                                {0.7071f, 0.7071f},
                                {-0.7071f, 0.7071f},
                                {0.7071f, -0.7071f},
                                {-0.7071f, -0.7071f}};
  return g[h & 7][0] * x + g[h & 7][1] * y;
}
} // namespace

// Blends the gradients of the four cell corners, first along x, then along y. The result is 0 at
// whole coordinates, and the pattern repeats every 256 units.
float Noise::At(float x, float y) const {
  // Floor, not truncation, keeps the fraction positive: x = -0.25 lies in cell -1, masked to 255,
  // at fraction 0.75.
  float fx = std::floor(x), fy = std::floor(y);
  int xi = int(fx) & 255, yi = int(fy) & 255;
  x -= fx;
  y -= fy;
  float u = Fade(x), v = Fade(y);
  int aa = Perm[Perm[xi] + yi], ab = Perm[Perm[xi] + yi + 1];
  int ba = Perm[Perm[xi + 1] + yi], bb = Perm[Perm[xi + 1] + yi + 1];
  float x1 = Grad(aa, x, y) + u * (Grad(ba, x - 1, y) - Grad(aa, x, y));
  float x2 = Grad(ab, x, y - 1) + u * (Grad(bb, x - 1, y - 1) - Grad(ab, x, y - 1));
  return 1.4f * (x1 + v * (x2 - x1));
}

// Each octave doubles the frequency and scales the strength by gain. Dividing by the summed
// strengths, 1.75 for three octaves at 0.5, keeps the range of At; octaves must be at least 1.
float Noise::Fbm(float x, float y, int octaves, float gain) const {
  float sum = 0, amp = 1, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * At(x, y);
    norm += amp;
    amp *= gain;
    // Rotate between octaves so that the lattice does not line up.
    float nx = 1.6f * x + 1.2f * y + 17.3f, ny = -1.2f * x + 1.6f * y + 5.1f;
    x = nx;
    y = ny;
  }
  return sum / norm;
}

float Noise::Ridged(float x, float y, int octaves) const {
  float sum = 0, amp = 1, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    // Folds the noise at zero: where At is 0 the ridge peaks at 1, while 0.5 and -0.5 both square
    // down to 0.25.
    float r = 1 - std::fabs(At(x, y));
    sum += amp * r * r;
    norm += amp;
    amp *= 0.5f;
    float nx = 1.7f * x + 1.1f * y + 3.7f, ny = -1.1f * x + 1.7f * y + 9.2f;
    x = nx;
    y = ny;
  }
  return sum / norm;
}

Font FindFont(const std::string& pattern) {
  FcInit();
  FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
  // Fontconfig needs both substitutions done on the pattern before it is matched.
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult result;
  FcPattern* m = FcFontMatch(nullptr, p, &result);
  FcPatternDestroy(p);
  FcChar8* file = nullptr;
  if (!m || FcPatternGetString(m, FC_FILE, 0, &file) != FcResultMatch)
    throw std::runtime_error("no font for " + pattern);
  // Copies the path while m is alive, because file points into the pattern destroyed next.
  Font f{reinterpret_cast<const char*>(file)};
  FcPatternDestroy(m);
  return f;
}

namespace {

struct Face {
  FT_Library Lib = nullptr;
  FT_Face F = nullptr;
  Face(const Font& font, float px) {
    if (FT_Init_FreeType(&Lib) || FT_New_Face(Lib, font.File.c_str(), 0, &F))
      throw std::runtime_error("cannot open font " + font.File);
    // At 72 dots per inch a point equals a pixel, so px only needs converting to 64ths.
    FT_Set_Char_Size(F, 0, FT_F26Dot6(std::lround(px * 64)), 72, 72);
  }
  ~Face() {
    // The face belongs to the library and must go first.
    FT_Done_Face(F);
    FT_Done_FreeType(Lib);
  }
};

// Walks the text, calling at(glyph slot, pen x in pixels) for each letter; returns the advance.
template <class F> float Walk(Face& face, const std::string& text, float spacing, F&& at) {
  float pen = 0;
  FT_UInt prev = 0;
  for (unsigned char ch : text) {
    FT_UInt g = FT_Get_Char_Index(face.F, ch);
    // No kerning before the first letter or beside a character the font lacks, whose glyph index
    // is 0.
    if (prev && g) {
      FT_Vector k;
      FT_Get_Kerning(face.F, prev, g, FT_KERNING_UNFITTED, &k);
      pen += k.x / 64.f;
    }
    FT_Load_Glyph(face.F, g, FT_LOAD_NO_HINTING);
    at(face.F->glyph, pen);
    pen += face.F->glyph->advance.x / 64.f + spacing;
    prev = g;
  }
  // Takes back the spacing after the last letter: three letters have two gaps.
  return pen - spacing;
}

} // namespace

float MeasureText(const Font& font, float px, const std::string& text, float spacing) {
  Face face(font, px);
  return Walk(face, text, spacing, [](FT_GlyphSlot, float) {});
}

void DrawText(Coverage& cov, const Font& font, float px, float x, float baseline,
              const std::string& text, float spacing) {
  Face face(font, px);
  Walk(face, text, spacing, [&](FT_GlyphSlot slot, float pen) {
    // Place the outline at its sub-pixel position before rendering.
    float gx = x + pen, fx = gx - std::floor(gx);
    float fy = baseline - std::floor(baseline);
    // The whole pixels go into ox and oy, the fraction into the outline: gx = 10.25 shifts it by
    // 16/64 from column 10. The vertical shift is negated because FreeType's y axis points up.
    FT_Outline_Translate(&slot->outline, FT_Pos(std::lround(fx * 64)),
                         FT_Pos(std::lround(-fy * 64)));
    FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL);
    const FT_Bitmap& bm = slot->bitmap;
    int ox = int(std::floor(gx)) + slot->bitmap_left;
    int oy = int(std::floor(baseline)) - slot->bitmap_top;
    for (unsigned r = 0; r < bm.rows; ++r)
      for (unsigned c = 0; c < bm.width; ++c) {
        int X = ox + int(c), Y = oy + int(r);
        if (X < 0 || Y < 0 || X >= cov.W || Y >= cov.H) continue;
        float a = bm.buffer[r * bm.pitch + c] / 255.f;
        float& d = cov.A[size_t(Y) * cov.W + X];
        // Combines overlapping letters without passing 1: two coverages of 0.5 give 0.75.
        d = d + a - d * a;
      }
  });
}

} // namespace art
