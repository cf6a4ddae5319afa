#!/usr/bin/env bash
# Two runs of the real program on one site at once: one converts, the other
# ends through the last-resort handler (exit 1, "Cannot open file" and the
# state file's path) without writing anything, as for a state file held by
# another program.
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

REPORTS=200

# The run that failed must say why, name the state file and have written
# nothing (checked by the caller).
check_loser() {
  local what=$1 rc=$2 err=$3 site=$4
  [ "$rc" = 1 ] || fail "$what: the second run ended with $rc, expected 1"
  case "$err" in
    *"Cannot open file $site/varno_w.files"*) ;;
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
# The first run is stopped as soon as it holds the state file (it opens it
# before its first page); the second run must fail without touching the site.
SITE=$(cd "$(mktemp -d "$WORK/held.XXXX")" && pwd -P)
make_site "$SITE"
copy_reports "$WORK/ref" "$SITE"
(cd "$SITE" && exec ./varno_w </dev/null >/dev/null 2>"$SITE/.err_first") &
FIRST=$!
PIDS+=("$FIRST")
held=0
for _ in $(seq 1 2000); do
  if ls -l "/proc/$FIRST/fd" 2>/dev/null | grep -q "varno_w.files$"; then
    kill -STOP "$FIRST"
    held=1
    break
  fi
  kill -0 "$FIRST" 2>/dev/null || break
  sleep 0.005
done
if [ "$held" = 1 ]; then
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
  fail "the first run never held the state file"
fi

# ---- 2. two runs started together -----------------------------------------------
# On a new site (no state file yet), on a converted one with ALLFILES, and on
# one whose reports all changed: never do both convert; a run that fails
# says why, and a later run completes the site.
race() {
  local what=$1 site=$2
  shift 2
  (cd "$site" && exec ./varno_w "$@" </dev/null >/dev/null 2>"$site/.err_a") &
  local a=$!
  (cd "$site" && exec ./varno_w "$@" </dev/null >/dev/null 2>"$site/.err_b") &
  local b=$!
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
