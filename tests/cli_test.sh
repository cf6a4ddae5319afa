#!/usr/bin/env bash
# The command line and the errors a user meets, with the real program:
# --help, --version, an unknown option (none of them converts or writes
# anything), options that are never taken for command words, --check on a
# good and on a broken site (it reports, answers 0 or 2, and writes nothing),
# and the causes the errors give for a missing folder, a read-only folder and
# a run that another run holds off.
# Arguments: path of build/varno_w, source folder.
set -u
BIN=${1:?path of varno_w}
SRC=${2:?source folder}
[ -x "$BIN" ] || { echo "no program at $BIN"; exit 1; }
WORK=$(mktemp -d)
chmod 755 "$WORK"  # the read-only cases run as nobody
HOLDER=
cleanup() {
  [ -n "$HOLDER" ] && kill "$HOLDER" 2>/dev/null && wait "$HOLDER" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
. "$(dirname "$0")/site_support.sh"

# Runs the program of folder $1 with the other arguments; sets RC, OUT, ERR.
# Its output goes to files outside the folder, so that the folder shows
# exactly what the program wrote.
run_in() {
  local dir=$1
  shift
  (cd "$dir" && ./varno_w "$@" </dev/null >"$WORK/out" 2>"$WORK/err")
  RC=$?
  OUT=$(cat "$WORK/out")
  ERR=$(cat "$WORK/err")
}

# Every file and folder below $1 with its size, time and inode: any write,
# even of an empty lock file, shows.
tree_state() { (cd "$1" && find . -printf '%p %s %T@ %i\n' | sort); }

# A site with the demo reports, not yet converted.
demo_site() {
  make_site "$1"
  cp -p "$SRC"/data/demo/input/* "$1/input/"
}

# ---- --help, --version, an unknown option: nothing runs, nothing is written --
EMPTY="$WORK/empty"
mkdir -p "$EMPTY"
cp "$BIN" "$EMPTY/varno_w"
SITE="$WORK/site"
demo_site "$SITE"
for dir in "$EMPTY" "$SITE"; do
  before=$(tree_state "$dir")
  run_in "$dir" --help
  [ "$RC" = 0 ] && [ -z "$ERR" ] || fail "--help in $dir: exit $RC, stderr: $ERR"
  for text in "Usage: varno_w [--check [--all]] [WORD]..." "--check" "--version" "NOSOFT" "ALLFILES" \
    "Files beside the program, in $dir:" "varno_w.ini" "varno_w.files" "varno_w.lock" "varno_w.log" "varno_w.manifest" \
    "varno_w.db" "Exit status:" "128+N"; do
    grep -qF -- "$text" <<<"$OUT" || fail "--help does not say '$text'"
  done
  help=$OUT
  # The other ways of asking for help: the same text, but they are no
  # options, so a script learns from exit status 2 that nothing ran.
  for option in -h -? /? -HELP /h; do
    run_in "$dir" "$option"
    [ "$RC" = 2 ] && [ -z "$ERR" ] && [ "$OUT" = "$help" ] || fail "$option in $dir: exit $RC, stderr: $ERR"
  done
  run_in "$dir" --version
  [ "$RC" = 0 ] && [ -z "$ERR" ] || fail "--version in $dir: exit $RC, stderr: $ERR"
  [ "$(head -n 1 <<<"$OUT")" = "varno_w v.1.07.0" ] || fail "--version said: $OUT"
  # An unknown option, also when it holds a command word: the usage on
  # standard error, exit 2, no conversion.
  for option in --frobnicate --nosoft-extra --allfiles --bogus -frobnicate /x /srv/reports -help=yes; do
    run_in "$dir" "$option" ALLFILES
    [ "$RC" = 2 ] || fail "$option in $dir: exit $RC, expected 2"
    [ -z "$OUT" ] || fail "$option in $dir wrote to standard output: $OUT"
    case $ERR in "varno_w: unknown option '$option'"*"Usage: varno_w"*) ;;
      *) fail "$option in $dir said: $ERR" ;; esac
  done
  [ "$(tree_state "$dir")" = "$before" ] || fail "--help, --version or a wrong option wrote in $dir"
done

# ---- command words: only in arguments that do not begin with "--" -----------
# NOSOFT leaves the software summary (svod7.htm) out, also written as an
# option is on Windows; a single "-" is no option, and after a lone "--"
# every argument is a word again.
for words in "-nosoft" "/NoSoft -" "-- --nosoft-extra -h"; do
  WORDS_SITE="$WORK/words${words// /}"
  demo_site "$WORDS_SITE"
  # shellcheck disable=SC2086
  run_in "$WORDS_SITE" $words
  [ "$RC" = 0 ] || fail "words '$words': exit $RC: $ERR"
  [ -f "$WORDS_SITE/www/configs/sort1.htm" ] || fail "words '$words': the site was not converted"
  [ -e "$WORDS_SITE/www/configs/svod7.htm" ] && fail "words '$words' were not taken for NOSOFT"
done

# ---- --check on a first run: no settings file is written --------------------
before=$(tree_state "$EMPTY")
run_in "$EMPTY" --check
[ "$RC" = 2 ] || fail "--check on a first run: exit $RC, expected 2"
case $ERR in *"varno_w: no settings file $EMPTY/varno_w.ini"*"a run would not work"*) ;;
  *) fail "--check on a first run said: $ERR" ;; esac
[ "$(tree_state "$EMPTY")" = "$before" ] || fail "--check on a first run wrote: $(ls -A "$EMPTY")"

# ---- --check on a good site: what a run would do, and nothing written -------
printf '[HIDDEN]\r\nTestMode=1\r\n\r\n' >>"$SITE/varno_w.ini"  # not even a log
: >"$SITE/input/CUT-OFF"
before=$(tree_state "$SITE")
run_in "$SITE" --check
[ "$RC" = 0 ] && [ -z "$ERR" ] || fail "--check on a new site: exit $RC, stderr: $ERR"
for text in "state file:       $SITE/varno_w.files (none yet: every report is new)" \
  "a run would:      convert 21, leave 0 unchanged, skip 3, remove 0 pages" \
  "  skip CUT-OFF: empty" "  skip TEST-NOMAC: no valid MAC address" "  skip readme.txt: not a report" \
  "varno_w --check: a run would work"; do
  grep -qxF -- "$text" <<<"$OUT" || fail "--check on a new site does not say '$text': $OUT"
done
[ "$(tree_state "$SITE")" = "$before" ] || fail "--check on a new site wrote something"
# The run it foresaw, then a change: one report touched, one gone.
run_in "$SITE"
[ "$RC" = 0 ] || fail "the run after --check: exit $RC: $ERR"
touch "$SITE/input/BUH-01"
rm "$SITE/input/ENG-01"
before=$(tree_state "$SITE")
run_in "$SITE" --check
[ "$RC" = 0 ] || fail "--check after a change: exit $RC: $ERR"
for text in "a run would:      convert 1, leave 19 unchanged, skip 3, remove 1 page" \
  "  remove the page of ENG-01: its report file is gone"; do
  grep -qxF -- "$text" <<<"$OUT" || fail "--check after a change does not say '$text': $OUT"
done
run_in "$SITE" --check ALLFILES
grep -qxF "a run would:      convert 20, leave 0 unchanged, skip 3, remove 1 page" <<<"$OUT" ||
  fail "--check ALLFILES said: $OUT"
[ "$(tree_state "$SITE")" = "$before" ] || fail "--check after a change wrote something"

# ---- --check on a broken site: every problem named, exit 2, nothing written --
BROKEN="$WORK/broken"
demo_site "$BROKEN"
rm "$BROKEN/templates/sh_end.txt" "$BROKEN/varno_BASE/SMART"
rmdir "$BROKEN/www/configs"
mv "$BROKEN/input" "$BROKEN/reports-elsewhere"
before=$(tree_state "$BROKEN")
run_in "$BROKEN" --check
[ "$RC" = 2 ] || fail "--check on a broken site: exit $RC, expected 2"
expected="varno_w: missing file $BROKEN/templates/sh_end.txt
varno_w: missing file $BROKEN/varno_BASE/SMART
varno_w: the report folder $BROKEN/input cannot be read: No such file or directory; mount or create it, or correct Kestrin_files in [FOLDERS]
varno_w: no page can be written to $BROKEN/www/configs: No such file or directory; create the folder
varno_w --check: 4 problems: a run would not work"
[ "$ERR" = "$expected" ] || fail "--check on a broken site said: $ERR"
[ "$(tree_state "$BROKEN")" = "$before" ] || fail "--check on a broken site wrote something"
# A site root made as a folder with configs/ in it, without the bundled
# site root: a run would write pages that link files it lacks.
BARE="$WORK/bare-root"
demo_site "$BARE"
rm -r "$BARE/www"
mkdir -p "$BARE/www/configs"
run_in "$BARE" --check
[ "$RC" = 2 ] || fail "--check on a site root without its files: exit $RC, expected 2"
grep -qxF "varno_w: the site's root $BARE/www lacks index.htm, favicon.ico, filter.js, search.js and images/, which its pages link: copy the bundled site root (data/www) there" <<<"$ERR" ||
  fail "--check on a site root without its files said: $ERR"

# Settings of another version: a run would only show the setup again.
sed -i 's/^Version=.*/Version=v.1.06\r/' "$BROKEN/varno_w.ini"
before=$(tree_state "$BROKEN")
run_in "$BROKEN" --check
[ "$RC" = 2 ] || fail "--check with settings of another version: exit $RC, expected 2"
grep -qF "varno_w: the settings file was written by version v.1.06 and this is v.1.07" <<<"$ERR" ||
  fail "--check with settings of another version said: $ERR"
[ "$(tree_state "$BROKEN")" = "$before" ] || fail "--check with settings of another version wrote something"

# ---- errors with their causes --------------------------------------------------
# A missing pages folder.
NOFOLDER="$WORK/nofolder"
demo_site "$NOFOLDER"
rmdir "$NOFOLDER/www/configs"
run_in "$NOFOLDER"
[ "$RC" = 1 ] || fail "missing pages folder: exit $RC, expected 1"
case $ERR in
  *"Cannot create file $NOFOLDER/www/configs/"*".htm: No such file or directory; create the folder $NOFOLDER/www/configs"*) ;;
  *) fail "missing pages folder said: $ERR" ;;
esac

# Folders the account may not write to. Root may write anywhere, so these
# run as nobody.
if command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
  as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }
  READONLY="$WORK/readonly"
  demo_site "$READONLY"
  chown -R nobody:nogroup "$READONLY"
  chmod 555 "$READONLY/www/configs"
  (cd "$READONLY" && as_nobody ./varno_w </dev/null >/dev/null 2>"$WORK/ro.err")
  RC=$?
  [ "$RC" = 1 ] || fail "read-only pages folder: exit $RC, expected 1"
  case $(cat "$WORK/ro.err") in *"Cannot create file $READONLY/www/configs/"*".htm: Permission denied"*) ;;
    *) fail "read-only pages folder said: $(cat "$WORK/ro.err")" ;; esac
  (cd "$READONLY" && as_nobody ./varno_w --check </dev/null >/dev/null 2>"$WORK/ro.err")
  RC=$?
  [ "$RC" = 2 ] || fail "--check of a read-only pages folder: exit $RC, expected 2"
  grep -qxF "varno_w: no page can be written to $READONLY/www/configs: Permission denied" "$WORK/ro.err" ||
    fail "--check of a read-only pages folder said: $(cat "$WORK/ro.err")"
  # The program's own folder, where the lock, state file and log are kept.
  chmod 755 "$READONLY/www/configs"
  rm -f "$READONLY/varno_w.lock"
  chmod 555 "$READONLY"
  (cd "$READONLY" && as_nobody ./varno_w </dev/null >/dev/null 2>"$WORK/ro.err")
  RC=$?
  chmod 755 "$READONLY"
  [ "$RC" = 1 ] || fail "read-only program folder: exit $RC, expected 1"
  grep -qF "Cannot open file $READONLY/varno_w.lock: Permission denied" "$WORK/ro.err" ||
    fail "read-only program folder said: $(cat "$WORK/ro.err")"
else
  echo "setpriv or the account nobody is missing: the read-only cases are not run"
fi

# A run held off by another: the lock beside the program is taken (as a run
# takes it, with flock) by a stand-in for the other run.
HELD="$WORK/held"
demo_site "$HELD"
# The holder becomes the sleep, which keeps the locked descriptor: ending it
# gives the lock up.
(
  exec 9>>"$HELD/varno_w.lock"
  flock 9
  : >"$WORK/holding"
  exec sleep 300
) >/dev/null 2>&1 &
HOLDER=$!
wait_for 30 "the stand-in run to hold the lock" test -e "$WORK/holding" || fail "the lock was not taken"
run_in "$HELD"
[ "$RC" = 1 ] || fail "held run: exit $RC, expected 1"
case $ERR in
  *"Cannot open file $HELD/varno_w.files: another run of varno_w holds it; start this one again when that run has ended"*) ;;
  *) fail "held run said: $ERR" ;;
esac
[ -z "$(ls "$HELD/www/configs")" ] || fail "held run: pages were written"

exit "$FAILED"
