#!/usr/bin/env bash
# The help file's build step, on the texts the build never gives it: it refuses a text that the
# game contradicts or whose links lead nowhere, naming the line and writing nothing, and it
# writes an accepted text byte for byte.
#
#   helpcheck.sh HELPCHECK SOURCE_TEXT
set -uo pipefail
check=${1:?the help check program}
shipped=${2:?the shipped help text}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "$1" >&2
  status=1
}

# expect_refused NAME FROM TO MESSAGE: the shipped text with FROM changed to TO is refused with
# MESSAGE after the file's name and a line, and no output is left.
expect_refused() {
  local name=$1 from=$2 to=$3 message=$4
  grep -qF -- "$from" "$shipped" || { fail "$name: the shipped text no longer has: $from"; return; }
  FROM=$from TO=$to python3 -c '
import os, sys
text = open(sys.argv[1], "rb").read()
open(sys.argv[2], "wb").write(text.replace(os.environb[b"FROM"], os.environb[b"TO"], 1))
' "$shipped" "$work/$name.txt"
  "$check" "$work/$name.txt" "$work/$name.hlp" 2>"$work/$name.err"
  local code=$?
  [ $code -eq 1 ] || fail "$name: exit status $code, not 1"
  [ ! -e "$work/$name.hlp" ] || fail "$name: a refused text was written"
  grep -qE -- "$name\.txt:[0-9]+: .*$message" "$work/$name.err" ||
    fail "$name: not refused with '$message' at a line: $(cat "$work/$name.err")"
}

expect_refused contradiction "highest possible total is 288" "highest possible total is 300" \
  "total as 300, the game 288"
expect_refused dangling_link "[[overview|The game in brief]]" "[[nowhere|The game in brief]]" \
  'links to "nowhere", which is no topic'

"$check" "$shipped" "$work/dm.hlp" 2>"$work/shipped.err" ||
  fail "the shipped text is refused: $(cat "$work/shipped.err")"
cmp -s "$shipped" "$work/dm.hlp" || fail "the written help differs from its text"

[ $status -eq 0 ] && echo "the help check refuses a contradiction and a dangling link, and copies what it accepts"
exit $status
