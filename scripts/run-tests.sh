#!/usr/bin/env bash
# Runs the whole test suite. Editor tests paint off-screen, but JUCE's desktop code may still want an
# X server, so the suite runs under a virtual one when no display is present.
set -euo pipefail
build_dir="${1:-build}"
cd "$build_dir"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1600x1400x24" ctest --output-on-failure -j "$(nproc)"
fi
exec ctest --output-on-failure -j "$(nproc)"
