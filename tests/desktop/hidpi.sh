#!/usr/bin/env bash
# On a dense screen (a scale factor of 2) the board is drawn with every framebuffer pixel a
# square of 2 x 2 screen pixels: a shot of the window equals the headless board doubled by
# nearest neighbour, pixel for pixel, with nothing smoothed.
# Usage: hidpi.sh DIST_DIR WORK_DIR DM_REPLAY
set -u
dist=$1
work=$2
replay=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
if [ -z "${DM_HIDPI_DISPLAY:-}" ]; then
  rm -rf "$work" && mkdir -p "$work" || fail "no work folder"
fi
. "$(dirname "$0")/../x11.sh"
export DM_X11_SCREEN=1600x1200x24
x11_own_display DM_HIDPI_DISPLAY "$0" "$dist" "$work" "$replay"

pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null' EXIT
cd "$dist" || fail "no medium"
QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=2 DICEMERE_AUDIO=0 DICEMERE_DRIVE_C="$work/drive_c" \
  ./dm.exe >"$work/game.log" 2>&1 &
pid=$!
win=
for _ in $(seq 200); do
  win=$(xdotool search --onlyvisible --name "^Dicemere V3.0\$" 2>/dev/null | head -1)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || fail "the game's window did not appear: $(cat "$work/game.log")"
x11_geometry "$win"
[ "$WIDTH" -eq 1264 ] || fail "the window is $WIDTH pixels wide at a factor of 2, not 1264"
echo "shot $work/headless.png" | DICEMERE_DRIVE_C="$work/drive_h" "$replay" >/dev/null 2>&1 ||
  fail "dm-replay could not draw the board"
convert "$work/headless.png" -filter point -resize 200% "$work/doubled.png" || fail "convert"
differ=
for _ in $(seq 50); do
  sleep 0.2
  import -window root -crop "1264x868+$X+$((Y + HEIGHT - 868))" +repage "$work/desktop.png" \
    2>/dev/null || continue
  differ=$(compare -metric AE "$work/desktop.png" "$work/doubled.png" null: 2>&1 | cut -d' ' -f1)
  [ "$differ" = 0 ] && break
done
[ "$differ" = 0 ] || fail "the board at a factor of 2 differs from the doubled headless board in $differ pixels (see $work)"
echo ok
