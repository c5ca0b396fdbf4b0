#!/usr/bin/env bash
# Runs the launcher page's browser tests. playwright-core is installed into the build tree, once
# per lock file, so a fresh clone needs nothing checked in beyond package.json and the lock.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$1"
shift
mkdir -p "$work"
stamp="$work/node_modules/.brelvik-lock"
if ! cmp -s "$here/package-lock.json" "$stamp"; then
  cp "$here/package.json" "$here/package-lock.json" "$work/"
  (cd "$work" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$here/package-lock.json" "$stamp"
fi
export NODE_PATH="$work/node_modules"
exec node --test --test-reporter=spec "$@"
