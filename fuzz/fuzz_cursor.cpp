// Pointer and icon images: any bytes registered as a cursor and an icon resource and loaded the
// way the game loads its own, then shown and destroyed.
#include "fuzz_common.h"
#include "platform/res/resources.h"
#include "platform/win/window.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet();
  static TModule module("fuzz");
  const plat::ResourceEntry entries[] = {
      {plat::ResourceType::Cursor, "FUZZ", 0, data, size},
      {plat::ResourceType::Cursor, nullptr, 4, data, size},
      {plat::ResourceType::Icon, "FUZZ", 0, data, size},
  };
  plat::ClearResources();
  plat::RegisterResources(entries, 3);
  HCURSOR byName = LoadCursor(module.GetInstance(), "FUZZ");
  HCURSOR byNumber = LoadCursor(module.GetInstance(), 4);
  if (byName) {
    if (byName->Width <= 0 || byName->Width % 8 || byName->Height <= 0 ||
        byName->AndMask.size() != static_cast<size_t>(byName->Width / 8) * byName->Height)
      fuzz::Fail("a pointer of a broken shape");
    SetCursor(byName);
  }
  HICON icon = LoadIcon(module.GetInstance(), "FUZZ");
  if (icon && icon->Pixels.size() != static_cast<size_t>(icon->Width) * icon->Height)
    fuzz::Fail("an icon of a broken shape");
  DestroyCursor(byName);
  DestroyCursor(byNumber);
  DestroyIcon(icon);
  SetCursor(nullptr);
  plat::ClearResources();
  return 0;
}
