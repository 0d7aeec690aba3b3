#!/usr/bin/env bash
# Runs a Windows executable under Wine with a prefix of the build's own,
# created once on first use. No dialog may ever appear: Mono and Gecko
# installers are switched off.
set -euo pipefail
build_dir=${TZ_WINE_BUILD_DIR:-$PWD}
# Find the build directory (the one holding CMakeCache.txt) above the cwd.
d=$build_dir
while [ "$d" != "/" ] && [ ! -f "$d/CMakeCache.txt" ]; do d=$(dirname "$d"); done
[ -f "$d/CMakeCache.txt" ] && build_dir=$d
export WINEPREFIX=${WINEPREFIX:-$build_dir/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEARCH=win64
wine=$(command -v wine64 || command -v wine || true)
if [ -z "$wine" ] && [ -x /usr/lib/wine/wine64 ]; then wine=/usr/lib/wine/wine64; fi
[ -n "$wine" ] || { echo "wine64 not found" >&2; exit 127; }
mkdir -p "$(dirname "$WINEPREFIX")"
(
  flock 9
  if [ ! -f "$WINEPREFIX/.tz-ready" ]; then
    "$wine" wineboot -i >/dev/null 2>&1 || true
    wineserver_bin=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
    "$wineserver_bin" -w 2>/dev/null || true
    touch "$WINEPREFIX/.tz-ready"
  fi
) 9>"$WINEPREFIX.lock"
exec "$wine" "$@"
