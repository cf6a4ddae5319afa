#!/usr/bin/env bash
# The program's window under a virtual X server: the main window's caption,
# size and place, the first-run dialog (OK writes the settings file, the close
# box writes nothing), the message box dismissed with Return, and the window
# closing by itself.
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
XVFB_PID=""
PROG_PID=""
FAILED=0

cleanup() {
  [ -n "$PROG_PID" ] && kill "$PROG_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$TMP"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; FAILED=1; }
. "$SRC/tests/wait_support.sh"
WAIT_PAUSE=0.1 # each look for a window starts a program

# A display of our own: Xvfb picks a free number and tells it on fd 3. It
# must not reset when its last client leaves: a program starting during the
# reset cannot open the display.
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$TMP/display" >/dev/null 2>&1 &
XVFB_PID=$!
wait_for 60 "Xvfb to name its display" test -s "$TMP/display" || { echo "Xvfb did not start"; exit 77; }
export DISPLAY=":$(head -n1 "$TMP/display")"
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

if [ "$FAILED" != 0 ]; then
  for f in "$TMP"/*/out; do echo "== $f"; cat "$f"; done
  exit 1
fi
echo "ok"
