#!/usr/bin/env bash
# Converts the same sites with two builds of the program and compares every
# page byte for byte (the credit line's date and time masked): the bundled
# demo, and N generated reports (default 2000). Used to show that a change of
# the code left the pages as they were.
#
#   tools/same_pages.sh OLD_PROGRAM NEW_PROGRAM [count]
#
# Prints one line per site: files compared and files that differ; exit 1 when
# any file differs or a run failed.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OLD=$(realpath "${1:?old program}")
NEW=$(realpath "${2:?new program}")
COUNT=${3:-2000}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export LC_ALL=C
unset DISPLAY WAYLAND_DISPLAY

# lay_out DIR PROGRAM REPORTS: a site beside a copy of PROGRAM.
lay_out() {
  local dir=$1 program=$2 reports=$3
  mkdir -p "$dir/www/configs"
  cp "$program" "$dir/varno_w"
  cp -r "$ROOT/data/templates" "$dir/templates"
  cp -r "$ROOT/data/varno_BASE" "$dir/varno_BASE"
  cp -r "$ROOT/data/www/." "$dir/www/"
  cp -rp "$reports" "$dir/input"
  "$ROOT/tools/demo.sh" --write-ini "$dir"
}

# digest DIR: one line per file of the site (pages, software title pages,
# exports, search index), its name and the checksum of its bytes with the
# credit line's time taken out.
digest() {
  python3 - "$1/www/configs" <<'PY'
import hashlib, pathlib, re, sys
credit = re.compile(rb"Created [^<]* by <a ")
root = pathlib.Path(sys.argv[1])
for page in sorted(p for p in root.rglob("*") if p.suffix in (".htm", ".csv", ".json", ".js")):
    body = credit.sub(b"Created - by <a ", page.read_bytes())
    print(hashlib.md5(body).hexdigest(), page.relative_to(root))
PY
}

compare() {
  local label=$1 reports=$2 status=0
  for side in old new; do
    local program=$OLD
    [ "$side" = new ] && program=$NEW
    lay_out "$WORK/$label-$side" "$program" "$reports"
    (cd "$WORK/$label-$side" && ./varno_w </dev/null >/dev/null 2>"$WORK/$label-$side.err") || status=$?
    [ "$status" = 0 ] || { echo "$label: the $side program ended with $status: $(cat "$WORK/$label-$side.err")"; return 1; }
  done
  digest "$WORK/$label-old" >"$WORK/$label-old.sum"
  digest "$WORK/$label-new" >"$WORK/$label-new.sum"
  local pages differ
  pages=$(wc -l <"$WORK/$label-old.sum")
  differ=$(diff "$WORK/$label-old.sum" "$WORK/$label-new.sum" | grep -c '^[<>]' || true)
  echo "$label: $pages pages, $differ lines of the digests differ"
  [ "$differ" = 0 ]
}

mkdir -p "$WORK/generated"
python3 "$ROOT/tools/make_bench_reports.py" --count "$COUNT" --out "$WORK/generated" --seed 7 >/dev/null
ok=0
compare demo "$ROOT/data/demo/input" || ok=1
compare "generated-$COUNT" "$WORK/generated" || ok=1
exit $ok
