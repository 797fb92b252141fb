#!/usr/bin/env bash
# Builds the fuzz targets (clang with libFuzzer, a configuration of its own in build-fuzz) and
# runs every one for the given seconds (default 60) at once, then prints per target the inputs
# run, the size of the corpus it reached and what it found. Further arguments name targets.
set -euo pipefail
cd "$(dirname "$0")"
. ./scripts/packages.sh
DICEMERE_PACKAGES+=(clang libclang-rt-14-dev)
ensure_packages
seconds=${1:-60}
shift || true
exec fuzz/run_fuzzers.sh "$seconds" build-fuzz "$@"
