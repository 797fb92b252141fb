#!/usr/bin/env bash
# Makes the Debian package of this build into a folder of its own and checks it with lintian:
# no error may remain.
set -u
build=$1
work=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$work" && mkdir -p "$work" || fail "no work folder"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$work/cpack.log")"
deb=$(ls "$work"/dicemere_*.deb 2>/dev/null) || fail "no package made"
lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1
rc=$?
grep -v "running with root privileges" "$work/lintian.log"
[ $rc -eq 0 ] || fail "lintian finds errors in $deb"
echo ok
