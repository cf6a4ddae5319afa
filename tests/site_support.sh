# Helpers of the script tests that run the real program over a whole site.
# Sourced, not run: the caller sets BIN (the program) and SRC (the source
# folder) and has a scratch folder WORK.

. "$(dirname "${BASH_SOURCE[0]}")/wait_support.sh"

unset DISPLAY WAYLAND_DISPLAY
export LC_ALL=C

FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }

# hold_read_lock FILE: another process holds FILE for a minute, or until
# release_read_lock, the way a co-user's program does: a read lock at its
# start and the share-mode lock that denies reading (a collector still
# writing a report). Sets HOLDER.
hold_read_lock() {
  python3 - "$1" <<'PY' &
import fcntl, os, struct, sys, time
fd = os.open(sys.argv[1], os.O_RDONLY)
for start in ((1 << 62) + 2, 0):
    try:
        fcntl.fcntl(fd, fcntl.F_OFD_SETLK, struct.pack("@hhqqi", fcntl.F_RDLCK, os.SEEK_SET, start, 1, 0))
    except OSError:
        pass
open(sys.argv[1] + ".held", "w").close()
time.sleep(60)
PY
  HOLDER=$!
  wait_for 30 "the lock on $1" test -e "$1.held" || fail "no holder of $1"
  rm -f "$1.held"
}
release_read_lock() {
  kill "$HOLDER" 2>/dev/null
  wait "$HOLDER" 2>/dev/null
}

# at_moved_time OFFSET COMMAND...: runs COMMAND with the clock moved by
# OFFSET (faketime's form: "-3d", "+60d"), file times left real. faketime
# preloads its library ahead of everything, which a sanitizer build's
# runtime refuses unless told that the order is meant.
at_moved_time() {
  local offset=$1
  shift
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" NO_FAKE_STAT=1 faketime -f "$offset" "$@"
}

# Prints the first python3 that has jsonschema, nothing when none has it:
# the one on PATH may be a separate install that does not see Debian's
# python3-jsonschema.
python_with_jsonschema() {
  local candidate
  for candidate in "$(command -v python3)" /usr/bin/python3; do
    [ -x "$candidate" ] && "$candidate" -c 'import jsonschema' 2>/dev/null && { echo "$candidate"; return; }
  done
}

# Lays out a site in folder $1 as a first run leaves it beside the program:
# the program, templates/, varno_BASE/, input/ (empty), www/ with images/
# and configs/, and the settings file. Prints nothing.
make_site() {
  local dir=$1
  mkdir -p "$dir"
  cp "$BIN" "$dir/varno_w"
  cp -r "$SRC/data/templates" "$dir/templates"
  cp -r "$SRC/data/varno_BASE" "$dir/varno_BASE"
  cp -r "$SRC/data/www" "$dir/www"
  mkdir -p "$dir/input" "$dir/www/configs"
  bash "$SRC/tools/demo.sh" --write-ini "$dir"
}

# Fills the input folder of site $1 with $2 generated reports (seed $3),
# realistic ones when python3 is there, else copies of the demo reports.
make_reports() {
  local dir=$1 count=$2 seed=${3:-1}
  if command -v python3 >/dev/null; then
    python3 "$SRC/tools/make_bench_reports.py" --count "$count" --out "$dir/input" --seed "$seed" >/dev/null
    return
  fi
  local i=0 f
  while [ "$i" -lt "$count" ]; do
    for f in "$SRC"/data/demo/input/*; do
      [ "$i" -lt "$count" ] || break
      cp "$f" "$dir/input/$(basename "$f")-$i"
      i=$((i + 1))
    done
  done
}

# Copies the reports of site $1 into site $2, with their times.
copy_reports() { cp -p "$1"/input/* "$2/input/"; }

# Runs the program of site $1 (more words are its command line) with no
# terminal; sets RC and ERR (its standard error).
run_site() {
  local dir=$1
  shift
  (cd "$dir" && ./varno_w "$@" </dev/null >"$dir/.out" 2>"$dir/.err")
  RC=$?
  ERR=$(cat "$dir/.err")
}

# The pages of site $1, one line each: checksum and name of the page, with
# the credit line's date and time taken out (they differ from run to run).
# Hidden files (temporary files of an interrupted write) are not pages.
site_digest() {
  local copy
  copy=$(mktemp -d "$WORK/digest.XXXX")
  cp "$1"/www/configs/*.htm "$copy"/ 2>/dev/null
  (cd "$copy" && sed -i -E 's/Created [^<]* by <a /Created - by <a /' -- *.htm 2>/dev/null && md5sum -- *.htm 2>/dev/null)
  rm -rf "$copy"
}

# Names, sizes, times and inodes of every file of the output folder of site
# $1, hidden ones included, and of its state file: any write shows.
site_snapshot() {
  (cd "$1" && find www/configs varno_w.files -maxdepth 1 -type f -printf '%p %s %T@ %i\n' 2>/dev/null | sort)
}

# The number of pages of site $1 that are not complete: a complete page ends
# with the last line of the templates, "</html>" and a line end.
cut_pages() {
  (cd "$1/www/configs" && tail -q -c 9 -- *.htm 2>/dev/null | tr -d '\r' | grep -v -x -c '</html>')
}

# True when the state file $1 is complete: empty (a run holds it before it
# has anything to record) or its one section, every line ended, with the
# empty line that closes a section.
state_complete() {
  [ ! -s "$1" ] && return 0
  [ "$(head -c 16 "$1")" = "[FILE_DATE_TIME]" ] && [ "$(tail -c 4 "$1" | od -An -c | tr -d ' \n')" = '\r\n\r\n' ]
}
