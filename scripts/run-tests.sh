#!/usr/bin/env bash
# Runs the whole test suite: the main build's tests (unit tests and the tests that load the built
# plug-in bundles), then the sanitizer builds and the fuzzers (corpus replay plus a short run each).
# VESK_SKIP_ROBUST=1 runs only the main build's tests.
# Editor tests paint off-screen, but JUCE's desktop code may still want an X server, so the suite
# runs under a virtual one when no display is present.
set -euo pipefail
build_dir="${1:-build}"
root="$(cd "$(dirname "$0")/.." && pwd)"

ctest_log="$(mktemp)"
trap 'rm -f "$ctest_log"' EXIT
start=$SECONDS
(
  cd "$build_dir"
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1600x1400x24 -noreset" ctest --output-on-failure -j "$(nproc)"
  else
    ctest --output-on-failure -j "$(nproc)"
  fi
) | tee "$ctest_log"
echo "tests: main suite took $((SECONDS - start)) s"

if [ "${VESK_SKIP_ROBUST:-0}" != 1 ]; then
  start=$SECONDS
  bash "$root/scripts/run-sanitizers.sh"
  echo "tests: sanitizer builds took $((SECONDS - start)) s"
  start=$SECONDS
  bash "$root/scripts/run-fuzzers.sh"
  echo "tests: fuzzers took $((SECONDS - start)) s"
  # The main suite's summary again, as the last word of the run.
  grep -E "tests passed, [0-9]+ tests failed out of" "$ctest_log"
fi
