# The Node-run tests (label node) of the Linux tree once more under Node 18, the one Debian 12
# installs, so that a newer Node on the build machine cannot hide a feature Node 18 lacks. The
# registry's node package carries the binary; it goes into the build tree, not onto the system.
set -euo pipefail
root="$BRELVIK_ROOT"
build="${BRELVIK_BUILD_DIR:-$root/build}"
version=18.20.8
"$root/scripts/build"
work="$build/node18"
if [ "$("$work/node_modules/.bin/node" --version 2>/dev/null)" != "v$version" ]; then
  mkdir -p "$work"
  npm install --prefix "$work" --no-save --no-audit --no-fund --loglevel=error "node@$version"
fi
export PATH="$work/node_modules/.bin:$PATH"
echo "Node $(node --version) from $(command -v node)"
cd "$build"
ctest --output-on-failure --no-tests=error -j "$(nproc)" -L node --timeout 600 --repeat until-pass:2
