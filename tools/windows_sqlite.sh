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

# A source list of our own, so the machine's apt set-up is left as it is.
mkdir -p "$WORK/apt/lists/partial" "$WORK/apt/parts"
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
# The machine's own Debian mirror, where it names one.
mirror=$(sed -n 's/^URIs: *\([^ ]*debian\)\/*$/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
[ -n "$mirror" ] || mirror=$(sed -n 's/^deb \(\[[^]]*\] \)\{0,1\}\([^ ]*debian\)\/* .*main.*/\2/p' /etc/apt/sources.list 2>/dev/null | head -n 1)
[ -n "$mirror" ] || mirror=http://deb.debian.org/debian
printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
  "$mirror" "$codename" >"$WORK/apt/parts/debian-src.sources"
apt_own=(-o Dir::Etc::sourcelist=/dev/null -o Dir::Etc::sourceparts="$WORK/apt/parts"
         -o Dir::State::Lists="$WORK/apt/lists" -o Debug::NoLocking=1)
apt-get "${apt_own[@]}" update -qq
(cd "$WORK" && apt-get "${apt_own[@]}" source --download-only -qq sqlite3 2>/dev/null)
# apt has checked the files against the archive's signed index.
dpkg-source -x "$WORK"/sqlite3_*.dsc "$WORK/src" >/dev/null 2>&1

# The one-file form is made by the source's own build (it needs tclsh).
mkdir -p "$WORK/src/bld"
(cd "$WORK/src/bld" && ../configure >/dev/null && make sqlite3.c >/dev/null)
mkdir -p "$OUT"
cp "$WORK/src/bld/sqlite3.c" "$WORK/src/bld/sqlite3.h" "$OUT/"
echo "SQLite $(cat "$WORK/src/VERSION") from Debian's source package in $OUT"
