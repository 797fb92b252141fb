// The platform's own record of one window: what both backends and the drawing code share.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/win/types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TWindow;

namespace plat {

// Owned by its class-library object (TWindow), which deletes it, and with it its menu and icon;
// everything else holds it as a handle (HWND).
struct Window {
  TWindow* Owner = nullptr; // the class-library object that handles its messages
  std::string Title;
  std::string ClassName;
  UINT ClassStyle = 0; // CS_DBLCLKS: presses close in time and place become double clicks
  DWORD Style = 0;
  int X = 0, Y = 0;   // outer position on the screen
  int OuterWidth = 0; // as the program asked for it
  int OuterHeight = 0;
  Framebuffer Client;               // the client area's pixels
  std::unique_ptr<MenuObject> Menu; // the bar; GetMenu hands it out as a handle
  std::unique_ptr<IconObject> Icon; // the class's icon, taken over when the window was made
  bool Visible = false;
  bool Destroyed = false;
  bool Enabled = true; // false while a modal box or dialog owned by it is open
  // The part of the client area that needs a WM_PAINT; empty when none.
  RECT Invalid{};
  bool InvalidErase = false;
  // The part of the client area drawn since the backend last presented it.
  RECT Dirty{};
  void* BackendData = nullptr;

  void MarkDirty(int left, int top, int right, int bottom);
};

// The host gave a window's client area a new size (at least 1 x 1): the framebuffer follows,
// keeping the pixels it had, and only the uncovered parts are invalidated, as for a class
// without redraw-on-size styles. Call it between handlers only, so that no drawing sees its
// surface change under it. Answers false when the size is the same.
bool ResizeClient(Window& w, int width, int height);

// Called by the drawing code after it changed pixels of a window's client area.
inline void NoteDrawn(Window* w, int left, int top, int right, int bottom) {
  if (w) w->MarkDirty(left, top, right, bottom);
}

} // namespace plat

namespace plat {
// A pointer: 32 x 32 one-bit AND and XOR masks (rows top first, 4 bytes a row, most significant
// bit leftmost), or one of the system's own shapes.
struct CursorObject {
  enum class Kind { Picture, Arrow, Wait } Shape = Kind::Picture;
  std::string Name; // resource name ("CURSOR_1", "#4") or "IDC_ARROW" / "IDC_WAIT"
  int Width = 32, Height = 32;
  int HotX = 0, HotY = 0;
  std::vector<uint8_t> AndMask; // Height rows of Width/8 bytes
  std::vector<uint8_t> XorMask;
  bool System = false; // the platform's own: never destroyed
};

// An icon: its pixels in 32-bit colour with an alpha channel (0xAARRGGBB).
struct IconObject {
  std::string Name;
  int Width = 32, Height = 32;
  std::vector<uint32_t> Pixels;
  // Renditions drawn for the desktop at other sizes (a "NAME.sizes" data resource beside the
  // icon): the window system shows the one that fits its dock or task switcher. May be empty.
  struct Rendition {
    int Size = 0;
    std::vector<uint32_t> Pixels; // Size x Size, 0xAARRGGBB
  };
  std::vector<Rendition> Sizes;
};

// The icon NAME of the program's resources with its renditions, or an icon that has only its
// "NAME.sizes" renditions; null when there is none.
IconObject* LoadProgramIcon(const char* name);
// Reads an icon set: a 16-bit count, then per rendition a 16-bit size (1 to 1024) and its
// pixels as runs (platform/files/pixel_runs.h), little-endian. Answers false, with nothing
// added, for a set that is cut short or whose runs do not fill a rendition exactly.
bool ParseIconSizes(const uint8_t* data, size_t size, std::vector<IconObject::Rendition>& out);
} // namespace plat

namespace plat {
// A menu: the bar of a window, or one of its popups.
struct MenuItem {
  UINT Id = 0;      // command number; 0 for a popup
  std::string Text; // with '&' before the mnemonic letter, as in the template
  bool Checked = false;
  bool Grayed = false;
  MenuObject* Popup = nullptr;
};
struct MenuObject {
  std::vector<MenuItem> Items;
  std::vector<std::unique_ptr<MenuObject>> Owned; // the popups
};
} // namespace plat
