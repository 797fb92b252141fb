#!/usr/bin/env bash
# Re-writes the expected output of replay scripts after a deliberate change of behaviour: builds,
# runs the replay tests (all of them, or those named), and takes the NAME.actual that each failing
# one wrote as its new NAME.expected. The screenshots of a changed script lie beside it as
# NAME.SHOT.actual.png until then; look at them, and review the change with git diff, before
# committing it.
#
# Usage: scripts/update-expected.sh [NAME...]     (NAME: a script's name, e.g. corrections)
# The build folder is ./test.sh's (build-test), or DICEMERE_BUILD.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${DICEMERE_BUILD:-build-test}
[ -d "$build" ] || cmake -S . -B "$build" -G Ninja -DDICEMERE_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null

filter='^(replay|installer)_'
if [ $# -gt 0 ]; then
  filter="^(replay|installer)_($(IFS='|'; echo "$*"))\$"
fi
ctest --test-dir "$build" -R "$filter" -j "$(nproc)" >/dev/null 2>&1 || true

changed=0
for actual in tests/replay/*.actual tests/installer/*.actual; do
  [ -e "$actual" ] || continue
  name=${actual%.actual}
  if [ $# -gt 0 ] && ! printf '%s\n' "$@" | grep -qx "$(basename "$name")"; then continue; fi
  echo "updated ${name}.expected"
  mv "$actual" "${name}.expected"
  rm -f "${name}".*.actual.png
  changed=$((changed + 1))
done
echo "$changed expected file(s) re-written"
# What still fails now fails for another reason than its expected output.
ctest --test-dir "$build" -R "$filter" -j "$(nproc)" --output-on-failure | tail -n 3
