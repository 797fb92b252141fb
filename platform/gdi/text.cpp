// Fonts and text: the programs' own faces loaded by file, other faces found through fontconfig,
// glyphs from FreeType with hinted advances, greyscale glyphs blended into the pixels. Faces and glyphs are cached for the program's life.
#include "platform/files/names.h"
#include "platform/gdi/gdi_internal.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_SYNTHESIS_H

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

struct SizedFace {
  FT_Face Face = nullptr;
  bool Embolden = false;
  bool Oblique = false;
  int Height = 0, Ascent = 0, Descent = 0;
  struct Glyph {
    bool Loaded = false;
    int Advance = 0;
    int Left = 0, Top = 0, Width = 0, Rows = 0;
    std::vector<uint8_t> Grey; // Rows x Width coverage, 0 to 255
  };
  Glyph Glyphs[256];
};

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

std::vector<std::string>& ExtraFontFolders() {
  static std::vector<std::string> folders;
  return folders;
}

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
  namespace fs = std::filesystem;
  std::vector<fs::path> folders;
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) folders.push_back(self.parent_path());
  folders.push_back(fs::current_path(ec));
  for (const auto& f : ExtraFontFolders()) folders.emplace_back(f);
  std::string looked;
  for (size_t i = 0; i < folders.size(); ++i) {
    const fs::path& dir = folders[i];
    if (dir.empty() || std::find(folders.begin(), folders.begin() + i, dir) != folders.begin() + i)
      continue;
    fs::path p = dir / file;
    if (fs::is_regular_file(p, ec)) return p.string();
    looked += (looked.empty() ? "" : ", ") + dir.string();
  }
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

std::map<std::string, std::unique_ptr<SizedFace>>& Faces() {
  static std::map<std::string, std::unique_ptr<SizedFace>> faces;
  return faces;
}

SizedFace* Open(const LOGFONT& lf) {
  Match m;
  if (!Library() || !Resolve(lf, m)) return nullptr;
  const int requested = lf.lfHeight == 0 ? 16 : lf.lfHeight;
  const std::string key = m.File + "|" + std::to_string(m.Index) + "|" +
                          std::to_string(requested) + "|" + (m.Embolden ? "b" : "") +
                          (m.Oblique ? "i" : "");
  auto& faces = Faces();
  auto it = faces.find(key);
  if (it != faces.end()) return it->second.get();

  auto sized = std::make_unique<SizedFace>();
  FT_Face face = nullptr;
  if (FT_New_Face(Library(), m.File.c_str(), m.Index, &face) != 0) return nullptr;
  sized->Face = face;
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

const SizedFace::Glyph& GlyphOf(SizedFace& f, uint8_t c) {
  SizedFace::Glyph& g = f.Glyphs[c];
  if (g.Loaded) return g;
  g.Loaded = true;
  const FT_UInt index = FT_Get_Char_Index(f.Face, CodePoint(c));
  if (FT_Load_Glyph(f.Face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return g;
  FT_GlyphSlot slot = f.Face->glyph;
  if (f.Oblique) FT_GlyphSlot_Oblique(slot);
  if (f.Embolden) FT_GlyphSlot_Embolden(slot);
  g.Advance = static_cast<int>((slot->advance.x + 32) >> 6);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return g;
  const FT_Bitmap& bm = slot->bitmap;
  g.Left = slot->bitmap_left;
  g.Top = slot->bitmap_top;
  g.Width = static_cast<int>(bm.width);
  g.Rows = static_cast<int>(bm.rows);
  g.Grey.assign(static_cast<size_t>(g.Width) * g.Rows, 0);
  for (int y = 0; y < g.Rows; ++y)
    for (int x = 0; x < g.Width; ++x)
      g.Grey[static_cast<size_t>(y) * g.Width + x] = bm.buffer[y * bm.pitch + x];
  return g;
}

SizedFace* DcFace(HDC dc) {
  if (!IsLiveDc(dc)) return nullptr;
  return FaceOf(dc->State.Font ? dc->State.Font : DefaultFont());
}

int TextLength(const char* text, int length) {
  if (!text) return 0;
  return length < 0 ? static_cast<int>(std::strlen(text)) : length;
}

int Extent(SizedFace& f, const char* text, int n) {
  int w = 0;
  for (int i = 0; i < n; ++i) w += GlyphOf(f, static_cast<uint8_t>(text[i])).Advance;
  return w;
}

// Each channel (over * a + under * (255 - a) + 127) / 255, red and blue side by side in one
// word: every sum stays below 65535, where (x + 1 + (x >> 8)) >> 8 is exactly x / 255.
uint32_t Blend(uint32_t over, uint32_t under, int a) {
  const uint32_t na = 255 - static_cast<uint32_t>(a), ua = static_cast<uint32_t>(a);
  uint32_t rb = (over & 0xFF00FFu) * ua + (under & 0xFF00FFu) * na + 0x007F007Fu;
  uint32_t g = ((over >> 8) & 0xFFu) * ua + ((under >> 8) & 0xFFu) * na + 0x7Fu;
  rb = ((rb + 0x00010001u + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  g = ((g + 1 + (g >> 8)) >> 8) & 0xFFu;
  return rb | g << 8;
}

} // namespace

SizedFace* FaceOf(FontObject* font) {
  if (!font) return nullptr;
  if (!font->Face) font->Face = Open(font->Logical);
  return font->Face;
}

FontObject* DefaultFont() {
  static FontObject* font = [] {
    auto* f = new FontObject;
    f->Logical.lfHeight = 16;
    f->Logical.lfWeight = FW_BOLD;
    std::strcpy(f->Logical.lfFaceName, "Liberation Sans");
    f->Stock = true;
    RegisterObject(f);
    return f;
  }();
  return font;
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
  static const std::vector<std::string> files = {"LiberationSerif-BoldItalic.ttf",
                                                 "LiberationSans-Bold.ttf"};
  return files;
}

void AddFontFolder(const std::string& folder) { ExtraFontFolders().push_back(folder); }
} // namespace plat

using namespace plat;

HFONT CreateFontIndirect(const LOGFONT* logical) {
  if (!logical) return nullptr;
  auto* f = new FontObject;
  f->Logical = *logical;
  RegisterObject(f);
  return f;
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
  if (!IsLiveDc(dc)) return 0xFFFFFFFFu;
  return std::exchange(dc->State.TextColour, colour);
}

COLORREF SetBkColor(HDC dc, COLORREF colour) {
  if (!IsLiveDc(dc)) return 0xFFFFFFFFu;
  return std::exchange(dc->State.BkColour, colour);
}

int SetBkMode(HDC dc, int mode) {
  if (!IsLiveDc(dc) || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  return std::exchange(dc->State.BkMode, mode);
}

BOOL TextOut(HDC dc, int x, int y, const char* text, int length) {
  SizedFace* f = DcFace(dc);
  if (!f) return FALSE;
  const int n = TextLength(text, length);
  Framebuffer* fb = Surface(dc);
  if (!fb) return TRUE;
  const bool mono = SurfaceIsMono(dc);
  int left = fb->Width, top = fb->Height, right = 0, bottom = 0;
  auto note = [&](int l, int t, int r, int b) {
    l = std::max(l, 0), t = std::max(t, 0), r = std::min(r, fb->Width), b = std::min(b, fb->Height);
    if (l >= r || t >= b) return;
    left = std::min(left, l), top = std::min(top, t);
    right = std::max(right, r), bottom = std::max(bottom, b);
  };
  if (dc->State.BkMode == OPAQUE) {
    uint32_t bg = ResolveColour(dc, dc->State.BkColour);
    if (mono) bg = ToMono(bg);
    const int w = Extent(*f, text, n);
    const int l = std::max(x, 0), r = std::min(x + w, fb->Width);
    for (int row = std::max(y, 0); row < std::min(y + f->Height, fb->Height); ++row)
      for (int col = l; col < r; ++col) fb->Pixels[static_cast<size_t>(row) * fb->Width + col] = bg;
    note(x, y, x + w, y + f->Height);
  }
  uint32_t ink = ResolveColour(dc, dc->State.TextColour);
  if (mono) ink = ToMono(ink);
  const int baseline = y + f->Ascent;
  // Letters stay inside their measured cell (a slanted letter's tail is cut there), so wiping
  // the measured box always removes a text completely.
  const int clipLeft = std::max(x, 0), clipTop = std::max(y, 0);
  const int clipRight = std::min(x + Extent(*f, text, n), fb->Width);
  const int clipBottom = std::min(y + f->Height, fb->Height);
  int pen = x;
  for (int i = 0; i < n; ++i) {
    const auto& g = GlyphOf(*f, static_cast<uint8_t>(text[i]));
    const int gx = pen + g.Left, gy = baseline - g.Top;
    // The glyph's rows and columns inside the clip, worked out once per glyph.
    const int row0 = std::max(0, clipTop - gy), row1 = std::min(g.Rows, clipBottom - gy);
    const int col0 = std::max(0, clipLeft - gx), col1 = std::min(g.Width, clipRight - gx);
    for (int row = row0; row < row1; ++row) {
      const int py = gy + row;
      uint32_t* out = &fb->Pixels[static_cast<size_t>(py) * fb->Width];
      const uint8_t* cover = &g.Grey[static_cast<size_t>(row) * g.Width];
      for (int col = col0; col < col1; ++col) {
        const int px = gx + col, a = cover[col];
        if (a == 0) continue;
        if (mono) {
          if (a >= 128) out[px] = ink;
        } else if (a == 255) {
          out[px] = ink;
        } else {
          out[px] = Blend(ink, out[px], a);
        }
      }
    }
    note(std::max(gx, clipLeft), std::max(gy, clipTop), std::min(gx + g.Width, clipRight),
         std::min(gy + g.Rows, clipBottom));
    pen += g.Advance;
  }
  NoteChanged(dc, left, top, right, bottom);
  return TRUE;
}

BOOL GetTextExtentPoint(HDC dc, const char* text, int length, SIZE* size) {
  SizedFace* f = DcFace(dc);
  if (!f || !size) return FALSE;
  size->cx = Extent(*f, text, TextLength(text, length));
  size->cy = f->Height;
  return TRUE;
}

std::string plat::ResolvedFontFamily(HFONT font) {
  if (!IsLiveObject(font)) return {};
  SizedFace* f = FaceOf(font);
  return f && f->Face && f->Face->family_name ? f->Face->family_name : "";
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics) {
  SizedFace* f = DcFace(dc);
  if (!f || !metrics) return FALSE;
  metrics->tmHeight = f->Height;
  metrics->tmAscent = f->Ascent;
  metrics->tmDescent = f->Descent;
  metrics->tmAveCharWidth = GlyphOf(*f, 'x').Advance;
  int widest = 0;
  for (int c = 0x20; c < 0x100; ++c) widest = std::max(widest, GlyphOf(*f, static_cast<uint8_t>(c)).Advance);
  metrics->tmMaxCharWidth = widest;
  return TRUE;
}
