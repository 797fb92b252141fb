// Whole reads and writes on a file descriptor.
#include "platform/files/fd_io.h"

#include <cerrno>
#include <unistd.h>

namespace plat {

ssize_t ReadFully(int fd, void* buffer, size_t count) {
  size_t total = 0;
  auto* p = static_cast<char*>(buffer);
  while (total < count) {
    ssize_t n = ::read(fd, p + total, count - total);
    if (n < 0 && errno == EINTR) continue;
    // Bytes read before the error are already in the buffer and the descriptor's offset has moved
    // past them, yet the answer is only -1.
    if (n < 0) return -1;
    if (n == 0) break;
    total += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(total);
}

bool WriteFully(int fd, const void* buffer, size_t count) {
  size_t total = 0;
  auto* p = static_cast<const char*>(buffer);
  while (total < count) {
    ssize_t n = ::write(fd, p + total, count - total);
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as failure too, since trying again without progress could loop for ever; bytes
    // written earlier stay in the file.
    if (n <= 0) return false;
    total += static_cast<size_t>(n);
  }
  return true;
}

} // namespace plat
