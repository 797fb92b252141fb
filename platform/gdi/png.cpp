// PNG output through libpng.
#include "platform/gdi/png.h"
#include "platform/gdi/gdi.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <fcntl.h>
#include <unistd.h>

namespace plat {
namespace {

// Encodes rows of 8-bit samples into a PNG held in memory, and can then store it as a file. The
// caller's row function fills one reused buffer per row, libpng compresses it, and its output is
// appended to a byte vector reached through the io pointer. The file is opened only after encoding
// has succeeded, so a failed encode leaves an existing file untouched.
void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
void NoFlush(png_structp) {}

} // namespace

// The returned function holds a reference to pixels, so the vector must outlive it. With 3
// channels 0x80112233 becomes the bytes 11 22 33; with 4, 80 follows as alpha.
PngRowFill ArgbRows(const std::vector<uint32_t>& pixels, int width, int channels) {
  return [&pixels, width, channels](int y, uint8_t* row) {
    for (int x = 0; x < width; ++x) {
      const size_t i = static_cast<size_t>(y) * width + x;
      const uint32_t p = i < pixels.size() ? pixels[i] : 0;
      uint8_t* out = row + static_cast<size_t>(x) * channels;
      out[0] = static_cast<uint8_t>(p >> 16);
      out[1] = static_cast<uint8_t>(p >> 8);
      out[2] = static_cast<uint8_t>(p);
      if (channels == 4) out[3] = static_cast<uint8_t>(p >> 24);
    }
  };
}

std::optional<std::vector<uint8_t>> EncodePng(int width, int height, int channels,
                                              const PngRowFill& fill) {
  if (width <= 0 || height <= 0 || (channels != 3 && channels != 4)) return std::nullopt;
  std::vector<uint8_t> bytes;
  std::vector<png_byte> row(static_cast<size_t>(width) * channels);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  // A libpng error in any later call jumps back here with a nonzero result. The vectors are built
  // before this point, so the early return still frees them.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return std::nullopt;
  }
  png_set_write_fn(png, &bytes, AppendToVector, NoFlush);
  png_set_IHDR(png, info, width, height, 8,
               channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    fill(y, row.data());
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

bool WritePng(const std::string& path, int width, int height, int channels,
              const PngRowFill& fill) {
  const auto bytes = EncodePng(width, height, channels, fill);
  if (!bytes) return false;
  // Never written through a link under the name.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  std::unique_ptr<FILE, int (*)(FILE*)> file(::fdopen(fd, "wb"), &std::fclose);
  if (!file) {
    ::close(fd);
    return false;
  }
  const bool written = std::fwrite(bytes->data(), 1, bytes->size(), file.get()) == bytes->size();
  // Closing comes first so that it happens even after a short write; it also flushes buffered
  // bytes, so its failure counts as a failed write.
  return std::fclose(file.release()) == 0 && written;
}

bool WritePng(const Framebuffer& fb, const std::string& path) {
  // Without this check ArgbRows would quietly turn missing pixels black.
  if (fb.Pixels.size() < static_cast<size_t>(fb.Width) * fb.Height) return false;
  return WritePng(path, fb.Width, fb.Height, 3, ArgbRows(fb.Pixels, fb.Width, 3));
}

} // namespace plat
