// Replacing a whole file so that a crash or a full disk midway leaves the old file as it was,
// and a hook through which tests make such writes fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace plat {

// Writes the bytes into a new file beside the target, flushes it to the disk and renames it
// over the target. An existing target that may not be written (read-only for this user) is
// left alone, as opening it for writing would refuse. A target that is a link is replaced
// where the link points. Answers false, with the target untouched, when any step fails.
bool WriteFileAtomically(const std::filesystem::path& target, const uint8_t* bytes, size_t count);

// The same for a file named by a DOS path, through the drive map, and recorded as an observable
// effect: {"file":PATH,"bytes":COUNT,"ok":true}, or bytes 0 and ok false when it failed.
bool WriteDosFileAtomically(const std::string& dosPath, const uint8_t* bytes, size_t count);

// Tests: asked before each byte written to a file's new content, with the target's path and
// the byte's offset; answering true makes the write fail there, as a full disk would. An empty
// function (the default) lets every write through.
using FileWriteFault = std::function<bool(const std::filesystem::path& target, size_t offset)>;
void SetFileWriteFault(FileWriteFault fault);

} // namespace plat
