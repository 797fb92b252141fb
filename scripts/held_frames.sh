#!/usr/bin/env bash
# Writes what dm-replay reports of every frame the game holds on the screen (--frames: a
# checksum of the whole board at each pause) for each replay script, run with its own "#!"
# options, and for whole games against the computer (the bench's game, seeds 3 5 7 11 13 17 19
# 23, on a true-colour and on a palette display): one file per run in OUT, with the checksums
# of the screenshots the run took. Made for changes to the drawing that must not change what is
# shown: run it on a build before and a build after, and compare the two folders with diff -r.
#   scripts/held_frames.sh BUILD_DIR OUT_DIR
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: scripts/held_frames.sh BUILD_DIR OUT_DIR" >&2
  exit 2
fi
cd "$(dirname "$0")/.."
repo=$PWD
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
rm -f "$out"/*.frames
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 -c "import sys; sys.path.insert(0, 'bench'); import run_bench; print(run_bench.game_script(), end='')" \
  >"$work/game.script"

# run NAME OPTION... SCRIPT: one run into NAME.frames, its exit status and screenshots after.
run() {
  local name=$1 status=0
  shift
  rm -rf "$work/c" "$work/shots" "$work/xdg"
  mkdir -p "$work/c" "$work/shots"
  (cd "$build/dist" && XDG_DATA_HOME="$work/xdg/data" XDG_CONFIG_HOME="$work/xdg/config" \
    "$build/dm-replay" --check-invariants --frames "$@" --drive-c "$work/c" --shots "$work/shots") \
    >"$out/$name.frames" 2>&1 || status=$?
  echo "exit $status" >>"$out/$name.frames"
  (cd "$work/shots" && for p in *.png; do if [ -e "$p" ]; then md5sum "$p"; fi; done) >>"$out/$name.frames"
}

for script in "$repo"/tests/replay/*.script; do
  read -r -a options <<<"$(sed -n 's/^#! //p' "$script" | tr '\n' ' ')"
  run "$(basename "$script" .script)" "${options[@]}" "$script"
done
for seed in 3 5 7 11 13 17 19 23; do
  run "game$seed" --seed "$seed" "$work/game.script"
  run "palette_game$seed" --palette-display --seed "$seed" "$work/game.script"
done
echo "$(cat "$out"/*.frames | grep -c '"pause"') held frames in $(ls "$out" | wc -l) runs"
