// Whole-file replacement through a temporary file in the same directory and a rename.
#include "platform/files/atomic_write.h"

#include "platform/backend.h"
#include "platform/files/dosfile.h"
#include "platform/files/fd_io.h"

#include <nlohmann/json.hpp>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

FileWriteFault& Fault() {
  static FileWriteFault fault;
  return fault;
}

// How many of the bytes may be written before the test's fault strikes.
size_t AllowedBytes(const std::filesystem::path& target, size_t count) {
  const FileWriteFault& fault = Fault();
  if (!fault) return count;
  for (size_t offset = 0; offset < count; ++offset)
    if (fault(target, offset)) return offset;
  return count;
}

void SyncDirectory(const std::filesystem::path& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

} // namespace

void SetFileWriteFault(FileWriteFault fault) {
  Fault() = std::move(fault);
}

bool WriteFileAtomically(const std::filesystem::path& requested, const uint8_t* bytes,
                         size_t count) {
  std::error_code ec;
  std::filesystem::path target = requested;
  if (std::filesystem::is_symlink(requested, ec)) {
    target = std::filesystem::weakly_canonical(requested, ec);
    if (ec) return false;
  }

  // An existing file is only replaced when it could have been opened for writing itself.
  mode_t mode = 0666;
  struct stat old {};
  bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists) {
    if (!S_ISREG(old.st_mode)) return false;
    int probe = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (probe < 0) return false;
    ::close(probe);
    mode = old.st_mode & 07777;
  }

  // A save that died half-way left its temporary file behind; the file it was for is whole, so
  // the leftovers of processes that are gone only take room.
  {
    std::string prefix = target.filename().string() + ".tmp";
    for (const auto& entry : std::filesystem::directory_iterator(target.parent_path(), ec)) {
      std::string name = entry.path().filename().string();
      if (name.compare(0, prefix.size(), prefix) != 0) continue;
      long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
      if (pid > 0 && pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        std::filesystem::remove(entry.path(), ec);
    }
    ec.clear();
  }

  static std::atomic<unsigned> serial{0};
  std::filesystem::path temp = target;
  temp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : mode);
  if (fd < 0) return false;
  bool ok = true;
  if (exists) ok = ::fchmod(fd, mode) == 0;
  size_t allowed = AllowedBytes(requested, count);
  ok = ok && WriteFully(fd, bytes, allowed) && allowed == count;
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  SyncDirectory(target.parent_path());
  return true;
}

bool WriteDosFileAtomically(const std::string& dosPath, const uint8_t* bytes, size_t count) {
  auto host = MapDosPath(dosPath);
  bool ok = host && WriteFileAtomically(*host, bytes, count);
  Record(Json{{"file", JsonText(dosPath)}, {"bytes", ok ? count : 0}, {"ok", ok}});
  return ok;
}

} // namespace plat
