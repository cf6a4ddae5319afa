#!/usr/bin/env bash
# Two builds of the program timed in one sitting, run after run in turn, so
# that a busy machine weighs on both alike; and the floor of each kind of
# run measured beside them: what reading every report and writing every
# output byte once costs the machine (cat and cp), with no program at all.
#
#   bench/compare_bench.sh OLD_PROGRAM NEW_PROGRAM [count] [rounds]
#     count   default 10000 generated reports
#     rounds  default 3: each kind of run this many times per program; the
#             median is printed
#
# Kinds of run: full (a first run over the reports), no-change (nothing
# changed since), one-date (one report collected again: a new record date).
# For each: wall seconds, CPU seconds and peak memory (GNU time), old and new,
# and the floor:
#   full       cat of every report + cp -r of the site's written folder
#   no-change  a stat of every report and every written file (find -printf)
#   one-date   cat of the one report + cp of the files the new run rewrote
# and, as a run must before it records its work as done, the floors of full
# and one-date wait until the copied bytes are on the disk (sync).
# BENCH_DIR (default /tmp/varno_compare) holds the sites.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OLD=$(realpath "${1:?old program}")
NEW=$(realpath "${2:?new program}")
COUNT=${3:-10000}
ROUNDS=${4:-3}
BENCH_DIR=${BENCH_DIR:-/tmp/varno_compare}
TIME=/usr/bin/time
[ -x "$TIME" ] || { echo "needs GNU time at $TIME" >&2; exit 1; }
export LC_ALL=C
unset DISPLAY WAYLAND_DISPLAY

. "$ROOT/bench/bench_site.sh"

# timed DIR COMMAND...: "wall cpu maxrss_mb" of the command run in DIR.
timed() {
  local dir=$1
  shift
  (cd "$dir" && "$TIME" -f '%e %U %S %M' "$@" </dev/null 2>&1 >/dev/null | tail -1) |
    awk '{ printf "%.3f %.3f %.0f\n", $1, $2 + $3, $4 / 1024 }'
}

median() { sort -n | awk '{ v[NR] = $0 } END { print v[int((NR + 1) / 2)] }'; }

# fresh SIDE: the site of one program, every output gone (a first run).
fresh() {
  local side=$1 program=$OLD
  [ "$side" = new ] && program=$NEW
  PROGRAM=$program bench_site "$BENCH_DIR/$side" "$BENCH_DIR/input"
}

mkdir -p "$BENCH_DIR"
rm -rf "$BENCH_DIR/input"
python3 "$ROOT/tools/make_bench_reports.py" --count "$COUNT" --out "$BENCH_DIR/input" --seed 1 >/dev/null
one=$(find "$BENCH_DIR/input" -type f | sort | sed -n "$((COUNT / 2 + 1))p")

declare -A samples
stamp=0
for round in $(seq "$ROUNDS"); do
  for side in old new; do
    fresh "$side"
    sync
    samples[full-$side]+="$(timed "$BENCH_DIR/$side" ./varno_w)"$'\n'
    # Each run starts on a settled disk, as a run from cron does: otherwise
    # it waits for the previous run's bytes still on their way to the disk.
    sync
    samples[no-change-$side]+="$(timed "$BENCH_DIR/$side" ./varno_w)"$'\n'
    # A record date neither site has seen yet.
    stamp=$((stamp + 1))
    sed -i "s/^Record_Date=.*/Record_Date=$((stamp % 28 + 1)).11.2026\r/" "$one"
    sync
    samples[one-date-$side]+="$(timed "$BENCH_DIR/$side" ./varno_w)"$'\n'
  done
  # The floors, on the new program's site as the runs left it.
  rm -rf "$BENCH_DIR/floor_copy"
  sync
  samples[full-floor]+="$(timed "$BENCH_DIR" sh -c "cat input/* >/dev/null && cp -r new/www floor_copy && sync")"$'\n'
  samples[no-change-floor]+="$(timed "$BENCH_DIR" sh -c "find input new/www -printf '%s %T@\n' >/dev/null")"$'\n'
  rewritten=$(find "$BENCH_DIR/new/www" -type f -newer "$one" | wc -l)
  sync
  samples[one-date-floor]+="$(timed "$BENCH_DIR" sh -c "cat '$one' >/dev/null && find new/www -type f -newer '$one' -exec cat {} + >floor_one && sync floor_one")"$'\n'
done

printf '%-10s %-6s %9s %9s %8s\n' run side "wall s" "cpu s" "peak MB"
for kind in full no-change one-date; do
  for side in old new floor; do
    local_wall=$(printf '%s' "${samples[$kind-$side]}" | awk 'NF { print $1 }' | median)
    local_cpu=$(printf '%s' "${samples[$kind-$side]}" | awk 'NF { print $2 }' | median)
    local_mem=$(printf '%s' "${samples[$kind-$side]}" | awk 'NF { print $3 }' | median)
    printf '%-10s %-6s %9s %9s %8s\n' "$kind" "$side" "$local_wall" "$local_cpu" "$local_mem"
  done
done
echo "($COUNT reports, median of $ROUNDS rounds; the one-date floor copies the $rewritten files the new run rewrote)"
[ "${BENCH_KEEP:-0}" = 1 ] || rm -rf "$BENCH_DIR"
