// The registry of the running program's resources.
#include "platform/res/resources.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace plat {
namespace {
// Built on first use, so it is ready even when called during static initialisation.
std::vector<const ResourceEntry*>& Table() {
  static std::vector<const ResourceEntry*> table;
  return table;
}
} // namespace

// Keeps pointers into the caller's array, which must outlive the table; entries with null Data are
// skipped.
void RegisterResources(const ResourceEntry* entries, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (entries[i].Data) Table().push_back(&entries[i]);
}

void ClearResources() { Table().clear(); }

// Names compare without regard to case, as resource names do.
const ResourceEntry* FindResource(ResourceType type, const char* name) {
  if (!name) return nullptr;
  // "#12" looks up number 12; without digits after the mark, atoi gives 0.
  if (name[0] == '#') return FindResource(type, std::atoi(name + 1));
  for (const ResourceEntry* e : Table())
    if (e->Type == type && e->Name && strcasecmp(e->Name, name) == 0) return e;
  return nullptr;
}

const ResourceEntry* FindResource(ResourceType type, int id) {
  // A named entry never matches by number; among duplicates the first registered wins.
  for (const ResourceEntry* e : Table())
    if (e->Type == type && !e->Name && e->Id == id) return e;
  return nullptr;
}

std::vector<const ResourceEntry*> AllResources() { return Table(); }

} // namespace plat
