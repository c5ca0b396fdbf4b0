# The Windows build once more unoptimised (Debug, -O0), with its tests under Wine: the toolchain
# has faults that only show without optimisation (cmake/MingwTypeinfo.cmake).
set -euo pipefail
root="$BRELVIK_ROOT"
export BRELVIK_WINDOWS_BUILD_DIR="${BRELVIK_WINDOWS_DEBUG_BUILD_DIR:-$root/build-windows-debug}"
export BRELVIK_WINDOWS_BUILD_TYPE=Debug
exec bash "$root/scripts/stages/40-windows.sh"
