#!/usr/bin/env bash
# Three copies of the game on one drive C: each reads the top-ten file at its start, then all
# three play a game to its end at once. Every copy's total is in the file afterwards, whichever
# saved last.
#
#   concurrent_saves.sh DM_REPLAY GAME_SCRIPT WORK_DIR
set -euo pipefail
replay=$1 game=$2 work=$3
rm -rf "$work"
mkdir -p "$work/drive_c"
pids=()
for i in 1 2 3; do
  mkfifo "$work/in$i"
  "$replay" --seed $((i * 7)) --drive-c "$work/drive_c" <"$work/in$i" >"$work/out$i" 2>"$work/err$i" &
  pids+=($!)
done
exec 3>"$work/in1" 4>"$work/in2" 5>"$work/in3"
# A dump is answered once the window exists, so after the list was read.
for fd in 3 4 5; do echo dump >&$fd; done
for i in 1 2 3; do
  for ((t = 0; t < 600; ++t)); do
    grep -q '^{"state"' "$work/out$i" 2>/dev/null && break
    sleep 0.1
  done
done
for fd in 3 4 5; do cat "$game" >&$fd; done
exec 3>&- 4>&- 5>&-
for pid in "${pids[@]}"; do wait "$pid"; done

# The totals the three games announced, and the scores in the file's entries 1 to 10.
played=$(sed -n 's/.*"text":"\([0-9]*\) points was scored by.*/\1/p' "$work"/out[123] | sort -n)
file=$work/drive_c/WINDOWS/dmkel30a.dat
saved=$(for k in $(seq 1 10); do od -An -tu2 -j $((k * 11 + 9)) -N2 "$file"; done |
  awk '$1 > 0 {print $1}' | sort -n)
echo "played: $(echo $played)"
echo "saved:  $(echo $saved)"
if [[ $(echo $played | wc -w) != 3 ]]; then
  echo "FAIL: not every game was played to its end"
  exit 1
fi
if [[ "$played" != "$saved" ]]; then
  echo "FAIL: a total was lost"
  exit 1
fi
