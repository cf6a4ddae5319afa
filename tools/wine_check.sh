#!/usr/bin/env bash
# The Windows program, checked on Linux: installs Debian's mingw-w64 (posix
# thread model), 64-bit Wine and GoogleTest's sources when they are missing,
# cross-builds with the "windows" CMake preset, runs the unit tests under
# Wine, drives the window under Wine on a virtual X server
# (tests/wine_gui_test.sh), converts the demo and COUNT generated reports
# (default 2000) with the Windows program and the Linux one and compares
# every file the runs wrote (time stamps masked), then packs the zip.
#
#   tools/wine_check.sh [LINUX_PROGRAM] [COUNT]
#
# LINUX_PROGRAM defaults to build/varno_w (tools/test.sh builds it). Wine
# runs in a prefix of its own under a temporary folder, so nothing of the
# machine's own Wine set-up is used or changed.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
LINUX_PROGRAM=$(realpath "${1:-$ROOT/build/varno_w}")
COUNT=${2:-2000}
cd "$ROOT"

# Only 64-bit Wine: the program is a 64-bit one, and the 32-bit half would
# need a second architecture for dpkg.
missing=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || missing+=(g++-mingw-w64-x86-64-posix)
[ -x /usr/lib/wine/wine64 ] || command -v wine64 >/dev/null || missing+=(wine64)
[ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
command -v dpkg-source >/dev/null || missing+=(dpkg-dev)
command -v tclsh >/dev/null || missing+=(tcl)
[ -f /usr/x86_64-w64-mingw32/include/zlib.h ] || missing+=(libz-mingw-w64-dev)
# The window's test: a virtual X server and a tool that finds and presses
# its windows.
command -v Xvfb >/dev/null || missing+=(xvfb)
command -v xdotool >/dev/null || missing+=(xdotool)
if [ ${#missing[@]} -gt 0 ]; then
  sudo=()
  [ "$(id -u)" = 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

WINE=/usr/lib/wine/wine64
[ -x "$WINE" ] || WINE=$(command -v wine64)
export WINE
export WINEDEBUG=-all
WINEPREFIX=$(mktemp -d)
export WINEPREFIX
WINESERVER=$(dirname "$WINE")/wineserver
trap '"$WINESERVER" -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
# No display: Wine must not try to open windows or ask about Mono and Gecko.
unset DISPLAY WAYLAND_DISPLAY
export WINEDLLOVERRIDES="mscoree,mshtml="
echo "-- Wine prefix"
timeout 300 "$WINE" wineboot --init >/dev/null 2>&1 || true

echo "-- SQLite for the cross build"
"$ROOT/tools/windows_sqlite.sh" "$ROOT/build-windows-deps/sqlite"

echo "-- cross build"
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$(nproc)"

echo "-- unit tests under Wine"
# The tests' temporary folders go into the prefix, which goes at the end.
# A test whose Wine process dies at start, before the test prints a line
# (seen once in a few hundred starts), gets one more try; a test that
# fails on its own fails both.
(cd build-windows && timeout 1800 ctest --output-on-failure -j"$(nproc)" --timeout 300 --repeat until-pass:2)

echo "-- the window under Wine and Xvfb"
# A display of the test's own, and a Wine prefix of its own started on it.
status=0
timeout 1200 bash tests/wine_gui_test.sh "$ROOT/build-windows/varno_w.exe" "$ROOT" || status=$?
case $status in
  0) ;;
  77) echo "(the window's test was skipped)" ;;
  *) exit "$status" ;;
esac

echo "-- the Windows program's site against the Linux program's"
timeout 1800 "$ROOT/tools/same_pages.sh" "$LINUX_PROGRAM" build-windows/varno_w.exe "$COUNT"

echo "-- zip"
(cd build-windows && cpack -G ZIP >/dev/null)
zip=$(ls build-windows/varno_w-*-windows-x64.zip)
listing=$(python3 -m zipfile -l "$zip")
for entry in varno_w.exe templates/sh_sort.txt varno_BASE/ www/index.htm www/configs/ input/ demo/BUH-01; do
  grep -q "/$entry " <<<"$listing" || { echo "$zip lacks $entry" >&2; exit 1; }
done
echo "$zip: $(grep -c '/' <<<"$listing") entries"
