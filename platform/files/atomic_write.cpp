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
#include <sys/file.h>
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

// The last resort of a file that has no room for a copy beside it, or whose copy could not
// keep its owner, group and mode: its own bytes overwritten and its length set. A crash midway
// leaves a mixed file, which is why this comes only after the new file could not be used. A
// link under the name is never written through.
bool RewriteInPlace(const std::filesystem::path& target, const uint8_t* bytes, size_t count) {
  int fd = OpenRegularFile(target, O_WRONLY);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, target, bytes, count);
  ok = ok && ::ftruncate(fd, static_cast<off_t>(count)) == 0;
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  return ok;
}

// The same for a file that is not there yet and cannot be made under another name first (its
// path is so long that the temporary name passes the system's limit): made under its own name,
// and removed again when its bytes did not all get in.
bool CreateInPlace(const std::filesystem::path& target, const uint8_t* bytes, size_t count) {
  if (OpenRefused(target)) return false;
  int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, target, bytes, count);
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok) ::unlink(target.c_str());
  return ok;
}

// Gives the new file the old one's owner, group and mode. A file shared in a group folder or a
// sticky one may belong to another user: a copy owned by this user alone would shut the others
// out, and in a sticky folder it could not even take the name. Answers false when the copy
// cannot be made to match.
bool TakeOwnerAndMode(int fd, const struct stat& old) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) return false;
  if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
      ::fchown(fd, old.st_uid, old.st_gid) != 0)
    return false;
  if (::fchmod(fd, old.st_mode & 07777) != 0 || ::fstat(fd, &now) != 0) return false;
  return now.st_uid == old.st_uid && now.st_gid == old.st_gid &&
         (now.st_mode & 07777) == (old.st_mode & 07777);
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
  return ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

bool CommitReplacement(int fd, const std::filesystem::path& temp,
                       const std::filesystem::path& target, bool* renameRefused) {
  if (renameRefused) *renameRefused = false;
  bool ok = ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
    if (renameRefused) *renameRefused = errno == EPERM || errno == EACCES;
    ok = false;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  SyncDirectory(target.parent_path());
  return true;
}

bool WriteFileAtomically(const std::filesystem::path& target, const uint8_t* bytes, size_t count) {
  // What stands under the name is never written through: a link there is replaced by the new
  // file like a missing file, and what it points to stays as it was. It is followed only to see
  // that it names a file.
  struct stat old {};
  bool exists = ::lstat(target.c_str(), &old) == 0;
  if (exists && S_ISLNK(old.st_mode)) {
    if (::stat(target.c_str(), &old) == 0 && !S_ISREG(old.st_mode)) return false;
    exists = false;
  }
  // An existing file is only replaced when it could have been opened for writing itself.
  if (exists) {
    if (!S_ISREG(old.st_mode)) return false;
    int probe = OpenRegularFile(target, O_WRONLY);
    if (probe < 0) return false;
    ::close(probe);
  }

  std::filesystem::path temp;
  int fd = CreateReplacement(target, exists ? 0600 : 0666, temp);
  if (fd < 0) {
    if (exists) return RewriteInPlace(target, bytes, count);
    return errno == ENAMETOOLONG && CreateInPlace(target, bytes, count);
  }
  if (exists && !TakeOwnerAndMode(fd, old)) {
    ::close(fd);
    ::unlink(temp.c_str());
    return RewriteInPlace(target, bytes, count);
  }
  if (!WriteAll(fd, target, bytes, count)) {
    // A disk with room for the file once but not twice: the old file's own room still takes
    // the new bytes. A write that failed for any other reason touches nothing more.
    bool full = errno == ENOSPC || errno == EDQUOT;
    ::close(fd);
    ::unlink(temp.c_str());
    return exists && full && RewriteInPlace(target, bytes, count);
  }
  // A sticky folder lets only a file's owner replace it, though others may write it.
  bool refused = false;
  if (CommitReplacement(fd, temp, target, &refused)) return true;
  return exists && refused && RewriteInPlace(target, bytes, count);
}

namespace {
std::function<void()>& SharedLock() {
  static std::function<void()> hook;
  return hook;
}
std::function<void()>& SharedUnlock() {
  static std::function<void()> hook;
  return hook;
}
} // namespace

void SetSharedFolderHooks(std::function<void()> lock, std::function<void()> unlock) {
  SharedLock() = std::move(lock);
  SharedUnlock() = std::move(unlock);
}

FolderLock::FolderLock(const std::string& dosPath) {
  if (SharedLock()) SharedLock()();
  auto host = MapDosPath(dosPath);
  if (!host) return;
  std::filesystem::path dir = host->parent_path();
  Fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Fd < 0) return;
  // A save takes milliseconds; a holder that keeps the lock for seconds is stuck.
  for (int tries = 0; ::flock(Fd, LOCK_EX | LOCK_NB) != 0; ++tries) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || tries == 500) {
      ::close(Fd);
      Fd = -1;
      return;
    }
    ::usleep(10000);
  }
}

FolderLock::~FolderLock() {
  if (Fd >= 0) ::close(Fd); // closing the only descriptor releases the lock
  if (SharedUnlock()) SharedUnlock()();
}

bool WriteDosFileAtomically(const std::string& dosPath, const uint8_t* bytes, size_t count) {
  auto host = MapDosPath(dosPath);
  bool ok = host && WriteFileAtomically(*host, bytes, count);
  Record(Json{{"file", JsonText(dosPath)}, {"bytes", ok ? count : 0}, {"ok", ok}});
  return ok;
}

} // namespace plat
