#!/usr/bin/env bash
# Runs the editor's CPU benchmark under a virtual X server: scripts/run-editor-benchmark.sh [seconds
# repeats]; the build folder is $BUILD_DIR (default build), configured with -DVESK_BUILD_BENCHMARKS=ON.
set -euo pipefail
build_dir="${BUILD_DIR:-build}"
xvfb-run -a -s "-screen 0 1600x1400x24" "$build_dir/benchmarks/vesk-editor-benchmark" "$@"
