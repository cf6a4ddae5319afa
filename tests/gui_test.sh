#!/usr/bin/env bash
# The program's window under a virtual X server: the main window's caption,
# size and place, the first-run dialog (OK writes the settings file, the close
# box writes nothing), the message box dismissed with Return, and the window
# closing by itself. A display that cannot be opened, or Wayland without
# X11, gives the run without a display plus one line saying why; an X server
# that goes away mid-run ends the run through the program's own error
# handler (log entry, message, exit status 1, state file untouched).
#
# Arguments: the program, the source folder. Skipped (77) without Xvfb and
# xdotool or when the program was built without its window.
# With VARNO_GUI_SHOTS=folder set, pictures of the window (during the demo
# site's conversion) and of the dialog are left there (window.png, setup.png).
set -u

BIN=$1
SRC=$2
SHOTS=${VARNO_GUI_SHOTS:-}

command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "Xvfb or xdotool missing"; exit 77; }
[ -x "$BIN" ] || { echo "no program at $BIN"; exit 77; }
grep -q CreateFltkPlatform "$SRC/app/main.cpp" 2>/dev/null || { echo "the program opens no window yet"; exit 77; }
if ! ldd "$BIN" 2>/dev/null | grep -q libfltk && ! nm -C "$BIN" 2>/dev/null | grep -q CreateFltkPlatform; then
  echo "program built without its window"; exit 77
fi

CAPTION="Varno WWW (Kestrin to HTML converter)  v.1.07 .0 "
TMP=$(mktemp -d)
WORK=$TMP
XVFB_PID=""
GONE_XVFB_PID=""
PROG_PID=""

cleanup() {
  [ -n "$PROG_PID" ] && kill "$PROG_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  [ -n "$GONE_XVFB_PID" ] && kill "$GONE_XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$TMP"
}
trap cleanup EXIT

# Sites laid out as a first run leaves them, page digests, fail, FAILED and
# wait_for.
. "$(dirname "$0")/site_support.sh"
WAIT_PAUSE=0.1 # each look for a window starts a program

# A display of our own: Xvfb picks a free number and tells it on fd 3 (kept
# in file $1). It must not reset when its last client leaves: a program
# starting during the reset cannot open the display. Sets STARTED_PID and
# STARTED_DISPLAY.
start_xvfb() {
  Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$1" >/dev/null 2>&1 &
  STARTED_PID=$!
  wait_for 60 "Xvfb to name its display" test -s "$1" || return 1
  STARTED_DISPLAY=":$(head -n1 "$1")"
}

start_xvfb "$TMP/display" || { echo "Xvfb did not start"; exit 77; }
XVFB_PID=$STARTED_PID
export DISPLAY=$STARTED_DISPLAY
unset WAYLAND_DISPLAY
# Leaks inside the X and font libraries are not the program's.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

# True when a shown window's name matches the pattern; its id goes to WINDOW.
window_shown() {
  WINDOW=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1)
  [ -n "$WINDOW" ]
}

# Id of the first window whose name matches the pattern, waiting up to 60 s.
wait_window() {
  wait_for 60 "a window named '$1'" window_shown "$1" >&2 || return 1
  echo "$WINDOW"
}

# Presses a key in a window (no window manager gives it the focus).
press() { xdotool windowfocus --sync "$1" key "$2" 2>/dev/null; }

# Sends the window manager's close request, as the close box does.
close_box() {
  command -v python3 >/dev/null || { press "$1" Escape; return; }
  python3 - "$1" <<'EOF'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
d = x.XOpenDisplay(None)
ev = Event()
ev.xclient.type = 33  # ClientMessage
ev.xclient.window = int(sys.argv[1])
ev.xclient.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
ev.xclient.format = 32
ev.xclient.l[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(d, ev.xclient.window, 0, 0, ctypes.byref(ev))
x.XFlush(d)
x.XCloseDisplay(d)
EOF
}

# Waits up to 60 s for the program to end; its exit status goes to STATUS.
program_ended() { ! process_running "$PROG_PID"; }
wait_exit() {
  if ! wait_for 60 "$1: the program to end" program_ended; then
    fail "$1: the window did not close by itself"
    kill "$PROG_PID" 2>/dev/null
  fi
  wait "$PROG_PID"
  STATUS=$?
  PROG_PID=""
}

# A fresh copy of the program in a folder of its own: its settings file
# goes beside it.
start_program() {
  mkdir -p "$TMP/$1"
  cp "$BIN" "$TMP/$1/varno_w"
  "$TMP/$1/varno_w" >"$TMP/$1/out" 2>&1 &
  PROG_PID=$!
}

shot() { [ -n "$SHOTS" ] && import -window "$1" "$SHOTS/$2" 2>/dev/null; }

# --- first run, OK ---------------------------------------------------------
start_program ok
if MAIN=$(wait_window "^Varno WWW"); then
  [ "$(xdotool getwindowname "$MAIN")" = "$CAPTION" ] || fail "caption is '$(xdotool getwindowname "$MAIN")'"
  eval "$(xdotool getwindowgeometry --shell "$MAIN")"
  [ "$WIDTH" = 519 ] && [ "$HEIGHT" = 72 ] || fail "main window is ${WIDTH}x$HEIGHT"
  [ "$X" = $(((1024 - 519) / 2)) ] && [ "$Y" = $(((768 - 72) / 2)) ] || fail "main window at $X,$Y, not centred"
else
  fail "no main window"
fi
if DIALOG=$(wait_window "^FirstRun Setup$"); then
  eval "$(xdotool getwindowgeometry --shell "$DIALOG")"
  [ "$HEIGHT" = 202 ] && [ "$WIDTH" -ge 505 ] || fail "dialog is ${WIDTH}x$HEIGHT"
  [ -e "$TMP/ok/varno_w.ini" ] && fail "settings written before OK"
  shot "$DIALOG" setup.png
  press "$DIALOG" Return
  if BOX=$(wait_window "^varno_w$"); then
    [ -s "$TMP/ok/varno_w.ini" ] || fail "no settings file after OK"
    grep -q "$TMP/ok/templates" "$TMP/ok/varno_w.ini" || fail "settings lack the shown templates folder"
    press "$BOX" Return
  else
    fail "no message box after OK"
  fi
else
  fail "no setup dialog"
fi
wait_exit "first run"
[ "$STATUS" = 2 ] || fail "first run ended with $STATUS"

# --- first run, dialog closed ------------------------------------------------
start_program cancel
if DIALOG=$(wait_window "^FirstRun Setup$"); then
  close_box "$DIALOG"
else
  fail "no setup dialog"
fi
wait_exit "cancelled first run"
[ "$STATUS" = 2 ] || fail "cancelled first run ended with $STATUS"
[ -e "$TMP/cancel/varno_w.ini" ] && fail "settings written although the dialog was closed"

# --- a configured site: converted, then the window closes by itself ----------
SRC_DATA="$SRC/data"
if [ -d "$SRC_DATA/templates" ] && [ -d "$SRC_DATA/varno_BASE" ] && [ -d "$SRC_DATA/www" ] &&
  [ -d "$SRC_DATA/demo/input" ] && [ -f "$SRC/tools/demo.sh" ]; then
  SITE="$TMP/site"
  mkdir -p "$SITE"
  cp -r "$SRC_DATA/templates" "$SRC_DATA/varno_BASE" "$SRC_DATA/www" "$SITE/"
  cp -r "$SRC_DATA/demo/input" "$SITE/input"
  mkdir -p "$SITE/www/configs"
  bash "$SRC/tools/demo.sh" --write-ini "$SITE" "$BIN"
  start_program site
  if MAIN=$(wait_window "^Varno WWW"); then
    # The picture is taken while the progress bar runs.
    [ -n "$SHOTS" ] && sleep 2.2 && shot "$MAIN" window.png
  else
    fail "no main window for the configured site"
  fi
  wait_exit "configured site"
  [ "$STATUS" = 0 ] || fail "configured site ended with $STATUS"
fi

# --- no display to be had: the run without a display, and one line why --------
# A display number no X server holds (no socket, no lock file).
free_display() {
  local n
  for n in $(seq 90 999); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { echo "$n"; return; }
  done
}
NO_SERVER=$(free_display)
# Each case: name | environment beside no DISPLAY and no WAYLAND_DISPLAY |
# the line expected first on standard error. The first case, without any
# display, is what the others must equal otherwise.
while IFS='|' read -r name environment line; do
  make_site "$TMP/$name"
  cp -p "$SRC"/data/demo/input/* "$TMP/$name/input/"
  # shellcheck disable=SC2086  # the environment is words on purpose
  (cd "$TMP/$name" && env -u DISPLAY -u WAYLAND_DISPLAY $environment ./varno_w </dev/null >/dev/null 2>"$TMP/$name/err")
  status=$?
  [ "$status" = 0 ] || fail "$name: ended with $status"
  if [ -z "$line" ]; then
    HEADLESS_ERR=$(cat "$TMP/$name/err")
    HEADLESS_PAGES=$(site_digest "$TMP/$name")
    [ -n "$HEADLESS_PAGES" ] || fail "$name: no pages"
    continue
  fi
  [ "$(head -n1 "$TMP/$name/err")" = "$line" ] || fail "$name: standard error begins '$(head -n1 "$TMP/$name/err")'"
  [ "$(tail -n +2 "$TMP/$name/err")" = "$HEADLESS_ERR" ] || fail "$name: standard error differs from the run without a display"
  [ "$(site_digest "$TMP/$name")" = "$HEADLESS_PAGES" ] || fail "$name: pages differ from the run without a display"
done <<EOF
nodisplay||
noserver|DISPLAY=:$NO_SERVER|varno_w: cannot open the display :$NO_SERVER; running without a window
wayland|WAYLAND_DISPLAY=wayland-0|varno_w: Wayland without X11; running without a window
EOF

# --- the X server gone in the middle of a run -----------------------------------
# Waits up to 60 s until site $1 has more pages than $2: the conversion runs.
wait_new_page() {
  for _ in $(seq 600); do
    [ "$(find "$1/www/configs" -name '*.htm' | wc -l)" -gt "$2" ] && return 0
    kill -0 "$PROG_PID" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# The demo site converted once without a display, then many new reports, so
# the run on the doomed server is still converting when the server goes.
GONE="$TMP/gone"
make_site "$GONE"
cp -p "$SRC"/data/demo/input/* "$GONE/input/"
(cd "$GONE" && env -u DISPLAY ./varno_w </dev/null >/dev/null 2>&1) || fail "display lost: the first run ended with $?"
cp "$GONE/varno_w.files" "$TMP/gone.files"
make_reports "$GONE" 3000
printf '[HIDDEN]\r\nTestMode=1\r\n\r\n' >>"$GONE/varno_w.ini"
PAGES_BEFORE=$(find "$GONE/www/configs" -name '*.htm' | wc -l)
if start_xvfb "$TMP/gone.display"; then
  GONE_XVFB_PID=$STARTED_PID
  (cd "$GONE" && DISPLAY=$STARTED_DISPLAY exec ./varno_w </dev/null >"$GONE/out" 2>&1) &
  PROG_PID=$!
  if DISPLAY=$STARTED_DISPLAY wait_window "^Varno WWW" >/dev/null && wait_new_page "$GONE" "$PAGES_BEFORE"; then
    kill "$GONE_XVFB_PID"
    wait "$GONE_XVFB_PID" 2>/dev/null
    GONE_XVFB_PID=""
    wait_exit "display lost"
    [ "$STATUS" = 1 ] || fail "display lost: ended with $STATUS"
    grep -q "PrgError:<" "$GONE/varno_w.log" 2>/dev/null || fail "display lost: no PrgError entry in the log"
    grep -q "The display was lost" "$GONE/varno_w.log" 2>/dev/null || fail "display lost: the log does not say so"
    grep -q "The display was lost" "$GONE/out" || fail "display lost: no message on standard error"
    grep -q "X I/O error" "$GONE/out" && fail "display lost: the toolkit ended the run"
    cmp -s "$GONE/varno_w.files" "$TMP/gone.files" || fail "display lost: the state file changed"
    [ "$(cut_pages "$GONE")" = 0 ] || fail "display lost: a page was cut short"
  else
    fail "display lost: the run never got to its pages"
  fi
else
  fail "the second Xvfb did not start"
fi


if [ "$FAILED" != 0 ]; then
  for f in "$TMP"/*/out "$TMP"/*/err; do [ -f "$f" ] && { echo "== $f"; cat "$f"; }; done
  exit 1
fi
echo "ok"
