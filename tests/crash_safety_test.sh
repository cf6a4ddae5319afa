#!/usr/bin/env bash
# The real program killed (SIGKILL) at random points of its run: no page,
# state file or settings file is ever seen partial, and a run to the end
# afterwards leaves the site an uninterrupted run leaves. Temporary files
# that a killed write leaves behind are hidden; later runs ignore them and
# add none of their own. The runs keep their database: after reports
# changed, runs killed at random points (and one that ended between the
# database's commit and the state file) leave, once a run ends, the history
# of an uninterrupted run: no event lost, none twice. The default run kills
# runs over 60 reports 4 times and those of the changes twice; the soak
# form over 200 reports 6 and 3 times:
# soak: CRASH_TEST_REPORTS=200 CRASH_TEST_KILLS=6 CRASH_TEST_HISTORY_KILLS=3
# Arguments: path of build/varno_w, source folder.
set -u
BIN=${1:?path of varno_w}
SRC=${2:?source folder}
[ -x "$BIN" ] || { echo "no program at $BIN"; exit 1; }
WORK=$(mktemp -d)
WATCHER=
cleanup() {
  [ -n "$WATCHER" ] && kill "$WATCHER" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
. "$(dirname "$0")/site_support.sh"

REPORTS=${CRASH_TEST_REPORTS:-60}
KILLS=${CRASH_TEST_KILLS:-4}
SEED=${CRASH_SEED:-$$}
RANDOM=$SEED
echo "kill points drawn with seed $SEED (set CRASH_SEED to repeat)"

# ---- the site of one uninterrupted run, and how much that run writes ---------
# A point of a run is told by the bytes it has written so far (its pages and
# state file, all threads together), not by the time since it started: on a
# busy machine the same time is a different point of the run, or after it.
make_site "$WORK/ref"
make_reports "$WORK/ref" "$REPORTS"
run_site "$WORK/ref"
[ "$RC" = 0 ] || { echo "FAIL: reference run ended with $RC: $ERR"; exit 1; }
REFERENCE=$(site_digest "$WORK/ref")
RUN_BYTES=$(cat "$WORK/ref"/www/configs/*.htm "$WORK/ref/varno_w.files" | wc -c)
echo "an uninterrupted run writes ${RUN_BYTES} bytes"

SITE=$(cd "$(mktemp -d "$WORK/site.XXXX")" && pwd -P)
make_site "$SITE"
copy_reports "$WORK/ref" "$SITE"
SETTINGS=$(md5sum <"$SITE/varno_w.ini")

# Every file the runs write, checked over and over while they run: each page
# ends with the templates' last line, the state file is a whole document.
# A file is replaced by renaming a new one over it, so a reader sees the
# old or the new file, never a part; a write in place would show here.
watch_site() {
  local bad
  while :; do
    [ "$(cut_pages "$SITE")" = 0 ] || echo "a page was seen cut short" >>"$WORK/torn"
    state_complete "$SITE/varno_w.files" || echo "the state file was seen cut short" >>"$WORK/torn"
    [ "$(md5sum <"$SITE/varno_w.ini")" = "$SETTINGS" ] || echo "the settings file changed" >>"$WORK/torn"
  done
}
watch_site &
WATCHER=$!

hidden_files() { find "$SITE" -name '.*.tmp' | wc -l; }

# kill_runs SITE_BYTES ROUNDS WHAT: runs of the site killed at random points,
# each once it has written a share of SITE_BYTES drawn at random; a run that
# ended by itself gets its reports touched ("all") or nothing ("changed":
# the state file then says the work is done, and no run is left to kill).
kill_runs() {
  local bytes=$1 kills=$2 what=$3 round=0 attempt=0 attempts=$(($2 * 3)) percent kill_at pid where reached status
  while [ "$round" -lt "$kills" ]; do
    attempt=$((attempt + 1))
    [ "$attempt" -le "$attempts" ] || { fail "only $round of $kills kills landed during a run in $attempts runs"; break; }
    # Half-way through, every report changes, so later runs also meet a state
    # file that says some pages are done.
    [ "$what" = all ] && [ "$round" = $((kills / 2)) ] && [ -z "${TOUCHED:-}" ] && touch "$SITE"/input/* && TOUCHED=1
    percent=$((5 + RANDOM % 90))
    kill_at=$((bytes * percent / 100))
    (cd "$SITE" && exec ./varno_w </dev/null >/dev/null 2>&1) &
    pid=$!
    where="the kill after $kill_at bytes ($percent %)"
    reached=1
    wait_for 120 "the run to write $kill_at bytes" bytes_written_at_least "$pid" "$kill_at" >"$WORK/wait" || reached=0
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    status=$?
    if [ "$status" = 0 ]; then
      echo "attempt $attempt: the run ended by itself before $where could land"
      [ "$what" = all ] || break
      touch "$SITE"/input/*
      continue
    fi
    if [ "$reached" = 0 ] || [ "$status" != $((128 + 9)) ]; then
      fail "attempt $attempt: $(cat "$WORK/wait") (the run ended with $status)"
      continue
    fi
    round=$((round + 1))
    [ "$(cut_pages "$SITE")" = 0 ] || fail "round $round: a page was cut short by $where"
    state_complete "$SITE/varno_w.files" || fail "round $round: state file cut short by $where"
  done
}

# ---- runs killed at random points ---------------------------------------------------
# Each run converts every report (a killed run leaves the state file as it
# was) and is killed once it has written a share of an uninterrupted run's
# bytes drawn at random. A run that ended before the kill took effect is
# not counted: the reports are touched so that the next run has all to do
# again, and another point is drawn.
kill_runs "$RUN_BYTES" "$KILLS" all

kill "$WATCHER" 2>/dev/null
wait "$WATCHER" 2>/dev/null
WATCHER=
[ -s "$WORK/torn" ] && fail "while the runs were killed: $(sort -u "$WORK/torn" | tr '\n' ';')"

# ---- a run to the end ---------------------------------------------------------------
left=$(hidden_files)
run_site "$SITE"
[ "$RC" = 0 ] || fail "the run after the kills ended with $RC: $ERR"
[ "$(site_digest "$SITE")" = "$REFERENCE" ] || fail "the site differs from an uninterrupted run's"
[ "$(hidden_files)" -le "$left" ] || fail "the run to the end left temporary files"
[ "$(md5sum <"$SITE/varno_w.ini")" = "$SETTINGS" ] || fail "the settings file changed"
echo "temporary files left by the kills: $left"

# The state file says everything is done: the next run writes nothing.
before=$(site_snapshot "$SITE")
run_site "$SITE"
[ "$RC" = 0 ] || fail "the run after that ended with $RC: $ERR"
[ "$(site_snapshot "$SITE")" = "$before" ] || fail "a run over the finished site wrote again"

# ---- history through the kills -----------------------------------------------------
# Five reports change (more memory, their last program gone); a second site
# with the same reports, pages, state file and database converts them
# without interruption. Its pages, changes.htm and the computer pages with
# their changes among them, are what the killed runs must end with.
make_site "$WORK/ref2"
copy_reports "$SITE" "$WORK/ref2"
cp -rp "$SITE"/www/configs/. "$WORK/ref2/www/configs/"
cp -p "$SITE"/varno_w.files "$SITE"/varno_w.db "$WORK/ref2/"
for report in $(ls "$SITE"/input | head -n 5); do
  file="$SITE/input/$report"
  last=$(grep -a -o '^Win_Soft_[0-9]*' "$file" | sort -t_ -k3 -n | tail -1)
  sed -i -e 's/^Memory_in_Mb=.*/Memory_in_Mb=98304\r/' -e "/^$last=/d" "$file"
  cp -p "$file" "$WORK/ref2/input/"
done
: >"$WORK/mark"
sleep 0.01
run_site "$WORK/ref2"
[ "$RC" = 0 ] || fail "the reference run of the changes ended with $RC: $ERR"
REFERENCE2=$(site_digest "$WORK/ref2")
[ "$(grep -a -c "Memory, MB" "$WORK/ref2/www/configs/changes.htm")" = 5 ] || fail "the reference run found no changes"
CHANGE_BYTES=$(find "$WORK/ref2/www" "$WORK/ref2/varno_w.files" -newer "$WORK/mark" -type f -printf '%s\n' | awk '{ n += $1 } END { print n }')

HISTORY_KILLS=${CRASH_TEST_HISTORY_KILLS:-2}
kill_runs "$CHANGE_BYTES" "$HISTORY_KILLS" changed
run_site "$SITE"
[ "$RC" = 0 ] || fail "the run after the kills of the changes ended with $RC: $ERR"
[ "$(site_digest "$SITE")" = "$REFERENCE2" ] || fail "the history differs from an uninterrupted run's"

# A run that ended after its database commit and before the state file:
# the next run does its work again, without a second event.
for report in $(ls "$SITE"/input | head -n 5); do touch "$SITE/input/$report"; done
cp -p "$SITE/varno_w.files" "$WORK/state.before"
run_site "$SITE"
cp -p "$WORK/state.before" "$SITE/varno_w.files"
run_site "$SITE"
[ "$RC" = 0 ] || fail "the run after a lost state file ended with $RC: $ERR"
[ "$(site_digest "$SITE")" = "$REFERENCE2" ] || fail "a run after the database's commit made events twice"

exit $FAILED
