# The Windows build, cross-compiled with mingw-w64, and its tests under Wine in a fresh prefix.
# 45-windows-debug.sh runs it again for another build type and folder.
set -euo pipefail
root="$BRELVIK_ROOT"
build="${BRELVIK_WINDOWS_BUILD_DIR:-$root/build-windows}"
type="${BRELVIK_WINDOWS_BUILD_TYPE:-RelWithDebInfo}"

timeout 1200 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake" -DBRELVIK_BUILD_BENCH=OFF >/dev/null
timeout 1200 cmake --build "$build"

"$root/scripts/wine-ctest" "$build"
