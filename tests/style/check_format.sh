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
bad=()
for f in "${files[@]}"; do
  clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if ((${#bad[@]})); then
  printf 'not formatted with .clang-format (run clang-format -i on it): %s\n' "${bad[@]}" >&2
  exit 1
fi
echo "${#files[@]} files follow .clang-format"
