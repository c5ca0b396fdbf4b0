# The Linux build and all its ctest suites (unit, component, e2e).
set -euo pipefail
root="$BRELVIK_ROOT"
build="${BRELVIK_BUILD_DIR:-$root/build}"
"$root/scripts/build"
cd "$build"
# The window and Wine tests wait on real processes; one retry keeps a loaded machine from failing
# the run on timing alone, while a real fault fails both tries.
ctest --output-on-failure --no-tests=error -j "$(nproc)" --timeout 600 --repeat until-pass:2
