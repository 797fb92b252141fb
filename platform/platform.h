// Everything the programs call of the platform, in one include.
#pragma once

#include "platform/files/dosfile.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/picture.h"
#include "platform/help/winhelp.h"
#include "platform/res/resources.h"
#include "platform/sound/mmsystem.h"
#include "platform/sound/mci.h"
#include "platform/win/clock.h"
#include "platform/win/dialog.h"
#include "platform/win/types.h"
#include "platform/win/window.h"
