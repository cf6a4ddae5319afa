#!/usr/bin/env bash
# The converted demo site in a real browser: headless Chromium opens every
# page from the file system; each must load, be read as windows-1251, show
# its pictures and the Cyrillic names of the demo computers and users, and
# every link to a page of the site must load, and on a 360 px wide phone
# no page may be wider than the screen. The same for a site whose report
# file names carry characters that mean something in a URL.
# Screenshots of a sort page and of a summary page (1200 px wide), of a
# sort page and a computer page on a phone (390 px) and on a desktop
# (1280 px), of the health page, of a sort page filtered by its filter box
# and of the search page with an answer, are kept in $SCREENSHOT_DIR when
# that is set (the README's pictures): sort-page.png, summary-page.png,
# sort-page-390.png, sort-page-1280.png, computer-page-390.png,
# computer-page-1280.png, health-page.png, filter-page.png, search-page.png.
# Arguments: path of build/varno_w, source folder. Exit 77 = skipped.
set -u
BIN=${1:?path of varno_w}
SRC=${2:?source folder}
CHROMIUM=/usr/bin/chromium
[ -x "$BIN" ] || { echo "no program at $BIN"; exit 1; }
[ -x "$CHROMIUM" ] || { echo "skipped: $CHROMIUM is missing"; exit 77; }
command -v python3 >/dev/null || { echo "skipped: python3 is missing"; exit 77; }
# shellcheck source=tests/site_helpers.sh
. "$SRC/tests/site_helpers.sh"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }

# expectations SITE: what each page of a converted site must show, in the
# form browser_pages.py reads. A computer page shows its computer's name,
# inventory number, first note and user as the report holds them
# (windows-1251, here turned into UTF-8); most of the demo's computer pages
# have Cyrillic texts among them. The pages that list every computer show
# every name (the MAC address page every user); the other pages at least
# one of them.
expectations() {
  python3 - "$1" <<'PY'
import re
import sys
from pathlib import Path

site = Path(sys.argv[1])
configs = site / "www" / "configs"
CYRILLIC = re.compile("[\u0400-\u04ff]")
PLAIN = re.compile(r'^[^<>"|&]+$')  # shown exactly as written


def info(report):
    """Keys of the report's sections that the page header shows."""
    values, section = {}, None
    for line in report.read_bytes().decode("cp1251").splitlines():
        if line.startswith("["):
            section = line.strip("[] ")
        elif "=" in line and section in ("Info", "InventoryData"):
            key, value = line.split("=", 1)
            values.setdefault(f"{section}.{key}", value.strip())
    return values


names, users, lines = [], [], []
cyrillic_pages = 0
for report in sorted((site / "input").iterdir()):
    page = configs / (report.name + ".htm")
    if report.name.startswith(".") or not page.exists():
        continue
    v = info(report)
    name = v.get("Info.Computer_Name", "")
    inventory = v.get("Info.InventoryNumber", v.get("InventoryData.InventoryNumber", "Компьютер " + name))
    texts = [t for t in (name, inventory, v.get("Info.Param_1", ""), v.get("Info.Current_User_Name", ""))
             if t and PLAIN.match(t)]
    cyrillic_pages += any(CYRILLIC.search(t) for t in texts)
    lines.append([str(page)] + texts)
    names.append(name)
    users.append(v.get("Info.Current_User_Name", ""))
if 2 * cyrillic_pages < len(lines):
    sys.exit(f"only {cyrillic_pages} of {len(lines)} computer pages have Cyrillic text to look for")

lines.append([str(configs / "index.htm")])
# Pages that list every computer by name; the MAC address page names every
# user in its hints instead; the other pages list some of the computers.
every_name = ["sort1", "sort2", "sort3", "sort4", "svod6", "svod8", "svod9"]
names = [n for n in names if PLAIN.match(n)]
users = [u for u in users if u and PLAIN.match(u)]
for page in sorted(configs.glob("*.htm")):
    stem = page.stem
    if stem in every_name:
        lines.append([str(page)] + names)
    elif stem == "sort5":
        lines.append([str(page)] + users)
    elif re.fullmatch(r"svod\d+|usvod\d", stem):
        lines.append(["ANY", str(page)] + names + users)
# File names are bytes; those that are no UTF-8 pass through undecoded.
text = "\n".join("\t".join(line) for line in lines) + "\n"
sys.stdout.buffer.write(text.encode("utf-8", "surrogateescape"))
PY
}

# browse SITE [SHOT...]: every page of a converted site in the browser;
# fails (after saying why) when a check fails.
browse() {
  local site=$1
  shift
  expectations "$site" >"$site.expect" || { echo "FAIL: no expectations for $site"; return 1; }
  local status=0
  timeout 300 python3 "$SRC/tests/browser_pages.py" "$CHROMIUM" "$site.expect" "$@" || status=$?
  [ "$status" = 0 ] || { echo "FAIL: browser checks of $site (exit status $status)"; return 1; }
}

# ---- the demo ------------------------------------------------------------------
DEMO="$WORK/demo"
site_lay_out "$DEMO" "$BIN" "$SRC"
site_run "$DEMO" || fail "demo: exit status $?"

# ---- report file names that mean something in a URL -----------------------------
# Copies of one demo report under such names, beside that report; the demo's
# other pages are seen above.
ODD="$WORK/odd"
site_lay_out "$ODD" "$BIN" "$SRC"
find "$ODD/input" -type f ! -name BUH-01 -delete
i=0
for name in 'A & B' 'PC #1' 'q?x' '100%41' 'a:b' $'\xCE\xD2\xC4\xC5\xCB 2'; do
  i=$((i + 1))
  sed "s/^Computer_Name=.*/Computer_Name=\xCE\xC4\xC8\xCD-$i\r/" "$ODD/input/BUH-01" >"$ODD/input/$name"
done
site_run "$ODD" || fail "odd names: exit status $?"

# The two sites in two browsers side by side: a browser mostly waits for its
# pages to load. The odd site's lines are printed after the demo's.
browse "$ODD" >"$WORK/odd.log" 2>&1 &
odd_browser=$!
SHOTS=${SCREENSHOT_DIR:-$WORK}
PAGES="$DEMO/www/configs"
browse "$DEMO" "$PAGES/sort2.htm=$SHOTS/sort-page.png" "$PAGES/svod8.htm=$SHOTS/summary-page.png" \
  "$PAGES/sort2.htm=$SHOTS/sort-page-390.png@390" "$PAGES/sort2.htm=$SHOTS/sort-page-1280.png@1280" \
  "$PAGES/BUH-01.htm=$SHOTS/computer-page-390.png@390" "$PAGES/BUH-01.htm=$SHOTS/computer-page-1280.png@1280" \
  "$PAGES/health.htm=$SHOTS/health-page.png" "$PAGES/sort1.htm?q=192.168.5=$SHOTS/filter-page.png" \
  "$PAGES/search.htm?q=192.168=$SHOTS/search-page.png" || FAILED=1
for shot in sort-page summary-page {sort,computer}-page-{390,1280} health-page filter-page search-page; do
  [ "$(head -c 8 "$SHOTS/$shot.png" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
    fail "no PNG screenshot $SHOTS/$shot.png"
done
wait "$odd_browser" || FAILED=1
cat "$WORK/odd.log"

exit $FAILED
