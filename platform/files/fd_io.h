// Whole reads and writes on a file descriptor: the loops that a short read or write, or a
// signal arriving meanwhile, would otherwise cut short.
#pragma once

#include <cstddef>
#include <sys/types.h>

namespace plat {

// Reads until count bytes or the end of the file; answers how many were read, or -1 on an error.
ssize_t ReadFully(int fd, void* buffer, size_t count);

// Writes all count bytes; answers false when the file takes no more or an error stops it.
bool WriteFully(int fd, const void* buffer, size_t count);

} // namespace plat
