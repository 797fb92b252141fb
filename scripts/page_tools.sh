#!/usr/bin/env bash
# Installs the web page's linter (ESLint, the versions package-lock.json pins) with `npm ci`
# into platform/backends/web/node_modules/, which git and the builds ignore. Does nothing when
# that install is already the lock's; warns and leaves it out (the page's tests then check its
# modules with `node --check` alone) when npm, a recent enough node or the registry is missing.
set -uo pipefail
cd "$(dirname "$0")/../platform/backends/web"

stamp=node_modules/.dicemere-lock
if [ -f "$stamp" ] && cmp -s package-lock.json "$stamp"; then
  exit 0
fi
say() { echo "The page's linter is not installed: $*; its modules get node --check only." >&2; }
if ! command -v npm >/dev/null || ! command -v node >/dev/null; then
  say "npm or node is missing"
  exit 0
fi
# ESLint 9 runs on node 18.18 and later.
if ! node -e 'const [a, b] = process.versions.node.split(".").map(Number); process.exit(a > 18 || (a === 18 && b >= 18) ? 0 : 1)'; then
  say "node $(node --version) is older than ESLint needs (18.18)"
  exit 0
fi
if ! npm ci --no-audit --no-fund --loglevel=error >&2; then
  say "npm ci failed"
  exit 0
fi
cp package-lock.json "$stamp"
