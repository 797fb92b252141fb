#!/usr/bin/env bash
# A copy of the game without one of its font files says which file is missing, once, instead of
# drawing the board's lettering in another face.
set -u
dist=$1
work=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$work" && mkdir -p "$work/game" || fail "no work folder"
cp "$dist"/* "$work/game/" && rm "$work/game/LiberationSerif-BoldItalic.ttf" || fail "cannot copy the medium"
cd "$work/game" || exit 1
# The offscreen platform paints the window as a desktop would, without a display.
QT_QPA_PLATFORM=offscreen DICEMERE_AUDIO=0 DICEMERE_DRIVE_C="$work/drive_c" \
  timeout -s KILL 5 ./dm.exe >"$work/out.log" 2>&1
grep -q "the font file LiberationSerif-BoldItalic.ttf is missing (looked in $work/game" "$work/out.log" ||
  fail "no word of the missing font: $(cat "$work/out.log")"
[ "$(grep -c "font file" "$work/out.log")" -eq 1 ] || fail "said more than once: $(cat "$work/out.log")"
echo ok
