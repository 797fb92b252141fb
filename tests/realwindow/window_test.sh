# Sourced by the real-window scripts once they have set dist, work and replay: runs the calling
# script again on an X server of its own under openbox (a window manager, as on a player's
# desktop: it draws the frames and captions, places the windows and gives them the keyboard),
# and gives it the helpers they share. The game's process id goes into dm_pid.

. "$(dirname "${BASH_SOURCE[0]}")/../x11.sh"
if [ -z "${DM_REALWINDOW_DISPLAY:-}" ]; then
  rm -rf "$work"
  mkdir -p "$work"
  work=$(cd "$work" && pwd)
fi
x11_own_display DM_REALWINDOW_DISPLAY "$0" "$dist" "$work" "$replay"

dm_pid=
wm_pid=
fail() {
  echo "FAIL: $*" >&2
  echo "screenshots and the game's output are in $work" >&2
  [ -n "$dm_pid" ] && kill -KILL "$dm_pid" 2>/dev/null
  exit 1
}
trap '[ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null' EXIT
x11_start_openbox "$work"

shot() { import -window root "$work/$1.png" || fail "no screenshot $1"; }
wait_window() { x11_wait_window "$1" "$dm_pid"; }
wait_gone() { x11_wait_gone "$1"; }
