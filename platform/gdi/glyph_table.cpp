// The glyph table's format: written by the native build from the rasteriser's faces, read by
// a host that draws from it.
#include "platform/gdi/glyphs.h"

#include "platform/files/byte_order.h"

#include <cctype>
#include <cstring>

namespace plat {

namespace {

// Appends faces one after another to a growing byte vector, with no face count or padding, so a
// reader must take the fields in exactly the order written.
void PutText(std::vector<uint8_t>& out, const std::string& s) {
  AppendLe32(out, static_cast<uint32_t>(s.size()));
  out.insert(out.end(), s.begin(), s.end());
}

} // namespace

std::string GlyphTableKey(const LOGFONT& logical) {
  // The extra zero byte ends the name even when it fills the whole field.
  char face[sizeof logical.lfFaceName + 1] = {};
  std::memcpy(face, logical.lfFaceName, sizeof logical.lfFaceName);
  std::string key = face;
  for (auto& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Height 0 becomes 16, as in the rasteriser's Open; Arial, height 0, weight 700, italic gives
  // "arial|16|bi".
  key += "|" + std::to_string(logical.lfHeight == 0 ? 16 : logical.lfHeight) + "|";
  if (logical.lfWeight >= 600) key += "b";
  if (logical.lfItalic) key += "i";
  return key;
}

void AppendGlyphTableFace(std::vector<uint8_t>& table, const std::string& key, SizedFace& face) {
  PutText(table, key);
  PutText(table, face.Family);
  AppendLe32(table, static_cast<uint32_t>(face.Height));
  AppendLe32(table, static_cast<uint32_t>(face.Ascent));
  AppendLe32(table, static_cast<uint32_t>(face.Descent));
  for (int c = 0; c < 256; ++c) {
    const auto& g = GlyphOf(face, static_cast<uint8_t>(c));
    for (int v : {g.Advance, g.Left, g.Top, g.Width, g.Rows})
      AppendLe32(table, static_cast<uint32_t>(v));
    // No length precedes the coverage: it is Width x Rows bytes, none for a glyph that failed to
    // load.
    table.insert(table.end(), g.Grey.begin(), g.Grey.end());
  }
}

} // namespace plat
