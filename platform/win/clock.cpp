// The clock calls, answered by the installed backend.
#include "platform/win/clock.h"

#include "platform/backend.h"

DWORD GetTickCount() { return plat::TheBackend().TickCount(); }

void WaitUntilTick(DWORD tick) { plat::TheBackend().WaitUntil(tick); }

int64_t TimeNow() { return plat::TheBackend().TimeSeconds(); }
