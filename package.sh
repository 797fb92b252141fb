#!/usr/bin/env bash
# Builds the optimised game in build-package/ with Debian's hardening flags (dpkg-buildflags:
# fortify, stack protector, relro, bindnow, PIE) and makes a Debian package of it with CPack, from
# the same rules as `cmake --install` (with the launcher in /usr/games, as Debian keeps games, and
# links to fonts-liberation2's files in place of copies of the fonts); checks it with lintian,
# which must find nothing to say.
# Install it with:  sudo apt install ./build-package/dicemere_*.deb
# JOBS=N builds with N jobs (default: one per processor).
set -euo pipefail
cd "$(dirname "$0")"
. ./scripts/packages.sh
ensure_packages

build=build-package
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags() { dpkg-buildflags --get "$1"; }
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDICEMERE_SANITIZE=OFF \
  -DDICEMERE_TESTS=OFF -DCMAKE_INSTALL_BINDIR=games -DDICEMERE_LINK_SYSTEM_FONTS=ON \
  -DCMAKE_C_FLAGS="$(flags CPPFLAGS) $(flags CFLAGS)" \
  -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" -DCMAKE_SHARED_LINKER_FLAGS="$(flags LDFLAGS)" \
  >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}"
rm -f "$build"/dicemere_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/dicemere_*.deb)
# Every tag lintian has, errors, warnings and notes alike, fails the package.
lintian --fail-on error,warning,info,pedantic --display-info "$deb"
echo "$deb"
