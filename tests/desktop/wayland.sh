#!/usr/bin/env bash
# The game on a Wayland-only session (a headless weston, no X display): it opens its window
# through Qt's Wayland plugin and names it with the application id, as docks match it.
set -u
dist=$1
work=$2
id=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$work" && mkdir -p "$work/run" && chmod 700 "$work/run" || fail "no work folder"
export XDG_RUNTIME_DIR="$work/run"
weston --backend=headless-backend.so --socket=wayland-dm --width=1024 --height=768 \
  >"$work/weston.log" 2>&1 &
wpid=$!
trap 'kill $wpid 2>/dev/null' EXIT
for _ in $(seq 100); do [ -S "$work/run/wayland-dm" ] && break; sleep 0.1; done
[ -S "$work/run/wayland-dm" ] || fail "weston did not start: $(cat "$work/weston.log")"
cd "$dist" || exit 1
env -u DISPLAY WAYLAND_DISPLAY=wayland-dm QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client \
  DICEMERE_AUDIO=0 DICEMERE_DRIVE_C="$work/drive_c" timeout -s KILL 8 ./dm.exe >"$work/dm.log" 2>&1
grep -q "set_app_id(\"$id\")" "$work/dm.log" || fail "no app id $id on Wayland: $(grep -v '^\[' "$work/dm.log" | head)"
grep -q "set_title(\"Dicemere V3.0\")" "$work/dm.log" || fail "no game window on Wayland"
echo ok
