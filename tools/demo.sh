#!/usr/bin/env bash
# Builds the program and converts the bundled demo site into demo/.
#
# demo/ is laid out as a first run leaves it beside the program: the program
# itself, templates/, varno_BASE/ (reference lists), input/ (report files),
# www/ (index page, images/, configs/ for the pages) and varno_w.ini. Every
# run starts from scratch, so the site is always converted completely.
#
#   tools/demo.sh                   build, lay out demo/, convert
#   tools/demo.sh --write-ini DIR   only write DIR/varno_w.ini for a site laid
#                                   out in DIR (used by the data checks)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)

# The settings file as the program writes it on its first run (sections in
# this order, each followed by an empty line), in windows-1251 with CR LF;
# the folders point into $1, which must be an absolute path.
write_ini() {
  local dir=$1
  {
    printf '%s\n' "[ABOUT]" \
      "Contact=https://varno-w.example.org/ varno@example.org Varno WWW developers" \
      "Version=v.1.07" ""
    printf '%s\n' "[FOLDERS]" "Templates=$dir/templates" "varno_BASE=$dir/varno_BASE" \
      "Kestrin_files=$dir/input" "WWW=$dir/www" ""
    printf '%s\n' "[COLORS]" "DefColor=e6e6e6" "Color2=FF4500" "Color3=ac9100" "Color4=46cd59" \
      "Color5=00FF00" "matraz_1=F0FFFF" "matraz_2=E6E6FA" ""
    printf '%s\n' "[PERFOMANCE]" "CPUbad=1000" "CPUgood=2400" "CPUm=8" "RAMbad=300" "RAMgood=700" \
      "RAMm=10" "HDDbad=20000" "HDDgood=70000" "HDDm=1" ""
    printf '%s\n' "[SECTION]" "0=Hardware" "1=Windows_Devices" "2=Windows_Soft" "3=Windows_StartUp" \
      "4=Internet" "5=Config_changes" "6=S.M.A.R.T." ""
    printf '%s\n' "[IP_SUBNETS]" \
      "192.168.0.1-192.168.1.255=Department Name demo-1" \
      "192.168.1.1-192.168.18.255=Department Name demo-2" \
      "192.168.19.1-192.168.255.255=Department Name demo-3" ""
    printf '%s\n' "[USER_SORTS]" "SName1=Windows_Devices" '1=Printer \\;Printer IP_' "SName2=Info" \
      "2=Windows 2000;Windows XP;Windows Vista;Windows 7;Windows 8;Windows 2003;Windows 2008;Windows 2012;Windows" \
      "SName3=" "3=" "SName4=" "4=" "SName5=" "5=" ""
  } | sed 's/$/\r/' >"$dir/varno_w.ini"
}

if [ "${1:-}" = "--write-ini" ]; then
  dir=$(cd "${2:?folder of the site}" && pwd)
  write_ini "$dir"
  exit 0
fi

cd "$ROOT"
cmake -S . -B build
cmake --build build -j"$(nproc)"

DEMO="$ROOT/demo"
mkdir -p "$DEMO"
# Start from scratch: no pages, no state file, so every report is converted.
rm -rf "$DEMO/templates" "$DEMO/varno_BASE" "$DEMO/input" "$DEMO/www"
rm -f "$DEMO/varno_w" "$DEMO/varno_w.ini" "$DEMO/varno_w.files" "$DEMO/varno_w.log"
cp build/varno_w "$DEMO/varno_w"
cp -r data/templates "$DEMO/templates"
cp -r data/varno_BASE "$DEMO/varno_BASE"
cp -r data/demo/input "$DEMO/input"
cp -r data/www "$DEMO/www"
mkdir -p "$DEMO/www/configs"
write_ini "$DEMO"

echo "Converting the demo reports in $DEMO/input ..."
status=0
(cd "$DEMO" && ./varno_w </dev/null) || status=$?

pages=$(find "$DEMO/www/configs" -name '*.htm' | wc -l)
echo
echo "varno_w finished with exit status $status and wrote $pages pages."
echo "Site index: $DEMO/www/index.htm"
echo "Pages:      $DEMO/www/configs/"
exit "$status"
