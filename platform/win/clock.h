// The clock as the programs see it: the millisecond tick count, a wait on it, and the calendar
// time the game seeds its random numbers from. The host behind them is the backend's business.
#pragma once

#include "platform/win/types.h"

#include <cstdint>

// Milliseconds since the program started; wraps after 49.7 days like the original counter.
DWORD GetTickCount();

// Returns once the tick count has reached tick (compared as signed 32-bit numbers). Handles no
// message and spends no processor time: the desktop sleeps, the headless clock jumps.
void WaitUntilTick(DWORD tick);

// Seconds since 1970, as the C library's time() answers them. The headless clock starts at the
// driver's seed, so a replay draws the same dice.
int64_t TimeNow();
