// The installer's destination dialog, and the registration of all its resources.
#include "platform/res/resources.h"
#include "platform/win/dialog.h"

extern const plat::ResourceEntry EmbeddedResources_install[];
extern const size_t EmbeddedResourceCount_install;

namespace {

// The templates are tables: one control a line, as a resource script has them.
// clang-format off

using plat::ControlKind;

// WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, with the bits
// 0x2000 and 0x0004 that the stored template carries as well.
constexpr DWORD PathnameStyle = 0x90C820C4;
static_assert((PathnameStyle & (WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME |
                                DS_SETFONT)) ==
              (WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT));

const plat::DialogTemplate Dialog2{
    2, "", 0, 0, 210, 120, PathnameStyle, "MS Sans Serif", 8,
    {
        {2, ControlKind::PushButton, "Cancel", 76, 92, 50, 14, BS_CENTER},
        {-1, ControlKind::Static, "Please enter destination drive and", 19, 22, 116, 8, SS_LEFT | WS_GROUP},
        {-1, ControlKind::Static, "pathname.  Or, press Enter for the", 19, 31, 117, 7, SS_LEFT | WS_GROUP},
        {-1, ControlKind::Static, "default value of C:\\dicemr", 19, 41, 125, 8, SS_LEFT | WS_GROUP},
        {101, ControlKind::Edit, "", 36, 64, 83, 12, ES_LEFT | WS_BORDER | WS_TABSTOP},
        {1, ControlKind::PushButton, "OK", 44, 92, 24, 14, BS_CENTER | WS_TABSTOP},
    }};

const plat::ResourceEntry Templates[] = {
    {plat::ResourceType::Dialog, nullptr, 2, &Dialog2, sizeof Dialog2},
};

// clang-format on
} // namespace

void RegisterInstallerResources() {
  static bool done = false;
  if (done) return;
  done = true;
  plat::RegisterResources(Templates, sizeof Templates / sizeof Templates[0]);
  plat::RegisterResources(EmbeddedResources_install, EmbeddedResourceCount_install);
}
