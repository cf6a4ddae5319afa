# Sourced by the bench scripts; ROOT (the checkout) and PROGRAM are set.

# bench_site SITE INPUT: a site laid out as a first run leaves it beside a
# copy of PROGRAM, reading the reports in INPUT (which sites share).
bench_site() {
  local site=$1 input=$2
  rm -rf "$site"
  mkdir -p "$site/www/configs"
  cp "$PROGRAM" "$site/varno_w"
  cp -r "$ROOT/data/templates" "$site/templates"
  cp -r "$ROOT/data/varno_BASE" "$site/varno_BASE"
  cp -r "$ROOT/data/www/." "$site/www/"
  "$ROOT/tools/demo.sh" --write-ini "$site" >/dev/null
  sed -i "s#^Kestrin_files=.*#Kestrin_files=$input\r#" "$site/varno_w.ini"
}

# callgrind_part CALLGRIND_FILE PATTERN: the instructions spent in the calls
# of the functions whose names match the pattern, callees included, summed
# over the places that call them (the annotated source's "=>" lines).
callgrind_part() {
  callgrind_annotate --inclusive=yes --auto=yes "$1" 2>/dev/null |
    { grep -E "^ *[0-9,]+ .*=> [^ ]+:(\(anonymous namespace\)::)?($2)\(" || true; } |
    awk '{ gsub(",", "", $1); sum += $1 } END { printf "%.0f\n", sum }'
}
