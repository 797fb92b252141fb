// Writing pictures as PNG: the headless backend's screenshots, the icons the program manager
// puts into the desktop's menu, and the build's own generators (desktop icons, art previews).
// Only libpng is needed, so the generators build this file without the rest of the platform.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plat {

struct Framebuffer;

// Fills row y (top row 0) of width pixels of 8-bit samples: RGB with 3 channels, RGBA with 4.
using PngRowFill = std::function<void(int y, uint8_t* row)>;

// The rows of a picture held as 0xAARRGGBB, top row first; the alpha byte is used only with 4
// channels, and pixels missing at the end of a short vector come out as 0.
PngRowFill ArgbRows(const std::vector<uint32_t>& pixels, int width, int channels);

// The PNG file's bytes; nothing when the sizes make no picture or libpng fails.
std::optional<std::vector<uint8_t>> EncodePng(int width, int height, int channels,
                                              const PngRowFill& fill);

// Answers false when there is no picture or the file cannot be written.
bool WritePng(const std::string& path, int width, int height, int channels, const PngRowFill& fill);
bool WritePng(const Framebuffer& fb, const std::string& path); // RGB

} // namespace plat
