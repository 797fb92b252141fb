#!/usr/bin/env bash
# The desktop game for a few seconds with its threads busy: the text warmed up beside the
# window, the output opened on its own thread, and the music (played faster than real time into
# nothing) ending and starting again many times while the window paints. Built with
# ThreadSanitizer, any report fails it.
set -u
dist=$1
program=$2
work=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$work" && mkdir -p "$work/drive_c" || fail "no work folder"
cd "$dist" || fail "no medium"
QT_QPA_PLATFORM=offscreen DICEMERE_AUDIO=1 DICEMERE_AUDIO_OUTPUT=null \
  DICEMERE_AUDIO_BLOCK_MS=0 DICEMERE_DRIVE_C="$work/drive_c" \
  timeout -s TERM 4 "$program" >"$work/out.log" 2>&1
rc=$?
! grep -q "ThreadSanitizer" "$work/out.log" || fail "$(cat "$work/out.log")"
[ $rc -eq 124 ] || fail "the game ended by itself ($rc): $(cat "$work/out.log")"
echo ok
