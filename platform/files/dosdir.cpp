// Directories and files on DOS paths through the drive map.
#include "platform/files/dosdir.h"

#include "platform/files/dosfile.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

int DosMkdir(const std::string& dosPath) {
  auto host = MapDosPath(dosPath);
  if (!host) {
    errno = EINVAL;
    return -1;
  }
  return ::mkdir(host->c_str(), 0777) == 0 ? 0 : -1;
}

int DosUnlink(const std::string& dosPath) {
  auto host = MapDosPath(dosPath);
  if (!host) {
    errno = EINVAL;
    return -1;
  }
  return ::unlink(host->c_str()) == 0 ? 0 : -1;
}

} // namespace plat
