#!/usr/bin/env bash
# Unattended runs over a shared folder: every report is accounted for, a
# report that is gone takes its page with it, a wrong input folder or a state
# file that cannot be saved is an error, and a run with nothing to say says
# nothing. Each case checks what the run says and does, and that nothing else
# of the site changed (a digest of the other pages).
# Arguments: path of build/varno_w, source folder.
set -u
BIN=${1:?path of varno_w}
SRC=${2:?source folder}
[ -x "$BIN" ] || { echo "no program at $BIN"; exit 1; }
WORK=$(mktemp -d)
chmod 755 "$WORK"
trap 'rm -rf "$WORK"' EXIT
. "$(dirname "$0")/site_support.sh"

# site_with_demo DIR: a site with the demo reports, converted once.
site_with_demo() {
  make_site "$1"
  cp -p "$SRC"/data/demo/input/* "$1/input/"
  run_site "$1"
  [ "$RC" = 0 ] || fail "$1: the first run ended with $RC: $ERR"
}

enable_log() { printf '[HIDDEN]\r\nTestMode=1\r\n\r\n' >>"$1/varno_w.ini"; }

# ---- reports that get no page: each skipped with its reason ------------------
SITE="$WORK/skips"
site_with_demo "$SITE"
enable_log "$SITE"
printf '[LIMITS]\r\nReportSizeMB=1\r\n\r\n' >>"$SITE/varno_w.ini"
# The pages of the reports that stay good, to see that nothing else changed.
before=$(site_digest "$SITE" | grep -v -e ' BUH-02.htm$' -e ' sort' -e ' svod' -e ' usvod' -e ' health.htm$' -e ' soft.htm$' -e ' search.htm$' \
  -e ' index.htm$' -e ' overview.htm$')
printf '[Info]\r\nComputer_Name=NOMAC\r\n' >"$SITE/input/NOMAC"
printf '[Info]\r\nComputer_Name=BADMAC\r\nMAC_Addr=00E04C12345\r\n' >"$SITE/input/BADMAC"
: >"$SITE/input/BUH-02"  # a collector that was cut off: its old page stays
truncate -s 2M "$SITE/input/HUGE"
long=$(printf 'L%.0s' $(seq 252))
cp "$SRC/data/demo/input/BUH-01" "$SITE/input/$long"
cp "$SRC/data/demo/input/BUH-01" "$SITE/input/HELD"
touch "$SITE/input/readme.txt"
# A collector still writing HELD refuses readers (the share lock by which it
# denies reading).
hold_read_lock "$SITE/input/HELD"
run_site "$SITE"
release_read_lock
[ "$RC" = 0 ] || fail "skips: exit $RC: $ERR"
expected="varno_w: skipped BADMAC: no valid MAC address
varno_w: skipped BUH-02: empty
varno_w: skipped HELD: could not be read (in use, and its holder does not share it); it is read again next run
varno_w: skipped HUGE: larger than the size limit of 1 MB
varno_w: skipped $long: name not usable: its page name would be too long
varno_w: skipped NOMAC: no valid MAC address
varno_w: skipped readme.txt: not a report"
[ "$ERR" = "$expected" ] || fail "skips: stderr was: $ERR"
log=$(tr -d '\r' <"$SITE/varno_w.log")
for line in "Skipped BADMAC: no valid MAC address" "Skipped BUH-02: empty" "Skipped HELD: could not be read" \
  "Skipped TEST-NOMAC: no valid MAC address"; do
  grep -qF "$line" <<<"$log" || fail "skips: the log misses '$line'"
done
[ -f "$SITE/www/configs/BUH-02.htm" ] || fail "skips: the page of the cut-off report was removed"
after=$(site_digest "$SITE" | grep -v -e ' BUH-02.htm$' -e ' sort' -e ' svod' -e ' usvod' -e ' health.htm$' -e ' soft.htm$' -e ' search.htm$' \
  -e ' index.htm$' -e ' overview.htm$')
[ "$after" = "$before" ] || fail "skips: other pages changed"
grep -q 'BUH-02' "$SITE/www/configs/sort1.htm" && fail "skips: the lists still list the skipped report"
# The next run has nothing new to say: the same skips, but no line; the
# report that could not be read is read now.
run_site "$SITE"
[ "$RC" = 0 ] && [ -z "$ERR" ] || fail "skips, second run: exit $RC, said: $ERR"
[ -f "$SITE/www/configs/HELD.htm" ] || fail "skips: the report that could not be read was not read in the next run"

# ---- reports deleted and renamed: the site is that of the remaining ones -----
SITE="$WORK/gone"
site_with_demo "$SITE"
rm "$SITE/input/BUH-03"
mv "$SITE/input/ENG-01" "$SITE/input/ENG-01-new"
run_site "$SITE"
[ "$RC" = 0 ] || fail "gone: exit $RC: $ERR"
expected="varno_w: removed the page of BUH-03: its report file is gone
varno_w: removed the page of ENG-01: its report file is gone"
[ "$ERR" = "$expected" ] || fail "gone: stderr was: $ERR"
FRESH="$WORK/fresh"
make_site "$FRESH"
cp -p "$SITE"/input/* "$FRESH/input/"
run_site "$FRESH"
# The history tells what happened, which a fresh site cannot: the reports
# gone and the one under its new name, on changes.htm and on that one's page.
history_pages=(-e ' changes.htm$' -e ' ENG-01-new.htm$')
[ "$(site_digest "$SITE" | grep -v "${history_pages[@]}")" = "$(site_digest "$FRESH" | grep -v "${history_pages[@]}")" ] ||
  fail "gone: the site differs from a fresh run over the remaining reports"
groups=$(tr -d '\r\n' <"$SITE/www/configs/changes.htm" | sed 's/<div class="grp">/\n/g')
[ "$(grep -c 'Report gone' <<<"$groups")" = 2 ] && ! grep 'Report gone' <<<"$groups" | grep -q '<h2><a ' ||
  fail "gone: changes.htm does not name the two gone reports without a link"
grep -q '<h2><a href="ENG-01-new.htm">.*New computer' <<<"$groups" || fail "gone: changes.htm has no new ENG-01-new"
for key in BUH-03 ENG-01=; do
  grep -q "^$key" <(tr -d '\r' <"$SITE/varno_w.files") && fail "gone: the state file still names $key"
done
# Pages the program did not make stay.
echo keep >"$SITE/www/configs/notes.htm"
rm "$SITE/input/BUH-01"
run_site "$SITE"
[ -f "$SITE/www/configs/notes.htm" ] || fail "gone: a page of someone else's was removed"

# ---- an input folder that is missing, or empty while reports were converted --
SITE="$WORK/folder"
site_with_demo "$SITE"
before=$(site_snapshot "$SITE")
mv "$SITE/input" "$SITE/input.away"
run_site "$SITE"
[ "$RC" = 2 ] || fail "missing input folder: exit $RC, expected 2"
# An absolute folder is named once; a relative one as written and as resolved.
expected="ERROR! Bad config - the folder of the report files cannot be read : 

$SITE/input
No such file or directory
Mount or create the folder, or correct Kestrin_files in [FOLDERS] of $SITE/varno_w.ini"
[ "$ERR" = "$expected" ] || fail "missing input folder said: $ERR"
[ "$(site_snapshot "$SITE")" = "$before" ] || fail "missing input folder: the site changed"
# A relative folder is named as written and as resolved from where the
# program was started.
sed -i 's#^Kestrin_files=.*#Kestrin_files=input\r#' "$SITE/varno_w.ini"
(cd / && "$SITE/varno_w" </dev/null >/dev/null 2>"$WORK/relative.err")
case $(cat "$WORK/relative.err") in *"input"*"(/input)"*) ;; *) fail "relative folder said: $(cat "$WORK/relative.err")" ;; esac
sed -i "s#^Kestrin_files=.*#Kestrin_files=$SITE/input\r#" "$SITE/varno_w.ini"
mkdir "$SITE/input"
run_site "$SITE"
[ "$RC" = 0 ] || fail "empty input folder: exit $RC"
case $ERR in *"holds no report files, but 23 were converted before: the site is kept"*) ;;
  *) fail "empty input folder said: $ERR" ;; esac
[ "$(site_snapshot "$SITE")" = "$before" ] || fail "empty input folder: the site changed"

# ---- a state file that cannot be saved is an error ----------------------------
if command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
  SITE="$WORK/unsaved"
  site_with_demo "$SITE"
  touch "$SITE"/input/BUH-01
  # The converter's account may write the site but not the program's folder.
  chown -R nobody "$SITE/www" "$SITE/varno_w.files" "$SITE/input"
  : >"$SITE/varno_w.lock"
  chown nobody "$SITE/varno_w.lock"
  chmod 600 "$SITE/varno_w.lock"
  state=$(cat "$SITE/varno_w.files")
  status=0
  (cd "$SITE" && setpriv --reuid=nobody --regid=nogroup --clear-groups ./varno_w </dev/null >/dev/null \
    2>"$WORK/unsaved.err") || status=$?
  [ "$status" = 1 ] || fail "unsaved state file: exit $status, expected 1"
  grep -q "Cannot create file $SITE/varno_w.files" "$WORK/unsaved.err" ||
    fail "unsaved state file said: $(cat "$WORK/unsaved.err")"
  [ "$(cat "$SITE/varno_w.files")" = "$state" ] || fail "unsaved state file: it changed"
  [ "$(cut_pages "$SITE")" = 0 ] || fail "unsaved state file: pages cut short"
else
  echo "setpriv or the account nobody is missing: the unsaved-state case is not run"
fi

# A state file that is no file ends the run before it writes anything.
SITE="$WORK/fifo"
make_site "$SITE"
cp -p "$SRC"/data/demo/input/* "$SITE/input/"
mkfifo "$SITE/varno_w.files"
run_site "$SITE"
[ "$RC" = 1 ] || fail "state file a FIFO: exit $RC"
case $ERR in *"Cannot open file $SITE/varno_w.files"*) ;; *) fail "state file a FIFO said: $ERR" ;; esac
[ -z "$(ls "$SITE/www/configs")" ] || fail "state file a FIFO: pages were written"

# ---- "File created" only when it was --------------------------------------------
if command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
  RO="$WORK/readonly"
  mkdir -p "$RO"
  cp "$BIN" "$RO/varno_w"
  status=0
  (cd "$RO" && setpriv --reuid=nobody --regid=nogroup --clear-groups ./varno_w </dev/null >/dev/null \
    2>"$WORK/ro.err") || status=$?
  [ "$status" = 1 ] || fail "read-only folder: exit $status, expected 1"
  grep -q "File created" "$WORK/ro.err" && fail "read-only folder: 'File created' although nothing was"
  grep -q "Cannot create file $RO/varno_w.ini" "$WORK/ro.err" || fail "read-only folder said: $(cat "$WORK/ro.err")"
fi

# ---- settings with a byte-order mark, reports in UTF-8 and UTF-16 ---------------
SITE="$WORK/encodings"
site_with_demo "$SITE"
enable_log "$SITE"
{ printf '\xEF\xBB\xBF'; cat "$SITE/varno_w.ini"; } >"$SITE/ini.bom" && mv "$SITE/ini.bom" "$SITE/varno_w.ini"
page=$(sed -E 's/Created [^<]* by <a //' "$SITE/www/configs/BUH-01.htm")
for form in utf8 utf8bom utf16; do
  case $form in
    utf8) iconv -f WINDOWS-1251 -t UTF-8 "$SRC/data/demo/input/BUH-01" >"$SITE/input/BUH-01" ;;
    utf8bom) { printf '\xEF\xBB\xBF'; iconv -f WINDOWS-1251 -t UTF-8 "$SRC/data/demo/input/BUH-01"; } >"$SITE/input/BUH-01" ;;
    utf16) iconv -f WINDOWS-1251 -t UTF-16 "$SRC/data/demo/input/BUH-01" >"$SITE/input/BUH-01" ;;
  esac
  run_site "$SITE"
  [ "$RC" = 0 ] || fail "$form: exit $RC: $ERR"
  [ "$(sed -E 's/Created [^<]* by <a //' "$SITE/www/configs/BUH-01.htm")" = "$page" ] ||
    fail "$form: the page differs from that of the windows-1251 report"
done
grep -q "New programm version" "$SITE/varno_w.log" && fail "a settings file with a byte-order mark read as a new version"
for from in UTF-8 UTF-16LE; do
  grep -q "Converted BUH-01 from $from to windows-1251" "$SITE/varno_w.log" || fail "no log note of the $from report"
done

# ---- a run where nothing changed still rates every computer ------------------
SITE="$WORK/rating"
site_with_demo "$SITE"
sed -i 's/^CPUgood=.*/CPUgood=0\r/' "$SITE/varno_w.ini"
run_site "$SITE"
[ "$RC" = 1 ] || fail "CPUgood=0 without changes: exit $RC, expected 1"
case $ERR in *"division by zero"*) ;; *) fail "CPUgood=0 said: $ERR" ;; esac

exit "$FAILED"
