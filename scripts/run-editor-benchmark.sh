#!/usr/bin/env bash
# Runs the editor's CPU benchmark under a virtual X server: build/benchmarks/vesk-editor-benchmark
# [seconds repeats]. A bare Xvfb has no window manager, so the window-manager atoms JUCE only looks up
# (it never creates them) are made first; -noreset keeps them while clients come and go.
set -euo pipefail
build_dir="${BUILD_DIR:-build}"
xvfb-run -a -s "-screen 0 1600x1400x24 -noreset" bash -c '
for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_CHANGE_STATE WM_STATE _NET_WM_WINDOW_TYPE \
            _NET_WM_STATE _NET_WM_STATE_HIDDEN _NET_WM_STATE_FULLSCREEN _NET_FRAME_EXTENTS _NET_WORKAREA _MOTIF_WM_HINTS; do
  xprop -root -f VESK_ATOM 32a -set VESK_ATOM "$atom"
done
xprop -root -remove VESK_ATOM
"$0" "$@"' "$build_dir/benchmarks/vesk-editor-benchmark" "$@"
