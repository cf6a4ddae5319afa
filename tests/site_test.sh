#!/usr/bin/env bash
# The converted demo site as a whole: no template tag left on any page,
# every page valid for tidy (errors fail, warnings pass), every link and
# picture of every page and of the index leads to an existing file, and
# every page declares windows-1251. A second site adds reports whose file
# names carry characters that mean something in a URL or in markup; their
# pages must be reachable from the sort and summary pages all the same.
# Arguments: path of build/varno_w, source folder. Exit 77 = skipped.
set -u
BIN=${1:?path of varno_w}
SRC=${2:?source folder}
[ -x "$BIN" ] || { echo "no program at $BIN"; exit 1; }
for tool in python3 tidy iconv; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done
# shellcheck source=tests/site_helpers.sh
. "$SRC/tests/site_helpers.sh"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }

# check_site DIR: the four checks over the pages of a converted site: every
# tag of every template filled, one charset declaration per page and that
# one windows-1251, valid for tidy, every link leading to a file.
check_site() {
  local dir=$1
  local all=("$dir/www/index.htm" "$dir"/www/configs/*.htm)
  python3 "$SRC/tests/page_basics.py" "${all[@]}" || fail "pages unfilled or of another charset (above)"
  bash "$SRC/tests/tidy_check.sh" --lenient "${all[@]}" || fail "tidy finds errors (above)"
  python3 "$SRC/tests/check_links.py" "${all[@]}" || fail "broken links (above)"
}

# ---- the demo ------------------------------------------------------------------
DEMO="$WORK/demo"
site_lay_out "$DEMO" "$BIN" "$SRC"
site_run "$DEMO" || fail "demo: exit status $?"
check_site "$DEMO"
computer_pages=$(find "$DEMO/www/configs" -maxdepth 1 -name '*.htm' ! -name 'sort?.htm' ! -name 'svod*.htm' \
  ! -name 'usvod?.htm' ! -name health.htm ! -name soft.htm ! -name search.htm ! -name changes.htm ! -name index.htm \
  ! -name overview.htm | wc -l)
# Every demo report but the one without a valid MAC address and the note.
expected=$(($(find "$SRC/data/demo/input" -type f | wc -l) - 2))
[ "$computer_pages" = "$expected" ] || fail "demo: $computer_pages computer pages, expected $expected"

# A computer page is titled and headed by the computer's name, its inventory
# number beside it (as the report holds them, else as the identity table
# shows them).
python3 - "$DEMO" <<'PY' || fail "demo: computer page titles (above)"
import html
import re
import sys
from pathlib import Path

site = Path(sys.argv[1])


def text(markup):
    return " ".join(html.unescape(re.sub(r"<[^>]*>", " ", markup)).split())


failed = False
for report in sorted((site / "input").iterdir()):
    page = site / "www" / "configs" / (report.name + ".htm")
    if not page.exists():
        continue
    values, section = {}, None
    for line in report.read_bytes().decode("cp1251").splitlines():
        if line.startswith("["):
            section = line.strip("[] ")
        elif "=" in line:
            key, value = line.split("=", 1)
            values.setdefault(f"{section}.{key}", value.strip())
    name = values.get("Info.Computer_Name", "")
    inventory = values.get("Info.InventoryNumber", values.get("InventoryData.InventoryNumber", "Компьютер " + name))
    markup = page.read_bytes().decode("cp1251")
    for element in ("title", "h1"):
        shown = text(re.search(f"<{element}[^>]*>(.*?)</{element}>", markup, re.S).group(1))
        if not shown.startswith(name) or inventory not in shown[len(name):]:
            print(f"{page.name}: <{element}> shows {shown!r}, not {name!r} and then {inventory!r}")
            failed = True
sys.exit(1 if failed else 0)
PY

# ---- report file names that mean something in a URL or in markup ---------------
# Each is a copy of a demo report with a computer name of its own; the last
# one is a name in windows-1251 bytes, as the collector writes it. The site
# holds them and the report they copy; the demo's other pages are checked
# above.
ODD="$WORK/odd"
site_lay_out "$ODD" "$BIN" "$SRC"
find "$ODD/input" -type f ! -name BUH-01 -delete
odd_names=('A & B' 'PC #1' 'q?x' '100%41' 'a:b' 'x"y' '<b>' $'\xCE\xD2\xC4\xC5\xCB 2')
i=0
for name in "${odd_names[@]}"; do
  i=$((i + 1))
  sed "s/^Computer_Name=.*/Computer_Name=ODD-$i\r/" "$ODD/input/BUH-01" >"$ODD/input/$name"
done
site_run "$ODD" || fail "odd names: exit status $?"
for name in "${odd_names[@]}"; do
  [ -f "$ODD/www/configs/$name.htm" ] || fail "odd names: no page for $(printf '%q' "$name")"
done
check_site "$ODD"

exit $FAILED
