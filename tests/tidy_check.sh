#!/usr/bin/env bash
# Validates pages written in windows-1251 with tidy. Each page is seen as
# UTF-8 with its charset declaration switched, since tidy reads no Cyrillic
# code page. tidy's exit status 2 means errors (1 is warnings only).
#
#   tidy_check.sh [--lenient] PAGE...
#
# By default warnings about broken nesting fail too; --lenient lets every
# warning pass and fails on errors only. Prints the faults of every failing
# page and exits 1 when any page fails.
set -uo pipefail
mode=strict
if [ "${1:-}" = --lenient ]; then
  mode=lenient
  shift
fi
for tool in tidy iconv; do
  command -v "$tool" >/dev/null || { echo "tidy_check: $tool is missing" >&2; exit 2; }
done
STRUCTURE='missing </|inserting implicit|isn.t allowed in|discarding unexpected|replacing unexpected|trimming empty|is not recognized'
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
for page in "$@"; do
  status=0
  if ! iconv -f windows-1251 -t utf-8 "$page" >"$work/page.htm"; then
    echo "$page is not windows-1251 text"
    failed=1
    continue
  fi
  # Both forms: <meta charset="windows-1251"> and the http-equiv one.
  sed -i -E 's/charset=("?)windows-1251/charset=\1utf-8/' "$work/page.htm"
  tidy -q -e "$work/page.htm" >"$work/tidy.out" 2>&1 || status=$?
  if [ "$status" -ge 2 ] || { [ "$mode" = strict ] && grep -qE "$STRUCTURE" "$work/tidy.out"; }; then
    echo "tidy finds faults in $page:"
    if [ "$mode" = strict ]; then
      grep -E "Error|$STRUCTURE" "$work/tidy.out" | sed 's/^/    /'
    else
      grep -E "Error" "$work/tidy.out" | sed 's/^/    /'
    fi
    failed=1
  fi
done
exit "$failed"
