#!/usr/bin/env bash
# Each computer's history over the demo site. A report that lost a program
# and gained memory shows both on changes.htm and on its own page; another
# shows a new IP address, a disk whose size is reported anew and a watched
# S.M.A.R.T. raw value that grew. A run without changes, and one that reads
# a touched report again, add no event. A computer page template without
# the {<Changes>} tag shows nothing of it; a site without the changes
# templates goes without changes.htm, with a log line.
# Arguments: path of build/varno_w, source folder. Exit 77 = skipped.
set -u
BIN=${1:?path of varno_w}
SRC=${2:?source folder}
[ -x "$BIN" ] || { echo "no program at $BIN"; exit 1; }
PYTHON=$(command -v python3) || { echo "skipped: python3 is missing"; exit 77; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
. "$(dirname "$0")/site_support.sh"
. "$(dirname "$0")/site_helpers.sh"

SITE="$WORK/site"
CONFIGS="$SITE/www/configs"

# changes PAGE: one line per change a page lists, "computer|kind|of|before|after"
# (the computer is the group's heading on changes.htm, "-" on a computer page).
changes() {
  "$PYTHON" - "$1" <<'PY'
import re, sys
page = open(sys.argv[1], encoding="cp1251").read()
computer = "-"
for m in re.finditer(r'<h2><a href="[^"]*">([^<]*)</a>|<tr><td>[^<]*</td><td>([^<]*)</td><td>([^<]*)</td>'
                     r'<td>([^<]*)</td><td>([^<]*)</td></tr>', page):
    if m.group(1) is not None:
        computer = m.group(1)
        continue
    print("|".join([computer] + [v.replace("&nbsp;", "") for v in m.groups()[1:]]))
PY
}

run() {
  run_site "$SITE" "$@"
  [ "$RC" = 0 ] || fail "exit $RC: $ERR"
}

make_site "$SITE"
site_enable_log "$SITE"
cp -p "$SRC"/data/demo/input/* "$SITE/input/"
run
[ -f "$CONFIGS/changes.htm" ] || fail "first run: no changes.htm"
[ -z "$(changes "$CONFIGS/changes.htm")" ] || fail "first run: changes listed: $(changes "$CONFIGS/changes.htm")"
grep -q 'href="changes.htm"' "$CONFIGS/BUH-01.htm" || fail "the navigation bar does not lead to changes.htm"

# BUH-01: its last program removed, memory from 512 to 1024 MB.
sed -i -e '/^Win_Soft_6=/d' -e 's/^Memory_in_Mb=512/Memory_in_Mb=1024/' "$SITE/input/BUH-01"
# SKLAD-01: another address, its disk reported as larger, reallocated
# sectors from 412 to 420.
sed -i -e 's/^IP_Addr=192.168.20.5/IP_Addr=192.168.20.6/' -e 's/ 120 Gb / 160 Gb /' \
  -e 's/^HDD0_5=<V>187 <W>187 <T>140 <R>412/HDD0_5=<V>187 <W>187 <T>140 <R>420/' "$SITE/input/SKLAD-01"
run
# Groups are headed by the computer's name; a program is the subject of
# its event.
expected="БУХ-01|Memory, MB||512|1024
БУХ-01|Software removed|Mozilla Firefox 3.6.13||
СКЛАД-01|IP address||192.168.20.5|192.168.20.6
СКЛАД-01|Disk size changed|Maxtor 6Y120L0 S/N Y3AB1234|120 Gb|160 Gb
СКЛАД-01|S.M.A.R.T. raw value grew|Maxtor 6Y120L0 S/N Y3AB1234 5|412|420"
got=$(changes "$CONFIGS/changes.htm" | sort)
[ "$got" = "$(sort <<<"$expected")" ] || fail "changes.htm lists:
$got
expected:
$expected"
got=$(changes "$CONFIGS/BUH-01.htm")
[ "$got" = "$(grep '^БУХ-01' <<<"$expected" | sed 's/^БУХ-01/-/')" ] || fail "BUH-01.htm lists: $got"
grep -q 'id="changes"' "$CONFIGS/BUH-02.htm" && fail "BUH-02.htm shows changes it does not have"
cp "$CONFIGS/changes.htm" "$WORK/changes.before"

# No change, then a touched report read again: no new event.
run
touch "$SITE/input/BUH-01" "$SITE/input/SKLAD-01"
run
[ "$(changes "$CONFIGS/changes.htm" | sort)" = "$(sort <<<"$expected")" ] ||
  fail "reading the reports again changed the events: $(changes "$CONFIGS/changes.htm")"
[ "$(changes "$CONFIGS/BUH-01.htm")" = "$(grep '^БУХ-01' <<<"$expected" | sed 's/^БУХ-01/-/')" ] ||
  fail "BUH-01.htm after reading it again: $(changes "$CONFIGS/BUH-01.htm")"

# A computer page template without the tag shows nothing of the history.
grep -v -F '{<Changes>}' "$SITE/templates/sh_end.txt" >"$WORK/sh_end.txt"
cp "$WORK/sh_end.txt" "$SITE/templates/sh_end.txt"
touch "$SITE/input/BUH-01"
run
grep -q 'id="changes"' "$CONFIGS/BUH-01.htm" && fail "a template without the tag shows the changes"
[ "$(changes "$CONFIGS/changes.htm" | wc -l)" = 5 ] || fail "changes.htm lost events"

# Without its templates changes.htm is left as it was, with a log line.
rm "$SITE/templates/sh_changes.txt"
touch "$SITE/input/BUH-01"
before=$(stat -c %i "$CONFIGS/changes.htm")
run
[ "$(stat -c %i "$CONFIGS/changes.htm")" = "$before" ] || fail "changes.htm written without its templates"
site_last_log_run "$SITE/varno_w.log" | grep -q "Changes page skipped: no templates" ||
  fail "no log line on the missing templates"

[ "$FAILED" = 0 ] && echo "history test passed"
exit "$FAILED"
