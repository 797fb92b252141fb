// The file expansion library on libmspack's SZDD decompressor, over host file descriptors.
#include "platform/files/lzexpand.h"

#include "platform/backend.h"
#include "platform/files/fd_io.h"

#include <nlohmann/json.hpp>
#include <mspack.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using plat::ReadFully;
using plat::WriteFully;

struct LzFile {
  int Fd = -1;
  bool Writing = false;
  std::string DosName;
};

std::map<HFILE, LzFile>& Files() {
  static std::map<HFILE, LzFile> files;
  return files;
}
HFILE NextHandle = 1;

LzFile* Find(HFILE h, bool writing) {
  auto it = Files().find(h);
  if (it == Files().end() || it->second.Writing != writing) return nullptr;
  return &it->second;
}

bool EndsWithNoCase(const std::string& s, const char* tail) {
  size_t n = std::strlen(tail);
  return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, tail) == 0;
}

// libmspack reads and writes through this: "in" and "out" name the two descriptors of one copy,
// so that a write error is seen as such and never taken for a damaged source.
struct FdSystem {
  mspack_system Base{};
  int In = -1;
  int Out = -1;
  bool ReadFailed = false;
  bool WriteFailed = false;
  long long Written = 0;
};
struct FdFile {
  FdSystem* Owner;
  int Fd;
  bool IsOut;
};

mspack_file* SysOpen(mspack_system* self, const char* name, int mode) {
  auto* sys = reinterpret_cast<FdSystem*>(self);
  bool out = std::strcmp(name, "out") == 0;
  if (!out && std::strcmp(name, "in") != 0) return nullptr;
  if (out != (mode == MSPACK_SYS_OPEN_WRITE)) return nullptr;
  return reinterpret_cast<mspack_file*>(new FdFile{sys, out ? sys->Out : sys->In, out});
}
void SysClose(mspack_file* f) { delete reinterpret_cast<FdFile*>(f); }
int SysRead(mspack_file* f, void* buffer, int bytes) {
  auto* file = reinterpret_cast<FdFile*>(f);
  ssize_t n = ReadFully(file->Fd, buffer, static_cast<size_t>(bytes));
  if (n < 0) file->Owner->ReadFailed = true;
  return static_cast<int>(n);
}
int SysWrite(mspack_file* f, void* buffer, int bytes) {
  auto* file = reinterpret_cast<FdFile*>(f);
  if (!WriteFully(file->Fd, buffer, static_cast<size_t>(bytes))) {
    file->Owner->WriteFailed = true;
    return -1;
  }
  file->Owner->Written += bytes;
  return bytes;
}
int SysSeek(mspack_file* f, off_t offset, int mode) {
  int whence = mode == MSPACK_SYS_SEEK_START ? SEEK_SET : mode == MSPACK_SYS_SEEK_CUR ? SEEK_CUR
                                                                                      : SEEK_END;
  return ::lseek(reinterpret_cast<FdFile*>(f)->Fd, offset, whence) < 0 ? -1 : 0;
}
off_t SysTell(mspack_file* f) { return ::lseek(reinterpret_cast<FdFile*>(f)->Fd, 0, SEEK_CUR); }
void SysMessage(mspack_file*, const char*, ...) {}
void* SysAlloc(mspack_system*, size_t bytes) { return std::malloc(bytes); }
void SysFree(void* p) { std::free(p); }
void SysCopy(void* src, void* dst, size_t bytes) { std::memmove(dst, src, bytes); }

LONG ExpandSzdd(int in, int out) {
  int selftest = MSPACK_ERR_OK;
  MSPACK_SYS_SELFTEST(selftest);
  if (selftest != MSPACK_ERR_OK) return LZERROR_UNKNOWNALG;
  FdSystem sys;
  sys.Base = mspack_system{SysOpen, SysClose, SysRead,  SysWrite, SysSeek, SysTell,
                           SysMessage, SysAlloc, SysFree, SysCopy, nullptr};
  sys.In = in;
  sys.Out = out;
  msszdd_decompressor* d = mspack_create_szdd_decompressor(&sys.Base);
  if (!d) return LZERROR_GLOBALLOC;
  LONG result = 0;
  msszddd_header* h = d->open(d, "in");
  if (!h) {
    int err = d->last_error(d);
    result = sys.ReadFailed || err == MSPACK_ERR_READ ? LZERROR_READ
             : err == MSPACK_ERR_NOMEMORY           ? LZERROR_GLOBALLOC
                                                    : LZERROR_UNKNOWNALG;
  } else {
    int err = d->extract(d, h, "out");
    if (sys.WriteFailed || err == MSPACK_ERR_WRITE) result = LZERROR_WRITE;
    else if (err == MSPACK_ERR_NOMEMORY) result = LZERROR_GLOBALLOC;
    else if (err == MSPACK_ERR_DATAFORMAT) result = LZERROR_UNKNOWNALG;
    // A cut or damaged file can expand "successfully" into fewer bytes than its header
    // promises: that is a failed copy, not a short file.
    else if (err != MSPACK_ERR_OK || sys.Written != static_cast<long long>(h->length))
      result = LZERROR_READ;
    else
      result = static_cast<LONG>(sys.Written);
    d->close(d, h);
  }
  mspack_destroy_szdd_decompressor(d);
  return result;
}

LONG CopyPlain(int in, int out) {
  char buffer[65536];
  long long total = 0;
  for (;;) {
    ssize_t n = ReadFully(in, buffer, sizeof buffer);
    if (n < 0) return LZERROR_READ;
    if (n == 0) break;
    if (!WriteFully(out, buffer, static_cast<size_t>(n))) return LZERROR_WRITE;
    total += n;
  }
  return static_cast<LONG>(total);
}

// Empties a destination for a new try; a device (no regular file) is only rewound.
bool Rewind(int fd) {
  struct stat st{};
  if (::fstat(fd, &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) return true;
  return ::lseek(fd, 0, SEEK_SET) == 0 && ::ftruncate(fd, 0) == 0;
}

void RecordCopy(const LzFile* in, const LzFile* out, LONG result) {
  plat::Json copy{{"from", plat::JsonText(in ? in->DosName : "")},
                  {"to", plat::JsonText(out ? out->DosName : "")}};
  if (result >= 0)
    copy["ok"] = true;
  else
    copy["error"] = result;
  plat::Record(plat::Json{{"lzcopy", copy}});
}

} // namespace

HFILE LZOpenFile(const char* fileName, OFSTRUCT* info, WORD style) {
  bool create = (style & OF_CREATE) != 0;
  if (info) {
    *info = OFSTRUCT{};
    if (fileName) std::strncpy(info->szPathName, fileName, sizeof info->szPathName - 1);
  }
  const HFILE failure = create ? LZERROR_BADOUTHANDLE : LZERROR_BADINHANDLE;
  if (!fileName) return failure;
  auto host = plat::MapDosPath(fileName);
  if (!host) {
    if (info) info->nErrCode = EINVAL;
    return failure;
  }
  int fd;
  if (create) {
    mode_t mode = EndsWithNoCase(fileName, ".exe") ? 0777 : 0666; // less the umask
    fd = ::open(host->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  } else {
    fd = ::open(host->c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st{};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))) {
      ::close(fd);
      fd = -1;
      errno = EISDIR;
    }
  }
  if (fd < 0) {
    if (info) info->nErrCode = static_cast<WORD>(errno);
    return failure;
  }
  HFILE h = NextHandle++;
  Files()[h] = LzFile{fd, create, fileName};
  return h;
}

LONG LZCopy(HFILE source, HFILE dest) {
  LzFile* in = Find(source, false);
  LzFile* out = Find(dest, true);
  LONG result;
  if (!in) result = LZERROR_BADINHANDLE;
  else if (!out) result = LZERROR_BADOUTHANDLE;
  else if (::lseek(in->Fd, 0, SEEK_SET) < 0) result = LZERROR_READ;
  else if (!Rewind(out->Fd))
    result = LZERROR_WRITE;
  else {
    unsigned char magic[sizeof plat::SzddMagic];
    ssize_t n = ReadFully(in->Fd, magic, sizeof magic);
    if (n < 0 || ::lseek(in->Fd, 0, SEEK_SET) < 0) result = LZERROR_READ;
    else if (n == sizeof magic && std::memcmp(magic, plat::SzddMagic, sizeof magic) == 0)
      result = ExpandSzdd(in->Fd, out->Fd);
    else
      result = CopyPlain(in->Fd, out->Fd);
  }
  RecordCopy(in, out, result);
  return result;
}

void LZClose(HFILE file) {
  auto it = Files().find(file);
  if (it == Files().end()) return;
  ::close(it->second.Fd);
  Files().erase(it);
}
