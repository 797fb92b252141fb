#!/usr/bin/env bash
# Makes the Debian package of this build into a folder of its own and checks it with lintian:
# no error may remain; then reads what it installs.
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
# The man page it installs names the folder the package puts the game's files in.
dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb cannot unpack $deb"
page=$(MANWIDTH=1000 man --nj --nh -l "$work/root/usr/share/man/man6/dicemere.6.gz" 2>/dev/null |
  tr -s ' \n' '  ')
[[ $page == *"own folder /usr/share/dicemere,"* ]] || fail "the package's man page says: $page"
[ -f "$work/root/usr/share/dicemere/dm.hlp" ] || fail "no help file in /usr/share/dicemere"
echo ok
