// PNG output through libpng.
#include "platform/gdi/png.h"
#include "platform/gdi/gdi_internal.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace plat {

bool WritePng(const Framebuffer& fb, const std::string& path) {
  if (fb.Width <= 0 || fb.Height <= 0 ||
      fb.Pixels.size() < static_cast<size_t>(fb.Width) * fb.Height)
    return false;
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  std::vector<png_byte> row(static_cast<size_t>(fb.Width) * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, fb.Width, fb.Height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < fb.Height; ++y) {
    for (int x = 0; x < fb.Width; ++x) {
      const uint32_t p = fb.At(x, y);
      row[x * 3] = static_cast<png_byte>(p >> 16);
      row[x * 3 + 1] = static_cast<png_byte>(p >> 8);
      row[x * 3 + 2] = static_cast<png_byte>(p);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fflush(file.get()) == 0;
}

bool WritePng(HBITMAP bitmap, const std::string& path) {
  return IsLiveObject(bitmap) && WritePng(bitmap->Fb, path);
}

} // namespace plat
