#!/usr/bin/env bash
# A year of history on the demo site, made by weekly runs at moved dates
# (faketime moves the clock, not the files' times), and the overview's
# pictures for the README at a phone's and a desktop's width.
#
# Over the year the fleet grows from 12 of the demo's reports to all of
# them, one XP computer after the other moves to Windows 10, Firefox (a
# forbidden title) spreads, and two computers stop reporting.
#
#   tools/overview_shots.sh [PROGRAM] [FOLDER]
#     PROGRAM  default: build/varno_w
#     FOLDER   where the pictures go, default docs/ (overview-390.png, overview-1280.png)
# SITE (default: a temporary folder) keeps the site.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
PROGRAM=$(realpath "${1:-$ROOT/build/varno_w}")
SHOTS=$(realpath "${2:-$ROOT/docs}")
command -v faketime >/dev/null || { echo "needs faketime" >&2; exit 1; }
CHROMIUM=${CHROMIUM:-/usr/bin/chromium}
[ -x "$CHROMIUM" ] || { echo "needs $CHROMIUM" >&2; exit 1; }
SITE=${SITE:-$(mktemp -d)}
ALL="$SITE/all"

mkdir -p "$SITE/www/configs" "$SITE/input" "$ALL"
cp "$PROGRAM" "$SITE/varno_w"
cp -r "$ROOT/data/templates" "$ROOT/data/varno_BASE" "$SITE/"
cp -r "$ROOT/data/www/." "$SITE/www/"
cp -p "$ROOT"/data/demo/input/* "$ALL/"
"$ROOT/tools/demo.sh" --write-ini "$SITE"
printf '[LICENSES]\r\n7-Zip*=10\r\nMicrosoft Office*=15\r\n\r\n[WATCH]\r\nRequired=7-Zip*\r\nForbidden=Mozilla Firefox*\r\n\r\n' \
  >>"$SITE/varno_w.ini"

# week WEEKS_AGO: the reports as they stood that week, then a run dated then.
week() {
  python3 - "$ALL" "$SITE/input" "$1" <<'PY'
import datetime, os, re, sys
source, target, ago = sys.argv[1], sys.argv[2], int(sys.argv[3])
week = 52 - ago  # 0 .. 52
day = datetime.date.today() - datetime.timedelta(weeks=ago)
names = sorted(n for n in os.listdir(source) if n != "readme.txt")
for i, name in enumerate(names):
    if i >= 12 + week // 5:
        continue  # not in the fleet yet
    data = open(os.path.join(source, name), "rb").read()
    stopped = name in ("OLD-PC", "PLAN-02") and week > 30
    recorded = day - datetime.timedelta(weeks=week - 30) if stopped else day
    data = re.sub(rb"Record_Date=[^\r\n]*", b"Record_Date=%d.%d.%d" % (recorded.day, recorded.month, recorded.year), data)
    if b"System=Windows XP" in data and i < week // 6:
        data = re.sub(rb"System=[^\r\n]*", b"System=Windows 10 Pro", data)
    if i % 7 < week // 10 and b"Mozilla Firefox" not in data:
        last = max((int(n) for n in re.findall(rb"Win_Soft_(\d+)=", data)), default=-1)
        data = re.sub(rb"(Win_Soft_%d=[^\r\n]*\r?\n)" % last, rb"\1Win_Soft_%d=Mozilla Firefox 115.0\r\n" % (last + 1), data)
    path = os.path.join(target, name)
    if not os.path.exists(path) or open(path, "rb").read() != data:
        open(path, "wb").write(data)
PY
  (cd "$SITE" && NO_FAKE_STAT=1 faketime -f "-$(($1 * 7))d" ./varno_w </dev/null >/dev/null 2>&1) || true
}

for ago in $(seq 52 -1 0); do week "$ago"; done
for width in 390 1280; do
  profile=$(mktemp -d)
  "$CHROMIUM" --headless --no-sandbox --disable-gpu --disable-background-networking --disable-component-update \
    --disable-sync --no-first-run --hide-scrollbars --user-data-dir="$profile" --window-size="$width,2600" \
    --screenshot="$SHOTS/overview-$width.png" "file://$SITE/www/configs/overview.htm" 2>/dev/null
  rm -rf "$profile"
done
echo "site in $SITE; pictures $SHOTS/overview-390.png, $SHOTS/overview-1280.png"
