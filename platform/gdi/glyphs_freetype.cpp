// The font rasteriser behind the text layer: the programs' own faces loaded by file, other
// faces found through fontconfig, glyphs from FreeType with hinted advances. Faces and glyphs
// are cached for the program's life.
#include "platform/files/game_files.h"
#include "platform/files/mapped_file.h"
#include "platform/files/names.h"
#include "platform/gdi/glyphs.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_SYNTHESIS_H
#include FT_GLYPH_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <memory>
#include <string>
#include <utility>

namespace plat {

namespace {

FT_Library Library() {
  static FT_Library library = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return library;
}

// The program's text is in the Windows Western code page; 0x80 to 0x9F differ from Latin-1.
constexpr uint16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
uint32_t CodePoint(uint8_t c) { return c >= 0x80 && c < 0xA0 ? Cp1252High[c - 0x80] : c; }

// Faces the programs name, and the metric-compatible faces that stand in for them.
std::string FamilyFor(const std::string& name) {
  const std::string n = Lower(name);
  if (n == "times new roman" || n == "times" || n == "tms rmn") return "Liberation Serif";
  if (n == "arial" || n == "ariel" || n == "helvetica" || n == "helv") return "Liberation Sans";
  if (n == "courier new" || n == "courier") return "Liberation Mono";
  if (n.empty()) return "Liberation Sans";
  return name;
}

struct Match {
  std::string File;
  int Index = 0;
  bool Embolden = false;
  bool Oblique = false;
};

// The file of a face of the Liberation families, by the fonts' own naming
// ("LiberationSerif-BoldItalic.ttf"); empty for any other family.
std::string LiberationFile(const std::string& family, bool bold, bool italic) {
  if (family.rfind("Liberation ", 0) != 0) return {};
  std::string name = "Liberation" + family.substr(11) + "-";
  name += bold ? (italic ? "BoldItalic" : "Bold") : (italic ? "Italic" : "Regular");
  return name + ".ttf";
}

// Finds a bundled font file; says once which file is missing and where it was looked for.
std::string FindFontFile(const std::string& file) {
  if (std::string found = FindGameFile(file); !found.empty()) return found;
  std::string looked;
  for (const std::string& dir : GameFileFolders()) looked += (looked.empty() ? "" : ", ") + dir;
  static std::mutex lock;
  static std::set<std::string> told;
  std::lock_guard<std::mutex> hold(lock);
  if (told.insert(file).second)
    std::fprintf(stderr,
                 "Dicemere: the font file %s is missing (looked in %s); the lettering in that face "
                 "is not drawn. It comes with the game: reinstall the game, or copy the file from "
                 "the distribution medium into the game's folder.\n",
                 file.c_str(), looked.c_str());
  return {};
}

bool Resolve(const LOGFONT& lf, Match& m) {
  {
    char face[sizeof lf.lfFaceName + 1] = {};
    std::memcpy(face, lf.lfFaceName, sizeof lf.lfFaceName);
    // The faces the programs draw with come with them and are loaded by file only: another
    // face found through the font configuration would change the lettering's size and shape.
    // (Other styles of the same families, which the programs do not use, are looked up below.)
    const std::string file = LiberationFile(FamilyFor(face), lf.lfWeight >= 600, lf.lfItalic != 0);
    const auto& bundled = BundledFontFiles();
    if (std::find(bundled.begin(), bundled.end(), file) != bundled.end()) {
      m.File = FindFontFile(file);
      m.Index = 0;
      return !m.File.empty();
    }
  }
  static bool ready = FcInit();
  if (!ready) return false;
  char face[sizeof lf.lfFaceName + 1] = {};
  std::memcpy(face, lf.lfFaceName, sizeof lf.lfFaceName);
  const std::string family = FamilyFor(face);
  const bool bold = lf.lfWeight >= 600;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, lf.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* found = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!found) return false;
  FcChar8* file = nullptr;
  bool ok = FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file;
  if (ok) {
    m.File = reinterpret_cast<const char*>(file);
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(found, FC_INDEX, 0, &index);
    FcPatternGetInteger(found, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(found, FC_SLANT, 0, &slant);
    m.Index = index;
    // A family without the asked-for style gets it made up from the plain face.
    m.Embolden = bold && weight < FC_WEIGHT_DEMIBOLD;
    m.Oblique = lf.lfItalic && slant == FC_SLANT_ROMAN;
  }
  FcPatternDestroy(found);
  return ok;
}

// Kept for the program's life, and never destroyed: the shapes of glyphs measured but never
// drawn stay reachable from them.
std::map<std::string, std::unique_ptr<SizedFace>>& Faces() {
  static auto* faces = new std::map<std::string, std::unique_ptr<SizedFace>>;
  return *faces;
}

SizedFace* Open(const LOGFONT& lf) {
  Match m;
  if (!Library() || !Resolve(lf, m)) return nullptr;
  const int requested = lf.lfHeight == 0 ? 16 : lf.lfHeight;
  const std::string key = m.File + "|" + std::to_string(m.Index) + "|" + std::to_string(requested) +
                          "|" + (m.Embolden ? "b" : "") + (m.Oblique ? "i" : "");
  auto& faces = Faces();
  auto it = faces.find(key);
  if (it != faces.end()) return it->second.get();

  auto sized = std::make_unique<SizedFace>();
  FT_Face face = nullptr;
  // Read from the one mapping of the file that the desktop's widgets use too.
  const MappedFile bytes = MapFileOnce(m.File);
  if (bytes.Data ? FT_New_Memory_Face(Library(), bytes.Data, static_cast<FT_Long>(bytes.Size),
                                      m.Index, &face) != 0
                 : FT_New_Face(Library(), m.File.c_str(), m.Index, &face) != 0)
    return nullptr;
  sized->Source = face;
  sized->Family = face->family_name ? face->family_name : "";
  sized->Embolden = m.Embolden;
  sized->Oblique = m.Oblique;
  // The cell: the face's Windows ascent and descent where it has them, else its hhea lines.
  const int upem = face->units_per_EM ? face->units_per_EM : 2048;
  long ascent = face->ascender, descent = -face->descender;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
      os2 && os2->usWinAscent + os2->usWinDescent > 0) {
    ascent = os2->usWinAscent;
    descent = os2->usWinDescent;
  }
  if (ascent + descent <= 0) {
    ascent = upem * 4 / 5;
    descent = upem - ascent;
  }
  FT_F26Dot6 size;
  if (requested > 0) {
    // A positive height is the whole cell: choose the size that makes ascent + descent fit it.
    size = static_cast<FT_F26Dot6>(std::lround(double(requested) * upem * 64 / (ascent + descent)));
    sized->Height = requested;
    sized->Ascent = static_cast<int>(std::lround(double(requested) * ascent / (ascent + descent)));
    sized->Descent = requested - sized->Ascent;
  } else {
    const int em = -requested;
    size = static_cast<FT_F26Dot6>(em) * 64;
    sized->Ascent = static_cast<int>(std::lround(double(em) * ascent / upem));
    sized->Descent = static_cast<int>(std::lround(double(em) * descent / upem));
    sized->Height = sized->Ascent + sized->Descent;
  }
  size = std::clamp<FT_F26Dot6>(size, 64, 64 * 1024);
  FT_Set_Char_Size(face, 0, size, 72, 72);
  SizedFace* result = sized.get();
  faces.emplace(key, std::move(sized));
  return result;
}

} // namespace

SizedFace* OpenFace(const LOGFONT& lf) { return Open(lf); }

namespace {

// The glyph's shape in the face's slot, slanted or emboldened as the face asks; its advance
// noted. False when the face has no such glyph.
bool LoadShape(SizedFace& f, uint8_t c, SizedFace::Glyph& g) {
  FT_Face face = static_cast<FT_Face>(f.Source);
  const FT_UInt index = FT_Get_Char_Index(face, CodePoint(c));
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  if (f.Oblique) FT_GlyphSlot_Oblique(slot);
  if (f.Embolden) FT_GlyphSlot_Embolden(slot);
  g.Advance = static_cast<int>((slot->advance.x + 32) >> 6);
  g.Measured = true;
  return true;
}

void KeepImage(SizedFace::Glyph& g, const FT_Bitmap& bm, int left, int top) {
  g.Left = left;
  g.Top = top;
  g.Width = static_cast<int>(bm.width);
  g.Rows = static_cast<int>(bm.rows);
  g.Grey.assign(static_cast<size_t>(g.Width) * g.Rows, 0);
  for (int y = 0; y < g.Rows; ++y)
    for (int x = 0; x < g.Width; ++x)
      g.Grey[static_cast<size_t>(y) * g.Width + x] = bm.buffer[y * bm.pitch + x];
}

} // namespace

int AdvanceOf(SizedFace& f, uint8_t c) {
  SizedFace::Glyph& g = f.Glyphs[c];
  if (g.Loaded || g.Measured) return g.Advance;
  // The shape is kept to be drawn from later: loading it again would cost as much as now.
  FT_Glyph shape = nullptr;
  if (LoadShape(f, c, g) && FT_Get_Glyph(static_cast<FT_Face>(f.Source)->glyph, &shape) == 0)
    g.Outline = shape;
  g.Measured = true;
  return g.Advance;
}

const SizedFace::Glyph& GlyphOf(SizedFace& f, uint8_t c) {
  SizedFace::Glyph& g = f.Glyphs[c];
  if (g.Loaded) return g;
  g.Loaded = true;
  if (g.Outline) {
    // Measured before: drawn from the shape kept then, as from the slot.
    FT_Glyph shape = static_cast<FT_Glyph>(g.Outline);
    g.Outline = nullptr;
    if (FT_Glyph_To_Bitmap(&shape, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
      const auto* image = reinterpret_cast<FT_BitmapGlyph>(shape);
      KeepImage(g, image->bitmap, image->left, image->top);
    }
    FT_Done_Glyph(shape);
    return g;
  }
  if (!LoadShape(f, c, g)) return g;
  FT_GlyphSlot slot = static_cast<FT_Face>(f.Source)->glyph;
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return g;
  KeepImage(g, slot->bitmap, slot->bitmap_left, slot->bitmap_top);
  return g;
}

} // namespace plat

// fontconfig loses a few bytes while it parses its configuration files, once per process; the
// leak checker of sanitized builds is told so that it reports only leaks of our own.
// Host libraries that keep memory for the life of the process (fontconfig's configuration,
// the desktop bus the toolkit opens) are not the program's leaks.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

namespace plat {
void WarmUpText() { FcInit(); }

const std::vector<std::string>& BundledFontFiles() {
  // The regular sans face is the name dialog's: without its file here, that one dialog would
  // start the font configuration, which costs a game more than all its drawing.
  static const std::vector<std::string> files = {
      "LiberationSerif-BoldItalic.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Regular.ttf"};
  return files;
}
} // namespace plat
