#!/usr/bin/env bash
# The bundled templates' pages in the Nu HTML Checker (npm's vnu-jar, the
# version pinned below), and the links of a site whose settings name three
# user summaries (1, 3 and 5). Every page kind is checked: the demo site with
# a subnet named "Office <1>", a report with an empty value in a shown
# section, a licence, watch lists and (with faketime) an earlier run for the
# overview's charts, and a generated site converted twice, with a report
# gone and one changed in between. The checker may report only what the
# computer, sort and summary pages must carry (the table below, counted at
# the end); the pages are windows-1251, which the checker does not read, so
# each is checked as its UTF-8 copy.
#
#   html_check_test.sh BINARY SRC   the check; exit 77 = skipped when Java or
#                                   the checker is missing
#   html_check_test.sh --install    install the pinned checker into the cache
#                                   folder (needs npm and the registry)
#
# The cache folder is $VARNO_VNU_CACHE, else ~/.cache/varno-vnu.
set -u
VNU_VERSION=26.9.27
CACHE=${VARNO_VNU_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/varno-vnu}/$VNU_VERSION
VNU_JAR=$CACHE/node_modules/vnu-jar/build/dist/vnu.jar

if [ "${1:-}" = --install ]; then
  [ -f "$VNU_JAR" ] && { echo "The Nu HTML Checker $VNU_VERSION is in $CACHE already"; exit 0; }
  command -v npm >/dev/null || { echo "npm is missing"; exit 1; }
  mkdir -p "$CACHE"
  npm install --prefix "$CACHE" --no-audit --no-fund --loglevel=error "vnu-jar@$VNU_VERSION" || exit 1
  echo "The Nu HTML Checker $VNU_VERSION in $CACHE"
  exit 0
fi

BIN=${1:?path of varno_w}
SRC=${2:?source folder}
[ -x "$BIN" ] || { echo "no program at $BIN"; exit 1; }
command -v java >/dev/null || { echo "skipped: no Java runtime (Debian's default-jre-headless)"; exit 77; }
[ -f "$VNU_JAR" ] || { echo "skipped: no Nu HTML Checker in $CACHE (install it with: bash $0 --install)"; exit 77; }
PYTHON=$(command -v python3) || { echo "skipped: python3 is missing"; exit 77; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
. "$(dirname "$0")/site_support.sh"

# What the computer, sort and summary pages carry by their definition, as
# the checker words it.
ALLOWED=(
  'Bad value “_new” for attribute “target”'              # the credit line's target=_new
  'Space is not allowed'                                 # picture names with blanks (s.m.a.r.t. hdd0.gif)
  'Duplicate ID “Disabl”'                                # the row attribute ID="Disabl" of every disabled device
  'The “bgcolor” attribute on the “t[dr]” element is obsolete'  # the row colours of the settings
)

# ---- the demo, with a subnet name to escape and lines that begin with a blank -----
DEMO="$WORK/demo"
make_site "$DEMO"
cp -p "$SRC"/data/demo/input/* "$DEMO/input/"
"$PYTHON" - "$DEMO" <<'PY'
import re, sys
site = sys.argv[1]
ini = open(f"{site}/varno_w.ini", "rb").read().decode("cp1251")
ini = re.sub(r"(?m)^(192\.168\.0\.1-192\.168\.0\.255=).*?(\r?)$", lambda m: m[1] + 'Office <1> & "Co"' + m[2], ini)
open(f"{site}/varno_w.ini", "wb").write(ini.encode("cp1251"))
report = open(f"{site}/input/BUH-02", "rb").read()
# An empty value of a numbered section is a row with no first word: it
# comes first, before any group's heading.
report += b"\r\n[Extra_Section]\r\nItem_0=\r\nItem_1=word one\r\nItem_2=word two\r\nItem_3=other\r\n"
open(f"{site}/input/BUH-02", "wb").write(report)
ini = open(f"{site}/varno_w.ini", "rb").read().decode("cp1251")
ini = ini.replace("[SECTION]\r\n", "[SECTION]\r\n20=Extra_Section\r\n", 1)
# A licence over its seats and a forbidden title: the overview's licence
# table, the health page's blocks and the catalog's licence notes.
ini += "\r\n[LICENSES]\r\n7-Zip*=1\r\n\r\n[WATCH]\r\nForbidden=Mozilla Firefox*\r\nRequired=Nothing Has This*\r\n"
open(f"{site}/varno_w.ini", "wb").write(ini.encode("cp1251"))
PY
# A run on an earlier day gives the overview its charts.
if command -v faketime >/dev/null; then
  (cd "$DEMO" && at_moved_time "-40d" ./varno_w </dev/null >/dev/null 2>&1) || fail "demo: the run 40 days ago"
fi
run_site "$DEMO"
[ "$RC" = 0 ] || fail "demo: exit $RC: $ERR"
grep -q 'Office &lt;1&gt; &amp; &quot;Co&quot;' "$DEMO/www/configs/svod10.htm" || fail "svod10.htm: the subnet name is not escaped"

# ---- a generated site whose settings name user summaries 1, 3 and 5 ---------------
GEN="$WORK/generated"
make_site "$GEN"
make_reports "$GEN" 40 5
"$PYTHON" - "$GEN/varno_w.ini" <<'PY'
import sys
path = sys.argv[1]
ini = open(path, "rb").read().decode("cp1251")
head, _, rest = ini.partition("[USER_SORTS]")
_, _, tail = rest.partition("\r\n\r\n")
sorts = ("[USER_SORTS]\r\nSName1=Windows_Devices\r\n1=Printer \\\\;Printer IP_\r\nSName2=Info\r\n2=\r\n"
         "SName3=Windows_Soft\r\n3=Adobe*;Mozilla*\r\nSName4=Info\r\n4=\r\nSName5=Info\r\n5=Windows*\r\n\r\n")
open(path, "wb").write((head + sorts + tail).encode("cp1251"))
PY
run_site "$GEN"
[ "$RC" = 0 ] || fail "generated: exit $RC: $ERR"
rm "$GEN/input/PC-00003"
sed -i 's/^Memory_in_Mb=.*/Memory_in_Mb=3072\r/' "$GEN/input/PC-00007"
run_site "$GEN"
[ "$RC" = 0 ] || fail "generated, second run: exit $RC: $ERR"
for k in 1 3 5; do
  grep -q "href=\"usvod$k.htm\"" "$GEN/www/configs/index.htm" || fail "the index does not list usvod$k.htm"
done
grep -q 'href="usvod2.htm"\|href="usvod4.htm"' "$GEN/www/configs"/{index,soft,health,changes,search,overview}.htm &&
  fail "a page leads to a user summary the settings turned off"
"$PYTHON" "$SRC/tests/check_links.py" "$GEN/www/index.htm" "$GEN/www/configs"/*.htm "$GEN/www/configs"/soft/*.htm \
  >"$WORK/links" || fail "dead links on the site of three user summaries: $(head -5 "$WORK/links")"

# ---- every page kind in the checker -------------------------------------------------
pages=()
for site in "$DEMO" "$GEN"; do
  pages+=("$site/www/index.htm")
  for page in "$site"/www/configs/*.htm; do
    case $(basename "$page") in
      BUH-01.htm | BUH-02.htm | PC-0000[1-4].htm | [a-z]*.htm) pages+=("$page") ;;
    esac
  done
  for page in $(ls "$site"/www/configs/soft/*.htm | head -n 2); do pages+=("$page"); done
done
copies="$WORK/utf8"
for page in "${pages[@]}"; do
  copy="$copies/${page#"$WORK"/}"
  mkdir -p "$(dirname "$copy")"
  iconv -f windows-1251 -t utf-8 "$page" | sed -E 's/charset=("?)windows-1251/charset=\1utf-8/' >"$copy"
done
(cd "$copies" && find . -name '*.htm' -print0 | xargs -0 java -jar "$VNU_JAR" --errors-only --format gnu) \
  >"$WORK/vnu.out" 2>&1
allowed=$(printf '%s\n' "${ALLOWED[@]}")
unexpected=$(grep -v -F -f <(printf '%s\n' 'Bad value “_new”' 'Space is not allowed' 'Duplicate ID “Disabl”') "$WORK/vnu.out" |
  grep -v -E 'The “bgcolor” attribute on the “t[dr]” element is obsolete')
[ -z "$unexpected" ] || fail "the checker finds:
$(head -n 20 <<<"$unexpected")"
echo "checked ${#pages[@]} pages; what the checker reports, all of it required of the computer, sort and summary pages:"
while IFS= read -r rule; do
  printf '  %5d  %s\n' "$(grep -c -E "$rule" "$WORK/vnu.out")" "$rule"
done <<<"$allowed"

[ "$FAILED" = 0 ] && echo "html check test passed"
exit "$FAILED"
