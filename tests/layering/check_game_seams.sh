#!/usr/bin/env bash
# The game reaches its host only through the platform's own calls: no file of core/, computer/,
# shell/, records/ or installer/ includes, even through other headers, the backend table, a
# backend, Qt or a sound library. (The host's clocks, random numbers, files and environment are refused by
# the compiler itself: platform/forbidden.h, tested by forbidden_calls.cmake.)
#
#   check_game_seams.sh SOURCE_DIR [COMPILER]
set -uo pipefail
src=${1:?source directory}
cxx=${2:-c++}
cd "$src"

status=0
fail() {
  echo "$1" >&2
  status=1
}

# shell/main.cpp and shell/web_main.cpp are the programs' entries, not game code: they pick the
# host (through the entry header, which exposes no toolkit).
mapfile -t files < <(find core computer shell records -name '*.cpp' -o -name '*.h' | sort |
                     grep -vE '^shell/(main|web_main)\.cpp$')
[ ${#files[@]} -gt 0 ] || fail "no game sources found under $src"

forbidden_header='(^|/)platform/backend\.h$|(^|/)platform/backends/|/(qt6|Qt[A-Za-z]*)/|/(SDL2?|alsa|pulse)/'
for f in "${files[@]}"; do
  deps=$("$cxx" -std=c++20 -I. -M -x c++ "$f" 2>&1) || { fail "$f: does not preprocess: $deps"; continue; }
  bad=$(printf '%s\n' "$deps" | tr ' \\' '\n\n' | grep -E "$forbidden_header" | sort -u)
  [ -z "$bad" ] || fail "$f reaches a host header (call the platform instead):"$'\n'"$bad"
done

# The computer's rules are plain functions over plain data: of the project's own headers they
# reach only core/ and their own, never the window, the shell or the platform.
mapfile -t rules < <(find computer/rules -name '*.cpp' | sort)
rules+=(computer/rules.h)
for f in "${rules[@]}"; do
  deps=$("$cxx" -std=c++20 -I. -MM -x c++ "$f" 2>&1) || { fail "$f: does not preprocess: $deps"; continue; }
  bad=$(printf '%s\n' "$deps" | tr ' \\' '\n\n' | grep -E '\.h$' |
        grep -vE '^(core/[^/]+\.h|computer/rules\.h)$' | sort -u)
  [ -z "$bad" ] || fail "$f: the computer's rules reach beyond core/ (keep the window in dmgame):"$'\n'"$bad"
done

# The coach's solver and the rule of a category's value are as plain: core/ and their own.
mapfile -t plain < <(find coach -maxdepth 1 -name '*.cpp' -o -maxdepth 1 -name '*.h' | sort)
plain+=(core/category_value.cpp)
for f in "${plain[@]}"; do
  deps=$("$cxx" -std=c++20 -I. -MM -x c++ "$f" 2>&1) || { fail "$f: does not preprocess: $deps"; continue; }
  bad=$(printf '%s\n' "$deps" | tr ' \\' '\n\n' | grep -E '\.h$' |
        grep -vE '^(core/(state|faces|decisions)\.h|coach/[^/]+\.h)$' | sort -u)
  [ -z "$bad" ] || fail "$f: the coach's plain rules reach beyond core/:"$'\n'"$bad"
done

[ $status -eq 0 ] && echo "game sources: ${#files[@]} files, no host header; rules: ${#rules[@]} files on core/ alone; coach: ${#plain[@]} plain files"
exit $status
