#!/usr/bin/env bash
# Installs what the program needs (tools/deps.sh program: apt, through sudo
# when not root), builds the program alone and converts the bundled demo site
# into demo/.
#
# demo/ is laid out as a first run leaves it beside the program: the program
# itself, templates/, varno_BASE/ (reference lists), input/ (report files),
# www/ (index page, images/, configs/ for the pages) and varno_w.ini. Every
# run starts from scratch, so the site is always converted completely.
#
#   tools/demo.sh                   build, lay out demo/, convert
#   tools/demo.sh --write-ini DIR [PROGRAM]
#                                   only write DIR/varno_w.ini for a site laid
#                                   out in DIR, by a first run of DIR/varno_w
#                                   (copied from PROGRAM when missing)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)

# The settings file of a site in folder $1, written by the program itself as
# on its first run without a display or a terminal: the folders beside it,
# the default report sections, subnets and user sorts. The program is
# $1/varno_w, copied there from $2 (default: build/varno_w) when missing.
write_ini() {
  local dir=$1 program=${2:-$ROOT/build/varno_w}
  [ -x "$dir/varno_w" ] || cp "$program" "$dir/varno_w"
  rm -f "$dir/varno_w.ini"
  local status=0
  (cd "$dir" && env -u DISPLAY -u WAYLAND_DISPLAY ./varno_w </dev/null >/dev/null 2>&1) || status=$?
  if [ "$status" != 2 ] || [ ! -f "$dir/varno_w.ini" ]; then
    echo "the program did not write $dir/varno_w.ini (exit status $status)" >&2
    return 1
  fi
}

if [ "${1:-}" = "--write-ini" ]; then
  dir=$(cd "${2:?folder of the site}" && pwd)
  write_ini "$dir" "${3:-}"
  exit
fi

cd "$ROOT"
bash tools/deps.sh program
# The configure log goes away; what it says to a person (no FLTK, no
# GoogleTest) and every error stay on the terminal.
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target varno_w

DEMO="$ROOT/demo"
mkdir -p "$DEMO"
# Start from scratch: no pages, no state file, record or history, so every
# report is converted.
rm -rf "$DEMO/templates" "$DEMO/varno_BASE" "$DEMO/input" "$DEMO/www"
rm -f "$DEMO/varno_w" "$DEMO/varno_w.ini" "$DEMO/varno_w.files" "$DEMO/varno_w.log" "$DEMO/varno_w.manifest" "$DEMO/varno_w.findings" \
  "$DEMO"/varno_w.db "$DEMO"/varno_w.db-wal "$DEMO"/varno_w.db-shm
cp build/varno_w "$DEMO/varno_w"
cp -r data/templates "$DEMO/templates"
cp -r data/varno_BASE "$DEMO/varno_BASE"
cp -r data/demo/input "$DEMO/input"
cp -r data/www "$DEMO/www"
mkdir -p "$DEMO/www/configs"
write_ini "$DEMO"

echo "Converting the demo reports in $DEMO/input ..."
status=0
(cd "$DEMO" && ./varno_w </dev/null) || status=$?

pages=$(find "$DEMO/www/configs" -name '*.htm' | wc -l)
echo
echo "varno_w finished with exit status $status and wrote $pages pages."
echo "Site index: $DEMO/www/index.htm (open file://$DEMO/www/index.htm in a browser)"
echo "Pages:      $DEMO/www/configs/"
exit "$status"
