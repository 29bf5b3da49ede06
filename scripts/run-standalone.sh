#!/usr/bin/env bash
# Starts the stand-alone application; it needs an X display.
set -euo pipefail
build_dir="${1:-build}"
app="$build_dir/Vesk_artefacts/Release/Standalone/Vesk"
if [ -z "${DISPLAY:-}" ]; then
  echo "Vesk needs a graphical display to show its window, and DISPLAY is not set." >&2
  echo "Run it from a desktop session, or on a headless machine: xvfb-run -a $app" >&2
  exit 1
fi
exec "$app"
