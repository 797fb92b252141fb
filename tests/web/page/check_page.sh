#!/usr/bin/env bash
# The page's modules as a browser would load them:
#   check_page.sh syntax   every module parses (node --check; ES modules by package.json's type)
#   check_page.sh lint     ESLint's recommended rules (eslint.config.js); exits 77, which ctest
#                          counts as skipped, when scripts/page_tools.sh could not install it
set -euo pipefail
web="$(cd "$(dirname "$0")/../../../platform/backends/web" && pwd)"
cd "$web"
case "${1:-}" in
  syntax)
    n=0
    for f in page/*.js eslint.config.js; do
      node --check "$f"
      n=$((n + 1))
    done
    echo "$n modules parse"
    ;;
  lint)
    if [ ! -x node_modules/.bin/eslint ]; then
      echo "ESLint is not installed (scripts/page_tools.sh installs it)" >&2
      exit 77
    fi
    node_modules/.bin/eslint --max-warnings 0 .
    echo "ESLint finds nothing"
    ;;
  *)
    echo "usage: $0 syntax|lint" >&2
    exit 2
    ;;
esac
