// The text layer's faces for the page, from the glyph table the native build's rasteriser
// wrote (the page has no rasteriser): the same glyph images, so the same pixels.
#include "platform/gdi/glyphs.h"

#include "platform/files/byte_order.h"

#include <cstdio>
#include <map>
#include <memory>

namespace plat {

extern const uint8_t GlyphTableBytes[];
extern const size_t GlyphTableSize;

namespace {

class Reader {
public:
  bool Ok() const { return Good; }
  bool AtEnd() const { return Pos >= GlyphTableSize; }
  int32_t Int() {
    if (GlyphTableSize - Pos < 4) return Fail();
    const uint32_t v = Le32(GlyphTableBytes + Pos);
    Pos += 4;
    return static_cast<int32_t>(v);
  }
  std::string Text() {
    const int32_t n = Int();
    if (n < 0 || GlyphTableSize - Pos < static_cast<size_t>(n)) return Fail(), std::string();
    std::string s(reinterpret_cast<const char*>(GlyphTableBytes + Pos), static_cast<size_t>(n));
    Pos += static_cast<size_t>(n);
    return s;
  }
  void Bytes(std::vector<uint8_t>& out, size_t n) {
    if (GlyphTableSize - Pos < n) return void(Fail());
    out.assign(GlyphTableBytes + Pos, GlyphTableBytes + Pos + n);
    Pos += n;
  }

private:
  int Fail() {
    Good = false;
    Pos = GlyphTableSize;
    return 0;
  }
  size_t Pos = 0;
  bool Good = true;
};

std::map<std::string, std::unique_ptr<SizedFace>> ReadTable() {
  std::map<std::string, std::unique_ptr<SizedFace>> faces;
  Reader r;
  while (r.Ok() && !r.AtEnd()) {
    auto f = std::make_unique<SizedFace>();
    const std::string key = r.Text();
    f->Family = r.Text();
    f->Height = r.Int();
    f->Ascent = r.Int();
    f->Descent = r.Int();
    for (auto& g : f->Glyphs) {
      g.Loaded = true;
      g.Advance = r.Int();
      g.Left = r.Int();
      g.Top = r.Int();
      g.Width = r.Int();
      g.Rows = r.Int();
      if (g.Width < 0 || g.Rows < 0 || g.Width > 4096 || g.Rows > 4096) {
        g.Width = g.Rows = 0;
        r.Bytes(g.Grey, GlyphTableSize); // fails: the table is damaged
      } else {
        r.Bytes(g.Grey, static_cast<size_t>(g.Width) * static_cast<size_t>(g.Rows));
      }
    }
    if (r.Ok()) faces.emplace(key, std::move(f));
  }
  if (!r.Ok()) std::fprintf(stderr, "the glyph table is damaged\n");
  return faces;
}

} // namespace

SizedFace* OpenFace(const LOGFONT& logical) {
  static auto faces = ReadTable();
  const std::string key = GlyphTableKey(logical);
  if (auto it = faces.find(key); it != faces.end()) return it->second.get();
  // A font the table was not made for: said loudly (the page's test fails on it), and drawn
  // in the system font so that the text is still there.
  std::fprintf(stderr, "no glyphs for the font %s\n", key.c_str());
  for (auto& [k, face] : faces)
    if (k.rfind("liberation sans|16|", 0) == 0) return face.get();
  return faces.empty() ? nullptr : faces.begin()->second.get();
}

const SizedFace::Glyph& GlyphOf(SizedFace& face, uint8_t c) { return face.Glyphs[c]; }
int AdvanceOf(SizedFace& face, uint8_t c) { return face.Glyphs[c].Advance; }

void WarmUpText() {}

} // namespace plat
