#!/bin/bash
# The coach's window beside the board on a virtual X display under a window manager: dm.exe
# --coach opens it right of the board, the board keeps the keyboard and its pixels, the coach's
# window shows the very pixels dm-replay draws for it, and a real click on the cup brings best
# play's advice into it.
# Usage: coach.sh DIST_DIR WORK_DIR DM_REPLAY
set -u

dist=$(cd "$1" && pwd)
work=$2
replay=$3

. "$(dirname "$0")/window_test.sh"

click() {
  xdotool mousemove "$1" "$2"
  sleep 0.1
  xdotool click 1
  sleep 0.3
}
# How many pixels differ between a rectangle (w h x y) of a screenshot and a picture.
differs_from() {
  convert "$work/$1.png" -crop "$3x$4+$5+$6" +repage "$work/crop.png"
  compare -metric AE "$work/crop.png" "$2" null: 2>&1 | cut -d' ' -f1
}

cd "$dist" || fail "no distribution folder $dist"
export QT_QPA_PLATFORM=xcb
export DICEMERE_DRIVE_C="$work/drive_c" XDG_DATA_HOME="$work/data" DICEMERE_AUDIO_OUTPUT=null
./dm.exe --coach >"$work/dm.log" 2>&1 &
dm_pid=$!

main=$(wait_window "Dicemere V3.0") || fail "the main window did not appear"
coach=$(wait_window "Dicemere coach") || fail "the coach's window did not appear"
sleep 1
x11_geometry "$main"
OX=$X BY=$((Y + HEIGHT - 434)) main_right=$((X + WIDTH + FR))
x11_geometry "$coach"
CX=$X CY=$Y
[ "$WIDTH" -eq 360 ] && [ "$HEIGHT" -eq 434 ] || fail "the coach's client area is $WIDTH x $HEIGHT"
[ "$FX" -ge "$main_right" ] || fail "the coach's window at x $FX overlaps the board's, which ends at $main_right"
[ "$(xdotool getactivewindow)" = "$main" ] || fail "the board's window does not have the keyboard"
shot start

# The board is the headless board, and the coach's window the picture dm-replay draws of it.
echo "" | DICEMERE_DRIVE_C="$work/drive_h" "$replay" --shots "$work" --coach-shot headless-coach.png \
  >/dev/null 2>&1 || fail "dm-replay could not draw the coach's window"
echo "shot $work/headless-board.png" | DICEMERE_DRIVE_C="$work/drive_h" "$replay" >/dev/null 2>&1 ||
  fail "dm-replay could not draw the board"
n=$(differs_from start "$work/headless-board.png" 632 434 "$OX" "$BY")
[ "$n" = 0 ] || fail "with the coach on, the board differs from the headless one in $n pixels"
n=$(differs_from start "$work/headless-coach.png" 360 434 "$CX" "$CY")
[ "$n" = 0 ] || fail "the coach's window differs from dm-replay's picture of it in $n pixels"

# A game against the computer by keys (Alt, Enter, Enter: Play new game), then the cup.
xdotool key alt
sleep 0.3
xdotool key Return
sleep 0.3
xdotool key Return
dlg=$(wait_window "Choose an option") || fail "Alt, Enter, Enter did not choose Play new game"
sleep 0.3
x11_geometry "$dlg"
click $((X + 57 * WIDTH / 142)) $((Y + 63 * HEIGHT / 92)) # Ok
wait_gone "Choose an option" || fail "Ok did not close the option dialog"
dlg=$(wait_window "Number of players") || fail "the seating dialog did not appear"
sleep 0.3
x11_geometry "$dlg"
click $((X + 5 * WIDTH / 142 + 8)) $((Y + 22 * HEIGHT / 92)) # One Player vs Computer
click $((X + 47 * WIDTH / 142)) $((Y + 78 * HEIGHT / 92))    # Ok
wait_gone "Number of players" || fail "Ok did not close the seating dialog"
wait_window "Enter Name:" >/dev/null || fail "the name dialog did not appear"
sleep 0.3
xdotool key Return
wait_gone "Enter Name:" || fail "Enter did not close the name dialog"
sleep 0.5
click $((OX + 75)) $((BY + 340))
sleep 4
shot rolled
n=$(differs_from rolled "$work/headless-coach.png" 360 434 "$CX" "$CY")
[ "$n" -gt 1000 ] || fail "the coach's window did not change after the roll ($n pixels)"
# Its top lines now name the player's turn and best play (dark text where there was none).
convert "$work/rolled.png" -crop "340x40+$((CX + 10))+$((CY + 5))" +repage -colorspace Gray \
  -format "%[fx:minima]" info: >"$work/ink.txt"
awk '{ exit !($1 < 0.4) }' "$work/ink.txt" || fail "no advice written in the coach's window"
kill "$dm_pid"
wait "$dm_pid" 2>/dev/null
echo ok
