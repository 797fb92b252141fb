// DOS paths on the host file system: the drive map, case-insensitive lookup, and the file calls.
#include "platform/files/dosfile.h"

#include "platform/files/atomic_write.h"
#include "platform/win/codepage.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace plat {
namespace {

std::optional<fs::path>& RootOverride() {
  static std::optional<fs::path> root;
  return root;
}

// The last read: the buffer it filled and the file it came from. The next read replaces it and
// a sound buffer's note takes it (mmsystem.h), so that it never outlives the read that follows.
struct LastRead {
  const void* Buffer = nullptr;
  std::string File;
};
LastRead& TheLastRead() {
  static LastRead last;
  return last;
}
std::map<int, std::string>& OpenNames() {
  static std::map<int, std::string> names;
  return names;
}

bool ForbiddenChar(unsigned char c) {
  return c < 0x20 || c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*' ||
         c == ':' || c == 0x7F;
}

// Finds an existing entry of dir whose name equals name without regard to case.
fs::path Component(const fs::path& dir, const std::string& name) {
  fs::path exact = dir / name;
  std::error_code ec;
  if (fs::exists(exact, ec)) return exact;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    std::string n = entry.path().filename().string();
    if (strcasecmp(n.c_str(), name.c_str()) == 0) return entry.path();
  }
  return exact;
}

} // namespace

// The drive's folder, made on first use: a drive is always there, however new the user is.
static std::optional<fs::path> Existing(std::optional<fs::path> root) {
  static std::string made;
  if (root && made != root->string()) {
    std::error_code ec;
    fs::create_directories(*root, ec);
    made = root->string();
  }
  return root;
}

static std::optional<fs::path> ConfiguredRoot();

std::optional<fs::path> DriveCRoot() { return Existing(ConfiguredRoot()); }

// Only an absolute path names a folder: a relative one would be taken from wherever the program
// was started (a package's launcher starts it in the game's shared folder), so it is ignored,
// as the XDG rules ask.
static std::optional<fs::path> AbsoluteVariable(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v || !fs::path(v).is_absolute()) return std::nullopt;
  return fs::path(v);
}

std::optional<fs::path> UserHome() {
  if (auto home = AbsoluteVariable("HOME")) return home;
  // A service, "env -i" or a launcher may start the program without HOME: the password
  // database still knows the user's home.
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) {
    fs::path dir = pw->pw_dir;
    if (dir.is_absolute()) return dir;
  }
  return std::nullopt;
}

// Drive C: holds the user's own files, so it is never put into a shared folder such as the
// temporary one, where another user could make it first and plant links in it. Without a home
// there is no drive C: at all, and the programs run without saving.
static std::optional<fs::path> ConfiguredRoot() {
  if (RootOverride()) return *RootOverride();
  if (auto drive = AbsoluteVariable("DICEMERE_DRIVE_C")) return drive;
  fs::path base;
  if (auto xdg = AbsoluteVariable("XDG_DATA_HOME")) {
    base = *xdg;
  } else if (auto home = UserHome()) {
    base = *home / ".local" / "share";
  } else {
    static const bool told = [] {
      std::fputs("Dicemere: no home folder (HOME is not set and the user has none in the "
                 "password database): drive C: is missing and nothing is saved in this run\n",
                 stderr);
      return true;
    }();
    (void)told;
    return std::nullopt;
  }
  return base / "dicemere" / "drive_c";
}

void SetDriveCRoot(const fs::path& root) {
  if (root.empty())
    RootOverride().reset();
  else
    RootOverride() = root;
}

std::optional<fs::path> MapDosPath(const std::string& dosPath) {
  std::string p = dosPath;
  fs::path base;
  bool absolute = false;
  if (p.size() >= 2 && p[1] == ':') {
    char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(p[0])));
    if (drive != 'C') return std::nullopt; // the only drive there is
    p = p.substr(2);
    // The current directory of C: is its root, so "C:..\x" climbs no higher than "C:\..\x":
    // both stay inside the drive's folder.
    auto root = DriveCRoot();
    if (!root) return std::nullopt;
    base = *root;
    absolute = true;
  } else if (!p.empty() && (p[0] == '\\' || p[0] == '/')) {
    auto root = DriveCRoot();
    if (!root) return std::nullopt;
    base = *root;
    absolute = true;
  } else {
    base = fs::current_path();
  }
  // Split on either separator, refusing what DOS refuses and keeping ".." inside the drive.
  std::vector<std::string> parts;
  std::string cur;
  auto flush = [&]() -> bool {
    if (cur.empty() || cur == ".") {
    } else if (cur == "..") {
      if (!parts.empty())
        parts.pop_back();
      else if (absolute) {
      } else
        parts.push_back(cur);
    } else {
      // Trailing dots and blanks are dropped, as DOS does; a name of only those is refused.
      while (!cur.empty() && (cur.back() == '.' || cur.back() == ' ')) cur.pop_back();
      if (cur.empty()) return false;
      // The programs name files in their 8-bit code page; the host's names are UTF-8.
      parts.push_back(AnsiToUtf8(cur));
    }
    cur.clear();
    return true;
  };
  for (char ch : p) {
    if (ch == '\\' || ch == '/') {
      if (!flush()) return std::nullopt;
    } else if (ForbiddenChar(static_cast<unsigned char>(ch))) {
      return std::nullopt;
    } else {
      cur += ch;
    }
  }
  if (!flush()) return std::nullopt;
  fs::path result = base;
  for (const auto& part : parts) result = part == ".." ? result / ".." : Component(result, part);
  return result;
}

int OpenRegularFile(const fs::path& host, int flags, unsigned mode) {
  const bool writing = (flags & O_ACCMODE) != O_RDONLY;
  if (writing && OpenRefused(host)) return -1;
  // Without O_NONBLOCK, opening a FIFO waits for its other end, for ever if none comes. A file
  // is never written through a link under its name: whoever made the link chose the file.
  int fd =
      ::open(host.c_str(),
             (flags & ~O_TRUNC) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (writing ? O_NOFOLLOW : 0),
             static_cast<mode_t>(mode));
  if (fd < 0) return -1;
  struct stat st {};
  int problem = ::fstat(fd, &st) != 0                                           ? errno
                : S_ISDIR(st.st_mode)                                           ? EISDIR
                : !S_ISREG(st.st_mode)                                          ? ENXIO
                : (flags & O_TRUNC) && ::ftruncate(fd, 0) != 0                  ? errno
                : ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 ? errno
                                                                                : 0;
  if (problem) {
    ::close(fd);
    errno = problem;
    return -1;
  }
  return fd;
}

std::string TakeReadOrigin(const void* buffer) {
  LastRead& last = TheLastRead();
  if (!buffer || last.Buffer != buffer) return std::string();
  last.Buffer = nullptr;
  return std::move(last.File);
}

} // namespace plat

UINT GetWindowsDirectory(char* buffer, UINT size) {
  static const char dir[] = "C:\\WINDOWS";
  // The Windows directory always exists on a working system; make it on first use.
  std::error_code ec;
  if (auto host = plat::MapDosPath(dir)) fs::create_directories(*host, ec);
  UINT n = sizeof dir - 1;
  if (!buffer || size <= n) return n + 1;
  std::memcpy(buffer, dir, n + 1);
  return n;
}

HFILE _lopen(const char* path, int mode) {
  if (!path) return HFILE_ERROR;
  auto host = plat::MapDosPath(path);
  if (!host) return HFILE_ERROR;
  int flags = (mode & 3) == OF_WRITE ? O_WRONLY : (mode & 3) == OF_READWRITE ? O_RDWR : O_RDONLY;
  int fd = plat::OpenRegularFile(*host, flags);
  if (fd < 0) return HFILE_ERROR;
  plat::OpenNames()[fd] = path;
  return fd;
}

long _hread(HFILE file, void* buffer, long count) {
  plat::TheLastRead() = {};
  if (file < 0 || !buffer || count < 0) return -1;
  long total = 0;
  auto* p = static_cast<char*>(buffer);
  while (total < count) {
    ssize_t n = ::read(file, p + total, static_cast<size_t>(count - total));
    if (n < 0) {
      if (errno == EINTR) continue;
      return total ? total : -1;
    }
    if (n == 0) break;
    total += n;
  }
  auto it = plat::OpenNames().find(file);
  if (it != plat::OpenNames().end()) plat::TheLastRead() = {buffer, it->second};
  return total;
}

UINT _lread(HFILE file, void* buffer, UINT count) {
  long n = _hread(file, buffer, static_cast<long>(count));
  return n < 0 ? static_cast<UINT>(-1) : static_cast<UINT>(n);
}

HFILE _lclose(HFILE file) {
  if (file < 0) return HFILE_ERROR;
  plat::OpenNames().erase(file);
  return ::close(file) == 0 ? 0 : HFILE_ERROR;
}
