#!/usr/bin/env bash
# libxlsxwriter for the Windows build: Debian has no libxlsxwriter built for
# mingw-w64, so this takes Debian's own libxlsxwriter source package (the
# version and patches of the Linux build's libxlsxwriter-dev) and leaves the
# parts the cross build compiles in: its headers, its sources and the zip
# writer, temporary file and MD5 code it carries. zlib comes from Debian's
# libz-mingw-w64-dev.
#
#   tools/windows_xlsxwriter.sh DIR
#
# Leaves DIR/include, DIR/src and DIR/third_party; does nothing when they are
# there. Needs dpkg-dev (tools/wine_check.sh installs it).
set -euo pipefail
OUT=$(realpath -m "${1:?folder for the sources}")
[ -f "$OUT/include/xlsxwriter.h" ] && [ -f "$OUT/src/workbook.c" ] && exit 0
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
"$(dirname "$0")/debian_source.sh" libxlsxwriter "$WORK/src"
mkdir -p "$OUT"
cp -r "$WORK/src/include" "$WORK/src/src" "$WORK/src/third_party" "$OUT/"
echo "libxlsxwriter $(sed -n 's/^#define LXW_VERSION "\(.*\)"/\1/p' "$OUT/include/xlsxwriter.h") from Debian's source package in $OUT"
