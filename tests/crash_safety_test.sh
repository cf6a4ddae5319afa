#!/usr/bin/env bash
# The real program killed (SIGKILL) at random moments of its run: no page,
# state file or settings file is ever seen partial, and a run to the end
# afterwards leaves the site an uninterrupted run leaves. Temporary files
# that a killed write leaves behind are hidden; later runs ignore them and
# add none of their own.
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

REPORTS=200
KILLS=6
SEED=${CRASH_SEED:-$$}
RANDOM=$SEED
echo "kill delays drawn with seed $SEED (set CRASH_SEED to repeat)"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# ---- the site of one uninterrupted run, and how long that run takes ----------
make_site "$WORK/ref"
make_reports "$WORK/ref" "$REPORTS"
start=$(now_ms)
run_site "$WORK/ref"
RUN_MS=$(($(now_ms) - start))
[ "$RC" = 0 ] || { echo "FAIL: reference run ended with $RC: $ERR"; exit 1; }
REFERENCE=$(site_digest "$WORK/ref")
echo "an uninterrupted run takes ${RUN_MS} ms"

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

# ---- runs killed at random moments ------------------------------------------------
for round in $(seq 1 "$KILLS"); do
  # Half-way through, every report changes, so later runs also meet a state
  # file that says some pages are done.
  [ "$round" = $((KILLS / 2 + 1)) ] && touch "$SITE"/input/*
  delay_ms=$((RUN_MS * (5 + RANDOM % 90) / 100))
  (cd "$SITE" && exec ./varno_w </dev/null >/dev/null 2>&1) &
  pid=$!
  sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  [ "$(cut_pages "$SITE")" = 0 ] || fail "round $round: a page was cut short by the kill at ${delay_ms} ms"
  state_complete "$SITE/varno_w.files" || fail "round $round: state file cut short after the kill at ${delay_ms} ms"
done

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

exit $FAILED
