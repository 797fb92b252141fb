// Starting a program on the desktop backend, without exposing the host toolkit to the caller.
#pragma once

#include <functional>

namespace plat {
// Sets up the desktop backend (window system, clock, cursors, audio) and runs program(), which
// normally runs a TApplication. Answers its exit code. When no display can be opened, prints
// how to run the program under a virtual display and answers 1.
int RunOnDesktop(int argc, char** argv, const std::function<int()>& program);
} // namespace plat
