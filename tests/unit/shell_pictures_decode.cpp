// Every picture linked into the game decodes to the same pixels with an independent decoder
// (ImageMagick) as with the platform's own.
#include "platform/platform.h"
#include "core/yacht_window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Runs the file through `convert` and reads back raw RGB, three bytes a pixel, rows from the top.
// An empty vector means failure: no pipe, or fewer bytes than the size calls for (a 50 by 50
// picture needs 7500).
std::vector<uint8_t> Independent(const std::filesystem::path& file, int width, int height) {
  std::string command = "convert '" + file.string() + "' -depth 8 rgb:- 2>/dev/null";
  std::vector<uint8_t> out(static_cast<size_t>(width) * height * 3);
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  size_t n = fread(out.data(), 1, out.size(), pipe);
  pclose(pipe);
  if (n != out.size()) return {};
  return out;
}

TEST(Pictures, DecodeAsAnIndependentDecoderDoes) {
  if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ImageMagick";
  RegisterGameResources();
  int checked = 0;
  // The process id keeps test runs going on at the same time out of each other's files.
  auto dir = std::filesystem::temp_directory_path() / ("dm-pictures-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (const plat::ResourceEntry* r : plat::AllResources()) {
    if (r->Type != plat::ResourceType::Bitmap || !r->Name) continue;
    TDib dib(r->Data, r->Size);
    int w = dib.Width(), h = dib.Height();
    auto file = dir / (std::string(r->Name) + ".bmp");
    // The resource's bytes go out unchanged, so both decoders start from the same data.
    std::ofstream(file, std::ios::binary).write(static_cast<const char*>(r->Data), r->Size);
    auto theirs = Independent(file, w, h);
    ASSERT_FALSE(theirs.empty()) << r->Name;

    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
    HBITMAP old = SelectObject(mem, bmp);
    // Drawn at its own size, so no scaling alters a pixel before the comparison.
    StretchDIBits(mem, 0, 0, w, h, 0, 0, w, h, dib.GetBits(), dib.GetInfo(), DIB_RGB_COLORS,
                  SRCCOPY);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        COLORREF c = GetPixel(mem, x, y);
        // With w = 50, pixel (2, 1) starts at byte (50 + 2) * 3 = 156.
        const uint8_t* t = &theirs[(static_cast<size_t>(y) * w + x) * 3];
        ASSERT_TRUE(GetRValue(c) == t[0] && GetGValue(c) == t[1] && GetBValue(c) == t[2])
            << r->Name << " at " << x << "," << y;
      }
    // A bitmap still selected into a DC can't be deleted, so the old one goes back first.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    ++checked;
  }
  std::filesystem::remove_all(dir);
  // Without this, a resource list with no named bitmaps would pass with nothing compared.
  EXPECT_GE(checked, 8);
}

} // namespace
