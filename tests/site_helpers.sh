# Shared by the script tests that convert a whole site: lays out a site in a
# folder the way tools/demo.sh does and runs the program there without a
# display. Source it; it defines functions only.

# site_lay_out DIR BINARY SRC: the program, the bundled templates, reference
# lists, demo reports and web root (with an empty configs/) and the settings
# file that tools/demo.sh writes. DIR must not exist yet.
site_lay_out() {
  local dir=$1 binary=$2 src=$3
  mkdir -p "$dir/www/configs"
  cp "$binary" "$dir/varno_w"
  cp -r "$src/data/templates" "$src/data/varno_BASE" "$dir/"
  cp -r "$src/data/demo/input" "$dir/input"
  cp -r "$src/data/www/." "$dir/www/"
  bash "$src/tools/demo.sh" --write-ini "$dir"
}

# site_enable_log DIR: switch the run log on (written to DIR/varno_w.log).
site_enable_log() {
  printf '[HIDDEN]\r\nTestMode=1\r\n\r\n' >>"$1/varno_w.ini"
}

# site_run DIR [WORD...]: one run of DIR's program without a display and
# without a terminal; its output goes to DIR.out. Returns the exit status.
site_run() {
  local dir=$1
  shift
  (cd "$dir" && env -u DISPLAY -u WAYLAND_DISPLAY ./varno_w "$@" </dev/null >"$dir.out" 2>&1)
}

# site_last_log_run LOG: the lines of the last run in a run log (from its
# last "open" marker on).
site_last_log_run() {
  awk '/--- LOG File is open/ { n = 0; delete run } { run[n++] = $0 }
       END { for (i = 0; i < n; i++) print run[i] }' "$1"
}
