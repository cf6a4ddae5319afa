#!/usr/bin/env bash
# What the optional parts of a full run cost, in instructions counted by
# valgrind's callgrind: the same count for the same program and input however
# busy the machine is, where timings on a shared machine vary by a tenth.
# It does not count the kernel's work (file writes, the database's syncs);
# bench/run_bench.sh and bench/catalog_bench.sh time whole runs for that.
#
# - the health page and the exports: their functions' share of a full run;
# - the software catalog, title pages and search page: the same;
# - the run's database and history: a full run with it over the same run
#   with [HISTORY] Database=0.
#
#   bench/cost_shares.sh [program] [count]
#     program  default: build/varno_w (built with symbols: the default
#              RelWithDebInfo build)
#     count    default: 1000 (every cost is linear in the count)
# BENCH_DIR (default /tmp/varno_bench) holds the sites; BENCH_KEEP=1 keeps them.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
PROGRAM=$(realpath "${1:-$ROOT/build/varno_w}")
COUNT=${2:-1000}
BENCH_DIR=${BENCH_DIR:-/tmp/varno_bench}
command -v valgrind >/dev/null && command -v callgrind_annotate >/dev/null && command -v taskset >/dev/null ||
  { echo "needs valgrind (callgrind, callgrind_annotate) and taskset" >&2; exit 1; }
[ -x "$PROGRAM" ] || { echo "no program at $PROGRAM" >&2; exit 1; }

. "$ROOT/bench/bench_site.sh"
# make_site DIR: a site over the generated reports in $BENCH_DIR/shares_input.
make_site() { bench_site "$1" "$BENCH_DIR/shares_input"; }

# counted_run SITE: the instructions of a full run of the site; leaves
# SITE.callgrind for callgrind_annotate.
counted_run() {
  local site=$1
  # On one processor the program starts no page workers, so every part's
  # work is counted under the call that asked for it.
  (cd "$site" && env -u DISPLAY -u WAYLAND_DISPLAY taskset -c 0 valgrind --tool=callgrind \
    --callgrind-out-file="$site.callgrind" ./varno_w </dev/null >/dev/null 2>"$site.valgrind")
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$site.valgrind"
}

# inclusive SITE PATTERN: the instructions the run of SITE spent in the
# functions matching the pattern.
inclusive() { callgrind_part "$1.callgrind" "$2"; }

share() { awk -v part="$1" -v whole="$2" 'BEGIN { printf "%5.1f%%", 100 * part / whole }'; }

mkdir -p "$BENCH_DIR"
rm -rf "$BENCH_DIR/shares_input"
python3 "$ROOT/tools/make_bench_reports.py" --count "$COUNT" --out "$BENCH_DIR/shares_input" --seed 1 >/dev/null

with_db="$BENCH_DIR/shares_db"
without_db="$BENCH_DIR/shares_nodb"
make_site "$with_db"
make_site "$without_db"
printf '[HISTORY]\r\nDatabase=0\r\n\r\n' >>"$without_db/varno_w.ini"

total=$(counted_run "$with_db")
plain=$(counted_run "$without_db")
health=$(inclusive "$with_db" 'FindHealth|WriteHealthPage|WriteExports|TPageBuilder::CollectFacts')
catalog=$(inclusive "$with_db" 'WriteSoftwareCatalog|WriteSearchPage')

echo "full run of $COUNT reports: $total instructions ($plain with [HISTORY] Database=0)"
echo "health page and exports       $(share "$health" "$((total - health))") over the run without them"
echo "catalog, title and search     $(share "$catalog" "$((total - catalog))") over the run without them"
echo "database and history          $(share "$((total - plain))" "$plain") over the run with Database=0"
[ "${BENCH_KEEP:-0}" = 1 ] || rm -rf "$with_db" "$without_db" "$with_db".* "$without_db".* "$BENCH_DIR/shares_input"
