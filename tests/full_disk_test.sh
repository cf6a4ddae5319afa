#!/usr/bin/env bash
# A run whose output folder fills up: it ends with a clear error (exit 1,
# "Cannot create file" and the page), leaves every page whole (the old or
# the new one) and the state file as it was, so the next run with room
# converts the same reports again. The output root is a small tmpfs; where
# mounting one is not allowed the test is skipped.
# Arguments: path of build/varno_w, source folder. Exit 77 = skipped.
set -u
BIN=${1:?path of varno_w}
SRC=${2:?source folder}
[ -x "$BIN" ] || { echo "no program at $BIN"; exit 1; }
WORK=$(mktemp -d)
MOUNTED=
cleanup() {
  [ -n "$MOUNTED" ] && umount "$MOUNTED"
  rm -rf "$WORK"
}
trap cleanup EXIT
. "$(dirname "$0")/site_support.sh"

REPORTS=50

# ---- a site whose output root is a tmpfs of its own -----------------------------
SITE=$(cd "$(mktemp -d "$WORK/site.XXXX")" && pwd -P)
make_site "$SITE"
mv "$SITE/www" "$SITE/www.orig"
mkdir "$SITE/www"
if ! mount -t tmpfs -o size=64m tmpfs "$SITE/www" 2>/dev/null; then
  echo "skipped: cannot mount a tmpfs here (needs root and the right to mount)"
  exit 77
fi
MOUNTED="$SITE/www"
cp -r "$SITE/www.orig/." "$SITE/www/"
make_reports "$SITE" "$REPORTS"

run_site "$SITE"
[ "$RC" = 0 ] || { echo "FAIL: the first run ended with $RC: $ERR"; exit 1; }
OLD=$(site_digest "$SITE")
STATE=$(md5sum <"$SITE/varno_w.files")

# Every report changes, and so does every page made from it.
sed -i 's/^Record_Date=.*/Record_Date=1.1.2020\r/' "$SITE"/input/*

# The pages an uninterrupted run makes of the changed reports, on a disk with room.
make_site "$WORK/ref"
copy_reports "$SITE" "$WORK/ref"
run_site "$WORK/ref"
[ "$RC" = 0 ] || { echo "FAIL: the reference run ended with $RC: $ERR"; exit 1; }
NEW=$(site_digest "$WORK/ref")
[ "$NEW" != "$OLD" ] || { echo "FAIL: the changed reports give the same pages"; exit 1; }

# ---- the disk fills up during the run ---------------------------------------------
# Room for a few pages only.
avail=$(df --output=avail -B1 "$SITE/www" | tail -1)
fallocate -l $((avail - 300 * 1024)) "$SITE/www/filler" 2>/dev/null ||
  head -c $((avail - 300 * 1024)) /dev/zero >"$SITE/www/filler"
run_site "$SITE"
[ "$RC" = 1 ] || fail "full disk: exit $RC, expected 1"
case "$ERR" in
  *"Cannot create file $SITE/www/configs/"*) ;;
  *) fail "full disk: the error says: $ERR" ;;
esac
[ "$(md5sum <"$SITE/varno_w.files")" = "$STATE" ] || fail "full disk: the state file changed"
[ "$(cut_pages "$SITE")" = 0 ] || fail "full disk: a page was left cut short"
# Each page is the old one or the new one, whole (the digests' lines as sets).
site_digest "$SITE" | sort >"$WORK/now"
sort <<<"$OLD" >"$WORK/old"
sort <<<"$NEW" >"$WORK/new"
neither=$(comm -23 "$WORK/now" "$WORK/new" | comm -23 - "$WORK/old" | awk '{ print $2 }')
[ -z "$neither" ] || fail "full disk: neither the old page nor the new one: $(echo $neither)"
written=$(comm -12 "$WORK/now" "$WORK/new" | comm -23 - "$WORK/old" | wc -l)
[ "$(wc -l <"$WORK/now")" = "$(wc -l <"$WORK/old")" ] || fail "full disk: pages appeared or vanished"
[ "$written" -gt 0 ] || fail "full disk: the run failed before writing any page (room for a few was left)"
[ -z "$(find "$SITE/www" -name '.*.tmp')" ] || fail "full disk: temporary files were left behind"

# ---- with room again, the next run converts the same reports --------------------------
rm -f "$SITE/www/filler"
run_site "$SITE"
[ "$RC" = 0 ] || fail "the run with room ended with $RC: $ERR"
[ "$(site_digest "$SITE")" = "$NEW" ] || fail "the run with room did not complete the site"

exit $FAILED
