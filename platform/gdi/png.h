// Writing pixels to PNG files: the headless backend's screenshots and the tests' pictures.
#pragma once

#include "platform/gdi/gdi.h"

#include <string>

namespace plat {
// 8-bit RGB; answers false when the file cannot be written.
bool WritePng(const Framebuffer& fb, const std::string& path);
bool WritePng(HBITMAP bitmap, const std::string& path);
} // namespace plat
