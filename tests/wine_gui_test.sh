#!/usr/bin/env bash
# The Windows program's window under Wine on a virtual X server: a first run
# shows the main window and the setup dialog, Return takes the folders shown
# (the settings file holds them, a message box names it) and Escape writes
# nothing; over the demo site the main window shows, the run closes it by
# itself with exit status 0, and the pages are those of a run without a
# window.
#
# Arguments: the Windows program (varno_w.exe), the source folder.
# tools/wine_check.sh runs it after the cross build. Skipped (77) with the
# reason when given another program, or without Wine, Xvfb or xdotool.
# With VARNO_GUI_SHOTS=folder set, Wine draws the window frames itself
# (there is no window manager), uses its own fonts when Debian's fonts-wine
# is installed, and pictures of the dialog and of the main window during
# the conversion are left there (setup-windows.png, window-windows.png;
# import from ImageMagick takes them).
set -u

BIN=${1:?path of varno_w.exe}
SRC=${2:?source folder}
SHOTS=${VARNO_GUI_SHOTS:-}

case $BIN in
  *.exe) ;;
  *) echo "needs the Windows program varno_w.exe (tools/wine_check.sh runs this test with it)"; exit 77 ;;
esac
[ -f "$BIN" ] || { echo "no program at $BIN"; exit 77; }
if [ -z "${WINE:-}" ]; then
  WINE=/usr/lib/wine/wine64
  [ -x "$WINE" ] || WINE=$(command -v wine64 || command -v wine || true)
fi
[ -n "$WINE" ] && [ -x "$WINE" ] || { echo "Wine missing"; exit 77; }
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "Xvfb or xdotool missing"; exit 77; }
WINESERVER=$(dirname "$WINE")/wineserver
[ -x "$WINESERVER" ] || WINESERVER=$(command -v wineserver || echo wineserver)

. "$(dirname "$0")/wait_support.sh"
WAIT_PAUSE=0.2 # each look for a window starts xdotool

FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }

CAPTION="Varno WWW (Kestrin to HTML converter)  v.1.07 .0 "
TMP=$(cd "$(mktemp -d)" && pwd -P)
XVFB_PID=""
PROG_PID=""

cleanup() {
  [ -n "$PROG_PID" ] && kill "$PROG_PID" 2>/dev/null
  # Only the Wine session of this test's own prefix.
  [ "${WINEPREFIX:-}" = "$TMP/prefix" ] && "$WINESERVER" -k 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$TMP"
}
trap cleanup EXIT

# A display of our own (Xvfb picks a free number and tells it on fd 3) that
# does not reset when its last client leaves.
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$TMP/display" >/dev/null 2>&1 &
XVFB_PID=$!
wait_for 60 "Xvfb to name its display" test -s "$TMP/display" || { echo "Xvfb did not start"; exit 77; }
export DISPLAY=":$(head -n1 "$TMP/display")"
unset WAYLAND_DISPLAY

# Wine in a prefix of its own; no questions about Mono and Gecko.
export WINEPREFIX=$TMP/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
timeout 300 "$WINE" wineboot --init >/dev/null 2>&1 || { echo "the Wine prefix could not be made"; exit 77; }
if [ -n "$SHOTS" ]; then
  "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1
  # Wine's own Tahoma and the Marlett glyphs of the caption buttons
  # (Debian's fonts-wine), which a new prefix does not get by itself.
  [ -d /usr/share/wine/fonts ] && cp -n /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null
fi

# A Wine session draws on the display of the process that began it, even
# for programs started later with another: runs without a display and runs
# with the window never share a session.
end_wine_session() { "$WINESERVER" -w 2>/dev/null; }
end_wine_session

# True when a shown window's name matches the pattern; its id goes to WINDOW.
window_shown() {
  WINDOW=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1)
  [ -n "$WINDOW" ]
}

# Id of the first window whose name matches the pattern, waiting up to 120 s
# (Wine starts slowly on a busy machine).
wait_window() {
  wait_for 120 "a window named '$1'" window_shown "$1" >&2 || return 1
  echo "$WINDOW"
}

# Presses a key in a window (no window manager gives it the focus).
press() { xdotool windowfocus --sync "$1" key "$2" 2>/dev/null; }

shot() { [ -n "$SHOTS" ] && import -window "$1" "$SHOTS/$2" 2>/dev/null; }

# Starts the program of folder $1 (a copy of the one tested) with the window.
start_program() {
  mkdir -p "$TMP/$1"
  [ -f "$TMP/$1/varno_w.exe" ] || cp "$BIN" "$TMP/$1/varno_w.exe"
  (cd "$TMP/$1" && exec "$WINE" ./varno_w.exe </dev/null >"$TMP/$1/out" 2>&1) &
  PROG_PID=$!
}

# Waits up to 120 s for the program to end; its exit status goes to STATUS.
program_ended() { ! process_running "$PROG_PID"; }
wait_exit() {
  if ! wait_for 120 "$1: the program to end" program_ended; then
    fail "$1: the program did not end by itself"
    kill "$PROG_PID" 2>/dev/null
  fi
  wait "$PROG_PID"
  STATUS=$?
  PROG_PID=""
}

# The main window's X window is its client area (Wine leaves the frame to
# a window manager there is none of): 519 x 72, centred across and, the
# caption bar above it aside, down.
check_main_window() {
  [ "$(xdotool getwindowname "$1")" = "$CAPTION" ] || fail "caption is '$(xdotool getwindowname "$1")'"
  [ -n "$SHOTS" ] && return  # the frame is then part of the X window
  eval "$(xdotool getwindowgeometry --shell "$1")"
  [ "$WIDTH" = 519 ] && [ "$HEIGHT" = 72 ] || fail "main window's client area is ${WIDTH}x$HEIGHT"
  local dx=$((X + WIDTH / 2 - 512)) dy=$((Y + HEIGHT / 2 - 384))
  [ "${dx#-}" -le 2 ] && [ "$dy" -ge 0 ] && [ "$dy" -le 30 ] || fail "main window at $X,$Y, not centred"
}

# --- without a display: two copies of the demo site ---------------------------
# Each with the settings a first run without a display writes; one is
# converted without a window, for the run with the window to compare with.
lay_out_site() {
  local dir=$TMP/$1
  mkdir -p "$dir/www/configs"
  cp -r "$SRC/data/templates" "$SRC/data/varno_BASE" "$dir/"
  cp -r "$SRC/data/www/." "$dir/www/"
  cp -rp "$SRC/data/demo/input" "$dir/input"
  cp "$BIN" "$dir/varno_w.exe"
  (cd "$dir" && env -u DISPLAY "$WINE" ./varno_w.exe </dev/null >/dev/null 2>&1)
  [ -f "$dir/varno_w.ini" ] || fail "$1: no settings written by the first run"
}

# Every file the run wrote with its checksum, the credit line's time masked.
pages_digest() {
  (cd "$1/www/configs" && find . -type f | sort | while read -r f; do
    printf '%s %s\n' "$(sed -E 's/Created [^<]* by <a /Created - by <a /' "$f" | md5sum | cut -d' ' -f1)" "$f"
  done)
}

pages_written() { [ -n "$(find "$TMP/$1/www/configs" -name '*.htm' -print -quit)" ]; }

lay_out_site headless
(cd "$TMP/headless" && env -u DISPLAY "$WINE" ./varno_w.exe </dev/null >/dev/null 2>&1) ||
  fail "the run without a window ended with $?"
lay_out_site site
end_wine_session

# --- first run, Return: the folders shown are written ----------------------
start_program ok
if DIALOG=$(wait_window "^FirstRun Setup$"); then
  if MAIN=$(wait_window "^Varno WWW"); then check_main_window "$MAIN"; else fail "no main window"; fi
  [ -e "$TMP/ok/varno_w.ini" ] && fail "settings written before Return"
  shot "$DIALOG" setup-windows.png
  press "$DIALOG" Return
  if BOX=$(wait_window "^varno_w$"); then
    # Wine shows /tmp/... as Z:\tmp\...; the settings keep "/" between names.
    for line in "Templates=Z:$TMP/ok/templates" "varno_BASE=Z:$TMP/ok/varno_BASE" \
      "Kestrin_files=Z:$TMP/ok/input" "WWW=Z:$TMP/ok/www"; do
      tr -d '\r' <"$TMP/ok/varno_w.ini" 2>/dev/null | grep -qxF "$line" || fail "the settings lack $line"
    done
    press "$BOX" Return
  else
    fail "no message box after Return"
  fi
else
  fail "no setup dialog"
fi
wait_exit "first run"
[ "$STATUS" = 2 ] || fail "first run ended with $STATUS"

# --- first run, Escape: nothing is written -----------------------------------
start_program escape
if DIALOG=$(wait_window "^FirstRun Setup$"); then
  press "$DIALOG" Escape
else
  fail "no setup dialog"
fi
wait_exit "cancelled first run"
[ "$STATUS" = 2 ] || fail "cancelled first run ended with $STATUS"
[ -e "$TMP/escape/varno_w.ini" ] && fail "settings written although the dialog was cancelled"

# --- the demo site: converted, then the window closes by itself ---------------
start_program site
if MAIN=$(wait_window "^Varno WWW"); then
  check_main_window "$MAIN"
  # The picture is taken while the progress bar runs.
  [ -n "$SHOTS" ] && wait_for 120 "the first page" pages_written site && shot "$MAIN" window-windows.png
else
  fail "no main window for the demo site"
fi
wait_exit "demo site"
[ "$STATUS" = 0 ] || fail "demo site ended with $STATUS"
pages_written site || fail "demo site: no pages"
[ "$(pages_digest "$TMP/site")" = "$(pages_digest "$TMP/headless")" ] ||
  fail "demo site: the pages differ from those of the run without a window"

if [ "$FAILED" != 0 ]; then
  for f in "$TMP"/*/out; do [ -f "$f" ] && { echo "== $f"; cat "$f"; }; done
  exit 1
fi
echo "ok"
