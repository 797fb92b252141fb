#!/bin/bash
# Starts the game on a virtual X display under a window manager (openbox) and sets up a
# two-player game with real clicks and keys: the Play menu, "Play new game", the option and
# seating dialogs, two name dialogs; then rolls once and quits through the Quit box.
# Screenshots of every step are kept in the work folder.
# Usage: newgame.sh DIST_DIR WORK_DIR [DM_REPLAY]
set -u

dist=$(cd "$1" && pwd)
work=$2
replay=${3:-} # dm-replay, to compare the desktop with the headless board

. "$(dirname "$0")/window_test.sh"

click() {
  xdotool mousemove "$1" "$2"
  sleep 0.05
  xdotool click 1
  sleep 0.1
}

# Whether two screenshots are the same pixels.
same() { [ "$(compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 | cut -d' ' -f1)" = 0 ]; }

# Takes screenshots NAME until the screen has stayed the same for MS milliseconds (default 600,
# longer than any pause inside an animation), at most about 20 seconds: what a click started is
# over. With REF, first waits (up to about 5 seconds) for the screen to differ from that shot,
# so that a click not yet handled is not taken for a settled screen.
settle() {
  local name=$1 ref=${2:-} ms=${3:-600} since now
  shot "$name"
  if [ -n "$ref" ]; then
    for _ in $(seq 50); do
      same "$ref" "$name" || break
      sleep 0.05
      shot "$name"
    done
  fi
  since=${EPOCHREALTIME/./}
  for _ in $(seq 100); do
    cp "$work/$name.png" "$work/settle-last.png"
    shot "$name"
    now=${EPOCHREALTIME/./}
    if same settle-last "$name"; then
      [ $(((now - since) / 1000)) -ge "$ms" ] && return 0
    else
      since=$now
    fi
  done
  return 1
}

# Takes screenshots NAME until COMMAND (a check of NAME) passes, at most about 3 seconds.
until_shot() {
  local name=$1
  shift
  for _ in $(seq 15); do
    shot "$name"
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# A statistic of a rectangle (w h x y) of a screenshot: mean or standard_deviation, 0 to 1.
stat() { convert "$work/$1.png" -crop "$3x$4+$5+$6" +repage -colorspace Gray -format "%[fx:$2]" info:; }

# How many pixels of a rectangle (w h x y) differ between two screenshots.
changed() {
  convert "$work/$1.png" -crop "$3x$4+$5+$6" +repage "$work/crop-a.png"
  convert "$work/$2.png" -crop "$3x$4+$5+$6" +repage "$work/crop-b.png"
  compare -metric AE "$work/crop-a.png" "$work/crop-b.png" null: 2>&1 | cut -d' ' -f1
}

# The title-bar buttons a window asks the window manager for, from its Motif hints: "close
# minimize maximize", or fewer. A frame asks only for what the window's style gives. (openbox
# itself draws its theme's buttons on every dialog whatever the hints say; window managers
# that follow the hints draw these.)
frame_buttons() {
  local hints flags functions decorations out=
  hints=$(xprop -id "$1" _MOTIF_WM_HINTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')
  IFS=, read -r flags functions decorations _ <<<"${hints:-0,0,0}"
  # Without a part of the hints, or with its "all" bit, everything is asked for.
  (( (flags & 1) == 0 || (functions & 1) )) && functions=0x3e
  (( (flags & 2) == 0 || (decorations & 1) )) && decorations=0x7e
  # A button counts as asked for when either part of the hints asks for it.
  (( (functions & 0x20) || (decorations & 0x10) )) && out="$out close"
  (( (functions & 0x08) || (decorations & 0x20) )) && out="$out minimize"
  (( (functions & 0x10) || (decorations & 0x40) )) && out="$out maximize"
  echo "${out# }"
}
expect_buttons() {
  local got
  got=$(frame_buttons "$1")
  [ "$got" = "$2" ] || fail "$3 offers \"$got\" in its title bar, not \"$2\""
}

near() { [ $(($1 - $2)) -le "$3" ] && [ $(($2 - $1)) -le "$3" ]; }
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

cd "$dist" || fail "no distribution folder $dist"
[ -x ./dm.exe ] || fail "no dm.exe in $dist"
# A real window on the virtual display, whatever the tests around ask of the toolkit.
export QT_QPA_PLATFORM=xcb
export DICEMERE_DRIVE_C="$work/drive_c" XDG_DATA_HOME="$work/data" DICEMERE_AUDIO_OUTPUT=null
./dm.exe >"$work/dm.log" 2>&1 &
dm_pid=$!

# The main window: its frame at the top-left corner, a 632 x 434 client area under a one-line
# menu bar. OX, OY: the screen position of the menu bar's corner; the board lies at OX, BY.
main=$(wait_window "Dicemere V3.0") || fail "the main window did not appear"
sleep 0.3 # the window manager may still be framing it
x11_geometry "$main"
[ "$FX" -eq 0 ] && [ "$FY" -eq 0 ] || fail "main window's frame at $FX,$FY, not 0,0"
[ "$FT" -gt 0 ] || fail "the window manager drew no caption above the main window"
[ "$WIDTH" -eq 632 ] || fail "client area $WIDTH wide, not 632"
menu=$((HEIGHT - 434))
OX=$X
OY=$Y
BY=$((OY + menu))
[ "$menu" -ge 15 ] && [ "$menu" -le 40 ] || fail "window $WIDTH x $HEIGHT: no 434-pixel client under a menu bar"
expect_buttons "$main" "close minimize maximize" "the main window"

# The first paint shows the board (not one flat colour).
for _ in $(seq 100); do
  shot start
  above "$(stat start standard_deviation 632 434 "$OX" "$BY")" 0.05 && break
  sleep 0.1
done
above "$(stat start standard_deviation 632 434 "$OX" "$BY")" 0.05 || fail "the board was not painted"
settle start

# The desktop shows the very pixels the headless backend draws for the same board.
if [ -n "$replay" ]; then
  echo "shot $work/headless-start.png" | DICEMERE_DRIVE_C="$work/drive_h" "$replay" >/dev/null 2>&1 ||
    fail "dm-replay could not draw the board"
  convert "$work/start.png" -crop "632x434+$OX+$BY" +repage "$work/desktop-start.png"
  differ=$(compare -metric AE "$work/desktop-start.png" "$work/headless-start.png" null: 2>&1 | cut -d' ' -f1)
  [ "$differ" = 0 ] || fail "the board on the desktop differs from the headless one in $differ pixels"
fi
# Nothing else is open: a box here (a missing file) would take every click that follows.
for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
  name=$(xdotool getwindowname "$id")
  [ "$id" = "$main" ] || [ -z "$name" ] || fail "a window \"$name\" is open at start (is the distribution complete?)"
done

# Play > Play new game, with real clicks: the popup opens under "Play".
click $((OX + 15)) $((OY + menu / 2))
until_shot menu eval '[ "$(changed start menu 140 40 "$OX" "$BY")" -gt 100 ]' ||
  fail "the Play menu did not open"
click $((OX + 40)) $((BY + 10))

# "Choose an option": 142 x 92 dialog units at 18,18 from the client area's corner.
dlg=$(wait_window "Choose an option") || fail "the option dialog did not appear"
sleep 0.3
x11_geometry "$dlg"
shot option
near $((FX - OX)) $((18 * WIDTH / 142)) 3 || fail "option dialog at x $((FX - OX)), expected $((18 * WIDTH / 142))"
near $((FY - BY)) $((18 * HEIGHT / 92)) 3 || fail "option dialog at client y $((FY - BY)), expected $((18 * HEIGHT / 92))"
above "$(stat option mean "$WIDTH" "$HEIGHT" "$X" "$Y")" 0.7 || fail "the option dialog is not drawn"
# A system menu gives a close box; a modal frame gives no minimise or maximise button.
expect_buttons "$dlg" "close" "the option dialog"
click $((X + 57 * WIDTH / 142)) $((Y + 63 * HEIGHT / 92)) # Ok
wait_gone "Choose an option" || fail "Ok did not close the option dialog"

# "Number of players": check "Two Players" with a click on its button, then Ok.
dlg=$(wait_window "Number of players") || fail "the seating dialog did not appear"
sleep 0.3
x11_geometry "$dlg"
shot seating
click $((X + 5 * WIDTH / 142 + 8)) $((Y + 34 * HEIGHT / 92))
until_shot seating-two eval '[ "$(changed seating seating-two "$WIDTH" "$HEIGHT" "$X" "$Y")" -gt 20 ]' ||
  fail "the radio button did not change"
click $((X + 47 * WIDTH / 142)) $((Y + 78 * HEIGHT / 92)) # Ok
wait_gone "Number of players" || fail "Ok did not close the seating dialog"

# Two name dialogs: the first answered with keys (a new name and Enter), the second by its OK.
first=$(wait_window "Enter Name:") || fail "the first name dialog did not appear"
sleep 0.3
shot name1
# No system menu, so no close box; a sizing border, but no minimise or maximise button.
expect_buttons "$first" "" "the name dialog"
xdotool key ctrl+a
xdotool type "Ann"
sleep 0.2
shot name1-typed
xdotool key Return
second=
for _ in $(seq 100); do
  second=$(xdotool search --onlyvisible --name "^Enter Name:\$" 2>/dev/null | tail -1)
  [ -n "$second" ] && [ "$second" != "$first" ] && break
  second=
  sleep 0.1
done
[ -n "$second" ] || fail "the second name dialog did not appear"
sleep 0.3
x11_geometry "$second"
shot name2
click $((X + 71 * WIDTH / 142)) $((Y + 63 * HEIGHT / 92)) # OK
wait_gone "Enter Name:" || fail "OK did not close the second name dialog"
settle game

# The score sheet's total line now shows the first player's name.
[ "$(changed start game 327 434 $((OX + 305)) "$BY")" -gt 50 ] || fail "the board did not change for the new game"

# A click on the cup rolls the dice onto the table.
click $((OX + 75)) $((BY + 340))
settle rolled game
[ "$(changed game rolled 300 434 "$OX" "$BY")" -gt 500 ] || fail "the dice did not roll"

# Quit: from the open Play menu, the arrow keys walk the bar to the Quit command. A box of Yes
# and No has no close box, and Escape does nothing in it; answered No (Tab to it, Space), the
# game goes on.
click $((OX + 15)) $((OY + menu / 2))
until_shot menu-again eval '[ "$(changed rolled menu-again 140 40 "$OX" "$BY")" -gt 100 ]' ||
  fail "the Play menu did not open again"
for _ in 1 2 3 4 5; do xdotool key Right; sleep 0.1; done
xdotool key Return
box=$(wait_window "Quit") || fail "the quit question did not appear"
sleep 0.3
shot quit
expect_buttons "$box" "" "the quit box"
xdotool key Escape
sleep 0.5
[ -n "$(xdotool search --onlyvisible --name "^Quit\$" 2>/dev/null)" ] || fail "Escape answered the quit box"
xdotool key Tab space
wait_gone "Quit" || fail "No did not close the quit question"
settle declined

# The keyboard's way to the menus: F10 marks the bar's first title, Escape leaves the bar.
xdotool key F10
until_shot f10 eval '[ "$(changed declined f10 60 "$menu" "$OX" "$OY")" -gt 20 ]' ||
  fail "F10 did not open the menu bar"
xdotool key Escape
until_shot f10-left eval '[ "$(changed declined f10-left 632 "$menu" "$OX" "$OY")" -eq 0 ]' ||
  fail "Escape did not leave the menu bar"

# Alt alone, Enter opens the Play menu and Enter chooses its first command: a new game, here
# one against the computer.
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
click $((X + 47 * WIDTH / 142)) $((Y + 78 * HEIGHT / 92)) # Ok
wait_gone "Number of players" || fail "Ok did not close the seating dialog"
wait_window "Enter Name:" >/dev/null || fail "the name dialog did not appear"
sleep 0.3
xdotool key Return
wait_gone "Enter Name:" || fail "Enter did not close the name dialog"

# The player's turn: a roll, then Yacht scored (its row's top is at 80). The score stays a
# second before the total is written (the pen's sound), so the screen must rest longer.
settle named
click $((OX + 75)) $((BY + 340))
settle player-rolled named
click $((OX + 400)) $((BY + 85))
settle scored player-rolled 1500

# Input during the computer's turn: the click that hands over starts it, one more on the cup
# waits in the queue meanwhile and, the moment the turn is over, hands back and throws the
# player's dice, with no mouse move to wake anything up.
click $((OX + 75)) $((BY + 340))
sleep 2 # into the pause after the computer's first roll
xdotool click 1
back=
for _ in $(seq 150); do
  sleep 0.2
  shot turn
  # The player's own sheet again, exactly as it was before the hand-over.
  [ "$(changed scored turn 327 434 $((OX + 305)) "$BY")" -eq 0 ] && { back=1; break; }
done
[ -n "$back" ] || fail "the click made during the computer's turn was not handled after it"
settle thrown turn
[ "$(changed scored thrown 250 260 "$OX" "$BY")" -gt 500 ] || fail "the click during the computer's turn threw no dice"

# A close from the frame during the computer's turn: "Do you want to quit?" comes once the
# turn is over, again without any mouse move. Large Straight is scored first (row top 104).
click $((OX + 400)) $((BY + 109))
settle straight thrown 1500
click $((OX + 75)) $((BY + 340))
sleep 2 # into the pause after the computer's first roll
x11_geometry "$main"
xdotool mousemove $((FX + FL + WIDTH + FR - 11)) $((FY + FT / 2)) click 1 # the frame's close box
box=$(wait_window "Quit") || fail "the close made during the computer's turn did not ask to quit"
sleep 0.3
shot quit-after-turn
xdotool key y # Yes, by its letter
for _ in $(seq 100); do
  kill -0 "$dm_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$dm_pid" 2>/dev/null && fail "the game did not end after Yes"
wait "$dm_pid"
code=$?
dm_pid=
[ "$code" -eq 0 ] || fail "the game ended with code $code"
echo "realwindow newgame: passed"
