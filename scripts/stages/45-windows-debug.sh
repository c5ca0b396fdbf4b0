# The Windows build once more unoptimised (Debug, -O0), with its tests under Wine: the toolchain
# has faults that only show without optimisation (cmake/MingwTypeinfo.cmake).
set -euo pipefail
root="$BRELVIK_ROOT"
release="${BRELVIK_WINDOWS_BUILD_DIR:-$root/build-windows}"
debug="${BRELVIK_WINDOWS_DEBUG_BUILD_DIR:-$root/build-windows-debug}"

# The Windows stage's folder already holds Brotli's source as apt verified it
# (cmake/BrotliMingw.cmake): this folder starts from that copy instead of fetching it again.
from="$release/third_party/brotli"
to="$debug/third_party/brotli"
if [ -f "$from/fetched" ] && [ ! -f "$to/fetched" ]; then
  rm -rf "$to"
  mkdir -p "$to"
  cp -a "$from/apt" "$from/source" "$from/fetched" "$to/"
fi

export BRELVIK_WINDOWS_BUILD_DIR="$debug" BRELVIK_WINDOWS_BUILD_TYPE=Debug
exec bash "$root/scripts/stages/40-windows.sh"
