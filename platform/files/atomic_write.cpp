// Whole-file replacement through a temporary file in the same directory and a rename, with a
// rewrite in place where no second file can be made.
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

FileOpenFault& OpenFault() {
  static FileOpenFault fault;
  return fault;
}

size_t AllowedBytes(const std::filesystem::path& target, size_t count) {
  return WriteAllowance(target, 0, count);
}

// Writes everything; on failure errno tells why (0 when the tests' fault struck).
bool WriteAll(int fd, const std::filesystem::path& target, const uint8_t* bytes, size_t count) {
  size_t allowed = AllowedBytes(target, count);
  if (!WriteFully(fd, bytes, allowed)) return false;
  if (allowed < count) {
    errno = 0;
    return false;
  }
  return true;
}

void SyncDirectory(const std::filesystem::path& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// Removes what saves of processes that are gone left behind: the file they were for is whole,
// so their leftovers only take room.
void RemoveLeftovers(const std::filesystem::path& target) {
  std::error_code ec;
  std::string prefix = target.filename().string() + ".tmp";
  std::filesystem::path dir = target.parent_path().empty() ? "." : target.parent_path();
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    std::string name = entry.path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
    if (pid > 0 && pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
      std::filesystem::remove(entry.path(), ec);
  }
}

// The last resort of a file that has no room for a copy beside it: its own bytes overwritten
// and its length set. A crash midway leaves a mixed file, which is why this comes only after
// the new file could not be made.
bool RewriteInPlace(const std::filesystem::path& target, const std::filesystem::path& requested,
                    const uint8_t* bytes, size_t count) {
  int fd = OpenRegularFile(target, O_WRONLY);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, requested, bytes, count);
  ok = ok && ::ftruncate(fd, static_cast<off_t>(count)) == 0;
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  return ok;
}

} // namespace

void SetFileWriteFault(FileWriteFault fault) { Fault() = std::move(fault); }

size_t WriteAllowance(const std::filesystem::path& target, size_t offset, size_t count) {
  const FileWriteFault& fault = Fault();
  if (!fault) return count;
  for (size_t k = 0; k < count; ++k)
    if (fault(target, offset + k)) return k;
  return count;
}
void SetFileOpenFault(FileOpenFault fault) { OpenFault() = std::move(fault); }

bool OpenRefused(const std::filesystem::path& file) {
  const FileOpenFault& fault = OpenFault();
  if (!fault) return false;
  int error = fault(file);
  if (error) errno = error;
  return error != 0;
}

int CreateReplacement(const std::filesystem::path& target, mode_t mode,
                      std::filesystem::path& temp) {
  RemoveLeftovers(target);
  static std::atomic<unsigned> serial{0};
  temp = target;
  temp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
  if (OpenRefused(temp)) return -1;
  return ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
}

bool CommitReplacement(int fd, const std::filesystem::path& temp,
                       const std::filesystem::path& target) {
  bool ok = ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  SyncDirectory(target.parent_path());
  return true;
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
    int probe = OpenRegularFile(target, O_WRONLY);
    if (probe < 0) return false;
    ::close(probe);
    mode = old.st_mode & 07777;
  }

  std::filesystem::path temp;
  int fd = CreateReplacement(target, exists ? 0600 : mode, temp);
  if (fd < 0) return exists && RewriteInPlace(target, requested, bytes, count);
  bool ok = !exists || ::fchmod(fd, mode) == 0;
  ok = ok && WriteAll(fd, requested, bytes, count);
  if (!ok) {
    // A disk with room for the file once but not twice: the old file's own room still takes
    // the new bytes. A write that failed for any other reason touches nothing more.
    bool full = errno == ENOSPC || errno == EDQUOT;
    ::close(fd);
    ::unlink(temp.c_str());
    return exists && full && RewriteInPlace(target, requested, bytes, count);
  }
  return CommitReplacement(fd, temp, target);
}

bool WriteDosFileAtomically(const std::string& dosPath, const uint8_t* bytes, size_t count) {
  auto host = MapDosPath(dosPath);
  bool ok = host && WriteFileAtomically(*host, bytes, count);
  Record(Json{{"file", JsonText(dosPath)}, {"bytes", ok ? count : 0}, {"ok", ok}});
  return ok;
}

} // namespace plat
