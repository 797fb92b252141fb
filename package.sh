#!/usr/bin/env bash
# Builds the optimised game in build-release/ and makes a Debian package of it with CPack, from
# the same rules as `cmake --install` (with the launcher in /usr/games, as Debian keeps games);
# checks it with lintian when lintian is installed.
# Install it with:  sudo apt install ./build-release/dicemere_*.deb
set -euo pipefail
cd "$(dirname "$0")"
. ./scripts/packages.sh
ensure_packages

build=build-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDICEMERE_SANITIZE=OFF \
  -DDICEMERE_TESTS=OFF -DCMAKE_INSTALL_BINDIR=games >/dev/null
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/dicemere_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/dicemere_*.deb)
if command -v lintian >/dev/null; then
  # Errors fail the package; warnings are shown.
  lintian --fail-on error "$deb"
fi
echo "$deb"
