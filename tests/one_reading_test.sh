#!/usr/bin/env bash
# Every output reads a report as its computer page does: a table of small
# reports, each showing one rule, converted twice (the second time after
# the edits of the table), and what the page, the catalog, the exports, the
# search index, the health page and changes.htm say of each held against
# what the report says:
#   GAP-PC    Win_Soft_4 missing: the programs after the gap are everywhere,
#             and one added at the end is "Software added", nothing removed
#   NET-PC    a second adapter (written with colons) and a second address:
#             in the exports and the search index, found in any written form
#   CASE-PC   a title re-cased and a disk's firmware updated: no remove/add
#             pair, one "Disk firmware changed"; the catalog counts one title
#   GONE-PC   deleted, and NEW-PC added: "Report gone" without a link and
#             "New computer"; no link of the site is dead
#   SMART-PC  attributes at their threshold listed on the health page,
#             watched or not; one above its threshold not
#   TWIN-1/2  two reports of one name: the health page names their files
# Arguments: path of build/varno_w, source folder. Exit 77 = skipped.
set -u
BIN=${1:?path of varno_w}
SRC=${2:?source folder}
[ -x "$BIN" ] || { echo "no program at $BIN"; exit 1; }
PYTHON=$(command -v python3) || { echo "skipped: python3 is missing"; exit 77; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
. "$(dirname "$0")/site_support.sh"

SITE="$WORK/site"
CONFIGS="$SITE/www/configs"
make_site "$SITE"

# report NAME [KEY=VALUE ...] [-KEY] [+SECTION]: writes input/NAME, a small
# report whose values the arguments set (SECTION.KEY=VALUE adds or
# replaces, -SECTION.KEY removes).
report() {
  "$PYTHON" - "$SITE/input" "$@" <<'PY'
import sys
folder, name, edits = sys.argv[1], sys.argv[2], sys.argv[3:]
sections = {
    "Info": {"Computer_Name": name, "InventoryNumber": "000" + str(sum(map(ord, name)) % 900 + 100),
             "Record_Date": "5.3.2010", "System": "Windows XP Professional", "Current_User_Name": "ivanov",
             "User_Rights": "USER", "IP_Addr": "192.168.1." + str(sum(map(ord, name)) % 250 + 1),
             "MAC_Addr": "00E04C%06X" % (sum(map(ord, name)) * 7919 % 0xFFFFFF)},
    "Computer": {"BIOS": "Award BIOS", "Memory_in_Mb": "512", "Total_HDD_in_Mb": "80000", "CPU_Freq_in_MHz": "2400",
                 "CPU": "Intel Pentium 4 2400 MHz", "Drive_C": "C: NTFS 76.3 Gb, free 21.4 Gb"},
    "Hardware": {"Board Product": "8K9AI", "System ser.N": "SN-" + name},
    "Windows_Soft": {"Win_Soft_0": "7-Zip 9.20", "Win_Soft_1": "Adobe Reader 9.1"},
    "S.M.A.R.T.": {"HDD0_Info": "WDC WD800JB-00JJC0  80 Gb  S/N WMA" + name, "HDD0_5": "<V>200 <W>200 <T>140 <R>0"},
}
for edit in edits:
    key, _, value = edit.partition("=")
    smart = key.lstrip("-").startswith("S.M.A.R.T..")
    section, _, key = (key[:key.index("S.M.A.R.T..") + 10], "", key[key.index("S.M.A.R.T..") + 11:]) if smart \
        else key.partition(".")
    if section.startswith("-"):
        sections[section[1:]].pop(key, None)
    else:
        sections.setdefault(section, {})[key] = value
text = "".join(f"[{s}]\r\n" + "".join(f"{k}={v}\r\n" for k, v in keys.items()) + "\r\n"
               for s, keys in sections.items())
open(f"{folder}/{name}", "wb").write(text.encode("cp1251"))
PY
}

run() {
  run_site "$SITE"
  [ "$RC" = 0 ] || fail "exit $RC: $ERR"
}

report GAP-PC "Windows_Soft.Win_Soft_0=Alpha 1" "Windows_Soft.Win_Soft_1=Beta 2" "Windows_Soft.Win_Soft_2=Gamma 3" \
  "Windows_Soft.Win_Soft_3=Delta 4" "Windows_Soft.Win_Soft_5=Omega 6" "Windows_Soft.Win_Soft_6=Zeta 7"
report NET-PC "Info.IP_Addr=10.1.1.5 10.2.2.6" "Info.MAC_Addr=00E04C3A1F20" "Info.MAC_Addr1=00:0C:29:A1:B2:C3" \
  "Computer.CPU=Intel Core | vPro" "Hardware.System ser.N=System Serial Number"
report CASE-PC "Windows_Soft.Win_Soft_0=Mozilla Firefox 3.6" \
  "S.M.A.R.T..HDD0_Info=ST380011A  80 Gb  S/N 5JVABC12  FW 3.06"
report OTHER-PC "Windows_Soft.Win_Soft_0=mozilla firefox 3.6"
report GONE-PC
report SMART-PC "S.M.A.R.T..HDD0_9=<V>30 <W>30 <T>36 <R>1234" "S.M.A.R.T..HDD0_1=<V>30 <W>30 <T>36 <R>0" \
  "S.M.A.R.T..HDD0_194=<V>98 <W>90 <T>36 <R>40"
report TWIN-1 "Info.Computer_Name=TWIN"
report TWIN-2 "Info.Computer_Name=TWIN"
run

# ---- the first run: every output against the reports ------------------------------
"$PYTHON" - "$CONFIGS" <<'PY' || fail "the first run's outputs"
import csv, json, re, sys
configs = sys.argv[1]
page = lambda name: open(f"{configs}/{name}", encoding="cp1251").read()
computers = {c["page"]: c for c in json.load(open(f"{configs}/computers.json", encoding="utf-8"))}
with open(f"{configs}/computers.csv", encoding="utf-8-sig", newline="") as f:
    rows = {r["Page"]: r for r in csv.DictReader(f)}
with open(f"{configs}/software.csv", encoding="utf-8-sig", newline="") as f:
    software = [r for r in csv.DictReader(f)]
gap = ["Alpha 1", "Beta 2", "Delta 4", "Gamma 3", "Omega 6", "Zeta 7"]
# GAP-PC: the page, the JSON, software.csv and the catalog list every program
for title in gap:
    assert title in page("GAP-PC.htm"), f"the page lacks {title}"
assert computers["GAP-PC.htm"]["software"] == gap, computers["GAP-PC.htm"]["software"]
assert [r["Title"] for r in software if r["Page"] == "GAP-PC.htm"] == gap
catalog = page("soft.htm")
for title in ("Omega 6", "Zeta 7"):
    link = re.search(r'href="(soft/t[0-9a-f]+\.htm)">' + title + r'</a></td><td>1<', catalog)
    assert link, f"the catalog lacks {title}"
    assert 'GAP-PC.htm' in page(link.group(1)), f"the page of {title} lacks GAP-PC"
# NET-PC: every address and adapter, the processor whole, no placeholder
net = computers["NET-PC.htm"]
assert net["ips"] == ["10.1.1.5", "10.2.2.6"] and net["ip"] == "10.1.1.5", net["ips"]
assert [a["mac"] for a in net["adapters"]] == ["00E04C3A1F20", "00:0C:29:A1:B2:C3"], net["adapters"]
assert net["processor"] == "Intel Core | vPro" and rows["NET-PC.htm"]["Processor"] == "Intel Core | vPro"
assert net["serial"] == "" and rows["NET-PC.htm"]["Serial number"] == ""
assert rows["NET-PC.htm"]["IP addresses"] == "10.1.1.5 10.2.2.6"
assert rows["NET-PC.htm"]["MAC addresses"] == "00E04C3A1F20 00:0C:29:A1:B2:C3"
assert net["recordDate"] == "2010-03-05" and net["memoryMB"] == 512, (net["recordDate"], net["memoryMB"])
assert net["adapterMaker"] == net["adapterMaker"].strip()
index = open(f"{configs}/search-index.js", encoding="utf-8-sig").read()
for kind, text in (("ip", "10.1.1.5"), ("ip", "10.2.2.6"), ("mac", "00E04C3A1F20"), ("mac", "00:0C:29:A1:B2:C3")):
    assert f'["{kind}","{text}","NET-PC.htm"]' in index, f"the search index lacks {kind} {text}"
# The catalog and the index give the software summary's size
size = re.search(r'software summary</a> \((\d+) KB\)', catalog)
assert size, "the catalog does not give the summary's size"
import os
assert int(size.group(1)) == (os.path.getsize(f"{configs}/svod7.htm") + 1023) // 1024, size.group(1)
assert f"page of {size.group(1)} KB" in page("index.htm"), "the index does not give the summary's size"
# CASE-PC and OTHER-PC: one title in two spellings, counted once
assert len(re.findall(r'>Mozilla Firefox 3\.6</a></td><td>2<', catalog)) == 1, "the catalog does not count one title"
assert "mozilla firefox 3.6" not in catalog.lower().replace("mozilla firefox 3.6</a></td><td>2<", "")
# SMART-PC: attributes 1 and 9 at their threshold, 194 above it
health = page("health.htm")
smart = health.split('<h2 id="smart">', 1)[1].split("</table>", 1)[0]
smart_rows = [r for r in smart.split("<tr>") if "SMART-PC" in r]
attributes = sorted(re.search(r"<td>(\d+) ", r).group(1) for r in smart_rows)
assert attributes == ["1", "9"], attributes
# TWIN-1 and TWIN-2: the rows name the files
names = health.split('<h2 id="names">', 1)[1].split("</table>", 1)[0]
assert "TWIN (TWIN-1)" in names and "TWIN (TWIN-2)" in names, names
PY

# ---- search: every written form of a MAC address, Ё as Е ----------------------------
if command -v node >/dev/null; then
  node - "$SRC/data/www/search.js" "$CONFIGS/search-index.js" <<'JS' || fail "search"
const fs = require("fs");
let found = null;
global.window = {};
global.document = {};
eval(fs.readFileSync(process.argv[2], "utf8") + "; global.VarnoSearch = VarnoSearch;");
let entries = null;
const VarnoSearchStub = {load: (list) => { entries = list; }};
new Function("VarnoSearch", fs.readFileSync(process.argv[3], "utf8"))(VarnoSearchStub);
const cases = [["000C29A1B2C3", "NET-PC.htm"], ["00-0c-29-a1", "NET-PC.htm"], ["00:E0:4C:3A:1F:20", "NET-PC.htm"],
               ["10.2.2.6", "NET-PC.htm"], ["twin-2", "TWIN-2.htm"]];
for (const [query, page] of cases) {
  found = global.VarnoSearch.find(entries, query).map((e) => e[2]);
  if (!found.includes(page)) { console.log(`"${query}" does not find ${page}: ${found}`); process.exit(1); }
}
const yo = global.VarnoSearch.find([["computer", "\u041f\u0420\u0418\u0401\u041c\u041d\u0410\u042f", "x.htm"]],
                                   "\u041f\u0420\u0418\u0415\u041c\u041d\u0410\u042f");
if (yo.length !== 1) { console.log("the search does not take \u0401 as \u0415"); process.exit(1); }
JS
fi

# ---- the second run: what history makes of the edits ---------------------------------
report GAP-PC "Windows_Soft.Win_Soft_0=Alpha 1" "Windows_Soft.Win_Soft_1=Beta 2" "Windows_Soft.Win_Soft_2=Gamma 3" \
  "Windows_Soft.Win_Soft_3=Delta 4" "Windows_Soft.Win_Soft_5=Omega 6" "Windows_Soft.Win_Soft_6=Zeta 7" \
  "Windows_Soft.Win_Soft_7=New Tool 1.0"
report CASE-PC "Windows_Soft.Win_Soft_0=MOZILLA FIREFOX 3.6" \
  "S.M.A.R.T..HDD0_Info=ST380011A  80 Gb  S/N 5JVABC12  FW 3.AAE"
rm "$SITE/input/GONE-PC"
report NEW-PC
run
"$PYTHON" - "$CONFIGS/changes.htm" <<'PY' || fail "changes.htm"
import re, sys
page = open(sys.argv[1], encoding="cp1251").read()
events = set()
for group in page.split('<div class="grp">')[1:]:
    head = re.match(r"<h2>(.*?) <span", group).group(1)
    for kind, subject, old, new in re.findall(r"<tr><td>[^<]*</td><td>([^<]*)</td><td>([^<]*)</td>"
                                               r"<td>([^<]*)</td><td>([^<]*)</td></tr>", group):
        events.add("|".join([head, kind] + [v.replace("&nbsp;", "") for v in (subject, old, new)]))
expected = {
    '<a href="GAP-PC.htm">GAP-PC</a>|Software added|New Tool 1.0||',
    '<a href="CASE-PC.htm">CASE-PC</a>|Disk firmware changed|ST380011A S/N 5JVABC12|3.06|3.AAE',
    'GONE-PC|Report gone||GONE-PC|',
    '<a href="NEW-PC.htm">NEW-PC</a>|New computer|||NEW-PC',
}
assert events == expected, "\n".join(sorted(events ^ expected))
PY
python3 "$SRC/tests/check_links.py" "$CONFIGS"/*.htm "$CONFIGS"/soft/*.htm >"$WORK/links" || fail "dead links: $(head -5 "$WORK/links")"

[ "$FAILED" = 0 ] && echo "one reading test passed"
exit "$FAILED"
