#!/usr/bin/env bash
# Starts the Windows stand-alone under Wine on a virtual display of its own, waits for its window,
# takes a screenshot and checks that the window shows the editor (a painted window, not a blank one).
#   scripts/windows/check-standalone.sh Vesk.exe SCREENSHOT.png
set -euo pipefail
if [ "${1:-}" != --on-display ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" --on-display "$@"
fi
program=$2 screenshot=$3
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$(dirname "$screenshot")"
log=$(mktemp)
source "$here/wine-env.sh"
# Wine's desktop belongs to the display of the program that started its server: a server left by a
# program run without this display would give the window no screen to be on.
wineserver -k 2>/dev/null || true
wineserver -w
bash "$here/wine-run.sh" "$program" > "$log" 2>&1 &
trap 'kill $! 2>/dev/null || true; wineserver -k 2>/dev/null || true; rm -f "$log"' EXIT

window=""
for _ in $(seq 1 120); do
  window=$(xdotool search --onlyvisible --name '^Vesk$' 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.5
done
if [ -z "$window" ]; then
  echo "check-standalone: no window named Vesk appeared within 60 s; Wine said:"
  tail -20 "$log"
  exit 1
fi
# The editor paints once the window is up; give it a moment.
sleep 3
eval "$(xdotool getwindowgeometry --shell "$window")"
import -window root "$screenshot"
# The editor's area of the window: many colours (the palette, text, knobs); a blank or failed window
# has one or two.
colours=$(import -window "$window" -format "%k" info:)
echo "check-standalone: window ${WIDTH}x${HEIGHT} at ${X},${Y}, $colours colours; screenshot: $screenshot"
if [ "$WIDTH" -lt 600 ] || [ "$HEIGHT" -lt 500 ] || [ "$colours" -lt 200 ]; then
  echo "check-standalone: the window does not show the editor"
  exit 1
fi
