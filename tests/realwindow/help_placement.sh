#!/bin/bash
# The help viewer beside a window that leaves no room for it, under a window manager (openbox):
# the viewer's whole frame, caption included, must be on the screen.
# Usage: help_placement.sh HELP_BESIDE HELP_FILE WORK_DIR
set -u
prog=$1
help=$2
work=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "$0")/../x11.sh"
if [ -z "${DM_REALWINDOW_DISPLAY:-}" ]; then
  rm -rf "$work" && mkdir -p "$work" || fail "no work folder"
fi
x11_own_display DM_REALWINDOW_DISPLAY "$0" "$@"
pid=
wm_pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null' EXIT
x11_start_openbox "$work"

QT_QPA_PLATFORM=xcb "$prog" "$help" 20 >"$work/help.log" 2>&1 &
pid=$!
viewer=
for _ in $(seq 100); do
  for id in $(xdotool search --onlyvisible --pid "$pid" --name '.' 2>/dev/null); do
    [ "$(xdotool getwindowname "$id")" != "Owner" ] && viewer=$id
  done
  [ -n "$viewer" ] && break
  sleep 0.1
done
[ -n "$viewer" ] || fail "the help viewer did not appear: $(cat "$work/help.log")"
# The window manager frames the viewer and the viewer settles its place: on a busy machine that
# takes a while, so look until the frame is on the screen or ten seconds have passed.
for _ in $(seq 50); do
  sleep 0.2
  x11_geometry "$viewer" 2>/dev/null || continue
  left=$FX top=$FY right=$((X + WIDTH + FR)) bottom=$((Y + HEIGHT + FB))
  [ "$FT" -gt 0 ] && [ "$left" -ge 0 ] && [ "$top" -ge 0 ] && [ "$right" -le 1024 ] &&
    [ "$bottom" -le 768 ] && break
done
import -window root "$work/screen.png" 2>/dev/null
[ "$FT" -gt 0 ] || fail "the window manager drew no caption on the viewer"
[ "$left" -ge 0 ] && [ "$top" -ge 0 ] && [ "$right" -le 1024 ] && [ "$bottom" -le 768 ] ||
  fail "the viewer's frame spans $left,$top to $right,$bottom, off the 1024 x 768 screen"
echo ok
