#!/usr/bin/env bash
# What one report, or one co-user, can cost every run is bounded: a report
# whose values blow up in the lists is skipped with its reason (and the run,
# its database and everyone else's history go on); a report that swaps its
# software every run adds a bounded history; the programs of one report,
# the search index and the health page have their bounds; a co-user's read
# lock on the settings file or the database's side files stops no run;
# `--check` shows names as the run's messages do; a row written into the
# database by hand puts no markup into a page. Each case prints what it
# measured. VARNO_SOAK=1 takes the full sizes (10,000 computers, 50 runs);
# the default run takes smaller ones.
# soak: VARNO_SOAK=1
# Arguments: path of build/varno_w, source folder.
set -u
BIN=${1:?path of varno_w}
SRC=${2:?source folder}
[ -x "$BIN" ] || { echo "no program at $BIN"; exit 1; }
command -v python3 >/dev/null || { echo "python3 is missing: the bounds test is not run"; exit 77; }
WORK=$(mktemp -d)
chmod 755 "$WORK"
trap 'rm -rf "$WORK"' EXIT
. "$(dirname "$0")/site_support.sh"
SOAK=${VARNO_SOAK:-0}
TIME=/usr/bin/time
[ -x "$TIME" ] || TIME=""

say() { echo "measured: $*"; }
size_of() { stat -c %s "$1" 2>/dev/null || echo 0; }

# A report of the demo under another name, computer name and MAC address.
demo_copy() {
  local to=$1 name=$2 mac=$3
  sed -e "s/^Computer_Name=.*/Computer_Name=$name\r/" -e "s/^MAC_Addr=.*/MAC_Addr=$mac\r/" \
    "$SRC/data/demo/input/BUH-01" >"$to"
}

# ---- a user name of 21 MB of "|" -------------------------------------------------------
SITE="$WORK/blowup"
make_site "$SITE"
cp -p "$SRC"/data/demo/input/* "$SITE/input/"
run_site "$SITE"
python3 - "$SITE/input/HUGE" "$SRC/data/demo/input/BUH-02" <<'PY'
import sys
data = open(sys.argv[2], "rb").read()
head, sep, tail = data.partition(b"Current_User_Name=")
rest = tail.split(b"\r\n", 1)[1]
open(sys.argv[1], "wb").write(head + sep + b"|" * (21 * 1024 * 1024) + b"\r\n" + rest)
PY
# Another computer changes in the same run: its history must be recorded.
sed -i 's/^Memory_in_Mb=.*/Memory_in_Mb=3072\r/' "$SITE/input/ENG-01"
if [ -n "$TIME" ]; then
  (cd "$SITE" && "$TIME" -f '%e %M' ./varno_w </dev/null >/dev/null 2>"$WORK/blowup.err")
  RC=$?
  read -r wall rss < <(tail -1 "$WORK/blowup.err")
  say "21 MB of '|' in a user name: ${wall} s, peak ${rss} KB"
  [ "$rss" -lt 1500000 ] || fail "blow-up: peak memory $rss KB"
else
  run_site "$SITE"
  printf '%s\n' "$ERR" >"$WORK/blowup.err"
fi
[ "$RC" = 0 ] || fail "blow-up: exit $RC: $(cat "$WORK/blowup.err")"
grep -q "skipped HUGE: a value of \[Info\] Current_User_Name is 21504 KB, past the limit of 4 KB" "$WORK/blowup.err" ||
  fail "blow-up: no reason on stderr: $(head -c 600 "$WORK/blowup.err")"
grep -a -q 'HUGE' "$SITE/www/configs/health.htm" || fail "blow-up: not on the health page"
[ "$(size_of "$SITE/www/configs/health.htm")" -lt 1000000 ] || fail "blow-up: health.htm is $(size_of "$SITE/www/configs/health.htm") bytes"
python3 - "$SITE/varno_w.db" <<'PY' || fail "blow-up: the database did not record the other computer's change"
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
sys.exit(0 if c.execute("select count(*) from events where computer = ? and kind = ?", (b"ENG-01", b"memory")).fetchone()[0] else 1)
PY

# ---- a report that swaps its software every run -----------------------------------
SITE="$WORK/swap"
make_site "$SITE"
demo_copy "$SITE/input/SWAP" SWAP 00E04C000001
demo_copy "$SITE/input/CALM" CALM 00E04C000002
RUNS=10
[ "$SOAK" = 1 ] && RUNS=50
for run in $(seq 1 "$RUNS"); do
  python3 - "$SITE/input/SWAP" "$run" <<'PY'
import sys
path, run = sys.argv[1], int(sys.argv[2])
data = open(path, "rb").read()
head, sep, tail = data.partition(b"[Windows_Soft]\r\n")
rest = b"\r\n" + tail.split(b"\r\n\r\n", 1)[1] if b"\r\n\r\n" in tail else b""
titles = b"".join(b"Win_Soft_%d=Program %d of set %d\r\n" % (i, i, run % 2) for i in range(10000))
open(path, "wb").write(head + sep + titles + rest)
PY
  run_site "$SITE"
  [ "$RC" = 0 ] || { fail "swap: run $run: exit $RC: $ERR"; break; }
done
page=$(size_of "$SITE/www/configs/SWAP.htm")
report=$(size_of "$SITE/input/SWAP")
changes=$(size_of "$SITE/www/configs/changes.htm")
db=$(( $(size_of "$SITE/varno_w.db") + $(size_of "$SITE/varno_w.db-wal") ))
say "after $RUNS swapping runs: SWAP.htm $page bytes (report $report), changes.htm $changes bytes, database $db bytes"
[ "$page" -lt $((16 * report + 1048576)) ] || fail "swap: the page is past its bound"
[ "$changes" -lt 2000000 ] || fail "swap: changes.htm is $changes bytes"
[ "$db" -lt 20000000 ] || fail "swap: the database is $db bytes"
grep -a -q 'more changes' "$SITE/www/configs/changes.htm" || fail "swap: changes.htm does not count what it leaves out"
grep -q 'cut SWAP: 10000 programs, past the limit of 1000' <<<"$ERR$(cat "$SITE/.err")" ||
  grep -a -q 'cut: 10000 programs' "$SITE/www/configs/health.htm" || fail "swap: the cut is not told"

# ---- ten reports of 10,000 titles each -----------------------------------------------
SITE="$WORK/titles"
make_site "$SITE"
for n in 0 1 2 3 4 5 6 7 8 9; do
  demo_copy "$SITE/input/T$n" "T$n" "00E04C0000A$n"
  python3 - "$SITE/input/T$n" "$n" <<'PY'
import sys
path, n = sys.argv[1], int(sys.argv[2])
data = open(path, "rb").read()
head, sep, tail = data.partition(b"[Windows_Soft]\r\n")
rest = b"\r\n" + tail.split(b"\r\n\r\n", 1)[1] if b"\r\n\r\n" in tail else b""
titles = b"".join(b"Win_Soft_%d=Title %d of report %d\r\n" % (i, i, n) for i in range(10000))
open(path, "wb").write(head + sep + titles + rest)
PY
done
run_site "$SITE"
[ "$RC" = 0 ] || fail "titles: exit $RC: $ERR"
files=$(find "$SITE/www/configs" -type f | wc -l)
say "ten reports of 10,000 titles: $files files"
[ "$files" -le 10100 ] || fail "titles: $files files"

# ---- the search index of a 2 MB Cyrillic report ---------------------------------------
SITE="$WORK/search"
make_site "$SITE"
demo_copy "$SITE/input/CYR" CYR 00E04C0000B1
python3 - "$SITE/input/CYR" <<'PY'
import sys
path = sys.argv[1]
data = open(path, "rb").read()
head, sep, tail = data.partition(b"[Windows_Soft]\r\n")
word = "Программа для учёта и отчётности ".encode("cp1251")
titles = b"".join(b"Win_Soft_%d=" % i + word * 60 + b"%d\r\n" % i for i in range(1000))
open(path, "wb").write(head + sep + titles)
PY
run_site "$SITE"
[ "$RC" = 0 ] || fail "search: exit $RC: $ERR"
index=$(size_of "$SITE/www/configs/search-index.js")
say "search index of a $(size_of "$SITE/input/CYR")-byte Cyrillic report: $index bytes"
[ "$index" -lt 500000 ] || fail "search: the index is $index bytes"
head -c 3 "$SITE/www/configs/search-index.js" | od -An -tx1 | grep -q 'ef bb bf' || fail "search: no UTF-8 mark"
grep -q '\\u04' "$SITE/www/configs/search-index.js" && fail "search: letters written as escapes"

# ---- the health page of a fleet that stopped reporting --------------------------------
SITE="$WORK/stale"
make_site "$SITE"
COUNT=2000
[ "$SOAK" = 1 ] && COUNT=10000
make_reports "$SITE" "$COUNT" 5
sed -i 's/^StaleDays=.*//' "$SITE/varno_w.ini"
printf '[HEALTH]\r\nStaleDays=1\r\n\r\n' >>"$SITE/varno_w.ini"
run_site "$SITE"
[ "$RC" = 0 ] || fail "stale: exit $RC: $ERR"
health=$(size_of "$SITE/www/configs/health.htm")
say "health.htm of $COUNT computers that stopped reporting: $health bytes"
[ "$health" -lt 5000000 ] || fail "stale: health.htm is $health bytes"
grep -a -q 'more: every one is in' "$SITE/www/configs/health.htm" || fail "stale: the rows left out are not counted"

# ---- a co-user's read lock on the settings file and on the database's side file ----
SITE="$WORK/locks"
make_site "$SITE"
cp -p "$SRC"/data/demo/input/* "$SITE/input/"
run_site "$SITE"
hold_read_lock "$SITE/varno_w.ini"
touch "$SITE/input/BUH-01"
run_site "$SITE"
release_read_lock
say "a read lock on varno_w.ini: exit $RC"
[ "$RC" = 0 ] || fail "settings lock: exit $RC: $ERR"
for side in varno_w.db varno_w.db-wal varno_w.db-shm; do
  [ -e "$SITE/$side" ] || continue
  mode=$(stat -c %a "$SITE/$side")
  [ "$mode" = 600 ] || fail "database: $side has mode $mode"
done
: >"$SITE/varno_w.db-shm"
chmod 600 "$SITE/varno_w.db-shm"
hold_read_lock "$SITE/varno_w.db-shm"
touch "$SITE/input/BUH-01"
start=$(date +%s%N)
run_site "$SITE"
took=$(( ($(date +%s%N) - start) / 1000000 ))
release_read_lock
say "a read lock on varno_w.db-shm: exit $RC after $took ms"
[ "$RC" = 0 ] || fail "shm lock: exit $RC: $ERR"

# ---- --check shows a hostile name as the run's messages do ---------------------------
name=$'evil\n\e[2Jvarno_w --check: a run would work'
cp "$SRC/data/demo/input/readme.txt" "$SITE/input/$name"
(cd "$SITE" && ./varno_w --check >"$WORK/check.out" 2>&1)
forged=$(grep -c '^varno_w --check: a run would work' "$WORK/check.out")
say "--check with a hostile name: $forged line(s) begin as the verdict"
[ "$forged" = 1 ] || fail "check: a name forged a line: $(cat -v "$WORK/check.out")"
grep -q $'\e' "$WORK/check.out" && fail "check: an escape sequence reached the terminal"
rm -f "$SITE/input/$name"

# ---- a row written into the database by hand ---------------------------------------------
python3 - "$SITE/varno_w.db" <<'PY' || fail "crafted row: could not write it"
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
row = c.execute("select name, lines from reports where name = ?", (b"ENG-02",)).fetchone()
# The record keeps lengths: the markup takes the place of as many bytes.
markup = b"<script>alert(1)</script>"
at = row[1].find(b"IP: ")
lines = row[1][:at] + markup + row[1][at + len(markup):]
c.execute("update reports set lines = ? where name = ?", (lines, b"ENG-02"))
c.commit()
PY
touch "$SITE/input/BUH-01"
run_site "$SITE"
grep -a -q '<script>alert' "$SITE/www/configs/sort1.htm" && fail "crafted row: the markup reached sort1.htm"
markup=clean
grep -a -q '<script>alert' "$SITE/www/configs/sort1.htm" && markup="holds the markup"
say "a crafted row: $(grep -c 'hold what no report gives' <<<"$ERR") warning(s), sort1.htm $markup"

[ "$FAILED" = 0 ] && echo "bounds test passed"
exit "$FAILED"
