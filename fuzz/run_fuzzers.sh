#!/usr/bin/env bash
# Builds the fuzz targets in their own clang configuration and runs them all at once, each for
# the given seconds on a scratch copy of its seed corpus (fuzz/corpus/<target>/ stays as it is),
# then prints per target the inputs run and what was found. Exits 77 when there is no clang with
# the fuzzer's runtime (a test runner counts that as skipped), 1 on any finding.
#
#   fuzz/run_fuzzers.sh SECONDS BUILD_DIR [TARGET...]
set -uo pipefail
seconds=${1:?seconds}
build=${2:?build folder}
shift 2
src=$(cd "$(dirname "$0")/.." && pwd)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(bmp topten wave midi replay dde dospath lzexpand helpfile cursor)

probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' > "$probe/p.cpp"
if ! command -v clang++ >/dev/null 2>&1 ||
   ! clang++ -fsanitize=fuzzer,address "$probe/p.cpp" -o "$probe/p" >/dev/null 2>&1; then
  echo "no clang with the libFuzzer runtime here: the fuzz targets are not run"
  exit 77
fi

if ! cmake -S "$src" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
     -DDICEMERE_FUZZ=ON -DDICEMERE_QT=OFF -DDICEMERE_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
     >"$probe/configure.log" 2>&1; then
  cat "$probe/configure.log"
  exit 1
fi
if ! cmake --build "$build" --target fuzz_all -j "$(nproc)" >"$probe/build.log" 2>&1; then
  tail -40 "$probe/build.log"
  exit 1
fi

build=$(cd "$build" && pwd)
work="$build/fuzz-work"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The readers whose cost grows with their input may get inputs as long as they accept and a
# little longer (libFuzzer's own cap is 4 KB, or the largest seed): a help file up to its 1 MB
# limit, at full length from the start, so that a parse that grows faster than the text shows
# as a timeout; a music file up to its 4 MB limit.
options() {
  case "$1" in
    helpfile) echo "-max_len=$(((1 << 20) + 4096)) -len_control=0" ;;
    midi) echo "-max_len=$(((4 << 20) + 4096))" ;;
  esac
}
for t in "${targets[@]}"; do
  rm -rf "$work/$t/findings"
  mkdir -p "$work/$t/corpus" "$work/$t/findings"
  # shellcheck disable=SC2046
  "$build/fuzzers/fuzz_$t" $(options "$t") -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
    -rss_limit_mb=2048 -artifact_prefix="$work/$t/findings/" \
    "$work/$t/corpus" "$src/fuzz/corpus/$t" >"$work/$t/log" 2>&1 &
done
wait

status=0
printf '%-10s %12s %8s %9s  %s\n' target executions corpus findings notes
for t in "${targets[@]}"; do
  log="$work/$t/log"
  execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | awk '{print $2}' | tail -1)
  units=$(find "$work/$t/corpus" -type f | wc -l)
  found=$(find "$work/$t/findings" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
    -o -name 'oom-*' \) | wc -l)
  note=""
  if [ "$found" -gt 0 ] || [ -z "$execs" ]; then
    status=1
    note=$(grep -m1 -E 'ERROR: |runtime error|fuzz: ' "$log" | cut -c1-100)
    [ -n "$note" ] || note="see $log"
  fi
  printf '%-10s %12s %8s %9s  %s\n' "$t" "${execs:-?}" "$units" "$found" "$note"
done
[ $status -eq 0 ] || echo "findings are in $work/<target>/findings, logs in $work/<target>/log"
exit $status
