#!/usr/bin/env bash
# Installs the game into a staging prefix as `cmake --install` does for a package, checks the
# desktop entry and the AppStream metadata with their validators, then starts the installed game
# from its desktop entry on a virtual display: its window must carry the application id as its
# class, offer its icon at several sizes, and show the very board the headless backend draws.
# Usage: installed.sh BUILD_DIR WORK_DIR DM_REPLAY APP_ID
set -u
build=$1
work=$2
replay=$3
id=$4
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ -z "${DM_INSTALLED_DISPLAY:-}" ]; then
  rm -rf "$work" && mkdir -p "$work" || fail "no work folder"
  work=$(cd "$work" && pwd)
  stage=$work/stage
  cmake --install "$build" --prefix "$stage" >"$work/install.log" 2>&1 || fail "install: $(cat "$work/install.log")"
  entry=$stage/share/applications/$id.desktop
  desktop-file-validate "$entry" || fail "desktop-file-validate refuses $entry"
  appstreamcli validate --pedantic --no-net "$stage/share/metainfo/$id.metainfo.xml" >"$work/appstream.log" 2>&1 ||
    fail "appstreamcli: $(cat "$work/appstream.log")"
  for size in 16 22 24 32 48 64 128 256; do
    png=$stage/share/icons/hicolor/${size}x${size}/apps/$id.png
    [ "$(identify -format %wx%h "$png" 2>/dev/null)" = "${size}x${size}" ] || fail "no ${size}px icon $png"
  done
  page=$(MANWIDTH=1000 man --nj --nh -l "$stage/share/man/man6/dicemere.6.gz" 2>/dev/null | tr -s ' \n' '  ') ||
    fail "the man page does not read"
  # The page names the folder this installation put the game's files in.
  [[ $page == *"own folder $stage/share/dicemere,"* ]] || fail "the man page names another folder: $page"
  [ -f "$stage/share/dicemere/dm.hlp" ] || fail "no help file where the man page says"
  [[ $("$stage/bin/dicemere" --version) == "dicemere (Dicemere) "* ]] ||
    fail "the launcher's --version: $("$stage/bin/dicemere" --version)"
  [[ $("$stage/bin/dicemere" --help) == "Usage: dicemere "* ]] || fail "the launcher's --help"
fi
. "$(dirname "$0")/../x11.sh"
x11_own_display DM_INSTALLED_DISPLAY "$0" "$build" "$work" "$replay" "$id"

stage=$work/stage
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null' EXIT
# A user's session: the staged prefix on the paths, a real window, nothing of the machine's own.
export PATH="$stage/bin:$PATH" XDG_DATA_DIRS="$stage/share:/usr/share" QT_QPA_PLATFORM=xcb
export XDG_DATA_HOME="$work/data" DICEMERE_DRIVE_C="$work/drive_c"
export DICEMERE_AUDIO=1 DICEMERE_AUDIO_OUTPUT="file:$work/music.raw"
rm -f "$work/music.raw"
cd "$work" || exit 1
gio launch "$stage/share/applications/$id.desktop" >"$work/launch.log" 2>&1 || fail "gio launch: $(cat "$work/launch.log")"

win=
for _ in $(seq 200); do
  win=$(xdotool search --onlyvisible --name "^Dicemere V3.0\$" 2>/dev/null | head -1)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || fail "the game's window did not appear"
pid=$(xdotool getwindowpid "$win" 2>/dev/null)
class=$(xprop -id "$win" WM_CLASS)
[ "$class" = "WM_CLASS(STRING) = \"$id\", \"$id\"" ] || fail "window class: $class"
icons=$(xprop -id "$win" _NET_WM_ICON | grep -o "Icon ([0-9]* x [0-9]*)" | tr '\n' ' ')
for size in 16 32 48 128; do
  [[ $icons == *"Icon ($size x $size)"* ]] || fail "no $size-pixel window icon among: $icons"
done
cwd=$(readlink "/proc/$pid/cwd")
[ "$cwd" = "$stage/share/dicemere" ] || fail "the game runs in $cwd, not beside its files"

# The board: the window's inside below the menu bar, compared with the headless board.
info=$(xwininfo -id "$win")
X=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$info")
Y=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$info")
H=$(awk '/^ *Height:/ { print $2 }' <<<"$info")
BY=$((Y + H - 434))
echo "shot $work/headless.png" | DICEMERE_DRIVE_C="$work/drive_h" "$replay" >/dev/null 2>&1 ||
  fail "dm-replay could not draw the board"
differ=
for _ in $(seq 50); do
  sleep 0.2
  import -window root -crop "632x434+$X+$BY" +repage "$work/desktop.png" 2>/dev/null || continue
  differ=$(compare -metric AE "$work/desktop.png" "$work/headless.png" null: 2>&1 | cut -d' ' -f1)
  [ "$differ" = 0 ] && break
done
[ "$differ" = 0 ] || fail "the installed game's board differs from the headless one in $differ pixels (see $work)"

# The music: a few seconds of it, loud enough to be the piece, from the rendering.
loud=
for _ in $(seq 100); do
  sleep 0.1
  [ "$(stat -c %s "$work/music.raw" 2>/dev/null || echo 0)" -gt $((44100 * 4 * 3)) ] || continue
  loud=$(sox -t raw -r 44100 -e signed -b 16 -c 2 "$work/music.raw" -n stat 2>&1 |
    awk '/Maximum amplitude/ { print ($3 > 0.05) ? "yes" : "no" }')
  [ "$loud" = yes ] && break
done
[ "$loud" = yes ] || fail "no music came out of the installed game"
ls -l "/proc/$pid/fd/" 2>/dev/null | grep -q "$stage/share/dicemere/zelvo.ogg" ||
  fail "the installed game does not play its rendering of the piece"
! grep -q libfluidsynth "/proc/$pid/maps" || fail "the installed game loaded the synthesiser"

# The help viewer on its own, given a help file by a name relative to where the command was
# typed: a window of its own class with the help viewer's icon, not a box that cannot find it.
mkdir -p "$work/docs" && cp "$stage/share/dicemere/dm.hlp" "$work/docs/my.hlp"
(cd "$work/docs" && exec dicemere --winhelp my.hlp) >"$work/winhelp.log" 2>&1 &
helper=$!
help=
for _ in $(seq 100); do
  help=$(xdotool search --onlyvisible --name "^Dicemere Help\$" 2>/dev/null | head -1)
  [ -n "$help" ] && break
  box=$(xdotool search --onlyvisible --name "^Help\$" 2>/dev/null | head -1)
  [ -n "$box" ] && { kill $helper; fail "dicemere --winhelp my.hlp cannot open the file"; }
  sleep 0.1
done
[ -n "$help" ] || { kill $helper; fail "the help viewer's window did not appear"; }
class=$(xprop -id "$help" WM_CLASS)
[ "$class" = "WM_CLASS(STRING) = \"$id.Help\", \"$id.Help\"" ] || { kill $helper; fail "help window class: $class"; }
icons=$(xprop -id "$help" _NET_WM_ICON | grep -o "Icon ([0-9]* x [0-9]*)" | tr '\n' ' ')
# (The game's icon has no 22-pixel rendition; the help viewer's has.)
[[ $icons == *"Icon (22 x 22)"* ]] || { kill $helper; fail "not the help icon on the viewer: $icons"; }
kill $helper
echo ok
