#!/usr/bin/env bash
# The software catalog, the title pages and the search index on a large
# generated site:
# - what they add to a full run, a first conversion into an empty folder (the
#   same run without their templates, best of two each), and what a run with
#   the catalog in place of the one-page software summary takes;
# - the largest pages, the number of title pages and the page budget (the
#   catalog and each title page at most 1 MB, each page the navigation bar
#   links to at most 5 MB, the search index at most 5 MB);
# - how many title pages a run rewrites after one report changed (a new
#   record date and one program more);
# - how long the filter box takes on the sort page by name, measured in the
#   page by headless Chromium (when installed).
#
#   bench/catalog_bench.sh [program] [count]
#     program  default: build/varno_w
#     count    default: 10000
# BENCH_DIR (default /tmp/varno_bench) holds the site; BENCH_KEEP=1 keeps it.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
PROGRAM=$(realpath "${1:-$ROOT/build/varno_w}")
COUNT=${2:-10000}
BENCH_DIR=${BENCH_DIR:-/tmp/varno_bench}
SITE="$BENCH_DIR/catalog_$COUNT"
CONFIGS="$SITE/www/configs"
TIME=/usr/bin/time
[ -x "$TIME" ] || { echo "needs GNU time at $TIME" >&2; exit 1; }
[ -x "$PROGRAM" ] || { echo "no program at $PROGRAM" >&2; exit 1; }

rm -rf "$SITE"
mkdir -p "$SITE/www/configs"
cp "$PROGRAM" "$SITE/varno_w"
cp -r "$ROOT/data/templates" "$SITE/templates"
cp -r "$ROOT/data/varno_BASE" "$SITE/varno_BASE"
cp -r "$ROOT/data/www/." "$SITE/www/"
"$ROOT/tools/demo.sh" --write-ini "$SITE"
python3 "$ROOT/tools/make_bench_reports.py" --count "$COUNT" --out "$SITE/input" --seed 1 >/dev/null
mkdir "$SITE/catalog-templates"
sync

# Seconds of wall time of one run of the site ("wall cpu").
timed() {
  (cd "$SITE" && env -u DISPLAY -u WAYLAND_DISPLAY "$TIME" -f '%e %U %S' ./varno_w "$@" </dev/null 2>&1 >/dev/null |
    tail -1 | awk '{ printf "%.2f %.2f\n", $1, $2 + $3 }')
}
catalog_off() { mv "$SITE"/templates/sh_soft*.txt "$SITE"/templates/sh_search.txt "$SITE/catalog-templates/"; }
catalog_on() { mv "$SITE"/catalog-templates/* "$SITE/templates/"; }
best() { sort -n | head -1; }

# A first conversion: no pages, no state file.
fresh() {
  rm -rf "$CONFIGS" "$SITE/varno_w.files"
  mkdir "$CONFIGS"
  sync
  timed
}

timed >/dev/null  # warms the cache
with=() without=()
for round in 1 2; do
  with+=("$(fresh)")
  catalog_off
  without+=("$(fresh)")
  catalog_on
done
with_best=$(printf '%s\n' "${with[@]}" | best)
without_best=$(printf '%s\n' "${without[@]}" | best)
# The catalog in place of the one-page software summary, as docs/settings.md
# advises for large fleets.
cp "$SITE/varno_w.ini" "$SITE/varno_w.ini.kept"
printf '[SOFTWARE]\r\nSummaryPage=0\r\n\r\n' >>"$SITE/varno_w.ini"
instead=$(for round in 1 2; do fresh; done | best)
mv "$SITE/varno_w.ini.kept" "$SITE/varno_w.ini"
fresh >/dev/null  # the site as the catalog leaves it
awk -v w="$with_best" -v o="$without_best" -v n="$COUNT" 'BEGIN {
  split(w, a, " "); split(o, b, " ")
  printf "full run of %d reports: %.2f s wall (%.2f s cpu) with the catalog, %.2f s (%.2f s cpu) without: %+.1f%% wall, %+.1f%% cpu\n",
    n, a[1], a[2], b[1], b[2], 100 * (a[1] - b[1]) / b[1], 100 * (a[2] - b[2]) / b[2] }'
awk -v w="$instead" -v o="$without_best" 'BEGIN {
  split(w, a, " "); split(o, b, " ")
  printf "with the catalog and SummaryPage=0: %.2f s wall (%.2f s cpu): %+.1f%% wall, %+.1f%% cpu against no catalog\n",
    a[1], a[2], 100 * (a[1] - b[1]) / b[1], 100 * (a[2] - b[2]) / b[2] }'

echo
echo "largest pages:"
{ find "$CONFIGS" -type f -printf "%s %P\n" | sort -rn || true; } | head -8 |
  awk '{ printf "  %10.2f MB  %s\n", $1 / 1048576, $2 }'
titles=$(find "$CONFIGS/soft" -name 't*.htm' | wc -l)
largest_title=$(find "$CONFIGS/soft" -name 't*.htm' -printf '%s\n' | sort -rn | sed -n 1p)
echo "title pages: $titles, the largest $((largest_title / 1024)) KB, all together $(du -sm "$CONFIGS/soft" | cut -f1) MB"

over=0
budget() {  # file limit_mb
  local size
  size=$(stat -c %s "$1")
  if [ "$size" -gt $(($2 * 1048576)) ]; then
    echo "  OVER BUDGET: ${1#"$CONFIGS"/} is $((size / 1048576)) MB, the budget $2 MB"
    over=1
  fi
}
budget "$CONFIGS/soft.htm" 1
[ "$largest_title" -le 1048576 ] || { echo "  OVER BUDGET: a title page is over 1 MB"; over=1; }
budget "$CONFIGS/search-index.js" 5
for page in sort1 sort2 sort3 sort4 sort5 svod6 svod8 svod9 svod10 usvod1 usvod2 health search soft; do
  [ -f "$CONFIGS/$page.htm" ] && budget "$CONFIGS/$page.htm" 5
done
[ "$over" = 0 ] && echo "page budget: kept (svod7.htm, which the navigation bar no longer links, aside)"

echo
first=$(find "$SITE/input" -type f | sort | sed -n 1p)
sed -i 's/^Record_Date=.*/Record_Date=15.12.2026\r/' "$first"
python3 - "$first" <<'PY'
import re
import sys
data = open(sys.argv[1], "rb").read()
last = list(re.finditer(rb"^Win_Soft_(\d+)=.*\r\n", data, re.M))[-1]
line = b"Win_Soft_%d=Bench Added Tool 1.0\r\n" % (int(last.group(1)) + 1)
open(sys.argv[1], "wb").write(data[:last.end()] + line + data[last.end():])
PY
sleep 1
touch "$SITE/marker"
changed_run=$(timed)
rewritten=$(find "$CONFIGS/soft" -name 't*.htm' -newer "$SITE/marker" | wc -l)
echo "one changed report: $rewritten title pages rewritten, run $changed_run (wall cpu, s)"

if [ -x /usr/bin/chromium ]; then
  PYTHONPATH="$ROOT/tests" python3 - "$CONFIGS/sort1.htm" <<'PY'
import sys
from pathlib import Path
from browser_pages import Browser
browser = Browser("/usr/bin/chromium")
try:
    browser.open_tab()
    times = []
    for query in ("PC-0001", "192.168.1", "zzz-none"):
        browser.load(Path(sys.argv[1]).as_uri() + "?q=" + query)
        times.append(int(browser.evaluate('document.body.getAttribute("data-filter-ms")')))
    print("filter on sort1.htm: %s ms (queries PC-0001, 192.168.1, one that matches nothing)" % ", ".join(map(str, times)))
finally:
    browser.close()
PY
fi
[ "${BENCH_KEEP:-0}" = 1 ] || rm -rf "$SITE"
