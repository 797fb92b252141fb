// Starting a program on the desktop backend, without exposing the host toolkit to the caller.
#pragma once

#include <functional>

namespace plat {

// What a desktop program says about itself before any window opens.
struct DesktopProgram {
  const char* Name;    // the program's file name ("dm.exe"), when argv[0] names none
  const char* Summary; // one line: what the program is
  const char* Usage;   // the options after the name, or "" for none
  const char* Options; // one line per option, for --help; may be ""
  // Appended to the application id for the window class (X11) and app id (Wayland): "" for the
  // game, whose desktop entry carries the id itself, ".Installer" for the installer.
  const char* IdSuffix;
};

// Sets up the desktop backend (window system, clock, cursors, audio) and runs program(), which
// normally runs a TApplication. Answers its exit code. "--help" and "--version" print and answer
// 0 without touching the window system. When no display can be opened, says so (naming the
// program as the user started it) and answers 1.
int RunOnDesktop(int argc, char** argv, const DesktopProgram& about,
                 const std::function<int()>& program);
} // namespace plat
