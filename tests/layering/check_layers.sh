#!/usr/bin/env bash
# Each folder of the game and the installer includes only its own headers and those of the
# folders below it:
#
#   computer/rules/  core/ and its own (plain data: no window, no platform)
#   core/            the platform
#   computer/        core/ and the platform
#   records/         core/ and the platform
#   shell/           everything of the game and the platform
#   coach/           core/ and its own (the solver: plain data, no window, no platform)
#   coach/window/    core/, coach/ and the platform
#   installer/       the platform
#
# and only the programs' entries reach a backend. Each file is preprocessed from a folder that
# holds nothing but what it may see, so an include of anything else, direct or through another
# header, is a missing file to the compiler, not a pattern this script has to recognise.
#
#   check_layers.sh SOURCE_DIR [COMPILER]
set -uo pipefail
src=$(cd "${1:?source directory}" && pwd)
cxx=${2:-c++}
view_root=$(mktemp -d)
trap 'rm -rf "$view_root"' EXIT

# The system headers the web entry uses, as empty files: the check is about the tree's own.
mkdir -p "$view_root/system"
touch "$view_root/system/emscripten.h"

# view NAME PART...: a folder NAME holding the listed parts of the tree. A part is a folder or
# file of the tree, or "platform" for the platform without its backends and their table.
view() {
  local dir=$view_root/$1
  shift
  mkdir -p "$dir"
  for part in "$@"; do
    if [ "$part" = platform ]; then
      mkdir -p "$dir/platform"
      for entry in "$src"/platform/*; do
        case "${entry##*/}" in
        backends | backend.h) ;;
        *) ln -s "$entry" "$dir/platform/${entry##*/}" ;;
        esac
      done
    else
      part=${part%/}
      mkdir -p "$dir/$(dirname "$part")"
      ln -s "$src/$part" "$dir/$part"
    fi
  done
}

view rules core computer/rules computer/rules.h
view core core platform
view computer core computer platform
view records core records platform
view shell core computer records shell platform
view installer installer platform
view coach core coach
view coach_window core coach platform
view game_entry core computer records shell coach platform/
view installer_entry installer platform/

status=0
checked=0
# check VIEW FILE...: every file, taken from inside the view, preprocesses there.
check() {
  local name=$1
  shift
  for f in "$@"; do
    out=$("$cxx" -std=c++20 -I "$view_root/$name" -isystem "$view_root/system" -E -x c++ \
      "$view_root/$name/$f" -o /dev/null 2>&1)
    if [ $? -ne 0 ]; then
      echo "$f includes what lies above its folder (it may see: ${name}):" >&2
      printf '%s\n' "$out" | grep -E 'fatal error|error:' >&2
      status=1
    fi
    checked=$((checked + 1))
  done
}

cd "$src"
files() { find "$@" \( -name '*.cpp' -o -name '*.h' \) | sort; }
mapfile -t rules < <(files computer/rules; echo computer/rules.h)
mapfile -t core < <(files core)
mapfile -t computer < <(files computer | grep -vE '^computer/rules(/|\.h$)')
mapfile -t records < <(files records)
mapfile -t shell < <(files shell | grep -vE '^shell/(main|web_main)\.cpp$')
mapfile -t installer < <(files installer | grep -v '^installer/main\.cpp$')
mapfile -t coach < <(find coach -maxdepth 1 \( -name '*.cpp' -o -name '*.h' \) | sort)
mapfile -t coach_window < <(files coach/window)
check rules "${rules[@]}"
check core "${core[@]}"
check computer "${computer[@]}"
check records "${records[@]}"
check shell "${shell[@]}"
check installer "${installer[@]}"
check coach "${coach[@]}"
check coach_window "${coach_window[@]}"
check game_entry shell/main.cpp shell/web_main.cpp
check installer_entry installer/main.cpp

[ $status -eq 0 ] && echo "$checked files include only their own folder and those below it"
exit $status
