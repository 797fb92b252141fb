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
  exit 1
fi
cd "$build/dist"
exec ./dm.exe "$@"
