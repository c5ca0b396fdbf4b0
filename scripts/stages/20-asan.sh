# The unit and component suites once more, built with AddressSanitizer and UBSan.
set -euo pipefail
root="$BRELVIK_ROOT"
build="${BRELVIK_ASAN_BUILD_DIR:-$root/build-asan}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRELVIK_SANITIZE=ON \
  -DBRELVIK_BUILD_BENCH=OFF >/dev/null
cmake --build "$build"
cd "$build"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --output-on-failure --no-tests=error -j "$(nproc)" -L "unit|component" --timeout 600
