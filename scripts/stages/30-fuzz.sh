# A short libFuzzer run of every fuzz target under ASan+UBSan, from the seed corpus in fuzz/corpus.
set -euo pipefail
root="$BRELVIK_ROOT"
build="${BRELVIK_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${BRELVIK_FUZZ_SECONDS:-60}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRELVIK_BUILD_FUZZ=ON \
  -DBRELVIK_BUILD_TESTS=OFF -DBRELVIK_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_targets
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
for src in "$root"/fuzz/*_fuzz.cpp; do
  name="$(basename "$src" .cpp)"
  mkdir -p "$work/$name" "$build/artifacts"
  dict=()
  [ -f "$root/fuzz/$name.dict" ] && dict=(-dict="$root/fuzz/$name.dict")
  seeds=()
  [ -d "$root/fuzz/corpus/$name" ] && seeds=("$root/fuzz/corpus/$name")
  echo "fuzzing $name for ${seconds}s"
  # New inputs go to the temporary folder, never into the checkout.
  if ! ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1" \
      timeout $((seconds + 120)) "$build/fuzz/$name" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$name-" "${dict[@]}" \
      "$work/$name" "${seeds[@]}" >"$work/$name.log" 2>&1; then
    tail -n 60 "$work/$name.log"
    echo "$name found a failure; the input is in $build/artifacts/"
    status=1
  else
    grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb|Done)" "$work/$name.log" || true
  fi
done
exit $status
