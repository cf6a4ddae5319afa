#!/usr/bin/env bash
# Lighthouse audit of the converted demo site, as a reader's browser gets it:
# the site is served over HTTP on 127.0.0.1 and Lighthouse (from the npm
# registry, the version pinned below) audits the index and one page of every
# kind the converter writes (tests/lighthouse_audit.mjs). Each must score at
# least 95 for accessibility and for best practices, and log no error to the
# console. The default run audits every page with a phone's screen; the soak
# form with a desktop's as well. An audit mostly waits for the page to
# settle, so the audits are shared out among LIGHTHOUSE_WORKERS browsers that
# work side by side.
# soak: LIGHTHOUSE_FORMS="mobile desktop"
#
#   lighthouse_test.sh BINARY SRC   the audit; exit 77 = skipped when
#                                   Chromium, node or Lighthouse is missing
#   lighthouse_test.sh --install    install the pinned Lighthouse into the
#                                   cache folder (needs npm and the registry)
#                                   unless it is there already
#
# The cache folder is $VARNO_LIGHTHOUSE_CACHE, else ~/.cache/varno-lighthouse.
# The JSON reports are kept in $LIGHTHOUSE_REPORTS when that is set.
set -u
LIGHTHOUSE_VERSION=12.8.2 # the last version that runs on Debian 12's node 18
CACHE=${VARNO_LIGHTHOUSE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/varno-lighthouse}/$LIGHTHOUSE_VERSION
CHROMIUM=/usr/bin/chromium

# The pages audited, below www/.
PAGES=(
  configs/index.htm  # the site's index (the output root's index.htm leads there)
  configs/sort2.htm  # a sort page (by user), with groups of several computers
  configs/svod8.htm  # a summary page (processors)
  configs/usvod1.htm # a user summary page (printers)
  configs/BUH-01.htm # a computer page with every kind of report section
  configs/health.htm # the health page
  configs/soft.htm   # the software catalog
  configs/search.htm # the search page
  configs/overview.htm # the overview, with its charts when faketime gives the site earlier days
)

if [ "${1:-}" = --install ]; then
  if [ -f "$CACHE/node_modules/lighthouse/package.json" ]; then
    echo "Lighthouse $LIGHTHOUSE_VERSION is in $CACHE already"
    exit 0
  fi
  command -v npm >/dev/null || { echo "npm is missing"; exit 1; }
  mkdir -p "$CACHE"
  # A registry that cannot be reached (no network, a proxy whose certificate
  # npm does not trust) fails within seconds instead of npm's minute of
  # retries, which every tools/test.sh would pay again.
  npm install --prefix "$CACHE" --no-audit --no-fund --loglevel=error --fetch-retries=1 \
    --fetch-retry-mintimeout=2000 --fetch-retry-maxtimeout=5000 "lighthouse@$LIGHTHOUSE_VERSION" || exit 1
  echo "Lighthouse $("$CACHE/node_modules/.bin/lighthouse" --version) in $CACHE"
  exit 0
fi

BIN=${1:?path of varno_w}
SRC=${2:?source folder}
[ -x "$BIN" ] || { echo "no program at $BIN"; exit 1; }
[ -x "$CHROMIUM" ] || { echo "skipped: $CHROMIUM is missing"; exit 77; }
for tool in node python3; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done
[ -f "$CACHE/node_modules/lighthouse/package.json" ] || {
  echo "skipped: no Lighthouse in $CACHE (install it with: bash $0 --install)"
  exit 77
}
# shellcheck source=tests/site_helpers.sh
. "$SRC/tests/site_helpers.sh"

WORK=$(mktemp -d)
SERVER=
workers=()
cleanup() {
  local worker
  for worker in "${workers[@]}"; do kill "$worker" 2>/dev/null; done
  if [ -n "$SERVER" ]; then
    kill "$SERVER" 2>/dev/null
    wait "$SERVER" 2>/dev/null
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT

DEMO="$WORK/demo"
site_lay_out "$DEMO" "$BIN" "$SRC"
# Runs on earlier days give the overview's charts something to draw.
if command -v faketime >/dev/null; then
  for days in 40 2 1; do
    (cd "$DEMO" && NO_FAKE_STAT=1 faketime -f "-${days}d" ./varno_w </dev/null >/dev/null 2>&1)
  done
fi
site_run "$DEMO" || { echo "FAIL: demo: exit status $?"; exit 1; }
# and a software title's page: the one of the title most computers have
title_page=$(grep -ao 'href="soft/t[0-9a-f]*\.htm">[^<]*</a></td><td>[0-9]*' "$DEMO/www/configs/soft.htm" |
  sort -t'>' -k4 -n | tail -1 | sed 's/^href="\([^"]*\)".*/\1/')
[ -n "$title_page" ] || { echo "FAIL: the catalog links no title page"; exit 1; }
PAGES+=("configs/$title_page")

# The site over HTTP on a port the system picks; the server names it.
python3 -u -m http.server --bind 127.0.0.1 --directory "$DEMO/www" 0 >"$WORK/server.log" 2>&1 &
SERVER=$!
port=
for _ in $(seq 100); do
  port=$(sed -n 's/^Serving HTTP on [^ ]* port \([0-9]*\).*/\1/p' "$WORK/server.log")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "FAIL: the web server did not start: $(cat "$WORK/server.log")"; exit 1; }

REPORTS=${LIGHTHOUSE_REPORTS:-$WORK/reports}
mkdir -p "$REPORTS"
echo "Lighthouse $LIGHTHOUSE_VERSION, $("$CHROMIUM" --version 2>/dev/null)"
# The audits (form factor and page), dealt out to the workers in turn.
WORKERS=${LIGHTHOUSE_WORKERS:-3}
declare -a share
n=0
for form in ${LIGHTHOUSE_FORMS:-mobile}; do
  for page in "${PAGES[@]}"; do
    share[n % WORKERS]+="$form:$page "
    n=$((n + 1))
  done
done
# Chromium's temporary profiles go to the scratch folder. Each worker's
# lines are printed together once it is done.
for w in "${!share[@]}"; do
  # shellcheck disable=SC2086 # the share is a list of words without blanks
  TMPDIR=$WORK timeout 900 node "$SRC/tests/lighthouse_audit.mjs" "$CACHE" "$CHROMIUM" "http://127.0.0.1:$port" \
    "$REPORTS" ${share[w]} >"$WORK/worker$w.out" 2>&1 &
  workers+=("$!")
done
status=0
for w in "${!workers[@]}"; do
  worker_status=0
  wait "${workers[w]}" || worker_status=$?
  cat "$WORK/worker$w.out"
  [ "$worker_status" = 0 ] || { echo "FAIL: audit worker $w (exit status $worker_status)"; status=1; }
done
exit "$status"
