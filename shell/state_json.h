// The game's state as plain data, for the replay driver's dump line and the web page's words.
#pragma once

#include "platform/win/record.h"

class TYachtWindow;

// {"state":{...}}: the game fields a script's dump line shows, in a fixed order.
plat::Json StateJson(const TYachtWindow& w);
