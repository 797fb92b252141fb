// DOS paths on the host: the drive map, the Windows directory, and the file calls the programs use.
#pragma once

#include "platform/win/types.h"

#include <filesystem>
#include <optional>
#include <string>

using HFILE = int;
constexpr HFILE HFILE_ERROR = -1;
constexpr UINT OF_READ = 0x0000;
constexpr UINT OF_WRITE = 0x0001;
constexpr UINT OF_READWRITE = 0x0002;
constexpr UINT OF_CREATE = 0x1000;

UINT GetWindowsDirectory(char* buffer, UINT size);
HFILE _lopen(const char* path, int mode);
long _hread(HFILE file, void* buffer, long count);
UINT _lread(HFILE file, void* buffer, UINT count);
HFILE _lclose(HFILE file);

namespace plat {
// Maps a DOS path ("C:\WINDOWS\x.dat", "\dir\x", "x.dat") to a host path. Drive C: is the
// per-user folder (DICEMERE_DRIVE_C, else $XDG_DATA_HOME/dicemere/drive_c, else
// ~/.local/share/dicemere/drive_c; relative values are ignored); the current drive is C:; a bare
// or relative name is relative to the host's working directory. Answers nothing for a name DOS
// would refuse (forbidden characters, another drive), and for every name on drive C: when the
// user has no home (it says so once on the error output).
std::optional<std::filesystem::path> MapDosPath(const std::string& dosPath);
std::optional<std::filesystem::path> DriveCRoot();
// The user's home: HOME when it is absolute, else the password database's.
std::optional<std::filesystem::path> UserHome();
// Tests and dm-replay: drive C: at this folder; an empty path goes back to the configured one.
void SetDriveCRoot(const std::filesystem::path& root);

// Opens a host file only when it is a regular file, and never waits on opening: a FIFO, a
// directory or a device in place of a file answers -1 (errno EISDIR for a directory, ENXIO
// otherwise), as a missing or unwritable file does. O_TRUNC empties the file only once it is
// known to be one. Opens for writing never follow a link at the last component (errno ELOOP)
// and ask the tests' open fault first (atomic_write.h).
int OpenRegularFile(const std::filesystem::path& host, int flags, unsigned mode = 0666);

// The file that the last _hread/_lread filled buffer from, so that effects recorded about a
// buffer (a sound played from memory) can name it. Answered once: taking it, or the next read,
// forgets it. Empty when the last read went elsewhere or came from no file opened by name.
std::string TakeReadOrigin(const void* buffer);
} // namespace plat
