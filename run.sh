#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine (the packages, when missing), builds the game and the
# distribution medium optimised in build-release/, and starts the game from there, as a player's
# copy runs. (./test.sh keeps its sanitizer build in build-test/.)
set -euo pipefail
cd "$(dirname "$0")"
. ./scripts/packages.sh
ensure_packages

build=build-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDICEMERE_SANITIZE=OFF \
  -DDICEMERE_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "There is no display to open the game's window on." >&2
  echo "On a machine without a desktop, run it on a virtual display:  xvfb-run -a ./run.sh" >&2
  echo "(there it starts a window manager, openbox, to frame the window)" >&2
  exit 1
fi
# A bare X server (xvfb-run, for one) has no window manager: the window would have no frame,
# no caption and no close box, and boxes would not get the keyboard. Start one for the game.
wm=
if [ -n "${DISPLAY:-}" ] && ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
fi
cd "$build/dist"
[ -z "$wm" ] && exec ./dm.exe "$@"
code=0
./dm.exe "$@" || code=$?
kill "$wm" 2>/dev/null || true
exit "$code"
