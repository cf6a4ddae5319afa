#!/usr/bin/env bash
# Converts the same sites with two builds of the program and compares every
# page byte for byte (the credit line's date and time masked): the bundled
# demo, and N generated reports (default 2000). Used to show that a change of
# the code left the pages as they were. A program whose name ends in .exe is
# the Windows build and runs under Wine ($WINE, default: wine64 or wine), so
# the Windows program's pages can be compared with the Linux program's.
#
#   tools/same_pages.sh OLD_PROGRAM NEW_PROGRAM [count]
#
# Each program then runs a second time over its unchanged site, which must
# rewrite nothing, and a third time after one report was collected again
# (a new record date), whose pages are compared too. Prints one line per site: files compared and digest lines
# that differ, files the second runs rewrote; exit 1 when any file differs,
# a second run rewrote one, or a run failed.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OLD=$(realpath "${1:?old program}")
NEW=$(realpath "${2:?new program}")
COUNT=${3:-2000}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export LC_ALL=C
unset DISPLAY WAYLAND_DISPLAY

if [ -z "${WINE:-}" ]; then
  WINE=$(command -v wine64 || echo /usr/lib/wine/wine64)
  [ -x "$WINE" ] || WINE=wine
fi
export WINEDEBUG=${WINEDEBUG:--all}

# run_program DIR: the program laid out in DIR, started there.
run_program() {
  if [ -f "$1/varno_w.exe" ]; then
    (cd "$1" && "$WINE" ./varno_w.exe </dev/null)
  else
    (cd "$1" && ./varno_w </dev/null)
  fi
}

# lay_out DIR PROGRAM REPORTS: a site beside a copy of PROGRAM.
lay_out() {
  local dir=$1 program=$2 reports=$3
  mkdir -p "$dir/www/configs"
  cp -r "$ROOT/data/templates" "$dir/templates"
  cp -r "$ROOT/data/varno_BASE" "$dir/varno_BASE"
  cp -r "$ROOT/data/www/." "$dir/www/"
  cp -rp "$reports" "$dir/input"
  case $program in
    *.exe)
      # The first run writes the settings, as demo.sh --write-ini does.
      cp "$program" "$dir/varno_w.exe"
      local status=0
      run_program "$dir" >/dev/null 2>&1 || status=$?
      [ "$status" = 2 ] && [ -f "$dir/varno_w.ini" ] || { echo "no settings written in $dir ($status)" >&2; return 1; } ;;
    *)
      cp "$program" "$dir/varno_w"
      "$ROOT/tools/demo.sh" --write-ini "$dir" ;;
  esac
}

# digest DIR: one line per file the run wrote (pages, the software
# catalog's folder, exports, the search index), its name and the checksum of
# its bytes with the credit line's time taken out; of a spreadsheet, the
# checksum of its parts' names and uncompressed bytes.
digest() {
  python3 - "$1/www/configs" <<'PY'
import hashlib, pathlib, re, sys, zipfile
credit = re.compile(rb"Created [^<]* by <a ")
root = pathlib.Path(sys.argv[1])
def content(page):
    # A spreadsheet is a zip archive: its parts are compared, not the order
    # in which they were put into it nor how they were compressed.
    if page.suffix == ".xlsx":
        with zipfile.ZipFile(page) as book:
            return b"".join(n.encode() + b"\0" + book.read(n) for n in sorted(book.namelist()))
    return page.read_bytes()
for page in sorted(p for p in root.rglob("*") if p.is_file()):
    body = credit.sub(b"Created - by <a ", content(page))
    print(hashlib.md5(body).hexdigest(), page.relative_to(root).as_posix())
PY
}

# stamps DIR: every file of the site and the state file with its size and
# last-write time to the nanosecond.
stamps() {
  (cd "$1" && find www/configs varno_w.files -type f -printf '%p %s %T@\n' | sort)
}

compare() {
  local label=$1 reports=$2 status=0
  for side in old new; do
    local program=$OLD
    [ "$side" = new ] && program=$NEW
    lay_out "$WORK/$label-$side" "$program" "$reports"
    run_program "$WORK/$label-$side" >/dev/null 2>"$WORK/$label-$side.err" || status=$?
    [ "$status" = 0 ] || { echo "$label: the $side program ended with $status: $(cat "$WORK/$label-$side.err")"; return 1; }
  done
  digest "$WORK/$label-old" >"$WORK/$label-old.sum"
  digest "$WORK/$label-new" >"$WORK/$label-new.sum"
  local pages differ
  pages=$(wc -l <"$WORK/$label-old.sum")
  differ=$(diff "$WORK/$label-old.sum" "$WORK/$label-new.sum" | grep -c '^[<>]' || true)
  local rewritten=0
  for side in old new; do
    stamps "$WORK/$label-$side" >"$WORK/$label-$side.before"
    run_program "$WORK/$label-$side" >/dev/null 2>"$WORK/$label-$side.err" || status=$?
    [ "$status" = 0 ] || { echo "$label: the $side program's second run ended with $status: $(cat "$WORK/$label-$side.err")"; return 1; }
    stamps "$WORK/$label-$side" >"$WORK/$label-$side.after"
    rewritten=$((rewritten + $(diff "$WORK/$label-$side.before" "$WORK/$label-$side.after" | grep -c '^>' || true)))
  done
  # One report collected again: the other reports' lines come from the
  # run's database this time.
  for side in old new; do
    local one
    one=$(find "$WORK/$label-$side/input" -type f | sort | head -1)
    sed -i 's/^Record_Date=.*/Record_Date=15.12.2026\r/' "$one"
    run_program "$WORK/$label-$side" >/dev/null 2>"$WORK/$label-$side.err" || status=$?
    [ "$status" = 0 ] || { echo "$label: the $side program's third run ended with $status: $(cat "$WORK/$label-$side.err")"; return 1; }
  done
  digest "$WORK/$label-old" >"$WORK/$label-old.again"
  digest "$WORK/$label-new" >"$WORK/$label-new.again"
  differ=$((differ + $(diff "$WORK/$label-old.again" "$WORK/$label-new.again" | grep -c '^[<>]' || true)))
  cat "$WORK/$label-old.again" >>"$WORK/$label-old.sum"
  cat "$WORK/$label-new.again" >>"$WORK/$label-new.sum"
  echo "$label: $pages files, $differ lines of the digests differ (after a full run and after one report collected again); second runs rewrote $rewritten files"
  # The files that differ, or are on one side only, by name; the software
  # catalog's title pages counted.
  if [ "$differ" != 0 ]; then
    diff "$WORK/$label-old.sum" "$WORK/$label-new.sum" | sed -n 's/^[<>] [0-9a-f]* //p' | sort -u >"$WORK/$label.differ"
    grep -v '^soft/' "$WORK/$label.differ" | sed 's/^/  differs: /'
    titles=$(grep -c '^soft/' "$WORK/$label.differ" || true)
    [ "$titles" = 0 ] || echo "  differs: $titles title pages of soft/"
  fi
  [ "$differ" = 0 ] && [ "$rewritten" = 0 ]
}

mkdir -p "$WORK/generated"
python3 "$ROOT/tools/make_bench_reports.py" --count "$COUNT" --out "$WORK/generated" --seed 7 >/dev/null
ok=0
compare demo "$ROOT/data/demo/input" || ok=1
compare "generated-$COUNT" "$WORK/generated" || ok=1
exit $ok
