#!/usr/bin/env bash
# The exports as a spreadsheet opens them, in LibreOffice Calc (headless,
# from Debian), and as Python's zip reader checks them: computers.xlsx and
# software.xlsx keep every MAC address, inventory number, serial number and
# Cyrillic name as written (identifiers that Calc reads as numbers or dates
# from a CSV file: 00E018 and six digits, 0000000012E3, 0024E8010203,
# 001122334455, 000123, 3/4), sizes as numbers and the record date as a
# date, and a user name and a title that look like formulas as text; with
# [EXPORTS] Delimiter=; the CSV files open as columns even where values hold
# ";" (the makers of the MAC list do), a tab or a quote, and no field is
# evaluated.
# Arguments: path of build/varno_w, source folder. Exit 77 = skipped.
set -u
BIN=${1:?path of varno_w}
SRC=${2:?source folder}
[ -x "$BIN" ] || { echo "no program at $BIN"; exit 1; }
PYTHON=$(command -v python3) || { echo "skipped: python3 is missing"; exit 77; }
SOFFICE=$(command -v soffice || command -v libreoffice) || {
  echo "skipped: LibreOffice is missing (Debian's libreoffice-calc-nogui; tools/deps.sh tests installs it)"
  exit 77
}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
. "$(dirname "$0")/site_support.sh"

SITE="$WORK/site"
CONFIGS="$SITE/www/configs"
make_site "$SITE"
printf '[EXPORTS]\r\nDelimiter=;\r\n' >>"$SITE/varno_w.ini"

# One report per tricky value; the expected cells are in the table below.
"$PYTHON" - "$SITE/input" <<'PY'
import sys
folder = sys.argv[1]
cases = [
    # file, name, inventory, user, MAC, MAC1, serial, title
    ("PC-1", "БУХ-01", "000123", "Иванова", "00E018123456", "", "0000000012E3", "1С:Предприятие 8.2"),
    ("PC-2", "СКЛАД-02", "3/4", "+1+1", "001122334455", "0024E8010203", "SN 00451", "=1+1"),
    ("PC-3", "ПРИЁМНАЯ", "0012E3", "@admin", "0000000012E3", "", "-42", '=HYPERLINK("http://example.invalid","x")'),
    ("PC-4", "tab\tand;semi\"quote", "1.10", "-petrov", "0024E8010203", "", "", "Title; with\tseparators"),
]
for file, name, inventory, user, mac, mac1, serial, title in cases:
    lines = ["[Info]", f"Computer_Name={name}", f"InventoryNumber={inventory}", "Record_Date=5.3.2004",
             f"Current_User_Name={user}", "IP_Addr=192.168.0.5", f"MAC_Addr={mac}"]
    if mac1:
        lines.append(f"MAC_Addr1={mac1}")
    lines += ["[Computer]", "Memory_in_Mb=512", "CPU_Freq_in_MHz=2400", "Total_HDD_in_Mb=80000",
              "[Hardware]", f"System ser.N={serial}", "[Windows_Soft]", f"Win_Soft_0={title}", "Win_Soft_1=7-Zip 9.20"]
    open(f"{folder}/{file}", "wb").write(("\r\n".join(lines) + "\r\n").encode("cp1251"))
PY
run_site "$SITE"
[ "$RC" = 0 ] || fail "exit $RC: $ERR"

# Each book is a sound zip (every entry's checksum right, as Python's zip
# reader checks it) of a spreadsheet's parts.
"$PYTHON" - "$CONFIGS" <<'PY' || fail "the books as zip archives"
import sys, zipfile
parts = {"[Content_Types].xml", "_rels/.rels", "docProps/app.xml", "docProps/core.xml", "xl/workbook.xml",
         "xl/_rels/workbook.xml.rels", "xl/styles.xml", "xl/theme/theme1.xml", "xl/worksheets/sheet1.xml"}
for name in ("computers.xlsx", "software.xlsx"):
    with zipfile.ZipFile(f"{sys.argv[1]}/{name}") as book:
        assert book.testzip() is None, f"{name}: {book.testzip()} is damaged"
        assert set(book.namelist()) == parts, f"{name}: {sorted(set(book.namelist()) ^ parts)}"
PY

# Calc converts each file to a plain CSV of its cells as shown (UTF-8,
# comma-separated, every text quoted); a CSV export is read with ";".
convert() {
  local input=$1 filter=$2
  (cd "$WORK" && HOME="$WORK" timeout 300 "$SOFFICE" --headless --norestore $filter \
    --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true,true' --outdir "$WORK/out" "$input" >/dev/null 2>&1)
}
mkdir -p "$WORK/out/xlsx" "$WORK/out/csv"
for f in computers.xlsx software.xlsx; do convert "$CONFIGS/$f" "" && mv "$WORK/out/${f%.xlsx}.csv" "$WORK/out/xlsx/"; done
for f in computers.csv software.csv; do convert "$CONFIGS/$f" '--infilter=CSV:59,34,76,1' && mv "$WORK/out/$f" "$WORK/out/csv/"; done
[ -s "$WORK/out/xlsx/computers.csv" ] && [ -s "$WORK/out/csv/computers.csv" ] || { fail "Calc converted nothing"; exit 1; }

"$PYTHON" - "$WORK/out" <<'PY' || fail "the files as Calc opens them"
import csv, sys
out = sys.argv[1]
def table(name):
    with open(f"{out}/{name}", encoding="utf-8", newline="") as f:
        return list(csv.reader(f))
expected = {
    # name: inventory, user, MAC, serial, MAC addresses
    "БУХ-01": ("000123", "Иванова", "00E018123456", "0000000012E3", "00E018123456"),
    "СКЛАД-02": ("3/4", "+1+1", "001122334455", "SN 00451", "001122334455 0024E8010203"),
    "ПРИЁМНАЯ": ("0012E3", "@admin", "0000000012E3", "-42", "0000000012E3"),
    'tab\tand;semi"quote': ("1.10", "-petrov", "0024E8010203", "", "0024E8010203"),
}
titles = {"1С:Предприятие 8.2", "=1+1", '=HYPERLINK("http://example.invalid","x")', "Title; with\tseparators", "7-Zip 9.20"}
for kind in ("xlsx", "csv"):
    rows = table(f"{kind}/computers.csv")
    head = rows[0]
    assert all(len(r) == len(head) for r in rows), f"{kind}: rows of {sorted(set(map(len, rows)))} columns"
    col = {title: i for i, title in enumerate(head)}
    got = {r[col["Name"]]: r for r in rows[1:]}
    assert set(got) == set(expected), f"{kind}: names {sorted(got)}"
    for name, (inventory, user, mac, serial, macs) in expected.items():
        r = got[name]
        # The CSV export keeps a formula-looking user with the "'" it wrote.
        shown_user = "'" + user if kind == "csv" and user[0] in "=+-@" else user
        # A CSV file cannot keep Calc from reading an identifier as a number:
        # there the columns and the texts matter.
        checked = (("User", shown_user),)
        if kind == "xlsx":
            checked += (("Inventory number", inventory), ("MAC address", mac), ("MAC addresses", macs))
        for column, value in checked:
            assert r[col[column]] == value, f"{kind} {name} {column}: {r[col[column]]!r}, not {value!r}"
        if kind == "xlsx":
            assert r[col["Serial number"]] == serial, f"{name} serial: {r[col['Serial number']]!r}"
            assert r[col["Record date"]] == "2004-03-05", f"{name} date: {r[col['Record date']]!r}"
            assert r[col["Memory, MB"]] == "512", r[col["Memory, MB"]]
    soft = table(f"{kind}/software.csv")
    assert all(len(r) == 3 for r in soft), f"{kind} software: rows of {sorted(set(map(len, soft)))} columns"
    shown = {t[1:] if kind == "csv" and t.startswith("'") else t for t in (r[2] for r in soft[1:])}
    assert shown == titles, f"{kind} titles: {sorted(shown ^ titles)}"
PY

# The typed cells themselves: Calc's own reading of computers.xlsx as a
# spreadsheet (numbers right, text left) is in its content.xml once saved as
# .ods: a MAC cell is a string there, the memory a float, the date a date.
(cd "$WORK" && HOME="$WORK" timeout 300 "$SOFFICE" --headless --norestore --convert-to ods --outdir "$WORK/out" \
  "$CONFIGS/computers.xlsx" >/dev/null 2>&1)
"$PYTHON" - "$WORK/out/computers.ods" <<'PY' || fail "the cells' types"
import re, sys, zipfile
content = zipfile.ZipFile(sys.argv[1]).read("content.xml").decode("utf-8")
cells = re.findall(r'<table:table-cell[^>]*office:value-type="(\w+)"[^>]*>(?:<text:p>([^<]*)</text:p>)?', content)
types = {}
for kind, text in cells:
    types.setdefault(text, set()).add(kind)
for text, kind in (("00E018123456", "string"), ("0000000012E3", "string"), ("000123", "string"), ("3/4", "string"),
                   ("=1+1", None), ("+1+1", "string"), ("512", "float"), ("2004-03-05", "date")):
    if kind:
        assert types.get(text) == {kind}, f"{text}: {types.get(text)}"
assert "table:formula" not in content, "a cell holds a formula"
PY

[ "$FAILED" = 0 ] && echo "spreadsheet test passed"
exit "$FAILED"
