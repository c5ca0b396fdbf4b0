# The Linux build and all its ctest suites (unit, component, e2e).
set -euo pipefail
root="$BRELVIK_ROOT"
build="${BRELVIK_BUILD_DIR:-$root/build}"
"$root/scripts/build"
cd "$build"
ctest --output-on-failure --no-tests=error -j "$(nproc)" --timeout 600
