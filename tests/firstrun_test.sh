#!/usr/bin/env bash
# Start-up of the real program without a display, end to end: first run,
# missing templates and reference files, a complete run, and settings files
# that cannot be read or hold rubbish.
# Arguments: path of build/varno_w, source folder.
set -u
BIN=${1:?path of varno_w}
SRC=${2:?source folder}
[ -x "$BIN" ] || { echo "no program at $BIN"; exit 1; }

unset DISPLAY WAYLAND_DISPLAY
export LC_ALL=C
WORK=$(mktemp -d)
trap 'chmod -R u+rwx "$WORK" 2>/dev/null; rm -rf "$WORK"' EXIT
FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }

# A fresh folder holding only a copy of the program; prints its real path.
new_home() {
  mkdir -p "$WORK/$1"
  cp "$BIN" "$WORK/$1/varno_w"
  (cd "$WORK/$1" && pwd -P)
}

CR=$'\r'

# Runs the program of folder $1 with stdin not a terminal; sets RC, ERR.
run() {
  local dir=$1
  shift
  "$dir/varno_w" "$@" </dev/null >"$WORK/out" 2>"$WORK/err"
  RC=$?
  ERR=$(cat "$WORK/err"; echo x)  # the x keeps trailing line ends
  ERR=${ERR%x}
  # Standard error is read on a terminal or in a mail: LF line ends only.
  case $ERR in *"$CR"*) fail "a CR on standard error: $(printf '%q' "${ERR:0:200}")" ;; esac
}

# The section heads and key names of a settings file, one per line.
layout() { tr -d '\r' <"$1" | sed -n -e '/^\[/p' -e 's/^\([^=[][^=]*\)=.*/\1/p'; }

HOME_A=$(new_home a)
INI="$HOME_A/varno_w.ini"

# ---- first run -------------------------------------------------------------
run "$HOME_A"
[ "$RC" = 2 ] || fail "first run: exit $RC, expected 2"
# Without a window the message box is printed with the terminal's line ends.
expected_msg="File created :

$INI

Please, check settings and re-run programm again.
"
[ "$ERR" = "$expected_msg" ] || fail "first run message: $(printf '%q' "$ERR")"
[ -f "$INI" ] || fail "first run wrote no settings file"
expected_layout="[ABOUT]
Contact
Version
[FOLDERS]
Templates
varno_BASE
Kestrin_files
WWW
[COLORS]
DefColor
Color2
Color3
Color4
Color5
matraz_1
matraz_2
[PERFOMANCE]
CPUbad
CPUgood
CPUm
RAMbad
RAMgood
RAMm
HDDbad
HDDgood
HDDm
[SECTION]
0
1
2
3
4
5
6
[IP_SUBNETS]
192.168.0.1-192.168.0.255
192.168.1.1-192.168.18.255
192.168.19.1-192.168.255.255
[USER_SORTS]
SName1
1
SName2
2
SName3
3
SName4
4
SName5
5"
[ "$(layout "$INI")" = "$expected_layout" ] || fail "first-run layout differs: $(layout "$INI" | tr '\n' ' ')"
grep -qx "Templates=$HOME_A/templates$CR" "$INI" || fail "templates folder not beside the program"
grep -qx "Version=v.1.07$CR" "$INI" || fail "version not written"
[ -e "$HOME_A/varno_w.log" ] && fail "a log was written with logging off"

# ---- second run: every template and reference file missing ------------------
run "$HOME_A"
[ "$RC" = 2 ] || fail "second run: exit $RC, expected 2"
missing=""
for n in sh_start.txt sh_list.txt sh_sublist.txt sh_end.txt sh_sort.txt sh_sort_l.txt \
         sh_svod6.txt sh_svod7.txt sh_svod8.txt sh_svod9.txt sh_svod10.txt; do
  missing+="$HOME_A/templates/$n"$'\n'
done
for n in MAClist winBIOS AwrdBios AmiBios Chipsets IntelID SMART; do
  missing+="$HOME_A/varno_BASE/$n"$'\n'
done
for n in sh_Usvod1.txt sh_Usvod2.txt; do
  missing+="$HOME_A/templates/$n"$'\n'
done
expected_msg="ERROR! Bad config - file(s) not found : 

$missing
"
[ "$ERR" = "$expected_msg" ] || fail "missing-files message: $(printf '%q' "$ERR")"

# ---- third run: everything in place ------------------------------------------
mkdir -p "$HOME_A/templates" "$HOME_A/varno_BASE" "$HOME_A/input"
for n in sh_start.txt sh_list.txt sh_sublist.txt sh_end.txt sh_sort.txt sh_sort_l.txt \
         sh_svod6.txt sh_svod7.txt sh_svod8.txt sh_svod9.txt sh_svod10.txt sh_Usvod1.txt sh_Usvod2.txt; do
  if [ -f "$SRC/data/templates/$n" ]; then cp "$SRC/data/templates/$n" "$HOME_A/templates/"; else : >"$HOME_A/templates/$n"; fi
done
for n in MAClist winBIOS AwrdBios AmiBios Chipsets IntelID SMART; do
  if [ -f "$SRC/data/varno_BASE/$n" ]; then cp "$SRC/data/varno_BASE/$n" "$HOME_A/varno_BASE/"; else : >"$HOME_A/varno_BASE/$n"; fi
done
before=$(cat "$INI")
run "$HOME_A" /nosoft
[ "$RC" = 0 ] || fail "complete run: exit $RC, expected 0 ($ERR)"
[ -z "$ERR" ] || fail "complete run printed: $ERR"
[ "$(cat "$INI")" = "$before" ] || fail "complete run changed the settings file"

# ---- a settings file that cannot be read -------------------------------------
HOME_B=$(new_home b)
mkdir "$HOME_B/varno_w.ini"
run "$HOME_B"
[ "$RC" = 1 ] || fail "settings folder: exit $RC, expected 1"
case "$ERR" in
  *"Cannot open file $HOME_B/varno_w.ini"*) ;;
  *) fail "settings folder message: $ERR" ;;
esac
if [ "$(id -u)" != 0 ]; then
  HOME_C=$(new_home c)
  printf '[ABOUT]\r\nVersion=v.1.07\r\n' >"$HOME_C/varno_w.ini"
  chmod 000 "$HOME_C/varno_w.ini"
  run "$HOME_C"
  [ "$RC" = 1 ] || fail "unreadable settings: exit $RC, expected 1"
  case "$ERR" in
    *"Cannot open file $HOME_C/varno_w.ini"*) ;;
    *) fail "unreadable settings message: $ERR" ;;
  esac
fi

# ---- settings files full of rubbish read as defaults ------------------------
# Without a recorded version each counts as written by another version (after
# the list of missing files): the old file is kept aside and a complete one
# written in its place.
rubbish() {
  local name=$1
  local dir
  dir=$(new_home "$name")
  cat >"$dir/varno_w.ini"
  run "$dir"
  [ "$RC" = 2 ] || fail "$name: exit $RC, expected 2"
  case "$ERR" in
    *"New programm version :  v.1.07"$'\n'*) ;;
    *) fail "$name: unexpected message $(printf '%q' "${ERR:0:200}")" ;;
  esac
  [ -f "$dir/varno_w.ini." ] || fail "$name: old settings not kept aside"
  grep -qx "Version=v.1.07$CR" "$dir/varno_w.ini" || fail "$name: settings not rewritten"
}
awk 'BEGIN { srand(7); for (i = 0; i < 200000; i++) printf "%c", int(rand() * 256) }' | rubbish garbage
printf 'just some text\nkey=value\n\n=\n[\n]\n' | rubbish nosections
head -c 50000000 /dev/zero | tr '\0' 'a' | rubbish hugeline

exit $FAILED
