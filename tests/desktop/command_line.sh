#!/usr/bin/env bash
# --help and --version answer without a display and without a window, naming the command that
# was run (the launcher runs the game as "dicemere"); with no display at all the programs say
# so, naming themselves as started, and fail.
set -u
dist=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
cd "$dist" || fail "no medium"
for prog in dm.exe install.exe; do
  for opt in --help --version; do
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 ./$prog $opt 2>&1)
    rc=$?
    [ $rc -eq 0 ] || fail "$prog $opt exits $rc: $out"
    case $opt in
      --help) [[ $out == "Usage: $prog"* ]] || fail "$prog --help says: $out" ;;
      --version) [[ $out == "$prog (Dicemere) "[0-9]* ]] || fail "$prog --version says: $out" ;;
    esac
  done
  for opt in --help --version; do
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 \
      bash -c 'exec -a dicemere "$0" "$1"' "./$prog" $opt 2>&1)
    [[ $out == "Usage: dicemere"* || $out == "dicemere (Dicemere) "[0-9]* ]] ||
      fail "$prog $opt started as dicemere says: $out"
  done
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 ./$prog 2>&1)
  rc=$?
  [ $rc -eq 1 ] || fail "$prog without a display exits $rc"
  [[ $out == *"./$prog: there is no display"*"DISPLAY (X11)"*"WAYLAND_DISPLAY (Wayland)"* ]] ||
    fail "$prog without a display says: $out"
  [[ $out != *run.sh* && $out != *build/* ]] || fail "$prog names another program: $out"
done
echo ok
