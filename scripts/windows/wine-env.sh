# Sourced by the scripts that run Windows programs: Vesk's own Wine folder (VESK_WINEPREFIX, else in
# the user's cache), without Wine's debugging chatter and without its offers to install .NET or a
# browser engine.
export WINEPREFIX="${VESK_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/vesk/wine}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
