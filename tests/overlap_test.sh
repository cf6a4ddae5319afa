#!/usr/bin/env bash
# Two runs of the real program on one site at once: one converts, the other
# ends through the last-resort handler (exit 1, "Cannot open file" and the
# state file's path) without writing anything, as for a state file held by
# another program. The default run's site has 60 reports, the soak form's 200:
# soak: OVERLAP_TEST_REPORTS=200
# Arguments: path of build/varno_w, source folder.
set -u
BIN=${1:?path of varno_w}
SRC=${2:?source folder}
[ -x "$BIN" ] || { echo "no program at $BIN"; exit 1; }
WORK=$(mktemp -d)
PIDS=()
cleanup() {
  local p
  for p in "${PIDS[@]}"; do kill -CONT "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
. "$(dirname "$0")/site_support.sh"

REPORTS=${OVERLAP_TEST_REPORTS:-60}

# The run that failed must say why, name the state file and have written
# nothing (checked by the caller).
check_loser() {
  local what=$1 rc=$2 err=$3 site=$4
  [ "$rc" = 1 ] || fail "$what: the second run ended with $rc, expected 1"
  case "$err" in
    *"Cannot open file $site/varno_w.files: another run of varno_w holds it"*) ;;
    *) fail "$what: the second run said: $err" ;;
  esac
}

# The site after the overlap, once another run completed it, is the site of
# one uninterrupted run.
check_completes() {
  local what=$1 site=$2
  run_site "$site"
  [ "$RC" = 0 ] || fail "$what: the run after the overlap ended with $RC: $ERR"
  [ "$(site_digest "$site")" = "$REFERENCE" ] || fail "$what: the site differs from an uninterrupted run's"
}

# ---- the site of one uninterrupted run ----------------------------------------
make_site "$WORK/ref"
make_reports "$WORK/ref" "$REPORTS"
run_site "$WORK/ref"
[ "$RC" = 0 ] || { echo "FAIL: reference run ended with $RC: $ERR"; exit 1; }
REFERENCE=$(site_digest "$WORK/ref")

# ---- 1. the second run meets a run that holds the state file -------------------
# The first run is stopped once it holds the run (the flock on varno_w.lock,
# which it takes before it reads or writes anything) and the stop has taken
# effect in every thread; only then is the site recorded, so nothing the
# first run does afterwards can count against the second run.
SITE=$(cd "$(mktemp -d "$WORK/held.XXXX")" && pwd -P)
make_site "$SITE"
copy_reports "$WORK/ref" "$SITE"
(cd "$SITE" && exec ./varno_w </dev/null >/dev/null 2>"$SITE/.err_first") &
FIRST=$!
PIDS+=("$FIRST")
if wait_for 60 "the first run to hold the run (its lock in /proc/locks)" \
  flock_held "$SITE/varno_w.lock" "$FIRST" &&
  stop_process "$FIRST" "the first run"; then
  before=$(site_snapshot "$SITE")
  run_site "$SITE"
  check_loser "held state file" "$RC" "$ERR" "$SITE"
  [ "$(site_snapshot "$SITE")" = "$before" ] || fail "held state file: the second run wrote to the site"
  kill -CONT "$FIRST"
  wait "$FIRST"
  rc_first=$?
  [ "$rc_first" = 0 ] || fail "held state file: the first run ended with $rc_first: $(cat "$SITE/.err_first")"
  [ "$(site_digest "$SITE")" = "$REFERENCE" ] || fail "held state file: the first run's site is not complete"
else
  fail "held state file: the first run was not held still while holding the state file"
fi

# ---- 2. two runs started together -----------------------------------------------
# On a new site (no state file yet), on a converted one with ALLFILES, and on
# one whose reports all changed: never do both convert; a run that fails
# says why, and a later run completes the site.
race() {
  local what=$1 site=$2
  shift 2
  # Each run stops itself before the program starts; once both have stopped,
  # one signal lets them go together, however late either was started.
  (cd "$site" && kill -STOP "$BASHPID" && exec ./varno_w "$@" </dev/null >/dev/null 2>"$site/.err_a") &
  local a=$!
  (cd "$site" && kill -STOP "$BASHPID" && exec ./varno_w "$@" </dev/null >/dev/null 2>"$site/.err_b") &
  local b=$!
  PIDS+=("$a" "$b")
  wait_for 60 "$what: the first run at the start line" process_stopped "$a" || fail "$what: the first run did not wait to start"
  wait_for 60 "$what: the second run at the start line" process_stopped "$b" || fail "$what: the second run did not wait to start"
  kill -CONT "$a" "$b"
  wait "$a"
  local rc_a=$?
  wait "$b"
  local rc_b=$?
  if [ "$rc_a" = 0 ] && [ "$rc_b" = 0 ]; then
    fail "$what: both runs converted"
  fi
  [ "$rc_a" = 0 ] || check_loser "$what (first)" "$rc_a" "$(cat "$site/.err_a")" "$site"
  [ "$rc_b" = 0 ] || check_loser "$what (second)" "$rc_b" "$(cat "$site/.err_b")" "$site"
  check_completes "$what" "$site"
}

SITE=$(cd "$(mktemp -d "$WORK/race.XXXX")" && pwd -P)
make_site "$SITE"
copy_reports "$WORK/ref" "$SITE"
race "new site" "$SITE"
race "ALLFILES" "$SITE" ALLFILES
touch "$SITE"/input/*
race "every report changed" "$SITE"

exit $FAILED
