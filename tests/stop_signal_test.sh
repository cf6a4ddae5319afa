#!/usr/bin/env bash
# A run told to stop (SIGTERM, SIGINT, SIGHUP) ends cleanly at any moment:
# exit status 128 + the signal, a message, no temporary file left, the state
# file as it was; the next run completes the site. A run that was killed
# outright leaves temporary files that the next run removes. A file size
# limit fails the write like a full disk instead of killing the program.
# The default run stops a run of 150 reports at 6 moments, two for each
# signal; the soak form stops one of 2,000 reports at 20 moments:
# soak: STOP_TEST_REPORTS=2000 STOP_TEST_MOMENTS=20
# Arguments: path of build/varno_w, source folder.
set -u
BIN=${1:?path of varno_w}
SRC=${2:?source folder}
[ -x "$BIN" ] || { echo "no program at $BIN"; exit 1; }
command -v python3 >/dev/null || { echo "skipped: python3 is missing"; exit 77; }
WORK=$(mktemp -d)
PIDS=()
cleanup() {
  local p
  for p in "${PIDS[@]}"; do kill -KILL "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
. "$(dirname "$0")/site_support.sh"

REPORTS=${STOP_TEST_REPORTS:-150}
MOMENTS=${STOP_TEST_MOMENTS:-6}
SIGNALS=(TERM INT HUP)

temporaries() { find "$1" -name '.varno_w.*.tmp' | wc -l; }

# ---- the site of one uninterrupted run -----------------------------------------
make_site "$WORK/ref"
make_reports "$WORK/ref" "$REPORTS"
run_site "$WORK/ref"
[ "$RC" = 0 ] || { echo "FAIL: reference run ended with $RC: $ERR"; exit 1; }
REFERENCE=$(site_digest "$WORK/ref")
FULL_BYTES=$(du -sb "$WORK/ref/www/configs" | cut -f1)

SITE="$WORK/site"
make_site "$SITE"
copy_reports "$WORK/ref" "$SITE"

# ---- a stop at many moments of a full run ----------------------------------------
# Each stop comes once the run has written a share of a full run's pages;
# the state file must be the one before the run, whatever was written.
stopped=0
for i in $(seq "$MOMENTS"); do
  signal=${SIGNALS[i % 3]}
  expected=$((128 + $(kill -l "$signal")))
  touch "$SITE"/input/*  # every report changed: a full run
  state=$(cat "$SITE/varno_w.files" 2>/dev/null)
  share=$(((i * 97) % 95 + 2))
  (cd "$SITE" && exec ./varno_w </dev/null >/dev/null 2>"$WORK/stop.err") &
  pid=$!
  PIDS+=("$pid")
  wait_for 120 "the run to write $share% of the pages" bytes_written_at_least "$pid" $((FULL_BYTES * share / 100))
  kill -"$signal" "$pid" 2>/dev/null
  wait "$pid"
  rc=$?
  if [ "$rc" = 0 ]; then continue; fi  # it ended before the signal came
  stopped=$((stopped + 1))
  [ "$rc" = "$expected" ] || fail "stop $i (SIG$signal at $share%): exit $rc, expected $expected: $(cat "$WORK/stop.err")"
  grep -q "Stopped by SIG$signal" "$WORK/stop.err" || fail "stop $i: it said: $(cat "$WORK/stop.err")"
  [ "$(temporaries "$SITE")" = 0 ] || fail "stop $i: temporary files left: $(find "$SITE" -name '.varno_w.*.tmp')"
  [ "$(cat "$SITE/varno_w.files" 2>/dev/null)" = "$state" ] || fail "stop $i: the state file changed"
  [ "$(cut_pages "$SITE")" = 0 ] || fail "stop $i: pages cut short"
done
[ "$stopped" -ge $((MOMENTS / 2)) ] || fail "only $stopped of $MOMENTS runs were stopped before they ended"
echo "$stopped of $MOMENTS runs stopped in the middle"
run_site "$SITE"
[ "$RC" = 0 ] || fail "the run after the stops ended with $RC: $ERR"
[ "$(site_digest "$SITE")" = "$REFERENCE" ] || fail "the run after the stops did not complete the site"

# ---- a killed run's temporary files go with the next run ---------------------------
printf 'half a page' >"$SITE/www/configs/.varno_w.0123456789ab.tmp"
printf 'half a state' >"$SITE/.varno_w.abcdefghijkl.tmp"
printf 'not ours' >"$SITE/www/configs/.something.tmp"
touch "$SITE/input/$(ls "$SITE/input" | head -n1)"
run_site "$SITE"
[ "$RC" = 0 ] || fail "the run after a kill ended with $RC: $ERR"
[ "$(temporaries "$SITE")" = 0 ] || fail "a killed run's temporary files stayed"
[ -f "$SITE/www/configs/.something.tmp" ] || fail "a file of someone else's was removed"

# ---- a file size limit fails like a full disk ---------------------------------------
touch "$SITE"/input/*
state=$(cat "$SITE/varno_w.files")
status=0
(cd "$SITE" && ulimit -f 64 && exec ./varno_w </dev/null >/dev/null 2>"$WORK/fsize.err") || status=$?
[ "$status" = 1 ] || fail "file size limit: exit $status, expected 1: $(cat "$WORK/fsize.err")"
grep -q "Cannot create file" "$WORK/fsize.err" || fail "file size limit said: $(cat "$WORK/fsize.err")"
[ "$(temporaries "$SITE")" = 0 ] || fail "file size limit: temporary files left"
[ "$(cat "$SITE/varno_w.files")" = "$state" ] || fail "file size limit: the state file changed"

exit "$FAILED"
