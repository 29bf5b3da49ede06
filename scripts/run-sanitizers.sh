#!/usr/bin/env bash
# Builds the test suite with sanitizers, without the plug-in wrappers, and runs it:
#   build-asan: AddressSanitizer + UndefinedBehaviorSanitizer (with float-to-integer overflow, which
#               "undefined" leaves out), the whole suite (VeskDspTests and
#               VeskTests);
#   build-tsan: ThreadSanitizer, the concurrency test.
# Any sanitizer report fails the run (UBSan does not recover, ASan and TSan stop at the first report).
# Usage: scripts/run-sanitizers.sh [asan|tsan]...   (default: both)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-$(nproc)}"
suites=("$@")
[ ${#suites[@]} -eq 0 ] && suites=(asan tsan)

# RelWithDebInfo at -O1: fast enough to run, still readable stack traces.
configure() {
  local dir="$1" sanitizers="$2"
  shift 2
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" \
    -DCMAKE_CXX_FLAGS="-fno-sanitize-recover=all" -DCMAKE_C_FLAGS="-fno-sanitize-recover=all" \
    -DVESK_SANITIZE="$sanitizers" -DVESK_BUILD_PLUGINS=OFF >/dev/null
  cmake --build "$dir" -j "$jobs" --target "$@"
}

# The suite creates editors; JUCE's desktop code may want an X server.
run() {
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1600x1400x24 -noreset" "$@"
  else
    "$@"
  fi
}

for suite in "${suites[@]}"; do
  start=$SECONDS
  case "$suite" in
    asan)
      configure build-asan address,undefined,float-cast-overflow VeskDspTests VeskTests
      (
        export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
        export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
        build-asan/tests/VeskDspTests
        run build-asan/tests/VeskTests
      )
      ;;
    tsan)
      configure build-tsan thread VeskTests
      TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
        run build-tsan/tests/VeskTests --gtest_filter='Concurrency*'
      ;;
    *)
      echo "unknown suite: $suite (asan or tsan)" >&2
      exit 2
      ;;
  esac
  echo "sanitizers: $suite passed in $((SECONDS - start)) s"
done
