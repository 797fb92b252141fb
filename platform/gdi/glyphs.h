// Where the text layer's letters come from: a face at one size, its cell and the images of its
// 256 characters. Two sources fill it alike: the font rasteriser, and a table that the
// rasteriser wrote at build time for a host that has none (the web page), so that both hosts
// draw the same pixels with the same drawing code.
#pragma once

#include "platform/gdi/gdi.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

struct SizedFace {
  struct Glyph {
    bool Loaded = false;
    bool Measured = false; // the advance is known, the image not necessarily
    int Advance = 0;
    int Left = 0, Top = 0, Width = 0, Rows = 0;
    std::vector<uint8_t> Grey; // Rows x Width coverage, 0 to 255
    void* Outline = nullptr;   // the rasteriser's shape of a glyph measured but not yet drawn
  };
  std::string Family;
  int Height = 0, Ascent = 0, Descent = 0;
  Glyph Glyphs[256];
  // Each glyph's rows as the columns [first, last) its coverage is not 0 in, first in the low
  // half, worked out at its first drawing (text.cpp).
  std::vector<uint32_t> Inked[256];
  bool InkedKnown[256] = {};
  void* Source = nullptr; // the rasteriser's own face, when glyphs are made on first use
  bool Embolden = false;
  bool Oblique = false;
};

// The face for a logical font (kept for the program's life), or null when there is none.
SizedFace* OpenFace(const LOGFONT& logical);
// A character's image, made on first use.
const SizedFace::Glyph& GlyphOf(SizedFace& face, uint8_t c);
// A character's advance, found without making its image where that can wait until it is drawn
// (measuring a text needs only the advances).
int AdvanceOf(SizedFace& face, uint8_t c);

// The glyph table: a sequence of faces, each under the key of the logical font that asks for
// it. All numbers are 32-bit little-endian; a text is its length and its bytes.
//   key, family, height, ascent, descent, then 256 times: advance, left, top, width, rows and
//   width x rows coverage bytes.
// The key holds what the rasteriser's choice depends on: face name (lower case), height,
// bold, italic.
std::string GlyphTableKey(const LOGFONT& logical);
void AppendGlyphTableFace(std::vector<uint8_t>& table, const std::string& key, SizedFace& face);

} // namespace plat
