# The Windows build once more unoptimised (Debug, -O0), with its tests under Wine: the toolchain
# has faults that only show without optimisation (cmake/MingwTypeinfo.cmake).
set -euo pipefail
root="$BRELVIK_ROOT"
build="${BRELVIK_WINDOWS_DEBUG_BUILD_DIR:-$root/build-windows-debug}"

timeout 1200 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake" -DBRELVIK_BUILD_BENCH=OFF >/dev/null
timeout 1200 cmake --build "$build"

"$root/scripts/wine-ctest" "$build"
