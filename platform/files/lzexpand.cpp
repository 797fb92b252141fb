// The file expansion library on libmspack's SZDD decompressor, over host file descriptors.
#include "platform/files/lzexpand.h"

#include "platform/backend.h"
#include "platform/files/atomic_write.h"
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

// A destination is written into a new file beside it (Temp) that takes its name (Target) only
// when a copy into it was whole: a crash, a kill or a failed copy never leaves a cut file under
// the real name, and a file that was there stays as it was until its replacement is complete.
struct LzFile {
  int Fd = -1;
  bool Writing = false;
  std::string DosName;
  std::filesystem::path Target, Temp;
  mode_t Mode = 0666;
  bool Existed = false; // the destination was there when opened: OldDevice/OldInode name it
  dev_t OldDevice = 0;
  ino_t OldInode = 0;
  bool Placed = false; // the last copy is under the target's name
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

// Writes everything at the given offset of a destination's content, unless the tests' write
// fault strikes first.
bool WriteCopied(int fd, const void* buffer, size_t count, const std::filesystem::path& target,
                 long long offset) {
  if (plat::WriteAllowance(target, static_cast<size_t>(offset), count) < count) return false;
  return plat::WriteFully(fd, buffer, count);
}

// libmspack reads and writes through this: "in" and "out" name the two descriptors of one copy,
// so that a write error is seen as such and never taken for a damaged source.
struct FdSystem {
  mspack_system Base{};
  int In = -1;
  int Out = -1;
  std::filesystem::path Target; // the destination's name, for the tests' write fault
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
  if (!WriteCopied(file->Fd, buffer, static_cast<size_t>(bytes), file->Owner->Target,
                   file->Owner->Written)) {
    file->Owner->WriteFailed = true;
    return -1;
  }
  file->Owner->Written += bytes;
  return bytes;
}
int SysSeek(mspack_file* f, off_t offset, int mode) {
  int whence = mode == MSPACK_SYS_SEEK_START ? SEEK_SET
               : mode == MSPACK_SYS_SEEK_CUR ? SEEK_CUR
                                             : SEEK_END;
  return ::lseek(reinterpret_cast<FdFile*>(f)->Fd, offset, whence) < 0 ? -1 : 0;
}
off_t SysTell(mspack_file* f) { return ::lseek(reinterpret_cast<FdFile*>(f)->Fd, 0, SEEK_CUR); }
void SysMessage(mspack_file*, const char*, ...) {}
void* SysAlloc(mspack_system*, size_t bytes) { return std::malloc(bytes); }
void SysFree(void* p) { std::free(p); }
void SysCopy(void* src, void* dst, size_t bytes) { std::memmove(dst, src, bytes); }

LONG ExpandSzdd(int in, int out, const std::filesystem::path& target) {
  int selftest = MSPACK_ERR_OK;
  MSPACK_SYS_SELFTEST(selftest);
  if (selftest != MSPACK_ERR_OK) return LZERROR_UNKNOWNALG;
  FdSystem sys;
  sys.Base = mspack_system{SysOpen,    SysClose, SysRead, SysWrite, SysSeek, SysTell,
                           SysMessage, SysAlloc, SysFree, SysCopy,  nullptr};
  sys.In = in;
  sys.Out = out;
  sys.Target = target;
  msszdd_decompressor* d = mspack_create_szdd_decompressor(&sys.Base);
  if (!d) return LZERROR_GLOBALLOC;
  LONG result = 0;
  msszddd_header* h = d->open(d, "in");
  if (!h) {
    int err = d->last_error(d);
    result = sys.ReadFailed || err == MSPACK_ERR_READ ? LZERROR_READ
             : err == MSPACK_ERR_NOMEMORY             ? LZERROR_GLOBALLOC
                                                      : LZERROR_UNKNOWNALG;
  } else {
    int err = d->extract(d, h, "out");
    if (sys.WriteFailed || err == MSPACK_ERR_WRITE)
      result = LZERROR_WRITE;
    else if (err == MSPACK_ERR_NOMEMORY)
      result = LZERROR_GLOBALLOC;
    else if (err == MSPACK_ERR_DATAFORMAT)
      result = LZERROR_UNKNOWNALG;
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

LONG CopyPlain(int in, int out, const std::filesystem::path& target) {
  char buffer[65536];
  long long total = 0;
  for (;;) {
    ssize_t n = ReadFully(in, buffer, sizeof buffer);
    if (n < 0) return LZERROR_READ;
    if (n == 0) break;
    if (!WriteCopied(out, buffer, static_cast<size_t>(n), target, total)) return LZERROR_WRITE;
    total += n;
  }
  return static_cast<LONG>(total);
}

// Readies a destination for a copy: its new file emptied for a new try, or a new one made
// when the last copy was already put in place.
bool BeginAgain(LzFile& out) {
  if (out.Fd < 0) {
    out.Placed = false;
    struct stat st {};
    if (::stat(out.Target.c_str(), &st) == 0) {
      out.Existed = true;
      out.OldDevice = st.st_dev;
      out.OldInode = st.st_ino;
    }
    out.Fd = plat::CreateReplacement(out.Target, out.Mode, out.Temp);
    return out.Fd >= 0;
  }
  return ::lseek(out.Fd, 0, SEEK_SET) == 0 && ::ftruncate(out.Fd, 0) == 0;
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
  LzFile file;
  file.Writing = create;
  file.DosName = fileName;
  if (create) {
    file.Mode = EndsWithNoCase(fileName, ".exe") ? 0777 : 0666; // less the umask
    file.Target = *host;
    // What stands under the name must be a file this user may write, as opening it for
    // writing would have required; it is only looked at, never opened for writing here. A link
    // there is replaced by the copy itself, never written through: it is followed only to see
    // that it names a file and whether that file is the source.
    struct stat st {};
    bool link = ::lstat(file.Target.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    if (::stat(file.Target.c_str(), &st) == 0) {
      if (link && !S_ISREG(st.st_mode)) {
        if (info) info->nErrCode = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
        return failure;
      }
      // A program that is running (the installed installer run again from its own folder, a
      // game still open) refuses to be opened for writing, but only after the user's right
      // to write it was granted: the copy never writes into it, it puts a new file in its
      // place or, when it is the source itself, leaves it alone.
      if (!link) {
        int probe = plat::OpenRegularFile(file.Target, O_WRONLY);
        if (probe < 0 && errno != ETXTBSY) {
          if (info) info->nErrCode = static_cast<WORD>(errno);
          return failure;
        }
        if (probe >= 0) ::close(probe);
      }
      file.Existed = true;
      file.OldDevice = st.st_dev;
      file.OldInode = st.st_ino;
    }
    file.Fd = plat::CreateReplacement(file.Target, file.Mode, file.Temp);
  } else {
    file.Fd = plat::OpenRegularFile(*host, O_RDONLY);
  }
  if (file.Fd < 0) {
    if (info) info->nErrCode = static_cast<WORD>(errno);
    return failure;
  }
  HFILE h = NextHandle++;
  Files()[h] = std::move(file);
  return h;
}

LONG LZCopy(HFILE source, HFILE dest) {
  LzFile* in = Find(source, false);
  LzFile* out = Find(dest, true);
  LONG result;
  struct stat inStat {};
  if (!in)
    result = LZERROR_BADINHANDLE;
  else if (!out)
    result = LZERROR_BADOUTHANDLE;
  else if (::lseek(in->Fd, 0, SEEK_SET) < 0 || ::fstat(in->Fd, &inStat) != 0)
    result = LZERROR_READ;
  else if (!BeginAgain(*out))
    result = LZERROR_WRITE;
  else if (out->Existed && inStat.st_dev == out->OldDevice && inStat.st_ino == out->OldInode) {
    // The destination is the source itself, under any name or link (the installed copy run
    // again on its own folder, the medium named as its own destination): nothing is written,
    // so the source stays as it is, even a compressed one.
    ::close(out->Fd);
    ::unlink(out->Temp.c_str());
    out->Fd = -1;
    out->Placed = true;
    result = static_cast<LONG>(inStat.st_size);
  } else {
    unsigned char magic[sizeof plat::SzddMagic];
    ssize_t n = ReadFully(in->Fd, magic, sizeof magic);
    if (n < 0 || ::lseek(in->Fd, 0, SEEK_SET) < 0)
      result = LZERROR_READ;
    else if (n == sizeof magic && std::memcmp(magic, plat::SzddMagic, sizeof magic) == 0)
      result = ExpandSzdd(in->Fd, out->Fd, out->Target);
    else
      result = CopyPlain(in->Fd, out->Fd, out->Target);
    if (result >= 0) {
      // Whole: the copy takes the destination's name now.
      if (plat::CommitReplacement(out->Fd, out->Temp, out->Target))
        out->Placed = true;
      else
        result = LZERROR_WRITE;
      out->Fd = -1;
    }
  }
  RecordCopy(in, out, result);
  return result;
}

void LZClose(HFILE file) {
  auto it = Files().find(file);
  if (it == Files().end()) return;
  LzFile& f = it->second;
  if (f.Fd >= 0) {
    ::close(f.Fd);
    // A destination whose copy never became whole goes, and the file under its name stays.
    if (f.Writing) ::unlink(f.Temp.c_str());
  }
  Files().erase(it);
}
