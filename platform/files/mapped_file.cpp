#include "platform/files/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>

namespace plat {

MappedFile MapFileOnce(const std::string& path) {
  static std::mutex lock;
  static std::map<std::string, MappedFile> mapped;
  std::lock_guard<std::mutex> hold(lock);
  if (auto it = mapped.find(path); it != mapped.end()) return it->second;
  MappedFile file;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    void* at = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (at != MAP_FAILED) {
      file.Data = static_cast<const uint8_t*>(at);
      file.Size = static_cast<size_t>(st.st_size);
    }
  }
  if (fd >= 0) close(fd);
  // A file that could not be read is not tried again: its readers go without it alike.
  mapped.emplace(path, file);
  return file;
}

} // namespace plat
