// Menus from their templates, check marks and message boxes.
#include "platform/backend.h"
#include "platform/res/resources.h"
#include "platform/win/window.h"

#include <nlohmann/json.hpp>

namespace plat {

// Turns menu templates into trees of items, finds items by command id to read or change their
// marks, and shows message boxes through the backend. BuildMenu hands the bar to AddItems, which
// calls itself for nested popups; CheckMenuItem and GetMenuState reach an item at any depth
// through FindItem. Check changes and box answers also go to Record, so they belong to the
// observable output.
std::unique_ptr<MenuObject> BuildMenu(const MenuTemplate& t);

static void AddItems(MenuObject& m, const std::vector<MenuItemTemplate>& items) {
  for (const auto& it : items) {
    MenuItem item;
    item.Id = it.Id;
    item.Text = it.Text ? it.Text : "";
    // An item with id 0 gets a popup even when its template lists nothing under it, so FindItem
    // descends into that empty popup and never returns the item itself.
    if (!it.Items.empty() || it.Id == 0) {
      auto popup = std::make_unique<MenuObject>();
      AddItems(*popup, it.Items);
      // The item holds a plain pointer; Owned keeps the popup alive, and moving the unique_ptr
      // there leaves its address unchanged.
      item.Popup = popup.get();
      m.Owned.push_back(std::move(popup));
    }
    m.Items.push_back(std::move(item));
  }
}

std::unique_ptr<MenuObject> BuildMenu(const MenuTemplate& t) {
  auto m = std::make_unique<MenuObject>();
  AddItems(*m, t.Bar);
  return m;
}

// Depth first, and the first match wins. The pointer leads into an Items vector, so it must not be
// kept across a change to that vector.
static MenuItem* FindItem(MenuObject* m, UINT id) {
  if (!m) return nullptr;
  for (auto& it : m->Items) {
    if (it.Popup) {
      if (auto* found = FindItem(it.Popup, id)) return found;
    } else if (it.Id == id) {
      return &it;
    }
  }
  return nullptr;
}

} // namespace plat

HMENU GetMenu(HWND w) { return w ? w->Menu.get() : nullptr; }

HMENU GetSubMenu(HMENU menu, int position) {
  if (!menu || position < 0 || position >= static_cast<int>(menu->Items.size())) return nullptr;
  return menu->Items[position].Popup;
}

DWORD CheckMenuItem(HMENU menu, UINT id, UINT flags) {
  plat::MenuItem* item = plat::FindItem(menu, id);
  if (!item) return static_cast<DWORD>(-1);
  DWORD previous = item->Checked ? MF_CHECKED : MF_UNCHECKED;
  // Only the MF_CHECKED bit counts: flags of 0x0008 set the mark, 0 clears it.
  item->Checked = (flags & MF_CHECKED) != 0;
  plat::Record(plat::Json{{"check", id}, {"checked", item->Checked}});
  return previous;
}

UINT GetMenuState(HMENU menu, UINT id, UINT) {
  plat::MenuItem* item = plat::FindItem(menu, id);
  if (!item) return static_cast<UINT>(-1);
  return (item->Checked ? MF_CHECKED : 0) | (item->Grayed ? MF_GRAYED : 0);
}

BOOL DrawMenuBar(HWND w) {
  if (!w || !w->Menu) return FALSE;
  plat::TheBackend().MenuChanged(*w);
  return TRUE;
}

int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
  std::string t = text ? text : "";
  std::string c = caption ? caption : "";
  // Remembered so that a box over an owner that was already disabled does not enable it on the way
  // out.
  bool wasEnabled = owner && owner->Enabled;
  if (owner) owner->Enabled = false;
  plat::PresentDirtyWindows(); // the board as drawn, under the box
  int answer = plat::TheBackend().MessageBox(owner, t, c, type);
  if (owner && wasEnabled && !owner->Destroyed) owner->Enabled = true;
  const char* name = answer == IDYES      ? "yes"
                     : answer == IDNO     ? "no"
                     : answer == IDCANCEL ? "cancel"
                                          : "ok";
  plat::Record(plat::Json{
      {"box", {{"text", plat::JsonText(t)}, {"caption", plat::JsonText(c)}, {"type", type}}},
      {"answer", name}});
  // The box's own loop handles what waited meanwhile (paints, the music's notification).
  plat::RunModalLoop([] { return true; });
  return answer;
}
