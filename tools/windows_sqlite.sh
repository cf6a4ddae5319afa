#!/usr/bin/env bash
# SQLite for the Windows build: Debian has no SQLite built for mingw-w64, so
# this takes Debian's own sqlite3 source package (the same version and
# patches as the Linux build's libsqlite3), and makes its one-file form
# (sqlite3.c, sqlite3.h) for the cross build to compile in.
#
#   tools/windows_sqlite.sh DIR
#
# Leaves DIR/sqlite3.c and DIR/sqlite3.h; does nothing when they are there.
# Needs dpkg-dev and tcl (tools/wine_check.sh installs them).
set -euo pipefail
OUT=$(realpath -m "${1:?folder for sqlite3.c}")
[ -f "$OUT/sqlite3.c" ] && [ -f "$OUT/sqlite3.h" ] && exit 0
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
"$(dirname "$0")/debian_source.sh" sqlite3 "$WORK/src"

# The one-file form is made by the source's own build (it needs tclsh).
mkdir -p "$WORK/src/bld"
(cd "$WORK/src/bld" && ../configure >/dev/null && make sqlite3.c >/dev/null)
mkdir -p "$OUT"
cp "$WORK/src/bld/sqlite3.c" "$WORK/src/bld/sqlite3.h" "$OUT/"
echo "SQLite $(cat "$WORK/src/VERSION") from Debian's source package in $OUT"
