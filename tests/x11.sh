# Sourced by the tests that run real windows on a virtual X display under a window manager.

# Runs the calling script again on an X server of its own, with MARK set in its environment so
# that the second run knows it is there; returns at once in that second run. The screen is
# 1024 x 768, or DM_X11_SCREEN (WIDTHxHEIGHTxDEPTH).
# Usage: x11_own_display MARK SCRIPT ARGS...
x11_own_display() {
  local mark=$1
  shift
  [ -n "${!mark:-}" ] && return 0
  # The search for a free display starts at a number of this process's own: two runs at the
  # same moment (parallel test runs on one machine) would otherwise both take the first one.
  export "$mark=1"
  exec xvfb-run -a -n $((100 + $$ % 800)) -s "-screen 0 ${DM_X11_SCREEN:-1024x768x24}" "$@"
}

# Sets X, Y (the screen position of a window's inside, below its caption), WIDTH, HEIGHT, and
# FL, FR, FT, FB (the frame the window manager drew around it: its left, right, top and bottom
# widths) and FX, FY (the frame's outer corner). xwininfo, because
# xdotool counts the frame twice for a window that the manager has reparented.
x11_geometry() {
  local info ext
  info=$(xwininfo -id "$1") || return 1
  X=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$info")
  Y=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$info")
  WIDTH=$(awk '/^ *Width:/ { print $2 }' <<<"$info")
  HEIGHT=$(awk '/^ *Height:/ { print $2 }' <<<"$info")
  ext=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')
  IFS=, read -r FL FR FT FB <<<"${ext:-0,0,0,0}"
  FX=$((X - FL))
  FY=$((Y - FT))
}

# Starts openbox with a configuration folder in WORK and waits until it has claimed the screen;
# its process id is left in wm_pid. Calls fail (the script's own) when it does not come up.
x11_start_openbox() {
  local work=$1
  command -v openbox >/dev/null || fail "no openbox (scripts/packages.sh installs it)"
  XDG_CONFIG_HOME="$work/config" openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  fail "openbox did not start"
}

# Prints the id of the visible window with exactly this title, waiting up to 20 seconds for it;
# fails at once when the process PID has ended, since its window can then never come.
# Usage: x11_wait_window TITLE PID
x11_wait_window() {
  local id
  for _ in $(seq 200); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$2" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Waits up to 10 seconds until no visible window has this title.
# Usage: x11_wait_gone TITLE
x11_wait_gone() {
  for _ in $(seq 100); do
    [ -z "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null)" ] && return 0
    sleep 0.1
  done
  return 1
}
