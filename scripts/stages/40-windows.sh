# The Windows build, cross-compiled with mingw-w64, and its tests under Wine in a fresh prefix.
set -euo pipefail
root="$BRELVIK_ROOT"
build="${BRELVIK_WINDOWS_BUILD_DIR:-$root/build-windows}"

timeout 1200 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake" -DBRELVIK_BUILD_BENCH=OFF >/dev/null
timeout 1200 cmake --build "$build"

prefix="$(mktemp -d "${TMPDIR:-/tmp}/brelvik-wine.XXXXXX")"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEARCH=win64
# No Mono or Gecko: nothing here needs them and their installers would want the network.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$prefix"
}
trap cleanup EXIT

# A persistent wineserver and the prefix's desktop process, both started with stdio away from
# ctest's pipe: a server or desktop started by a test program would keep that pipe open.
wineserver -p </dev/null >/dev/null 2>&1
timeout 300 wine wineboot --init </dev/null >/dev/null 2>&1
# Windows need a display driver; the null driver needs no X server. The desktop process only
# picks it up when it starts again.
timeout 120 wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
wineserver -k || true
wineserver -w || true
wineserver -p </dev/null >/dev/null 2>&1
timeout 120 wine wineboot </dev/null >/dev/null 2>&1

cd "$build"
# One retry, as in the Linux stage: Wine's process start-up is slow on a loaded machine.
timeout 1800 ctest --output-on-failure --no-tests=error -j "$(nproc)" --timeout 300 --repeat until-pass:2
