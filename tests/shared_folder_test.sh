#!/usr/bin/env bash
# A site in a folder that other accounts write into: nothing is written
# through a link, no reader can block a run with a lock, any legal name gets
# its page, a huge report cannot exhaust the machine, a report name cannot
# forge a log line or take a list page's name, and report names that differ
# only in letter case keep their own state.
# Arguments: path of build/varno_w, source folder.
set -u
BIN=${1:?path of varno_w}
SRC=${2:?source folder}
[ -x "$BIN" ] || { echo "no program at $BIN"; exit 1; }
WORK=$(mktemp -d)
chmod 755 "$WORK"
HOLDER=""
cleanup() {
  [ -n "$HOLDER" ] && kill "$HOLDER" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
. "$(dirname "$0")/site_support.sh"

demo_site() {
  make_site "$1"
  cp -p "$SRC"/data/demo/input/* "$1/input/"
}

is_plain_file() { [ -f "$1" ] && [ ! -L "$1" ]; }

# ---- 1. links in the output folder and at the state file ---------------------------
SITE="$WORK/links"
demo_site "$SITE"
echo "victim" >"$WORK/victim"
echo "victim two" >"$WORK/victim2"
ln -s "$WORK/victim" "$SITE/www/configs/BUH-01.htm"
ln -s "$WORK/victim2" "$SITE/www/configs/sort1.htm"
ln -s "$WORK/created-by-link" "$SITE/varno_w.files"
ln -s "$WORK/victim3" "$SITE/varno_w.log"
printf '[HIDDEN]\r\nTestMode=1\r\n\r\n' >>"$SITE/varno_w.ini"
run_site "$SITE"
[ "$RC" = 0 ] || fail "links: exit $RC: $ERR"
[ "$(cat "$WORK/victim")" = victim ] || fail "links: a page was written through its link"
[ "$(cat "$WORK/victim2")" = "victim two" ] || fail "links: a list page was written through its link"
[ -e "$WORK/created-by-link" ] && fail "links: the state file's link created its target"
[ -e "$WORK/victim3" ] && fail "links: the log was written through its link"
for f in www/configs/BUH-01.htm www/configs/sort1.htm varno_w.files; do
  is_plain_file "$SITE/$f" || fail "links: $f is not a file of its own"
done
grep -q "100234" "$SITE/www/configs/BUH-01.htm" || fail "links: BUH-01.htm is not its page"

# ---- 2. a reader's lock on the state file or a page does not stop a run --------------
if command -v setpriv >/dev/null && id nobody >/dev/null 2>&1 && [ -x /usr/bin/python3 ]; then
  SITE="$WORK/locks"
  demo_site "$SITE"
  run_site "$SITE"
  touch "$SITE/input/BUH-01"
  chmod 644 "$SITE/varno_w.files" "$SITE/www/configs/BUH-01.htm"
  # Another account takes read locks on every byte the program's share modes
  # use, on the state file and on a page, and keeps them.
  setpriv --reuid=nobody --regid=nogroup --clear-groups /usr/bin/python3 - "$SITE" <<'PY' &
import fcntl, os, struct, sys, time
site = sys.argv[1]
fds = []
for name in ("varno_w.files", "www/configs/BUH-01.htm"):
    fd = os.open(os.path.join(site, name), os.O_RDONLY)
    for byte in range(4):
        fcntl.fcntl(fd, fcntl.F_OFD_SETLK, struct.pack("@hhqqi", fcntl.F_RDLCK, os.SEEK_SET, (1 << 62) + byte, 1, 0))
    fds.append(fd)
time.sleep(120)
PY
  HOLDER=$!
  wait_for 30 "the other account to hold its locks" grep -q OFDLCK /proc/locks || fail "locks: no lock taken"
  run_site "$SITE"
  [ "$RC" = 0 ] || fail "locks: the run failed while another account held read locks: $RC: $ERR"
  kill "$HOLDER" 2>/dev/null
  wait "$HOLDER" 2>/dev/null
  HOLDER=""
else
  echo "setpriv, python3 or the account nobody is missing: the lock case is not run"
fi

# ---- 3. a report name of 250 bytes ------------------------------------------------------
SITE="$WORK/long"
make_site "$SITE"
long=$(printf 'N%.0s' $(seq 250))
cp "$SRC/data/demo/input/BUH-01" "$SITE/input/$long"
run_site "$SITE"
[ "$RC" = 0 ] || fail "long name: exit $RC: $ERR"
is_plain_file "$SITE/www/configs/$long.htm" || fail "long name: no page"

# ---- 4. a sparse report of 8 GB -----------------------------------------------------------
SITE="$WORK/sparse"
demo_site "$SITE"
truncate -s 8G "$SITE/input/SPARSE"
if [ -x /usr/bin/time ]; then
  (cd "$SITE" && /usr/bin/time -f '%e %M' -o "$WORK/sparse.time" ./varno_w </dev/null >/dev/null 2>"$WORK/sparse.err")
  read -r seconds kilobytes <"$WORK/sparse.time"
  echo "sparse 8 GB report: run of the demo with it took $seconds s and $((kilobytes / 1024)) MB"
  [ "$kilobytes" -lt 102400 ] || fail "sparse report: the run took $((kilobytes / 1024)) MB"
  awk -v s="$seconds" 'BEGIN { exit !(s < 10) }' || fail "sparse report: the run took $seconds s"
  grep -q "skipped SPARSE: larger than the size limit of 64 MB" "$WORK/sparse.err" ||
    fail "sparse report: it said: $(cat "$WORK/sparse.err")"
fi

# ---- 5. a report name that would forge a log line ----------------------------------------------
SITE="$WORK/log"
demo_site "$SITE"
printf '[HIDDEN]\r\nTestMode=1\r\n\r\n' >>"$SITE/varno_w.ini"
forged=$'EVIL\n01.01.2026 00:00:00 PrgError:<EFake> forged'
cp "$SRC/data/demo/input/BUH-01" "$SITE/input/$forged"
run_site "$SITE"
[ "$RC" = 0 ] || fail "log: exit $RC: $ERR"
grep -q '^01.01.2026 00:00:00 PrgError' "$SITE/varno_w.log" && fail "log: a report name forged a log line"
grep -qF 'Read data from file EVIL\x0A01.01.2026 00:00:00 PrgError:<EFake> forged' "$SITE/varno_w.log" ||
  fail "log: the name is not shown with its line feed as an escape"

# ---- 6. reports named like the list pages ---------------------------------------------------------
SITE="$WORK/names"
make_site "$SITE"
for name in sort1 SVOD7 usvod2 index ending~ plain; do cp "$SRC/data/demo/input/BUH-01" "$SITE/input/$name"; done
sed -i 's/^Computer_Name=.*/Computer_Name=NAMED/' "$SITE/input/sort1"
run_site "$SITE"
[ "$RC" = 0 ] || fail "names: exit $RC: $ERR"
for page in sort1~ SVOD7~ usvod2~ index~ ending~~ plain; do
  is_plain_file "$SITE/www/configs/$page.htm" || fail "names: no page $page.htm"
done
grep -q "NAMED" "$SITE/www/configs/sort1~.htm" || fail "names: sort1~.htm is not the page of the report sort1"
grep -q "NAMED" "$SITE/www/configs/sort1.htm" || fail "names: the sort page does not list the report sort1"
grep -q 'sort1~.htm' "$SITE/www/configs/sort1.htm" || fail "names: the sort page does not link sort1~.htm"
grep -q "{<" "$SITE/www/configs/sort1.htm" && fail "names: sort1.htm is not the filled sort page"

# ---- 7. names that differ only in letter case ------------------------------------------------------
SITE="$WORK/case"
make_site "$SITE"
for name in pc-a PC-A Pc-A; do cp "$SRC/data/demo/input/BUH-01" "$SITE/input/$name"; done
run_site "$SITE"
[ "$RC" = 0 ] || fail "case: exit $RC: $ERR"
for name in pc-a PC-A Pc-A; do is_plain_file "$SITE/www/configs/$name.htm" || fail "case: no page $name.htm"; done
before=$(site_snapshot "$SITE")
run_site "$SITE"
[ "$(site_snapshot "$SITE")" = "$before" ] || fail "case: the second run converted again"

exit "$FAILED"
