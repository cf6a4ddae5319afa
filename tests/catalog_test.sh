#!/usr/bin/env bash
# The software catalog, its title pages and the search page over the demo
# site, with one report whose program title is made of markup, quotes,
# slashes, dots and Cyrillic:
# - every page of the site, title pages included, passes tidy, the link
#   check and the character-set check;
# - in headless Chromium (when installed) the catalog opens from the file
#   system, the odd title leads to its own page, and "?q=" filters a sort
#   page, the catalog and the search page (tests/catalog_browser.py);
# - a run after a touched report rewrites no title page; a new report with a
#   new date and a new title adds that title's page and rewrites no other; a
#   title nobody has any more loses its page;
# - [SOFTWARE] SummaryPage=0 removes the one-page software summary and the
#   catalog stops linking it.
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

SITE="$WORK/site"
CONFIGS="$SITE/www/configs"
ODD_TITLE='<b>"Ключ" ../../etc/x.htm & Co.</b> \ 1.0'

# add_title REPORT TITLE / drop_title REPORT: a program line more at the end
# of the report's software section, numbered on from the others, or that
# line taken out again (TITLE in UTF-8; the report is windows-1251).
add_title() {
  python3 - "$1" "$2" "$WORK/title-line" <<'PY'
import re
import sys
path, title = sys.argv[1], sys.argv[2].encode("cp1251")
data = open(path, "rb").read()
last = list(re.finditer(rb"^Win_Soft_(\d+)=.*\r\n", data, re.M))[-1]
line = b"Win_Soft_%d=%s\r\n" % (int(last.group(1)) + 1, title)
open(sys.argv[3], "wb").write(line)
open(path, "wb").write(data[:last.end()] + line + data[last.end():])
PY
}
drop_title() {
  python3 - "$1" "$WORK/title-line" <<'PY'
import sys
path = sys.argv[1]
data = open(path, "rb").read()
open(path, "wb").write(data.replace(open(sys.argv[2], "rb").read(), b"", 1))
PY
}

run() {
  site_run "$SITE" "$@" || fail "run $*: exit status $?: $(head -c 300 "$SITE.out")"
}

# Name, inode and time of every title page.
snapshot() { (cd "$CONFIGS/soft" && stat -c '%n|%i|%y' -- *.htm) | sort >"$WORK/$1"; }
changed() { comm -13 "$WORK/$1" "$WORK/$2" | cut -d'|' -f1; }
gone() { comm -23 <(cut -d'|' -f1 "$WORK/$1") <(cut -d'|' -f1 "$WORK/$2"); }

site_lay_out "$SITE" "$BIN" "$SRC" >/dev/null || { echo "FAIL: laying out the demo"; exit 1; }
grep -q '^\[Windows_Soft\]' "$SITE/input/BUH-01" || { echo "FAIL: the demo report BUH-01 has no software"; exit 1; }
add_title "$SITE/input/BUH-01" "$ODD_TITLE"
run

# ---- the whole site ---------------------------------------------------------------
titles=$(find "$CONFIGS/soft" -name 't*.htm' | wc -l)
[ "$titles" -gt 10 ] || fail "only $titles title pages"
mapfile -t pages < <(find "$CONFIGS" -name '*.htm' | sort)
python3 "$SRC/tests/page_basics.py" "${pages[@]}" || fail "pages unfilled or of another charset (above)"
bash "$SRC/tests/tidy_check.sh" --lenient "$SITE/www/index.htm" "${pages[@]}" || fail "tidy finds errors (above)"
python3 "$SRC/tests/check_links.py" "$SITE/www/index.htm" "${pages[@]}" || fail "broken links (above)"
odd_shown=$(printf '%s' "$ODD_TITLE" | sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g' -e 's/"/\&quot;/g' |
  iconv -f utf-8 -t cp1251)
grep -rlaF -- "<h1>" "$CONFIGS/soft" | xargs grep -laF -- "$odd_shown" >/dev/null ||
  fail "no title page shows the odd title escaped"
grep -aq 'search-index.js' "$CONFIGS/search.htm" && [ -s "$CONFIGS/search-index.js" ] ||
  fail "no search page with its index"

# ---- in the browser -----------------------------------------------------------------
if [ -x /usr/bin/chromium ]; then
  python3 "$SRC/tests/catalog_browser.py" /usr/bin/chromium "$SITE" "$ODD_TITLE" || fail "browser checks (above)"
else
  echo "note: the browser checks are skipped: /usr/bin/chromium is missing"
fi

# ---- only what changed is rewritten -------------------------------------------------
snapshot first
touch "$SITE/input/BUH-02"
run
snapshot touched
[ -z "$(changed first touched)" ] || fail "a touched report rewrote title pages: $(changed first touched | head -5)"

# A new report of the computer: a new record date and one program more.
sed -i 's/^Record_Date=.*/Record_Date=15.12.2026\r/' "$SITE/input/BUH-02"
add_title "$SITE/input/BUH-02" "Zeta Unique Tool 1.0"
run
snapshot added
[ "$(changed touched added | wc -l)" = 1 ] || fail "a new title rewrote [$(changed touched added | tr '\n' ' ')]"
new_page=$(changed touched added)
grep -qaF "Zeta Unique Tool 1.0" "$CONFIGS/soft/$new_page" || fail "the new title's page $new_page does not show it"

drop_title "$SITE/input/BUH-02"
run
snapshot dropped
[ "$(gone added dropped)" = "$new_page" ] || fail "dropping the title removed [$(gone added dropped)], not $new_page"
[ -z "$(changed added dropped)" ] || fail "dropping a title rewrote [$(changed added dropped | tr '\n' ' ')]"

# A run leaves alone the title pages it made from the same rows, without
# reading them; what a page shows must still reach it: a page taken away
# comes back, a computer's new user reaches every page of its titles, and an
# edited row template reaches every page.
one_page=$(head -1 "$WORK/dropped" | cut -d'|' -f1)
cp "$CONFIGS/soft/$one_page" "$WORK/one_page"
rm "$CONFIGS/soft/$one_page"
run
[ -f "$CONFIGS/soft/$one_page" ] &&
  diff <(sed 's/Created [0-9.]* [0-9:]*//' "$WORK/one_page") <(sed 's/Created [0-9.]* [0-9:]*//' "$CONFIGS/soft/$one_page") >/dev/null ||
  fail "a title page taken away did not come back the same"
sed -i -e 's/^Record_Date=.*/Record_Date=16.12.2026\r/' -e 's/^Current_User_Name=.*/Current_User_Name=sidorova\r/' \
  "$SITE/input/BUH-02"
run
with_buh02=$(grep -laF 'href="../BUH-02.htm"' "$CONFIGS"/soft/*.htm | wc -l)
with_new_user=$(grep -laF 'sidorova' "$CONFIGS"/soft/*.htm | wc -l)
[ "$with_buh02" -gt 0 ] && [ "$with_new_user" = "$with_buh02" ] ||
  fail "the new user is on $with_new_user of the $with_buh02 title pages of BUH-02"
snapshot user
# A page another run left otherwise than the record says (one stopped
# before saving its record) is made again when the catalog is.
stale=$(grep -laF 'sidorova' "$CONFIGS"/soft/*.htm | head -1)
sed -i 's/sidorova/ivanova/' "$stale"
sed -i 's/^Record_Date=.*/Record_Date=17.12.2026\r/' "$SITE/input/BUH-01"
run
grep -qaF 'sidorova' "$stale" && ! grep -qaF 'ivanova' "$stale" || fail "a title page changed behind the record stayed so"
snapshot user
sed -i 's#</td></tr>#</td><td>row</td></tr>#' "$SITE/templates/sh_softtitle_l.txt"
run
snapshot template
[ "$(changed user template | wc -l)" = "$(wc -l <"$WORK/user")" ] ||
  fail "an edited row template rewrote $(changed user template | wc -l) of $(wc -l <"$WORK/user") title pages"

# ---- the one-page summary turned off -------------------------------------------------
[ -f "$CONFIGS/svod7.htm" ] || fail "no software summary by default"
grep -qa 'href="svod7.htm"' "$CONFIGS/soft.htm" || fail "the catalog does not lead to the software summary"
printf '[SOFTWARE]\r\nSummaryPage=0\r\n\r\n' >>"$SITE/varno_w.ini"
run ALLFILES
[ -e "$CONFIGS/svod7.htm" ] && fail "SummaryPage=0 left svod7.htm"
grep -qa 'svod7.htm' "$CONFIGS/soft.htm" && fail "with SummaryPage=0 the catalog still links svod7.htm"
[ -f "$CONFIGS/soft.htm" ] || fail "SummaryPage=0 dropped the catalog"

[ "$FAILED" = 0 ] && echo "catalog: $titles title pages checked"
exit "$FAILED"
