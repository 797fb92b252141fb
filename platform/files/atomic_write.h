// Replacing a whole file so that a crash or a full disk midway leaves the old file as it was,
// and hooks through which tests make such writes fail.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace plat {

// Writes the bytes into a new file beside the target, flushes it to the disk and renames it
// over the target, with the old file's owner, group and mode. An existing target that may not
// be written (read-only for this user) is left alone, as opening it for writing would refuse;
// so is anything but a regular file. A link under the target's name is replaced itself, never
// written through. When the new file cannot be made beside an existing target (a read-only
// directory holding a writable file, a disk with room for one copy but not two), cannot keep
// the old file's owner, group and mode (another user's file in a shared folder), or may not
// take its name (a sticky folder), the target is rewritten in place instead; so is a missing
// target created under its own name when the new file's name would be too long. Answers false
// when the bytes did not all reach the file; a failure of the new file leaves the target
// untouched.
bool WriteFileAtomically(const std::filesystem::path& target, const uint8_t* bytes, size_t count);

// The same for a file named by a DOS path, through the drive map, and recorded as an observable
// effect: {"file":PATH,"bytes":COUNT,"ok":true}, or bytes 0 and ok false when it failed.
bool WriteDosFileAtomically(const std::string& dosPath, const uint8_t* bytes, size_t count);
// An exclusive lock on the folder of the file a DOS path names, held while it lives, so that
// processes that read, change and write one shared file do so one at a time. The folder itself
// is locked (flock), so no lock file is added beside the file. Another process that holds the
// lock is waited for up to a few seconds; after that, or where the folder cannot be opened,
// the holder goes on without the lock rather than hang.
// A host whose files are kept elsewhere too (the page's storage, shared by its tabs) takes its
// own lock around the folder's: lock() before, bringing the files up to date, and unlock()
// after, keeping what was written. Unset, the folder's lock is all.
void SetSharedFolderHooks(std::function<void()> lock, std::function<void()> unlock);

class FolderLock {
public:
  explicit FolderLock(const std::string& dosPath);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool Held() const { return Fd >= 0; }

private:
  int Fd = -1;
};

// The steps of a replacement, for callers that write the new content themselves. The new file
// is made beside the target under a name the target's own name starts, with ".tmp", the
// process's number and a serial, so that what a process that died left behind is known and
// removed here first. Answers its descriptor, or -1 with errno set.
int CreateReplacement(const std::filesystem::path& target, mode_t mode,
                      std::filesystem::path& temp);
// Flushes the new file to the disk, closes it and renames it over the target (a link under the
// target's name is replaced, not followed); the new file is removed when any step fails.
// renameRefused tells whether the rename was refused for want of permission.
bool CommitReplacement(int fd, const std::filesystem::path& temp,
                       const std::filesystem::path& target, bool* renameRefused = nullptr);

// Tests: asked before each byte written to a file's new content, with the target's path and
// the byte's offset; answering true makes the write fail there, as a failing disk would. An
// empty function (the default) lets every write through.
using FileWriteFault = std::function<bool(const std::filesystem::path& target, size_t offset)>;
void SetFileWriteFault(FileWriteFault fault);
// How many of count bytes, written at offset of a file's new content, the write fault lets
// through: all of them without one.
size_t WriteAllowance(const std::filesystem::path& target, size_t offset, size_t count);

// Tests: asked before a file is opened for writing (a target, or the new file beside it), with
// that file's path; a nonzero answer is the errno the open fails with, as a read-only file or
// directory (EACCES) or a full disk (ENOSPC) would answer even the superuser.
using FileOpenFault = std::function<int(const std::filesystem::path& file)>;
void SetFileOpenFault(FileOpenFault fault);
// Whether the open fault refuses this file; sets errno when it does.
bool OpenRefused(const std::filesystem::path& file);

} // namespace plat
