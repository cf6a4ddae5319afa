#!/usr/bin/env bash
# The fleet at a glance on the demo site with a licence (7-Zip*=1), a
# forbidden title (Mozilla Firefox*) and a notify command: overview.htm in
# the navigation bar and the index, the over-use and the Firefox computers
# on the overview, the health page, the catalog and licenses.csv; the
# command gets JSON that follows docs/notify.schema.json once, nothing on a
# run with nothing new, just the one finding when one more computer gets
# Firefox, and the same again after it failed; --check never runs it; a
# command past its time is stopped. With faketime, runs on earlier days
# give the overview its charts: six by default, a run every week of a year
# in the soak form:
# soak: ALERTS_TEST_WEEKS=52
# Arguments: path of build/varno_w, source folder. Exit 77 = skipped.
set -u
BIN=${1:?path of varno_w}
SRC=${2:?source folder}
[ -x "$BIN" ] || { echo "no program at $BIN"; exit 1; }
. "$(dirname "$0")/site_support.sh"
PYTHON=$(python_with_jsonschema)
[ -n "$PYTHON" ] || { echo "skipped: no python3 with jsonschema"; exit 77; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

SITE="$WORK/demo"
CALLS="$WORK/calls"
mkdir -p "$CALLS"
make_site "$SITE"
cp -p "$SRC"/data/demo/input/* "$SITE/input/"
# The command keeps each document it gets, numbered.
cat >"$WORK/notify.sh" <<EOF
#!/bin/sh
n=\$(ls "$CALLS" | wc -l)
cat >"$CALLS/\$((n + 1)).json"
exit \$(cat "$WORK/status" 2>/dev/null || echo 0)
EOF
chmod +x "$WORK/notify.sh"
printf '[LICENSES]\r\n7-Zip*=1\r\n\r\n[WATCH]\r\nForbidden=Mozilla Firefox*\r\n\r\n[NOTIFY]\r\nCommand=%s\r\nTimeoutSec=30\r\n\r\n[HIDDEN]\r\nTestMode=1\r\n\r\n' \
  "$WORK/notify.sh" >>"$SITE/varno_w.ini"

calls() { ls "$CALLS" | wc -l; }
# check_document N: call N follows the schema; prints "kind report" of its new findings, then "-", then the cleared.
check_document() {
  "$PYTHON" - "$CALLS/$1.json" "$SRC/docs/notify.schema.json" <<'PY'
import json, sys, jsonschema
doc = json.load(open(sys.argv[1], encoding="utf-8"))
jsonschema.validate(doc, json.load(open(sys.argv[2])))
for f in doc["new"]:
    print(f["kind"], f["report"])
print("-")
for f in doc["cleared"]:
    print(f["kind"], f["report"])
PY
}
# block_links KEY: the computer pages a block of the health page links.
block_links() {
  "$PYTHON" - "$SITE/www/configs/health.htm" "$1" <<'PY'
import re, sys
page = open(sys.argv[1], encoding="cp1251").read()
block = page.split(f'<h2 id="{sys.argv[2]}">', 1)[1].split("</table>", 1)[0]
print(" ".join(sorted(set(re.findall(r'href="([^"#]+\.htm)"', block)))))
PY
}

# ---- --check foretells, runs nothing ----------------------------------------------
(cd "$SITE" && ./varno_w --check >"$WORK/check.out" 2>&1) || fail "--check: exit $?: $(cat "$WORK/check.out")"
grep -q "rebuild the overview and the licence export (overview.htm, licenses.csv)" "$WORK/check.out" ||
  fail "--check does not foretell the overview: $(cat "$WORK/check.out")"
[ "$(calls)" = 0 ] || fail "--check ran the notify command"

# ---- the first run: the pages, and every finding once --------------------------------
run_site "$SITE"
[ "$RC" = 0 ] || fail "first run: exit $RC: $ERR"
grep -q "warning" <<<"$ERR" && fail "first run: $ERR"
C="$SITE/www/configs"
[ -f "$C/overview.htm" ] || fail "no overview.htm"
grep -q '<a href="overview.htm" class="n16">Overview</a>' "$C/sort1.htm" || fail "the navigation bar has no Overview"
grep -q '<a href="overview.htm">Overview</a>' "$C/index.htm" || fail "the index does not lead to the overview"
for card in '<a href="health.htm#licenses"><b>1</b> licences over their seats' \
  '<a href="health.htm#forbidden"><b>4</b> computers with forbidden software' '<a href="sort1.htm"><b>21</b> computers'; do
  grep -qF "$card" "$C/overview.htm" || fail "overview: no '$card'"
done
grep -qF '<tr class="over"><td>7-Zip*</td><td>1</td><td>13</td><td>12</td>' "$C/overview.htm" ||
  fail "overview: no over-use of 7-Zip"
[ "$(grep -o 'href="[A-Z0-9-]*\.htm"' "$C/overview.htm" | sort -u | wc -l)" -ge 13 ] ||
  fail "overview: the computers over the 7-Zip licence are not linked"
[ "$(block_links licenses | wc -w)" = 13 ] || fail "health: 7-Zip's computers: $(block_links licenses)"
[ "$(block_links forbidden)" = "BUH-01.htm KADR-02.htm RECEPTION.htm SKLAD-01.htm" ] ||
  fail "health: the Firefox computers: $(block_links forbidden)"
grep -qF 'licence 7-Zip*: 13 installed, 1 owned, 12 over' "$C/soft.htm" || fail "catalog: no licence count"
title=$(grep -ao 'href="soft/t[0-9a-f]*\.htm">7-Zip 9.20' "$C/soft.htm" | sed 's/href="\([^"]*\)".*/\1/')
grep -qF 'licence 7-Zip*: 13 installed, 1 owned, 12 over' "$C/$title" || fail "title page $title: no licence count"
[ "$(grep -c '^7-Zip\*,1,13,12,' "$C/licenses.csv")" = 13 ] || fail "licenses.csv: $(cat "$C/licenses.csv")"
"$PYTHON" - "$C/computers.json" "$SRC/docs/computers.schema.json" <<'PY' || fail "computers.json does not follow its schema"
import json, sys, jsonschema
jsonschema.validate(json.load(open(sys.argv[1], encoding="utf-8")), json.load(open(sys.argv[2])))
PY
[ "$(calls)" = 1 ] || fail "first run: $(calls) calls"
first=$(check_document 1) || fail "call 1 does not follow the schema"
grep -qx "licence None" <<<"$first" || fail "call 1: no licence finding: $first"
[ "$(grep -c '^forbidden ' <<<"$first")" = 4 ] || fail "call 1: the Firefox computers: $first"
grep -q "Notify: [0-9]* new and 0 cleared findings; the command: exit status 0" "$SITE/varno_w.log" ||
  fail "the log does not say how the command ended"

# ---- nothing new: no call ------------------------------------------------------------
run_site "$SITE"
[ "$(calls)" = 1 ] || fail "a run with nothing new ran the command"

# ---- one more computer with Firefox: just that finding ---------------------------------
# (the titles are numbered without a gap: the new one comes after the last)
sed -i 's/^\(Win_Soft_6=.*\r\)$/\1\nWin_Soft_7=Mozilla Firefox 3.6.13\r/' "$SITE/input/DIR-01"
run_site "$SITE"
[ "$(calls)" = 2 ] || fail "Firefox on DIR-01: $(calls) calls"
[ "$(check_document 2)" = "forbidden DIR-01
-" ] || fail "Firefox on DIR-01: $(check_document 2)"

# ---- a command that fails is offered the same again ------------------------------------
echo 3 >"$WORK/status"
sed -i '/^Win_Soft_7=/d' "$SITE/input/DIR-01"
run_site "$SITE"
[ "$RC" = 0 ] || fail "failing command: exit $RC"
grep -q "varno_w: warning: the notify command failed (exit status 3); the next run offers its findings again" <<<"$ERR" ||
  fail "failing command: stderr: $ERR"
rm "$WORK/status"
(cd "$SITE" && ./varno_w --check >"$WORK/check.out" 2>&1)
grep -q "rebuild the overview .*: an alert failed and is offered again" "$WORK/check.out" ||
  fail "--check does not say the alert is offered again: $(cat "$WORK/check.out")"
run_site "$SITE"
[ "$(calls)" = 4 ] || fail "after the failure: $(calls) calls"
[ "$(check_document 4)" = "-
forbidden DIR-01" ] || fail "after the failure: $(check_document 4)"
run_site "$SITE"
[ "$(calls)" = 4 ] || fail "after the delivery: the command ran again"

# ---- a command past its time is stopped -----------------------------------------------
sed -i "s|^Command=.*|Command=sleep 60\r|; s|^TimeoutSec=.*|TimeoutSec=1\r|" "$SITE/varno_w.ini"
touch "$SITE/input/BUH-02"
rm "$SITE/varno_w.findings"
run_site "$SITE"
grep -q "varno_w: warning: the notify command failed (stopped after the time limit of 1 s)" <<<"$ERR" ||
  fail "time limit: stderr: $ERR"

# ---- runs on earlier days draw the charts -------------------------------------------------
if command -v faketime >/dev/null; then
  HIST="$WORK/history"
  make_site "$HIST"
  cp -p "$SRC"/data/demo/input/* "$HIST/input/"
  if [ "${ALERTS_TEST_WEEKS:-0}" -gt 0 ]; then
    earlier="$(seq "$((ALERTS_TEST_WEEKS * 7))" -7 7 | tr '\n' ' ')3 2 1"
  else
    earlier="200 100 40 3 2 1"
  fi
  for days in $earlier; do
    (cd "$HIST" && at_moved_time "-${days}d" ./varno_w </dev/null >/dev/null 2>&1) || fail "run ${days} days ago"
  done
  run_site "$HIST"
  [ "$(grep -o '<svg class="chart"' "$HIST/www/configs/overview.htm" | wc -l)" = 8 ] ||
    fail "history: the charts: $(grep -o '<svg class="chart"' "$HIST/www/configs/overview.htm" | wc -l)"
else
  echo "no faketime: the charts over earlier days are left out"
fi

[ "$FAILED" = 0 ] && echo "alerts: ok"
exit "$FAILED"
