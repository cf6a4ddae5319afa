#!/usr/bin/env bash
# The run's database (varno_w.db beside the program).
# 1. Pages: over a sequence of changes to a site of generated reports
#    (edit, add, delete, touch, a report turned into one that is skipped, no
#    change), a site whose database is kept and one whose database is
#    deleted before every run make the same pages, byte for byte (the credit
#    line's time masked, and the history left out: a site without its
#    database has none). The kept database is used: the unchanged reports
#    are not read again.
# 2. A database that cannot be used never stops a run: random bytes, a
#    folder, a link planted in its place and one the account cannot write
#    each give a warning, the full site and exit status 0; damaged bytes are
#    made anew; one of an earlier schema version is made anew with a log
#    line and no warning.
# The default run takes 50 generated reports, the soak form 300:
# soak: DATABASE_TEST_REPORTS=300
# Arguments: path of build/varno_w, source folder. Exit 77 = skipped.
set -u
BIN=${1:?path of varno_w}
SRC=${2:?source folder}
[ -x "$BIN" ] || { echo "no program at $BIN"; exit 1; }
PYTHON=$(command -v python3) || { echo "skipped: python3 is missing"; exit 77; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
. "$(dirname "$0")/site_support.sh"
. "$(dirname "$0")/site_helpers.sh"

# history_free_digests SITE...: site_digest of each site into SITE.sum,
# without changes.htm and without the changes block of the computer pages,
# and without overview.htm (its trends).
history_free_digests() {
  "$PYTHON" - "$@" <<'PY'
import hashlib, pathlib, re, sys
credit = re.compile(rb"Created [^<]* by <a ")
block = re.compile(rb'<div class="block" id="changes">.*?</table></div></div>\r\n', re.S)
for site in sys.argv[1:]:
    with open(site + ".sum", "w") as out:
        for page in sorted(pathlib.Path(site, "www", "configs").glob("*.htm")):
            if page.name in ("changes.htm", "overview.htm"):
                continue
            body = block.sub(b"", credit.sub(b"Created - by <a ", page.read_bytes()))
            print(hashlib.md5(body).hexdigest(), page.name, file=out)
PY
}

last_log() { site_last_log_run "$1/varno_w.log" | tr -d '\r'; }

# The two parts use sites of their own and mostly wait for the disk, so they
# run side by side; each says what failed and ends with its status.

# ---- 1. the same pages with the database kept and deleted -----------------------
same_pages_kept_and_deleted() {
  KEPT="$WORK/kept"
  FRESH="$WORK/fresh"
  REPORTS=${DATABASE_TEST_REPORTS:-50}
  make_site "$KEPT"
  make_reports "$KEPT" "$REPORTS" 16
  site_enable_log "$KEPT"
  make_site "$FRESH"

  # same_input: the fresh site's reports become the kept site's, times too.
  same_input() {
    rm -rf "$FRESH/input"
    cp -rp "$KEPT/input" "$FRESH/input"
  }

  # step NAME: both sites run; their pages must agree.
  step() {
    local name=$1
    same_input
    run_site "$KEPT"
    [ "$RC" = 0 ] || fail "$name: kept: exit $RC: $ERR"
    rm -f "$FRESH"/varno_w.db*
    run_site "$FRESH"
    [ "$RC" = 0 ] || fail "$name: fresh: exit $RC: $ERR"
    [ -s "$KEPT/varno_w.db" ] || fail "$name: no database"
    history_free_digests "$KEPT" "$FRESH"
    [ "$(wc -l <"$WORK/kept.sum")" -gt "$REPORTS" ] || fail "$name: too few pages"
    diff -q "$WORK/kept.sum" "$WORK/fresh.sum" >/dev/null ||
      fail "$name: pages differ: $(diff "$WORK/kept.sum" "$WORK/fresh.sum" | grep '^[<>]' | awk '{print $3}' | sort -u | tr '\n' ' ')"
  }

  reports=("$KEPT"/input/*)
  step "first run"
  last_log "$KEPT" | grep -q "Every report is read: no database yet" || fail "first run: no log line on the new database"

  # Edit: more memory, another user, the last program gone.
  edit="${reports[10]}"
  sed -i -e 's/^Memory_in_Mb=.*/Memory_in_Mb=65536\r/' -e 's/^Current_User_Name=.*/Current_User_Name=someone.else\r/' "$edit"
  last=$(grep -a -o '^Win_Soft_[0-9]*' "$edit" | sort -t_ -k3 -n | tail -1)
  sed -i "/^$last=/d" "$edit"
  step "edit"
  last_log "$KEPT" | grep -q "Took the lines of $((REPORTS - 1)) unchanged reports from the database" ||
    fail "edit: the unchanged reports were not taken from the database: $(last_log "$KEPT" | grep -i -e database -e 'every report')"

  # Add: two new reports, copies under new names with names of their own.
  for n in 1 2; do
    sed "s/^Computer_Name=.*/Computer_Name=NEW-PC-$n\r/" "${reports[20]}" >"$KEPT/input/new-report-$n"
  done
  step "add"

  # Delete two reports; touch five.
  rm -f "${reports[30]}" "${reports[31]}"
  step "delete"
  touch "${reports[40]}" "${reports[41]}" "${reports[42]}" "${reports[43]}" "${reports[44]}"
  step "touch"

  # A report that loses its MAC address is skipped from now on; one that
  # changes its program list shifts the software pages.
  sed -i '/^MAC_Addr=/d' "${reports[45]}"
  sed -i 's/^Win_Soft_0=.*/Win_Soft_0=A Program Nobody Else Has 1.0\r/' "${reports[46]}"
  step "skip and software"

  step "no change"
  last_log "$KEPT" | grep -q "Files not changed." || fail "no change: the list pages were made again"

  # ALLFILES reads every report again; the settings changed read every report too.
  run_site "$KEPT" ALLFILES
  [ "$RC" = 0 ] || fail "ALLFILES: exit $RC: $ERR"
  last_log "$KEPT" | grep -q "Every report is read: ALLFILES" || fail "ALLFILES: no log line"
  sed -i 's/^RAMgood=.*/RAMgood=900\r/' "$KEPT/varno_w.ini" "$FRESH/varno_w.ini"
  touch "${reports[47]}"
  step "settings"
  last_log "$KEPT" | grep -q "Every report is read: \[PERFOMANCE\] in the settings changed" || fail "settings: no log line"
  # The lines do not depend on the list pages' templates: a template edit
  # rebuilds the pages that use it from the stored lines.
  touch "${reports[48]}"
  printf '\r\n' >>"$KEPT/templates/sh_sort_l.txt"
  printf '\r\n' >>"$FRESH/templates/sh_sort_l.txt"
  step "template"
  last_log "$KEPT" | grep -q "Plan: rebuild the sort and summary pages: .*the template sh_sort_l.txt changed" ||
    fail "template: no log line"
  last_log "$KEPT" | grep -q "Every report is read" && fail "template: every report was read"

  exit "$FAILED"
}

# ---- 2. a database that cannot be used ------------------------------------------
unusable_databases() {
  SITE="$WORK/site"
  make_site "$SITE"
  cp -p "$SRC"/data/demo/input/* "$SITE/input/"
  run_site "$SITE"
  [ "$RC" = 0 ] || fail "demo: exit $RC: $ERR"
  site_digest "$SITE" | grep -v -e ' changes.htm$' -e ' overview.htm$' >"$WORK/demo.sum"

  # unusable NAME: after the database was replaced by something unusable, a
  # run over a touched report converts, warns and ends with 0.
  unusable() {
    local name=$1
    touch "$SITE/input/BUH-02"
    run_site "$SITE"
    [ "$RC" = 0 ] || fail "$name: exit $RC: $ERR"
    grep -q "warning: .*varno_w.db" <<<"$ERR" || fail "$name: no warning: $ERR"
    site_digest "$SITE" | grep -v -e ' changes.htm$' -e ' overview.htm$' | cmp -s - "$WORK/demo.sum" || fail "$name: the pages differ"
  }

  head -c 65536 /dev/urandom >"$SITE/varno_w.db"
  rm -f "$SITE"/varno_w.db-*
  unusable "random bytes"
  touch "$SITE/input/BUH-02"
  run_site "$SITE"
  [ -z "$ERR" ] || fail "random bytes: the database was not made anew: $ERR"

  # A database of an earlier schema version is made anew without a warning,
  # the log says why, and every report is read.
  "$PYTHON" -c 'import sqlite3, sys; c = sqlite3.connect(sys.argv[1]); c.execute("PRAGMA user_version = 1"); c.commit()' \
    "$SITE/varno_w.db" || fail "earlier schema: cannot set the version"
  site_enable_log "$SITE"
  touch "$SITE/input/BUH-02"
  run_site "$SITE"
  [ "$RC" = 0 ] && [ -z "$ERR" ] || fail "earlier schema: exit $RC: $ERR"
  last_log "$SITE" | grep -q "Every report is read: the database is of another schema version (1)" ||
    fail "earlier schema: no log line: $(last_log "$SITE")"
  site_digest "$SITE" | grep -v -e ' changes.htm$' -e ' overview.htm$' | cmp -s - "$WORK/demo.sum" || fail "earlier schema: the pages differ"

  rm -f "$SITE"/varno_w.db*
  mkdir "$SITE/varno_w.db"
  unusable "a folder"
  rmdir "$SITE/varno_w.db"

  : >"$WORK/elsewhere"
  ln -s "$WORK/elsewhere" "$SITE/varno_w.db"
  unusable "a link"
  [ -L "$SITE/varno_w.db" ] && [ ! -s "$WORK/elsewhere" ] || fail "a link: written through the link"
  rm -f "$SITE/varno_w.db"

  # Read-only: the account may not write the database (root may write
  # anything, so the run is made as nobody).
  if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
    touch "$SITE/input/BUH-02"
    run_site "$SITE"
    chmod 755 "$WORK"
    chown -R nobody:nogroup "$SITE"
    chown root:root "$SITE"/varno_w.db
    chmod 644 "$SITE"/varno_w.db
    touch "$SITE/input/BUH-02"
    (cd "$SITE" && setpriv --reuid=nobody --regid=nogroup --clear-groups ./varno_w </dev/null >/dev/null 2>"$WORK/ro.err")
    RC=$?
    [ "$RC" = 0 ] || fail "read-only: exit $RC: $(cat "$WORK/ro.err")"
    grep -q "warning: .*varno_w.db" "$WORK/ro.err" || fail "read-only: no warning: $(cat "$WORK/ro.err")"
    site_digest "$SITE" | grep -v -e ' changes.htm$' -e ' overview.htm$' | cmp -s - "$WORK/demo.sum" || fail "read-only: the pages differ"
  else
    echo "not root, or setpriv or the account nobody is missing: the read-only case is not run"
  fi

  exit "$FAILED"
}

(same_pages_kept_and_deleted) >"$WORK/part1.out" 2>&1 &
part1=$!
(unusable_databases) >"$WORK/part2.out" 2>&1 &
part2=$!
wait "$part1" || FAILED=1
wait "$part2" || FAILED=1
cat "$WORK/part1.out" "$WORK/part2.out"
[ "$FAILED" = 0 ] && echo "database test passed"
exit "$FAILED"
