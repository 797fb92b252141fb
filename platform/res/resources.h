// Resources linked into a program: pictures, pointers, icons, menus and dialog templates,
// looked up by type and by name or number.
#pragma once

#include "platform/win/types.h"

#include <cstddef>
#include <string>
#include <vector>

namespace plat {

enum class ResourceType { Bitmap, Cursor, Icon, Menu, Dialog, Data };

struct ResourceEntry {
  ResourceType Type;
  const char* Name; // null when the resource is known by number only
  int Id;           // used when Name is null
  const void* Data; // Bitmap: a .bmp file; Cursor: a .cur file; Icon: an .ico file;
                    // Menu: a MenuTemplate; Dialog: a DialogTemplate; Data: raw bytes
  size_t Size;
};

// Menu templates: a bar of popups and command items.
struct MenuItemTemplate {
  UINT Id; // command number; 0 for a popup
  const char* Text;
  std::vector<MenuItemTemplate> Items; // a popup's items
};
struct MenuTemplate {
  int Id;
  std::vector<MenuItemTemplate> Bar;
};

// Adds a program's resources (called once at start by each program's entry).
void RegisterResources(const ResourceEntry* entries, size_t count);
void ClearResources(); // tests

const ResourceEntry* FindResource(ResourceType type, const char* name);
const ResourceEntry* FindResource(ResourceType type, int id);
std::vector<const ResourceEntry*> AllResources();

} // namespace plat
