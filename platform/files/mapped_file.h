// Files read in place for the program's life: mapped once, however many readers they have.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

struct MappedFile {
  const uint8_t* Data = nullptr; // null when the file could not be read
  size_t Size = 0;
};

// The bytes of the file at `path`, mapped read-only at the first call and kept. The font files
// are read so: the text layer's faces and the desktop's own widgets share the one mapping
// instead of each holding pages of their own.
MappedFile MapFileOnce(const std::string& path);

} // namespace plat
