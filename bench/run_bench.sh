#!/usr/bin/env bash
# Times whole runs of the program over generated report files: a full run
# (every page written), a run in which no file changed and two in which one
# report changed, for each count, and states the size of the
# run's database (varno_w.db) after them.
# Prints reports per second, CPU seconds and peak memory of each run (one
# report changed: its memory; then its record date, as when a computer
# reports again), then,
# when phases_bench was built beside the program, how the CPU time of a full
# run splits between the per-file pass and the list pages.
#
#   bench/run_bench.sh [program] [count ...]
#     program  default: build/varno_w
#     counts   default: 1000 10000
# BENCH_DIR (default /tmp/varno_bench) holds the generated sites; BENCH_KEEP=1
# keeps them afterwards.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
PROGRAM=$(realpath "${1:-$ROOT/build/varno_w}")
shift || true
COUNTS=("$@")
[ ${#COUNTS[@]} -gt 0 ] || COUNTS=(1000 10000)
BENCH_DIR=${BENCH_DIR:-/tmp/varno_bench}
TIME=/usr/bin/time
[ -x "$TIME" ] || { echo "needs GNU time at $TIME" >&2; exit 1; }
[ -x "$PROGRAM" ] || { echo "no program at $PROGRAM" >&2; exit 1; }
PHASES=$(dirname "$PROGRAM")/phases_bench

# One timed run: "wall user sys maxrss_kb exit" on one line.
timed_run() {
  local site=$1 out
  out=$(cd "$site" && env -u DISPLAY -u WAYLAND_DISPLAY "$TIME" -f '%e %U %S %M %x' ./varno_w </dev/null 2>&1 >/dev/null | tail -1)
  echo "$out"
}

report() {
  local label=$1 count=$2 wall user sys rss status
  read -r wall user sys rss status <<<"$3"
  awk -v l="$label" -v n="$count" -v w="$wall" -v u="$user" -v s="$sys" -v m="$rss" -v x="$status" 'BEGIN {
    rate = (w > 0) ? n / w : 0; cpu = u + s; crate = (cpu > 0) ? n / cpu : 0
    printf "%-10s %6d reports  %7.2f s wall  %8.0f reports/s  %7.2f s cpu  %8.0f reports/cpu-s  %7.1f us/report  %6.0f MB peak  exit %s\n",
      l, n, w, rate, cpu, crate, (n > 0 ? cpu * 1e6 / n : 0), m / 1024, x }'
}

for count in "${COUNTS[@]}"; do
  site="$BENCH_DIR/site_$count"
  rm -rf "$site"
  mkdir -p "$site/www/configs"
  cp "$PROGRAM" "$site/varno_w"
  cp -r "$ROOT/data/templates" "$site/templates"
  cp -r "$ROOT/data/varno_BASE" "$site/varno_BASE"
  cp -r "$ROOT/data/www/images" "$site/www/images"
  "$ROOT/tools/demo.sh" --write-ini "$site"
  python3 "$ROOT/tools/make_bench_reports.py" --count "$count" --out "$site/input" --seed 1 >/dev/null
  sync

  report full "$count" "$(timed_run "$site")"
  pages=$(find "$site/www/configs" -name '*.htm' | wc -l)
  report no-change "$count" "$(timed_run "$site")"
  one=$(find "$site/input" -type f | sort | sed -n "$((count / 2 + 1))p")
  sed -i 's/^Memory_in_Mb=.*/Memory_in_Mb=65536\r/' "$one"
  report one-change "$count" "$(timed_run "$site")"
  # The same report collected again: a new record date, which the sort,
  # summary and software pages show.
  sed -i 's/^Record_Date=.*/Record_Date=15.12.2026\r/' "$one"
  report one-date "$count" "$(timed_run "$site")"
  echo "           $pages pages in $site/www/configs"
  [ -f "$site/varno_w.db" ] && echo "           database $(du -k "$site/varno_w.db" | cut -f1) KB ($(stat -c %s "$site/varno_w.db") bytes)"
  if [ -x "$PHASES" ]; then
    VARNO_BENCH_SITE=$site "$PHASES" --benchmark_format=console 2>/dev/null | grep -o 'pages_cpu_s.*' |
      awk -v count="$count" '{ for (i = 1; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] }
             printf "phases     %6d reports  pass %.2f s cpu  list pages %.2f s cpu  = %.0f%% of the pass\n",
               count, v["pass_cpu_s"], v["pages_cpu_s"], 100 * v["pages_share_of_pass"] }'
  fi
  [ "${BENCH_KEEP:-0}" = 1 ] || rm -rf "$site"
done
