#!/usr/bin/env bash
# Runs the Linux and the Windows builds of vesk-benchmark alternately (the Windows one under Wine) and
# prints, for "Init", "Trap Snare Bloom" and the heaviest setting, the best and the median of the
# runs' real-time factors for each build and the Windows build's as a share of the Linux build's.
# Each benchmark run already takes the best and the median of five passes; this takes both over runs.
#   scripts/windows/compare-speed.sh LINUX_VESK_BENCHMARK WINDOWS_VESK_BENCHMARK_EXE [PAIRS]
set -euo pipefail
linux=${1:?Linux vesk-benchmark}
windows=${2:?Windows vesk-benchmark.exe}
pairs=${3:-3}
here="$(cd "$(dirname "$0")" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The rows' "best" column of one run: "setting value" lines (the Windows program ends its lines
# with a carriage return too).
rows() {
  tr -d '\r' < "$1" | sed -n -E 's/^(Init|Trap Snare Bloom|Heavy)\b.* ([0-9]+) +[0-9]+$/\1 \2/p'
}

for pair in $(seq 1 "$pairs"); do
  "$linux" > "$work/linux-$pair.txt"
  bash "$here/wine-run.sh" "$windows" > "$work/windows-$pair.txt"
  rows "$work/linux-$pair.txt" | sed 's/^/linux /' >> "$work/all.txt"
  rows "$work/windows-$pair.txt" | sed 's/^/windows /' >> "$work/all.txt"
  echo "compare-speed: pair $pair of $pairs done" >&2
done

python3 - "$work/all.txt" <<'TABLE'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    build, *setting, value = line.split()
    runs.setdefault((" ".join(setting), build), []).append(float(value))
print(f"{'x real time (best pass of each run)':38} {'Linux best':>10} {'median':>8} {'Windows best':>13} {'median':>8} {'ratio best':>11} {'median':>7}")
for setting in ("Init", "Trap Snare Bloom", "Heavy"):
    linux, windows = runs[(setting, "linux")], runs[(setting, "windows")]
    lb, lm, wb, wm = max(linux), statistics.median(linux), max(windows), statistics.median(windows)
    print(f"{setting:38} {lb:10.0f} {lm:8.0f} {wb:13.0f} {wm:8.0f} {wb / lb:11.2f} {wm / lm:7.2f}")
print(f"({len(runs[('Init', 'linux')])} runs of each build, alternating)")
TABLE
