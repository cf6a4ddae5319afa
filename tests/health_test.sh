#!/usr/bin/env bash
# The health page and the exports. On the demo site every block shows what
# the demo holds, with its count and links to the computer pages; a healthy
# site shows zero everywhere. computers.csv holds exactly the computers of
# the sort page, computers.json follows its schema, and a hostile report's
# values come back unchanged from both.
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

# counts SITE: "key count" for every block of the health page.
counts() {
  "$PYTHON" - "$1/www/configs/health.htm" <<'PY'
import re, sys
page = open(sys.argv[1], encoding="cp1251").read()
for key, count in re.findall(r'<h2 id="(\w+)">[^<]*\((\d+)\)</h2>', page):
    print(key, count)
PY
}

# block_links SITE KEY: the computer pages a block of the health page links.
block_links() {
  "$PYTHON" - "$1/www/configs/health.htm" "$2" <<'PY'
import re, sys
page = open(sys.argv[1], encoding="cp1251").read()
block = page.split(f'<h2 id="{sys.argv[2]}">', 1)[1].split("</table>", 1)[0]
print(" ".join(sorted(set(re.findall(r'href="([^"#]+\.htm)"', block)))))
PY
}

# ---- the demo: every block with what the demo holds ------------------------------
DEMO="$WORK/demo"
make_site "$DEMO"
cp -p "$SRC"/data/demo/input/* "$DEMO/input/"
run_site "$DEMO"
[ "$RC" = 0 ] || fail "demo: exit $RC: $ERR"
expected="skipped 2
stale 21
smart 4
drives 2
macs 1
names 1
licenses 0
required 0
forbidden 0"
[ "$(counts "$DEMO")" = "$expected" ] || fail "demo counts: $(counts "$DEMO" | tr '\n' ' ')"
[ "$(block_links "$DEMO" smart)" = "BUH-01.htm SKLAD-01.htm" ] || fail "smart links: $(block_links "$DEMO" smart)"
[ "$(block_links "$DEMO" drives)" = "OLD-PC.htm SALE-01.htm" ] || fail "drive links: $(block_links "$DEMO" drives)"
[ "$(block_links "$DEMO" macs)" = "LAB-02.htm LAB-03.htm" ] || fail "MAC links: $(block_links "$DEMO" macs)"
[ "$(block_links "$DEMO" names)" = "KADR-02-old.htm KADR-02.htm" ] || fail "name links: $(block_links "$DEMO" names)"
grep -q 'TEST-NOMAC' "$DEMO/www/configs/health.htm" || fail "the skipped report is not on the health page"
grep -q '>412<' "$DEMO/www/configs/health.htm" || fail "the reallocated sectors of BUH-01 are not on the page"
for link in computers.csv software.csv computers.json; do
  grep -q "href=\"$link\"" "$DEMO/www/configs/health.htm" || fail "the health page does not link $link"
  [ -s "$DEMO/www/configs/$link" ] || fail "no $link"
done

# ---- the exports of the demo -----------------------------------------------------
"$PYTHON" - "$DEMO/www/configs" "$SRC/docs/computers.schema.json" <<'PY' || fail "demo exports"
import csv, json, re, sys, jsonschema
configs, schema = sys.argv[1], json.load(open(sys.argv[2]))
sort1 = open(configs + "/sort1.htm", encoding="cp1251").read()
listed = set(re.findall(r'href="([^"#/]+\.htm)"', sort1.split('<main', 1)[1])) - {"../index.htm"}
with open(configs + "/computers.csv", encoding="utf-8", newline="") as f:
    assert f.read(1) == "\ufeff", "no byte-order mark"
    rows = list(csv.DictReader(f))
pages = {r["Page"] for r in rows}
assert len(rows) == len(pages), "a computer twice"
assert pages == listed, f"computers.csv {sorted(pages ^ listed)}"
computers = json.load(open(configs + "/computers.json", encoding="utf-8"))
jsonschema.validate(computers, schema)
assert [c["page"] for c in computers] == [r["Page"] for r in rows]
buh = next(c for c in computers if c["page"] == "BUH-01.htm")
assert buh["name"] == "БУХ-01" and buh["software"], buh
assert any(h["kind"] == "smart" for h in buh["health"]), buh["health"]
with open(configs + "/software.csv", encoding="utf-8-sig", newline="") as f:
    titles = [r for r in csv.DictReader(f) if r["Page"] == "BUH-01.htm"]
assert sorted(r["Title"] for r in titles) == sorted(buh["software"]), "software.csv and computers.json differ"
PY

# ---- a healthy site ---------------------------------------------------------------------
HEALTHY="$WORK/healthy"
make_site "$HEALTHY"
today=$(date +%-d.%-m.%Y)
for name in BUH-02 BUH-03 DIR-01 ENG-01; do
  sed "s/^Record_Date=.*/Record_Date=$today\r/" "$SRC/data/demo/input/$name" >"$HEALTHY/input/$name"
done
run_site "$HEALTHY"
[ "$RC" = 0 ] || fail "healthy: exit $RC: $ERR"
[ "$(counts "$HEALTHY" | awk '{ s += $2 } END { print s }')" = 0 ] || fail "healthy counts: $(counts "$HEALTHY" | tr '\n' ' ')"
[ "$(grep -c 'Nothing found' "$HEALTHY/www/configs/health.htm")" = 9 ] || fail "healthy: a block does not say so"

# ---- a hostile report comes back unchanged from both exports -------------------------------
HOSTILE="$WORK/hostile"
make_site "$HOSTILE"
"$PYTHON" - "$HOSTILE/input" "$SRC/data/demo/input/BUH-03" <<'PY'
import sys
folder, model = sys.argv[1], open(sys.argv[2], "rb").read()
evil = 'q"uo,te <b>&amp; \x01\x02\x1f\t end \xff\xc0'
lines = model.split(b"\r\n")
fields = {b"Computer_Name": "Name " + evil, b"Current_User_Name": "User " + evil, b"System": "OS " + evil,
          b"Record_Date": "1.2.2003 " + evil, b"Win_Soft_0": "Title " + evil}
out = []
for line in lines:
    key = line.split(b"=", 1)[0]
    out.append(key + b"=" + fields[key].encode("latin-1") if key in fields else line)
name = 'file "q",\n<x>'
open(f"{folder}/{name}", "wb").write(b"\r\n".join(out))
PY
run_site "$HOSTILE"
[ "$RC" = 0 ] || fail "hostile: exit $RC: $ERR"
"$PYTHON" - "$HOSTILE/www/configs" "$SRC/docs/computers.schema.json" <<'PY' || fail "hostile values do not come back"
import csv, json, sys, jsonschema
configs, schema = sys.argv[1], json.load(open(sys.argv[2]))
evil = 'q"uo,te <b>&amp; \x01\x02\x1f\t end \xff\xc0'.encode("latin-1").decode("cp1251")
with open(configs + "/computers.csv", encoding="utf-8-sig", newline="") as f:
    (row,) = list(csv.DictReader(f))
computers = json.load(open(configs + "/computers.json", encoding="utf-8"))
jsonschema.validate(computers, schema)
for got in (row, {"Name": computers[0]["name"], "User": computers[0]["user"],
                  "Operating system": computers[0]["os"], "Record date": computers[0]["recordDate"],
                  "Page": computers[0]["page"]}):
    assert got["Name"] == "Name " + evil, repr(got["Name"])
    assert got["User"] == "User " + evil, repr(got["User"])
    assert got["Operating system"] == "OS " + evil, repr(got["Operating system"])
    assert got["Record date"] == "1.2.2003 " + evil, repr(got["Record date"])
    assert got["Page"] == 'file "q",\n<x>.htm', repr(got["Page"])
with open(configs + "/software.csv", encoding="utf-8-sig", newline="") as f:
    titles = [r["Title"] for r in csv.DictReader(f)]
assert "Title " + evil in titles and "Title " + evil in computers[0]["software"], titles
PY

exit "$FAILED"
