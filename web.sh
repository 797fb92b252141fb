#!/usr/bin/env bash
# Builds the game as a web page into build-web/site/ and serves it on this machine:
#   ./web.sh             install what is missing, build, serve on 127.0.0.1 and print the URL
#   ./web.sh --build     build only
# DICEMERE_WEB_HOST names a native build folder to take the generated resources from (default:
# build-web/host, built here); PORT picks the port (default 8080).
set -euo pipefail
cd "$(dirname "$0")"
. ./scripts/packages.sh
ensure_packages

serve=1
[ "${1:-}" = "--build" ] && serve=0

# Debian's Emscripten runs its optimiser with Debian's acorn, which this machine's node may
# not look for by itself.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

host=${DICEMERE_WEB_HOST:-build-web/host}
if [ -z "${DICEMERE_WEB_HOST:-}" ]; then
  cmake -S . -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDICEMERE_QT=OFF -DDICEMERE_TESTS=OFF >/dev/null
fi
# DICEMERE_WEB_HOST_BUILT=1 says those are built already (./test.sh builds them first and the
# rest of that folder while the page builds: two builds at once in one folder would collide).
if [ "${DICEMERE_WEB_HOST_BUILT:-}" != 1 ]; then
  cmake --build "$host" -j "$(nproc)" --target dmdist dmres dm-glyph-table dm_desktop_icons
fi
host=$(cd "$host" && pwd)

emcmake cmake -S platform/backends/web -B build-web/wasm -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DDICEMERE_HOST_BUILD="$host" >/dev/null
cmake --build build-web/wasm -j "$(nproc)"
rm -rf build-web/site
cp -r build-web/wasm/site build-web/site
echo "The page is in build-web/site/ (any static web server can host it)."

[ "$serve" = 1 ] || exit 0
exec python3 scripts/serve_site.py build-web/site "${PORT:-8080}"
