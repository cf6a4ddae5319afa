#!/usr/bin/env bash
# Checks the bundled data: the templates (filled the way the converter fills
# them, then validated by tidy), the pictures they name, the reference lists
# and the demo reports. When the converter already writes pages, the demo is
# converted too and every page it writes is validated the same way.
# Arguments: path of build/varno_w, source folder. Exit 77 = skipped.
set -euo pipefail
BINARY=${1:?path of varno_w}
SRC=${2:?source folder}
DATA="$SRC/data"
for tool in python3 tidy iconv; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# tidy validation is shared with the site checks (tests/tidy_check.sh).
# Warnings about broken nesting fail too, except with "lenient": a grouped
# section whose first lines have no first word writes rows before any group
# opens, which tidy repairs.
# check_html strict|lenient PAGE...
check_html() {
  local flag=()
  [ "$1" = lenient ] && flag=(--lenient)
  shift
  bash "$SRC/tests/tidy_check.sh" "${flag[@]}" "$@" || fail "tidy finds faults (above)"
}

# 1. Templates filled by hand in every sequence the converter can write.
python3 - "$DATA/templates" "$WORK/pages" <<'PY' || fail "template filling"
import sys
from pathlib import Path

TPL, OUT = Path(sys.argv[1]), Path(sys.argv[2])
OUT.mkdir()
SIGN = ('Created 15.12.2024 10:11:12 by <a href=https://varno-w.example.org/ '
        'target=_new>Varno2HTML converter v.1.07 .0 </a> &nbsp;')


def lines(name):
    return TPL.joinpath(name).read_bytes().decode("cp1251").split("\r\n")[:-1]


def page_value(value):
    if value in ("", " "):
        return "&nbsp;"
    for a, b in (("<", "&lt;"), (">", "&gt;"), ('"', "&quot;"), ("|", "<br>&nbsp;")):
        value = value.replace(a, b)
    return value


def save(name, out):
    OUT.joinpath(name).write_bytes(("\r\n".join(out) + "\r\n").encode("cp1251"))


class Numbers:
    def __init__(self):
        self.n = 0

    def fill(self, line):
        return line.replace("{<sNumber>}", str(self.n))


def sub_list(num, rows, title, grouped, picture):
    tpl = lines("sh_sublist.txt")
    out, prev = [], ""
    if not grouped:
        out.append(num.fill(tpl[2]))
    for i, row in enumerate(rows):
        attr = " bgcolor=" + ("F0FFFF" if i % 2 else "E6E6FA")
        if "(Disabl.)" in row:
            attr += ' ID="Disabl"'
        key = (row + " ").split(" ")[0].strip()
        if grouped and key != prev:
            if prev:
                out.append(num.fill(tpl[4]))
            prev = key
            for t in tpl[0:3]:
                out.append(num.fill(t).replace("{<GroupName>}", page_value(key))
                           .replace("{<GroupImg>}", picture(key)))
            num.n += 1
        out.append(num.fill(tpl[3]).replace("{<LineAttr>}", attr)
                   .replace("{<Line>}", page_value(row)))
    out.append(num.fill(tpl[4]))
    if grouped:
        num.n += 1
    return out


def section(num, content, title, grouped):
    out = []
    for t in lines("sh_list.txt"):
        t = num.fill(t)
        if "{<OnlySort>}" in t:
            if not grouped:
                continue
            t = t[12:]
        t = t.replace("{<SectionName>}", title)
        if "{<SectionData>}" in t:
            out += content
        else:
            out.append(t)
    num.n += 1
    return out


CHANGE = {"OldDate": "5.3.2004", "NewDate": "7.3.2004", "Kind": "Memory, MB", "Subject": "&nbsp;",
          "Old": "512", "New": "1024", "Days": "30", "Computer": "BUH &amp; 01", "Page": "BUH-01.htm", "Count": "2",
          "Computers": "1", "ComputerLink": '<a href="BUH-01.htm">BUH &amp; 01</a>',
          "UserSummaries": '<a href="usvod1.htm">Printers</a> <a href="usvod3.htm">Monitors</a>'}


def fill_change(line, values=CHANGE):
    for tag, value in values.items():
        line = line.replace("{<" + tag + ">}", value)
    return line


# The lines the {<Changes>} tag of a computer page becomes: the block of
# sh_changes_l.txt (lines 4 to 6), or nothing without changes.
def change_block(rows):
    tpl = lines("sh_changes_l.txt")
    if not rows:
        return []
    return [fill_change(tpl[4])] + [fill_change(tpl[5]) for _ in range(rows)] + [fill_change(tpl[6])]


def computer_page(name, values, drives, sections, change_rows=0):
    out = []
    for t in lines("sh_start.txt"):
        for tag, value in values.items():
            t = t.replace("{<" + tag + ">}", page_value(value))
        out.append(t)
    num = Numbers()
    out += section(num, sub_list(num, drives, "Drives", False, None), "Drives", False)
    for title, rows in sections:
        picture = lambda key: key.lower().rstrip("0123456789") + ".gif"
        out += section(num, sub_list(num, rows, title, True, picture), title, True)
        num.n += 1
    for t in lines("sh_end.txt"):
        if "{<Changes>}" in t:
            out += change_block(change_rows)
            continue
        out.append(num.fill(t).replace("{<FileName>}", "BUH-01").replace("{<Sign>}", SIGN))
    for t in out:
        assert "{<" not in t, t
    save(name, out)


VALUES = {
    "aInvN": "100234", "aInfo": "Бухгалтерия к.205 тел. 2-15", "aOS": "Windows XP Professional",
    "aCompName": "БУХ-01", "aUser": "Иванова ( Login as ADMIN )", "aIP": "192.168.0.21 192.168.56.1",
    "aMB": "P4P800 Albatron <test> \"quoted\"", "aBIOS": "Award Modular BIOS v6.00PG",
    "aMemory": "512", "mMAC": "00E04C123456 ( REALTEK SEMICONDUCTOR CORP. )|001B21ABCDEF ( Intel )",
    "mCPU": "Intel(R) Pentium(R) 4|BrandName : Intel(R) Pentium(R) 4 CPU 2.80GHz", "mVideo": "",
    "mMonitor": " ", "mHDD": "ST380011A|WDC WD800JB", "mCDROM": "TSSTcorp CD-RW", "mNet": "Realtek RTL8139",
    "aTitle": "100234", "aHDDtotal": "160000", "aRights": "ffbec7", "aCPUfreq": "2800",
    "CPUcolor": "46cd59", "MEMcolor": "ac9100", "HDDcolor": "00FF00", "ScoreImg": "5", "ScoreTxt": "4.12",
    "aDate": "5.3.2004",
}
SECTIONS = [
    ("Hardware", ["Board Product=P4P800", "Board vendor=ASUSTeK", "CPU Name=Intel", "PORT1 Type=LPT1",
                  "COM1 Base=3F8 IRQ4"]),
    ("Windows_Devices", ["Keyboard Standard 101/102-Key", "Mouse PS/2 (Disabl.)", "Printer \\\\FS-01\\HP 4250",
                         "Printer IP_10.0.0.5"]),
    ("S.M.A.R.T. HDD0", ["HDD_Info ST380011A", "SMART_5_(Critical) Help : Sectors remapped",
                         "SMART_5_(Critical) Value 100 Worst 100 Threshold 36",
                         "SMART_5_(Critical) Raw 0", "SMART_Zero Help : Attributes with the default value",
                         "SMART_Zero  9 : Power-On Hours"]),
]
computer_page("computer.htm", VALUES, ["C: NTFS 40000 Mb", "D: FAT32 (Disabl.) <x>"], SECTIONS, 2)
EMPTY = {k: "" for k in VALUES}
EMPTY.update(aRights="e6e6e6", CPUcolor="e6e6e6", MEMcolor="e6e6e6", HDDcolor="e6e6e6", ScoreImg="0")
computer_page("computer_empty.htm", EMPTY, [], [("Info", ["Single line"])])
computer_page("computer_empty_lenient.htm", EMPTY, [], [("Info", [" leading blank", " second", "Next group"])])


def sort_page(n, caption, image, entries):
    page, tpl = lines("sh_sort.txt"), lines("sh_sort_l.txt")
    snumber, out = 1000, []

    def filled(x, e):
        return (x.replace("{<FileName>}", e[3]).replace("{<sortHint>}", e[2])
                .replace("{<SortText>}", e[0]).replace("{<SubSortText>}", e[1]))
    single = ""
    for t in page:
        if "{<SortData>}" in t:
            single = single or t.replace("{<SortData>}", " ")
            prev, pending, block, in_group = "", "", [], False
            for e in entries:
                if e[0] == prev:
                    out += block
                    block, pending, in_group = [], "", True
                    block.append(filled(tpl[3], e))
                else:
                    if in_group:
                        if block:
                            block.append(tpl[4])
                        out += block
                        block, pending = [], ""
                        snumber += 1
                        in_group = False
                    else:
                        if pending:
                            out.append(pending)
                        block, pending = [], ""
                    pending = filled(single, e)
                    block += [x.replace("{<sNumber>}", str(snumber)).replace("{<SortText>}", e[0])
                              for x in tpl[0:3]]
                    block.append(filled(tpl[3], e))
                prev = e[0]
            if in_group:
                out += block
                out.append(tpl[4])
            elif pending:
                out.append(pending)
        elif "{<Sort" in t:
            out.append(t.replace("{<SortName>}", caption).replace("{<SortImg>}", image))
        else:
            out.append(t)
    save(f"sort{n}.htm", out)


E = [("", "БУХ-01", "IP: 192.168.0.21 Host: БУХ-01", "BUH-01"),
     ("", "KADR-02", "IP: 192.168.0.22", "KADR-02"),
     ("ivanova", "БУХ-01", "IP: 192.168.0.21", "BUH-01"),
     ("petrov", "A &amp; B", "IP: 192.168.5.3", "A &amp; B"),
     ("petrov", "SKLAD-03", "IP: 192.168.5.4", "SKLAD-03"),
     ("sidorov", "SRV", "IP: 10.0.0.15", "SRV")]
sort_page(1, "Computer Name", "m_computer", E[2:3])
sort_page(2, "User Login", "m_user", E)
sort_page(3, "Logon date", "m_date", E[2:] + E[3:5])


def summary_page(name, page_tpl, line_tpl, groups, total):
    page, tpl = lines(page_tpl), lines(line_tpl)
    out, after = [], False
    for t in page:
        if "{<SortData>}" in t:
            for number, (text, rows) in enumerate(groups, 1):
                for x in tpl[0:4]:
                    out.append(x.replace("{<F2>}", text).replace("{<sNumber>}", str(number))
                               .replace("{<aCount>}", str(len(rows))))
                for j, row in enumerate(sorted(rows)):
                    x = tpl[4]
                    fields = row.split("|")
                    for m in range(1, 13):
                        if m <= len(fields) - 1 and fields[m - 1]:
                            x = x.replace("{<F%d>}" % m, fields[m - 1])
                    x = x.replace("{<LineAttr>}", " bgcolor=#" + ("F0FFFF" if j % 2 == 0 else "E6E6FA"))
                    out.append(x)
                out.append(tpl[5].replace("{<aCount>}", str(len(rows))))
                out.append("")
            after = True
        else:
            if after:
                t = t.replace("{<aSum>}", str(total)).replace("{<Sign>}", SIGN)
            out.append(t)
    for t in out:
        assert "{<" not in t, (name, t)
    save(name, out)


# changes.htm: groups of computers (lines 0 to 2), or the line of no changes (3).
def changes_page(name, groups):
    tpl, out = lines("sh_changes_l.txt"), []
    for t in lines("sh_changes.txt"):
        if "{<ChangesData>}" not in t:
            out.append(fill_change(t).replace("{<Sign>}", SIGN))
            continue
        if not groups:
            out.append(fill_change(tpl[3]))
        for rows in groups:
            out += [fill_change(tpl[0])] + [fill_change(tpl[1]) for _ in range(rows)] + [fill_change(tpl[2])]
    for t in out:
        assert "{<" not in t, (name, t)
    save(name, out)


changes_page("changes.htm", [2, 1])
changes_page("changes_none.htm", [])


ROW = "|".join(["БУХ-01", "GROUP", "BUH-01", "100234", "Иванова Бухгалтерия", "5.3.2004", "192.168.0.21",
                "00E04C123456", "2x Intel(R) Xeon", "1024", "160000", "P4P800 &amp; &lt;b&gt;"]) + "|"
for stem in ["sh_svod%d" % n for n in range(6, 11)] + ["sh_Usvod%d" % k for k in range(1, 6)]:
    summary_page(stem + ".htm", stem + ".txt", stem + "_l.txt",
                 [("Group &amp; one", [ROW, ROW.replace("BUH-01", "KADR-02")]), ("Empty group", []),
                  ("Third", [ROW])], 3)
PY
lenient=("$WORK"/pages/*_lenient.htm)
strict=()
for page in "$WORK"/pages/*.htm; do
  case $page in *_lenient.htm) ;; *) strict+=("$page") ;; esac
done
check_html lenient "${lenient[@]}"
check_html strict "${strict[@]}"

# 2. Line roles: the converter indexes these lines directly.
count_lines() { tr -cd '\n' <"$1" | wc -c; }
[ "$(count_lines "$DATA/templates/sh_sublist.txt")" -ge 5 ] || fail "sh_sublist.txt needs 5 lines"
[ "$(count_lines "$DATA/templates/sh_sort_l.txt")" -ge 5 ] || fail "sh_sort_l.txt needs 5 lines"
[ "$(count_lines "$DATA/templates/sh_changes_l.txt")" -ge 7 ] || fail "sh_changes_l.txt needs 7 lines"
for f in "$DATA"/templates/sh_svod*_l.txt "$DATA"/templates/sh_Usvod*_l.txt; do
  [ "$(count_lines "$f")" -ge 6 ] || fail "$f needs 6 lines"
done
# Every value of the computer page's header is shown; aTitle is not needed,
# as the page is titled by the computer's name and inventory number.
for tag in aInvN aInfo aOS aCompName aUser aIP aMB aBIOS aMemory mMAC mCPU mVideo mMonitor mHDD mCDROM mNet \
           aHDDtotal aRights aCPUfreq CPUcolor MEMcolor HDDcolor ScoreImg ScoreTxt aDate; do
  grep -q "{<$tag>}" "$DATA/templates/sh_start.txt" || fail "sh_start.txt lacks {<$tag>}"
done
single=$(grep -a '{<SortData>}' "$DATA/templates/sh_sort.txt" || true)
for tag in FileName sortHint SortText SubSortText; do
  case $single in *"{<$tag>}"*) ;; *) fail "the {<SortData>} line of sh_sort.txt lacks {<$tag>}" ;; esac
done
grep -q '^{<OnlySort>}' "$DATA/templates/sh_list.txt" || fail "sh_list.txt: {<OnlySort>} must open its line"
grep -q $'^{<SectionData>}\r$' "$DATA/templates/sh_list.txt" || fail "sh_list.txt: {<SectionData>} alone on its line"

# Every page opens as HTML5 in English, with the charset first in its head
# (a browser looks for it in the first 1024 bytes), a viewport for phones and
# the site's icon.
for page in "$DATA"/templates/sh_start.txt "$DATA"/templates/sh_sort.txt "$DATA"/templates/sh_svod*[0-9].txt \
            "$DATA"/templates/sh_Usvod?.txt "$DATA/www/index.htm"; do
  opening=$(head -n 4 "$page" | tr -d '\r' | tr '\n' ' ')
  [ "$opening" = '<!DOCTYPE html> <html lang="en"> <head> <meta charset="windows-1251"> ' ] ||
    fail "$page does not open with the HTML5 doctype, lang and charset: $opening"
  head -c 1024 "$page" | grep -q '<meta name="viewport" content="width=device-width, initial-scale=1">' ||
    fail "$page has no viewport in its first 1024 bytes"
  grep -q '<link rel="icon" href="\(\.\./\)\?favicon\.ico">' "$page" || fail "$page names no favicon.ico"
done

# 3. Every picture a template or the index names exists and is a GIF; the
# site's icon is an icon file.
[ "$(head -c 4 "$DATA/www/favicon.ico" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 00000100 ] ||
  fail "data/www/favicon.ico is missing or no icon file"
for image in $(grep -aho 'images/[a-z0-9_]*\.gif' "$DATA"/templates/*.txt "$DATA/www/index.htm" | sort -u) \
             images/default.gif images/score{0..7}.gif images/m_{computer,user,date,ip,mac}.gif; do
  file="$DATA/www/$image"
  [ -f "$file" ] || { fail "missing picture $image"; continue; }
  [ "$(head -c 6 "$file")" = GIF89a ] || [ "$(head -c 6 "$file")" = GIF87a ] || fail "$image is not a GIF"
done
check_html "$DATA/www/index.htm"

# 4. Reference lists.
MACLIST="$DATA/varno_BASE/MAClist"
if LC_ALL=C grep -qvE $'^[0-9A-F]{6} [ -~]+\r$' "$MACLIST"; then fail "MAClist has a malformed line"; fi
cut -c1-6 "$MACLIST" | LC_ALL=C sort -c -u || fail "MAClist prefixes are not in ascending order"
for ref in winBIOS AwrdBios AmiBios Chipsets IntelID SMART; do
  [ -s "$DATA/varno_BASE/$ref" ] || fail "reference list $ref missing"
done
grep -q '^#AMI# Identifying ' "$DATA/varno_BASE/Chipsets" || fail "Chipsets has no AMI part"

# 5. Demo reports: CR LF line ends, no UTF-8 (they are windows-1251).
for report in "$DATA"/demo/input/*; do
  if grep -qa $'[^\r]$' "$report"; then fail "$report has a line without CR LF"; fi
  if iconv -f utf-8 -t utf-8 "$report" >/dev/null 2>&1 && LC_ALL=C grep -qa $'[\x80-\xff]' "$report"; then
    fail "$report looks like UTF-8"
  fi
done

# 6. The demo converted by the program, when it writes pages already.
if [ -x "$BINARY" ]; then
  DEMO="$WORK/demo"
  mkdir -p "$DEMO/www/configs"
  cp "$BINARY" "$DEMO/varno_w"
  cp -r "$DATA/templates" "$DATA/varno_BASE" "$DEMO/"
  cp -r "$DATA/demo/input" "$DEMO/input"
  cp -r "$DATA/www/." "$DEMO/www/"
  bash "$SRC/tools/demo.sh" --write-ini "$DEMO"
  status=0
  (cd "$DEMO" && env -u DISPLAY -u WAYLAND_DISPLAY ./varno_w </dev/null >"$WORK/run.out" 2>&1) || status=$?
  pages=$(find "$DEMO/www/configs" -name '*.htm' | wc -l)
  if [ "$pages" -gt 0 ]; then
    [ "$status" -eq 0 ] || fail "varno_w exited with $status on the demo"
    check_html strict "$DEMO"/www/configs/*.htm
    echo "demo: $pages pages validated"
  else
    echo "demo: the program wrote no page yet (exit status $status); not validated"
  fi
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "data checks passed"
