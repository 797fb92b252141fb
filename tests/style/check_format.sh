#!/usr/bin/env bash
# Every C++ file of the tree follows .clang-format, so that a change's diff shows what it changes
# and not the layout its author's editor prefers. Lists the files that do not; `clang-format -i`
# on them (the same version, Debian 12's) puts them right.
#
#   check_format.sh SOURCE_DIR
set -uo pipefail
cd "${1:?source directory}"
if ! command -v clang-format >/dev/null; then
  echo "clang-format is missing (scripts/packages.sh installs it)" >&2
  exit 1
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
# All files at once, in batches on every processor: one clang-format per file spends most of its
# time starting up. Each file that is off is named in a "FILE:LINE:COL: error: code should be
# clang-formatted" line.
out=$(printf '%s\0' "${files[@]}" |
  xargs -0 -r -P "$(nproc)" -n 16 clang-format --dry-run --Werror 2>&1)
status=$?
mapfile -t bad < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' \
  <<<"$out" | sort -u)
if ((${#bad[@]})); then
  printf 'not formatted with .clang-format (run clang-format -i on it): %s\n' "${bad[@]}" >&2
  exit 1
fi
if ((status)); then
  printf '%s\n' "$out" >&2
  exit 1
fi
echo "${#files[@]} files follow .clang-format"
