#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine (the packages, when missing), builds everything with the
# sanitizers on in build-test/, and runs every test.
#
# What does not wait on another step runs beside it: the web page builds while the rest of the
# native build does, and the ThreadSanitizer build and its tests run while the native tests do.
# A step in the background keeps its output in a log, shown when it fails, and the script fails
# with any step.
set -euo pipefail
cd "$(dirname "$0")"
. ./scripts/packages.sh
ensure_packages

logs=$(mktemp -d)
declare -A pids=()
# A step left running when the script stops early (a failed build) is stopped with it, and
# with everything it started: each step runs in a process group of its own.
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill -- "-$pid" 2>/dev/null || true; done
  rm -rf "$logs"
}
trap cleanup EXIT
# begin NAME COMMAND...: runs the command in the background, its output into NAME's log.
begin() {
  local name=$1
  shift
  set -m
  "$@" </dev/null >"$logs/$name.log" 2>&1 &
  pids[$name]=$!
  set +m
}
# finish NAME [LINES]: waits for NAME; on failure shows its log and returns 1, otherwise shows
# the log's last LINES lines (none by default).
finish() {
  local name=$1 lines=${2:-0} status=0
  wait "${pids[$name]}" || status=$?
  unset "pids[$name]"
  if [ "$status" -ne 0 ]; then
    cat "$logs/$name.log" >&2
    echo "test.sh: the step '$name' failed (exit status $status)" >&2
    return 1
  fi
  [ "$lines" -eq 0 ] || tail -n "$lines" "$logs/$name.log"
}

build=build-test
tsan=build-tsan
cmake -S . -B "$build" -G Ninja -DDICEMERE_SANITIZE=ON -DDICEMERE_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# The tests that run the audio and loader threads run once more under ThreadSanitizer: the
# output and the sequencer, the piece ending during a roll and during a box, and the desktop
# program with its music ending and starting again. It cannot share a build with
# AddressSanitizer, so it has a folder of its own and builds only what they need.
cmake -S . -B "$tsan" -G Ninja -DDICEMERE_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

# The web page, from this build's generated files (built first, and only they); its tests play
# it in Chromium. The page's linter, pinned by its lock file (npm ci); without npm or the
# registry its test is skipped and the modules are still parsed by node.
cmake --build "$build" -j "$(nproc)" --target dmdist dmres dm-glyph-table dm_desktop_icons
begin web env DICEMERE_WEB_HOST="$build" DICEMERE_WEB_HOST_BUILT=1 ./web.sh --build
begin page_tools ./scripts/page_tools.sh
cmake --build "$build" -j "$(nproc)"
finish web 1
finish page_tools

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export DICEMERE_AUDIO_OUTPUT=${DICEMERE_AUDIO_OUTPUT:-null}
# No session bus: the toolkit would have the bus library start one, and that library forks while
# other threads hold the sanitizer's allocator locks, so the child could hang forever and the
# game with it, waiting for the bus.
export DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null

# Its build runs at a lower priority than the native tests beside it, which wait on windows and
# browsers with time limits.
thread_tests() {
  nice -n 10 cmake --build "$tsan" -j "$(nproc)" --target dmdist dm test_sound_output test_sound_threads
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp" \
    ctest --test-dir "$tsan" --output-on-failure -j 3 -R '^(Output|PieceEnds)\.|^desktop_threads$'
}
begin thread_tests thread_tests
status=0
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" || status=1
echo "Under ThreadSanitizer:"
finish thread_tests 3 || status=1
exit $status
