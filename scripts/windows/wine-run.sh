#!/usr/bin/env bash
# Runs a Windows program of the cross-build under Wine, in Vesk's own Wine folder (wine-env.sh),
# made on first use.
#   scripts/windows/wine-run.sh PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot --init > /dev/null 2>&1
  wineserver --wait
fi
exec wine "$@"
