#!/usr/bin/env bash
# Runs a Windows program of the cross-build under Wine, in a Wine folder of Vesk's own (made on first
# use), without Wine's debugging chatter and without its offers to install .NET or a browser engine.
#   scripts/windows/wine-run.sh PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
export WINEPREFIX="${VESK_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/vesk/wine}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot --init > /dev/null 2>&1
  wineserver --wait
fi
exec wine "$@"
