#!/bin/bash
# Builds the Release benchmarks and prints the performance table: every figure, how it was
# measured, its target, pass or fail. Takes a few minutes (five whole games on a virtual display).
#   ./bench.sh [--games N] [--pairs N] [--reps N] [--no-profile]
# The build goes to build-release/ (DICEMERE_BENCH_DIR names another folder).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
ensure_packages
# The drawing the games row is compared with (bench/baseline.py) still played its sounds through
# SDL2_mixer.
install_missing -- libsdl2-mixer-dev
for tool in Xvfb xdotool python3 valgrind /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench.sh: $tool is missing" >&2; exit 1; }
done
build=${DICEMERE_BENCH_DIR:-build-release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDICEMERE_BENCH=ON \
  -DDICEMERE_TESTS=OFF -DDICEMERE_SANITIZE=OFF >/dev/null
cmake --build "$build" >/dev/null
exec python3 bench/run_bench.py "$build" "$@"
