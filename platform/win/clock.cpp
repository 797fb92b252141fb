// The clock calls, answered by the installed backend.
#include "platform/win/clock.h"

#include "platform/backend.h"
#include "platform/win/window.h"

DWORD GetTickCount() { return plat::TheBackend().TickCount(); }

void WaitUntilTick(DWORD tick) {
  plat::PresentDirtyWindows(); // a pause shows what was drawn before it
  plat::TheBackend().WaitUntil(tick);
}

int64_t TimeNow() { return plat::TheBackend().TimeSeconds(); }
