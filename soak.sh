#!/usr/bin/env bash
# Plays many random games (default 10000; the first argument changes it) on the headless
# backend in a sanitizer build, checking every rule of the game after every message and the
# top-ten file after every game, and prints the figures. Further arguments go to dm-soak
# (--seed S, --jobs J, --max-steps N).
set -euo pipefail
cd "$(dirname "$0")"
. ./scripts/packages.sh
ensure_packages

games=${1:-10000}
shift || true
build=build-soak
cmake -S . -B "$build" -G Ninja -DDICEMERE_SANITIZE=ON -DDICEMERE_QT=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target dm-soak -j "$(nproc)" >/dev/null
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$build/soak-failures"
exec "$build/dm-soak" --games "$games" --jobs "$(nproc)" --failures "$build/soak-failures" "$@"
