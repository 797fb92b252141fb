// The help system's entry: show a help file's contents, or tell the viewer it is no longer needed.
#pragma once

#include "platform/win/types.h"

constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_QUIT = 0x0002;
constexpr UINT HELP_CONTENTS = 0x0003;
constexpr UINT HELP_KEY = 0x0101;

BOOL WinHelp(HWND owner, const char* helpFile, UINT command, DWORD data);
