#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine (the packages, when missing), builds everything with the
# sanitizers on in build-test/, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
. ./scripts/packages.sh
ensure_packages

build=build-test
cmake -S . -B "$build" -G Ninja -DDICEMERE_SANITIZE=ON -DDICEMERE_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"
# The web page, from this build's generated files; its test below plays it in Chromium.
DICEMERE_WEB_HOST="$build" ./web.sh --build
# The page's linter, pinned by its lock file (npm ci); without npm or the registry its test is
# skipped and the modules are still parsed by node.
./scripts/page_tools.sh
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# No session bus: the toolkit would have the bus library start one, and that library forks while
# other threads hold the sanitizer's allocator locks, so the child could hang forever and the
# game with it, waiting for the bus.
export DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

# The tests that run the audio and loader threads, once more under ThreadSanitizer: the output
# and the sequencer, the piece ending during a roll and during a box, and the desktop program
# with its music ending and starting again. It cannot share a build with AddressSanitizer, so
# it has a folder of its own and builds only what they need.
tsan=build-tsan
cmake -S . -B "$tsan" -G Ninja -DDICEMERE_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$tsan" -j "$(nproc)" --target dmdist dm test_sound_output test_sound_threads
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp" \
  ctest --test-dir "$tsan" --output-on-failure -j 3 -R '^(Output|PieceEnds)\.|^desktop_threads$'
