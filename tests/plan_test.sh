#!/usr/bin/env bash
# The run rebuilds exactly what an edit reaches, and `--check` says so
# beforehand: a colour in the settings and a line of a computer page's
# template reach every computer page in one run; a day reaches the pages
# that show ages; NOSOFT leaves the software outputs as they were; the
# software's exports stay for a new date and follow a new program; a file
# the program never wrote is never removed; temporaries of a killed run go;
# a report that cannot be read for a run keeps its place and is read next
# run; the log of a run with page workers ends where a run without them
# would; the last report gone leaves no list page naming it.
# Arguments: path of build/varno_w, source folder.
set -u
BIN=${1:?path of varno_w}
SRC=${2:?source folder}
[ -x "$BIN" ] || { echo "no program at $BIN"; exit 1; }
WORK=$(mktemp -d)
chmod 755 "$WORK"
trap 'rm -rf "$WORK"' EXIT
. "$(dirname "$0")/site_support.sh"

enable_log() { printf '[HIDDEN]\r\nTestMode=1\r\n\r\n' >>"$1/varno_w.ini"; }
last_log() { tr -d '\r' <"$1/varno_w.log" | awk '/--- LOG File is open/ { n = 0 } { run[n++] = $0 } END { for (i = 0; i < n; i++) print run[i] }'; }

# The computer pages of a site (the reports' pages), one name a line.
computer_pages() {
  (cd "$1/input" && for f in *; do [ -f "../www/configs/$f.htm" ] && echo "$f.htm"; done) | sort
}
# The files of the configs folder whose time is newer than the marker file.
written_since() { (cd "$1/www/configs" && find . -type f -newer "$2" -printf '%P\n' | sort); }
mark() { touch "$WORK/mark"; sleep 0.01; }

SITE="$WORK/demo"
make_site "$SITE"
cp -p "$SRC"/data/demo/input/* "$SITE/input/"
enable_log "$SITE"
run_site "$SITE"
[ "$RC" = 0 ] || fail "first run: exit $RC: $ERR"
PAGES=$(computer_pages "$SITE")
NPAGES=$(wc -l <<<"$PAGES")
[ "$NPAGES" -gt 10 ] || fail "first run: only $NPAGES computer pages"

# ---- a colour of the settings: every computer page, foretold ---------------------
sed -i 's/^matraz_1=.*/matraz_1=FFEEDD\r/' "$SITE/varno_w.ini"
(cd "$SITE" && ./varno_w --check --all >"$WORK/check.out" 2>&1) || fail "colour: --check failed: $(cat "$WORK/check.out")"
predicted=$(sed -n 's/^ \{20\}\([^ ].*\)$/\1.htm/p' "$WORK/check.out" | sort)
[ "$predicted" = "$PAGES" ] || fail "colour: --check did not foretell every computer page: $(diff <(echo "$predicted") <(echo "$PAGES"))"
grep -q "convert .*: \[COLORS\] in the settings changed" "$WORK/check.out" || fail "colour: --check gave no reason: $(cat "$WORK/check.out")"
mark
run_site "$SITE"
[ "$(written_since "$SITE" "$WORK/mark" | grep -c -F -x -f <(echo "$PAGES"))" = "$NPAGES" ] ||
  fail "colour: not every computer page was written"
[ "$(grep -l -c 'FFEEDD' "$SITE"/www/configs/*.htm | wc -l)" -ge "$NPAGES" ] || fail "colour: pages without the new colour"
last_log "$SITE" | grep -q 'Plan: convert .*\[COLORS\] in the settings changed' || fail "colour: the log gives no reason"

# ---- a line of sh_end.txt: every computer page -------------------------------------
printf '<p>A line of the admins</p>\r\n' >>"$SITE/templates/sh_end.txt"
run_site "$SITE"
[ "$(grep -l 'A line of the admins' "$SITE"/www/configs/*.htm | wc -l)" = "$NPAGES" ] ||
  fail "template: the line is not on every computer page"
last_log "$SITE" | grep -q 'Plan: convert .*the template sh_end.txt changed' || fail "template: the log gives no reason"
last_log "$SITE" | grep -q 'Plan: rebuild the sort' && fail "template: the list pages were rebuilt for a computer page's template"

# ---- nothing changed: nothing to do, and --check agrees ----------------------------------
(cd "$SITE" && ./varno_w --check >"$WORK/check.out" 2>&1)
grep -q 'the plan: *nothing to build' "$WORK/check.out" || fail "unchanged: --check: $(cat "$WORK/check.out")"
mark
run_site "$SITE"
[ -z "$(written_since "$SITE" "$WORK/mark")" ] || fail "unchanged: written: $(written_since "$SITE" "$WORK/mark")"

# ---- the day: a report of today stops reporting 60 days later ---------------------
if command -v faketime >/dev/null; then
  today=$(date +%-d.%-m.%Y)
  sed -i "s/^Record_Date=.*/Record_Date=$today\r/" "$SITE/input/BUH-01"
  run_site "$SITE"
  tr -d '\r' <"$SITE/www/configs/health.htm" | grep -a "BUH-01.htm" | grep -a -q "<td>$today</td>" &&
    fail "day: a report of today shows as stopped reporting"
  # The clock moves on, the file times do not.
  (cd "$SITE" && at_moved_time '+60d' ./varno_w --check >"$WORK/check.out" 2>&1)
  grep -q 'rebuild the health page: a new day' "$WORK/check.out" || fail "day: --check: $(cat "$WORK/check.out")"
  (cd "$SITE" && at_moved_time '+60d' ./varno_w </dev/null >/dev/null 2>&1) || fail "day: the run failed"
  tr -d '\r' <"$SITE/www/configs/health.htm" | grep -a "BUH-01.htm" | grep -a -q "<td>$today</td><td>60</td>" ||
    fail "day: 60 days later the report is not listed as stopped reporting"
else
  echo "faketime is missing: the case of the day is not run"
fi

# ---- NOSOFT after a changed report: the software outputs as they were ----------
soft_sum() { (cd "$SITE/www/configs" && md5sum software.csv svod7.htm soft/*.htm | md5sum); }
before=$(soft_sum)
sed -i 's/^Current_User_Name=.*/Current_User_Name=somebody-else\r/' "$SITE/input/ENG-02"
run_site "$SITE" NOSOFT
[ "$RC" = 0 ] || fail "NOSOFT: exit $RC: $ERR"
[ "$(soft_sum)" = "$before" ] || fail "NOSOFT: the software outputs changed"
grep -q 'somebody-else' "$SITE/www/configs/computers.csv" || fail "NOSOFT: the exports miss the change"
grep -c . "$SITE/www/configs/software.csv" | grep -q -v '^1$' || fail "NOSOFT: software.csv is empty"

# ---- a file the program never wrote stays -----------------------------------------
echo '<p>the admins own notes</p>' >"$SITE/www/configs/notes.htm"
echo 'a stray file' >"$SITE/input/notes"
run_site "$SITE"
rm "$SITE/input/notes"
run_site "$SITE"
[ -f "$SITE/www/configs/notes.htm" ] || fail "stray: the admin's notes.htm was removed"

# ---- the software's exports: the same programs leave them, a new one or a hand edit not ----
mark
sed -i 's/^Record_Date=.*/Record_Date=01.12.2026\r/' "$SITE/input/ENG-02"
run_site "$SITE"
[ "$RC" = 0 ] || fail "exports: exit $RC: $ERR"
written_since "$SITE" "$WORK/mark" | grep -q '^software\.' && fail "exports: a new date rewrote the software's exports"
written_since "$SITE" "$WORK/mark" | grep -q '^computers\.csv$' || fail "exports: a new date left computers.csv"
sed -i 's/^Win_Soft_4=.*/Win_Soft_4=Planner of the lab 2.0\r/' "$SITE/input/ENG-02"
run_site "$SITE"
grep -a -q 'Planner of the lab 2.0' "$SITE/www/configs/software.csv" || fail "exports: the new program is not in software.csv"
python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); sys.exit(0 if any(b"Planner of the lab 2.0" in z.read(n) for n in z.namelist()) else 1)' \
  "$SITE/www/configs/software.xlsx" || fail "exports: the new program is not in software.xlsx"
echo 'edited by hand' >>"$SITE/www/configs/software.csv"
touch "$SITE/input/ENG-02"
run_site "$SITE"
grep -a -q 'edited by hand' "$SITE/www/configs/software.csv" && fail "exports: a hand edit of software.csv stayed"

# ---- temporaries of a run killed while it wrote title pages ----------------------
: >"$SITE/www/configs/soft/.varno_w.abcdefghijkl.tmp"
: >"$SITE/www/configs/.varno_w.mnopqrstuvwx.tmp"
touch "$SITE/input/BUH-02"
run_site "$SITE"
[ -z "$(find "$SITE/www/configs" -name '.varno_w.*')" ] || fail "temporaries: left: $(find "$SITE/www/configs" -name '.varno_w.*')"

# ---- a report held under a co-user's read lock for one run -------------------------
if command -v python3 >/dev/null; then
  sed -i 's/^Current_User_Name=.*/Current_User_Name=new-user-of-eng-03\r/' "$SITE/input/ENG-03"
  hold_read_lock "$SITE/input/ENG-03"
  run_site "$SITE"
  release_read_lock
  grep -q 'skipped ENG-03: could not be read' <<<"$ERR" || fail "held: not said on stderr: $ERR"
  grep -a -q 'ENG-03.htm' "$SITE/www/configs/sort1.htm" || fail "held: ENG-03 left the list pages"
  grep -a -q 'ENG-03' "$SITE/www/configs/health.htm" || fail "held: not on the health page"
  run_site "$SITE"
  grep -a -q 'new-user-of-eng-03' "$SITE/www/configs/ENG-03.htm" || fail "held: not converted in the next run"
fi

# ---- the log of a run with page workers ends where one without them would -------
STEPS="$WORK/steps"
make_site "$STEPS"
enable_log "$STEPS"
for n in 01 02 03; do sed "s/^Computer_Name=.*/Computer_Name=pc$n\r/" "$SRC/data/demo/input/BUH-01" >"$STEPS/input/pc$n"; done
rm -rf "$STEPS/www/configs"
for i in 1 2 3 4 5; do
  : >"$STEPS/varno_w.log"
  run_site "$STEPS"
  [ "$RC" = 1 ] || fail "steps: exit $RC"
  log=$(last_log "$STEPS")
  grep -q 'Read data from file pc01' <<<"$log" || fail "steps: pc01 was not read"
  grep -q 'Read data from file pc0[23]' <<<"$log" && fail "steps: the log goes on past the failed page: $log"
done

# ---- the last report gone: no list page names it ------------------------------------
LAST="$WORK/last"
make_site "$LAST"
cp -p "$SRC/data/demo/input/BUH-01" "$SRC/data/demo/input/readme.txt" "$LAST/input/"
run_site "$LAST"
grep -a -q 'BUH-01' "$LAST/www/configs/sort1.htm" || fail "last: BUH-01 is not listed at first"
rm "$LAST/input/BUH-01"
run_site "$LAST"
[ -f "$LAST/www/configs/BUH-01.htm" ] && fail "last: the page of the gone report stays"
listing=$(cd "$LAST/www/configs" && grep -a -l 'BUH-01' sort*.htm svod*.htm usvod*.htm health.htm soft.htm search-index.js computers.* software.csv 2>/dev/null)
[ -z "$listing" ] || fail "last: pages still name the gone report: $listing"

[ "$FAILED" = 0 ] && echo "plan test passed"
exit "$FAILED"
