#!/usr/bin/env bash
# Change detection of the real program over a whole site, run after run:
# the first run converts everything; an unchanged folder writes nothing; a
# touched report rewrites its own page only, the list pages coming out as
# they were; an edited one rewrites its page and the list pages that show
# the change; ALLFILES writes everything and leaves the state file as it was;
# hidden files are ignored entirely; "PC" and "PC 1" each keep their own date.
# Arguments: path of build/varno_w, source folder.
set -u
BIN=${1:?path of varno_w}
SRC=${2:?source folder}
[ -x "$BIN" ] || { echo "no program at $BIN"; exit 1; }
# shellcheck source=tests/site_helpers.sh
. "$SRC/tests/site_helpers.sh"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
SITE="$WORK/site"
CONFIGS="$SITE/www/configs"
STATE="$SITE/varno_w.files"
FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }

site_lay_out "$SITE" "$BIN" "$SRC"
site_enable_log "$SITE"

# Two reports whose names differ by a blank and a digit, and a hidden one;
# each with a computer name of its own, so their lines can be told apart.
with_name() { sed "s/^Computer_Name=.*/Computer_Name=$2\r/" "$SITE/input/BUH-01" >"$SITE/input/$1"; }
with_name "PC" "PC-PLAIN"
with_name "PC 1" "PC-ONE"
with_name ".hidden" "HIDDEN-PC"
touch -d '2010-03-04 05:06:07' "$SITE/input/PC"
touch -d '2011-08-09 10:11:12' "$SITE/input/PC 1"

# The list pages, which a run that converts something writes where they
# change; the software catalog's title pages likewise.
SORT_PAGES="sort1.htm sort2.htm sort3.htm sort4.htm sort5.htm svod6.htm svod7.htm svod8.htm svod9.htm svod10.htm
usvod1.htm usvod2.htm health.htm soft.htm search.htm changes.htm"

# One run; $1 names it in messages, the rest are command-line words.
run() {
  local what=$1
  shift
  site_run "$SITE" "$@" || { fail "$what: exit status $?"; sed 's/^/    /' "$SITE.out"; }
}

# Name, inode and modification time of every page: a rewritten page gets a
# new inode (pages are replaced, not written over) and a new time.
snapshot() { (cd "$CONFIGS" && stat -c '%n|%i|%y' -- *.htm) | sort >"$WORK/$1"; }

# The pages whose inode or time differ between two snapshots, one per line.
rewritten() { comm -13 "$WORK/$1" "$WORK/$2" | cut -d'|' -f1 | sort; }

# The pages expected to be rewritten, one per line.
expect_rewritten() { printf '%s\n' "$@" | sort; }

# The state file's key of a report name: small letters, "%" and "=" written
# as "%" and two hex digits (keys ignore letter case, names do not).
state_key() { printf '%s' "$1" | LC_ALL=C perl -pe 's/([a-z\xB8\xE0-\xFF%=])/sprintf("%%%02X", ord $1)/ge'; }
state_value() { tr -d '\r' <"$STATE" | sed -n "s/^$(state_key "$1")=//p"; }
last_log() { site_last_log_run "$SITE/varno_w.log" | tr -d '\r'; }

# ---- first run: everything is converted --------------------------------------
run "first run"
reports=0
for report in "$SITE"/input/*; do
  name=${report##*/}
  reports=$((reports + 1))
  grep -qF "$(state_key "$name")=" <(tr -d '\r' <"$STATE") || fail "first run: no state key for $name"
  case $name in
    TEST-NOMAC | readme.txt) [ -e "$CONFIGS/$name.htm" ] && fail "first run: page for skipped file $name" ;;
    *) [ -f "$CONFIGS/$name.htm" ] || fail "first run: no page for $name" ;;
  esac
done
for page in $SORT_PAGES; do [ -f "$CONFIGS/$page" ] || fail "first run: no $page"; done
[ "$(tr -d '\r' <"$STATE" | grep -c '=')" = "$reports" ] || fail "first run: state keys are not one per report"
last_log | grep -q "Files not changed." && fail "first run: log says no file changed"

# Hidden report: no page, no state key, not on any list.
[ -e "$CONFIGS/.hidden.htm" ] && fail "hidden report got a page"
grep -qa '^\.hidden=' "$STATE" && fail "hidden report got a state key"
grep -la 'HIDDEN-PC' "$CONFIGS"/*.htm && fail "hidden report is listed on the pages above"

# "PC" and "PC 1" each keep the date of their own file.
pc=$(state_value 'PC')
pc1=$(state_value 'PC 1')
case $pc in *2010*) ;; *) fail "PC recorded as '$pc', expected its own 2010 date" ;; esac
case $pc1 in *2011*) ;; *) fail "PC 1 recorded as '$pc1', expected its own 2011 date" ;; esac

# ---- second run over an unchanged folder: nothing is written -----------------
snapshot before
cp -p "$STATE" "$WORK/state.before"
state_inode=$(stat -c '%i %y' "$STATE")
run "unchanged run"
snapshot after
[ -z "$(rewritten before after)" ] || fail "unchanged run rewrote: $(rewritten before after | tr '\n' ' ')"
cmp -s "$STATE" "$WORK/state.before" || fail "unchanged run changed the state file"
[ "$(stat -c '%i %y' "$STATE")" = "$state_inode" ] || fail "unchanged run wrote the state file"
last_log | grep -q "Files not changed." || fail "unchanged run: the log lacks 'Files not changed.'"

# A touched hidden file changes nothing either.
touch -d '2012-01-01 00:00:00' "$SITE/input/.hidden"
run "hidden file touched"
snapshot after
[ -z "$(rewritten before after)" ] || fail "touching a hidden file rewrote: $(rewritten before after | tr '\n' ' ')"
cmp -s "$STATE" "$WORK/state.before" || fail "touching a hidden file changed the state file"
last_log | grep -q "Files not changed." || fail "hidden file touched: the log lacks 'Files not changed.'"

# ---- one report touched: its page alone --------------------------------------
# (and overview.htm, written whenever the run makes it: the time it was made
# is what its banner for a stale site reads)
# Table: report to touch, the time to give it.
while read -r name time; do
  name=${name//_/ }
  snapshot before
  cp "$STATE" "$WORK/state.before"
  touch -d "$time" "$SITE/input/$name"
  run "$name touched"
  snapshot after
  got=$(rewritten before after)
  want=$(expect_rewritten "$name.htm" overview.htm)
  [ "$got" = "$want" ] || fail "touching $name rewrote [$(echo $got)], expected [$(echo $want)]"
  # Only that report's state line changed.
  changed=$(diff <(tr -d '\r' <"$WORK/state.before") <(tr -d '\r' <"$STATE") | sed -n 's/^> \(.*\)=.*/\1/p')
  [ "$changed" = "$name" ] || fail "touching $name changed the state lines of [$changed]"
  last_log | grep -q "Files not changed." && fail "$name touched: the log says no file changed"
done <<'EOF'
BUH-02 2005-06-07 08:09:10
PC 2010-03-04 05:06:08
PC_1 2001-01-01 00:00:00
EOF
case $(state_value 'PC') in *2010*) ;; *) fail "PC lost its own date" ;; esac
case $(state_value 'PC 1') in *2001*) ;; *) fail "PC 1 did not take its new date" ;; esac

# ---- one report edited: its page and the list pages that show the change ------
# More memory shows on the processor and memory summaries, on the user
# summaries (their rows carry the memory) and, as history, on the changes
# page; the other list pages come out as they were and keep their files.
snapshot before
sed -i 's/^Memory_in_Mb=.*/Memory_in_Mb=65536\r/' "$SITE/input/BUH-02"
run "BUH-02 edited"
snapshot after
got=$(rewritten before after)
want=$(expect_rewritten BUH-02.htm svod8.htm svod9.htm usvod1.htm usvod2.htm changes.htm overview.htm)
[ "$got" = "$want" ] || fail "editing BUH-02 rewrote [$(echo $got)], expected [$(echo $want)]"
grep -q '65536' "$CONFIGS/svod8.htm" || fail "editing BUH-02: svod8.htm does not show the new memory"

# ---- ALLFILES: everything converted, the state file left as it was -----------
touch -d '1999-12-31 23:59:59' "$SITE/input/BUH-03"
snapshot before
cp -p "$STATE" "$WORK/state.before"
run "ALLFILES run" ALLFILES
snapshot after
got=$(rewritten before after)
want=$( (cd "$CONFIGS" && ls -- *.htm) | sort)
[ "$got" = "$want" ] || fail "ALLFILES left pages unwritten: $(comm -13 <(echo "$got") <(echo "$want") | tr '\n' ' ')"
cmp -s "$STATE" "$WORK/state.before" || fail "ALLFILES changed the state file"
# The next plain run still sees the touch made before ALLFILES.
snapshot before
run "run after ALLFILES"
snapshot after
got=$(rewritten before after)
want=$(expect_rewritten BUH-03.htm overview.htm)
[ "$got" = "$want" ] || fail "after ALLFILES the run rewrote [$(echo $got)], expected [$(echo $want)]"

exit $FAILED
