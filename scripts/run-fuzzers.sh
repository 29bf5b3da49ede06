#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan, coverage on all of Vesk and JUCE) in build-fuzz,
# replays the committed corpus through each, then fuzzes each for FUZZ_SECONDS (default 60; 0 only
# replays). New inputs go to a scratch folder, so the committed corpus stays small. Any crash, hang,
# leak or runaway allocation fails the run and leaves the input in build-fuzz/findings/.
# Usage: FUZZ_SECONDS=600 scripts/run-fuzzers.sh
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-$(nproc)}"
seconds="${FUZZ_SECONDS:-60}"
build=build-fuzz

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" \
  -DCMAKE_CXX_FLAGS="-fno-sanitize-recover=all" -DCMAKE_C_FLAGS="-fno-sanitize-recover=all" \
  -DVESK_SANITIZE=fuzzer-no-link,address,undefined \
  -DVESK_BUILD_FUZZERS=ON -DVESK_BUILD_PLUGINS=OFF -DVESK_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target VeskSetStateFuzzer VeskPointsFromStringFuzzer

# Limits that turn a hang or unbounded growth into a failure.
limits=(-timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=512 -max_len=16384)
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p "$build/findings"

for target in set_state points_from_string; do
  case "$target" in
    set_state) binary="$build/fuzz/VeskSetStateFuzzer" ;;
    points_from_string) binary="$build/fuzz/VeskPointsFromStringFuzzer" ;;
  esac
  corpus="fuzz/corpus/$target"
  scratch="$build/scratch/$target"
  mkdir -p "$scratch"

  "$binary" "${limits[@]}" -runs=0 -artifact_prefix="$build/findings/$target-" "$corpus"
  echo "fuzzers: $target replayed $(ls "$corpus" | wc -l) corpus inputs"

  if [ "$seconds" -gt 0 ]; then
    log="$build/findings/$target.log"
    if ! "$binary" "${limits[@]}" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$build/findings/$target-" "$scratch" "$corpus" >"$log" 2>&1; then
      cat "$log"
      exit 1
    fi
    grep -E "^stat::(number_of_executed_units|peak_rss_mb)|^Done" "$log" | sed "s/^/fuzzers: $target /"
  fi
done
