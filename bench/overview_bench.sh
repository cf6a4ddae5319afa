#!/usr/bin/env bash
# What the fleet at a glance adds to a run, at COUNT generated reports whose
# database holds a year of the fleet's counts: licences and watch lists over
# every software title, the alerts' findings and a notify command, the
# overview with its charts and licenses.csv.
#
# Two sites over the same reports: "glance" with [LICENSES], [WATCH] and
# [NOTIFY] set, and "plain" without them and without the overview's
# templates (a site as it was before). Each is converted once; glance's
# database then gets 365 earlier days of counts. The run measured is the
# one of a new day, as every site has once a day (the record is set back a
# day): health, changes, exports and overview are made again from the
# database's lines.
#
# Prints the size of overview.htm, the wall time of the new day's run on
# both sites (the best of RUNS), and, with valgrind, the instructions the
# glance-only functions take in glance's run: the same count however busy
# the machine is.
#
#   bench/overview_bench.sh [program] [count]   (defaults: build/varno_w, 10000)
# BENCH_DIR (default /tmp/varno_bench) holds the sites; BENCH_KEEP=1 keeps
# them; RUNS (default 3); CALLGRIND=0 leaves the instruction count out;
# GLANCE_INI names a file of [LICENSES] and [WATCH] lines to use instead of
# the broad ones below.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
PROGRAM=$(realpath "${1:-$ROOT/build/varno_w}")
COUNT=${2:-10000}
RUNS=${RUNS:-3}
BENCH_DIR=${BENCH_DIR:-/tmp/varno_bench}
[ -x "$PROGRAM" ] || { echo "no program at $PROGRAM" >&2; exit 1; }
INPUT="$BENCH_DIR/glance_input"

. "$ROOT/bench/bench_site.sh"
make_site() {
  rm -rf "$1".*
  bench_site "$1" "$INPUT"
}

run() { (cd "$1" && env -u DISPLAY -u WAYLAND_DISPLAY "${@:2}" ./varno_w </dev/null >/dev/null 2>"$1.err"); }

# new_day SITE: the record set back a day, so the next run is a new day's.
new_day() {
  local today yesterday
  today=$(date +%F)
  yesterday=$(date -d yesterday +%F)
  sed -i "s/\tday\t$today\$/\tday\t$yesterday/" "$1/varno_w.manifest"
}

seconds() {
  local start end
  start=$(date +%s.%N)
  "$@"
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f\n", b - a }'
}

best_new_day_run() {
  local site=$1 best="" t
  for _ in $(seq "$RUNS"); do
    new_day "$site"
    t=$(seconds run "$site")
    best=$(awk -v a="$best" -v b="$t" 'BEGIN { print (a == "" || b < a) ? b : a }')
  done
  echo "$best"
}

mkdir -p "$BENCH_DIR"
rm -rf "$INPUT"
python3 "$ROOT/tools/make_bench_reports.py" --count "$COUNT" --out "$INPUT" --seed 1 >/dev/null

glance="$BENCH_DIR/glance"
plain="$BENCH_DIR/plain"
make_site "$glance"
make_site "$plain"
rm -f "$plain"/templates/sh_overview*.txt
if [ -n "${GLANCE_INI:-}" ]; then
  cat "$GLANCE_INI" >>"$glance/varno_w.ini"
else
  # Broad patterns: most computers count against a licence, and half of
  # them miss a required title (some 20,000 findings at 10,000 reports).
  printf '[LICENSES]\r\nSkype*=100\r\nOracle*=500\r\n*Anti-Virus*=1000\r\nMicrosoft Office*=5000\r\n\r\n' >>"$glance/varno_w.ini"
  printf '[WATCH]\r\nRequired=Kaspersky*;*Anti-Virus*\r\nForbidden=*Messenger*;Mozilla*\r\n\r\n' >>"$glance/varno_w.ini"
fi
printf '[NOTIFY]\r\nCommand=cat >/dev/null\r\n\r\n' >>"$glance/varno_w.ini"
run "$glance"
run "$plain"

# A year of counts before today, drifting back from today's.
python3 - "$glance/varno_w.db" <<'PY'
import datetime, random, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
today = datetime.date.today()
rows = db.execute("SELECT key, value FROM day_counts WHERE day = ?", (today.isoformat().encode(),)).fetchall()
rng = random.Random(1)
for back in range(1, 366):
    day = (today - datetime.timedelta(days=back)).isoformat().encode()
    for key, value in rows:
        db.execute("INSERT OR REPLACE INTO day_counts(day, key, value) VALUES(?, ?, ?)",
                   (day, key, max(0, round(value * (1 - back / 900) + rng.uniform(-0.02, 0.02) * value))))
db.commit()
print(f"database: {len(rows)} counts a day, {db.execute('SELECT count(*) FROM day_counts').fetchone()[0]} in all")
PY

echo "reports: $COUNT"
echo "new day's run, best of $RUNS: glance $(best_new_day_run "$glance") s, plain $(best_new_day_run "$plain") s"
echo "overview.htm: $(stat -c %s "$glance/www/configs/overview.htm") bytes, $(grep -o '<svg' "$glance/www/configs/overview.htm" | wc -l) charts;" \
  "licenses.csv: $(stat -c %s "$glance/www/configs/licenses.csv") bytes; health.htm: $(stat -c %s "$glance/www/configs/health.htm") bytes" \
  "(plain: $(stat -c %s "$plain/www/configs/health.htm"))"

if [ "${CALLGRIND:-1}" = 1 ] && command -v valgrind >/dev/null && command -v callgrind_annotate >/dev/null; then
  new_day "$glance"
  (cd "$glance" && env -u DISPLAY -u WAYLAND_DISPLAY taskset -c 0 valgrind --tool=callgrind \
    --callgrind-out-file="$glance.callgrind" ./varno_w </dev/null >/dev/null 2>"$glance.valgrind")
  total=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$glance.valgrind")
  added=0
  for fn in 'TLicenseBook::TLicenseBook' 'FindWatchFindings' 'ListFindings' 'NotifyFindings' 'CountFleet' \
    'TRunMemory::DayCounts' 'WriteOverviewPage' 'WriteLicensesCsv'; do
    n=$(callgrind_part "$glance.callgrind" "$fn")
    printf '  %-30s %14s instructions\n' "$fn" "$n"
    added=$((added + n))
  done
  awk -v a="$added" -v t="$total" 'BEGIN { printf "new day'\''s run: %.0f instructions, of them %.0f (%.1f%%) the glance'\''s own\n", t, a, 100 * a / t }'
fi
[ "${BENCH_KEEP:-0}" = 1 ] || rm -rf "$glance" "$plain" "$glance".* "$plain".* "$INPUT"
