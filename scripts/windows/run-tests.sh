#!/usr/bin/env bash
# Runs the Windows build's tests under Wine: the engine, file and editor-text tests, the VST3 in a Windows
# host against the Linux renderer, and the stand-alone's window.
#   scripts/windows/run-tests.sh [BUILD_DIR]
set -euo pipefail
build_dir="${1:-build-windows}"
here="$(cd "$(dirname "$0")" && pwd)"
start=$SECONDS
# Wine makes its folder on first use; done here once, before tests start Wine side by side.
bash "$here/wine-run.sh" cmd /c ver > /dev/null
(cd "$build_dir" && ctest --output-on-failure -j "$(nproc)")
echo "tests: Windows suite took $((SECONDS - start)) s"
