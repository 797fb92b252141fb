// Creating directories and removing files on DOS paths, as the C library does it on DOS.
#pragma once

#include <string>

namespace plat {
// Creates one directory (its parent must exist). Answers 0, or -1 with errno set: EEXIST when it
// exists already, EINVAL for a name DOS refuses (forbidden characters, another drive), else the
// host's reason.
int DosMkdir(const std::string& dosPath);
// Removes one file. Answers 0, or -1 with errno set as for DosMkdir.
int DosUnlink(const std::string& dosPath);
} // namespace plat
