# Waiting in the script tests for a state of a running program or of the
# file system, never for a fixed time: a loaded machine stretches every step
# of a run, so a pause that was long enough on a quiet machine is too short
# there, and a signal sent is not yet a signal taken. Every wait has a bound
# on the clock after which the test fails and says what it waited for.
# Sourced, not run; defines functions only and needs bash 5 (EPOCHREALTIME).

# The clock in microseconds (EPOCHREALTIME without its decimal separator,
# whatever the locale makes of it).
clock_us() { echo "${EPOCHREALTIME//[!0-9]/}"; }

# wait_for SECONDS WHAT COMMAND [ARG...]: runs COMMAND every WAIT_PAUSE
# seconds (5 ms unless set; a caller whose check is costly sets more) until it
# succeeds (status 0). A status of 2 or more means the state can no
# longer come (the process ended, say): the wait stops at once. Either way,
# and after SECONDS on the clock without success, it prints why it gave up,
# naming WHAT it waited for, and returns 1.
wait_for() {
  local seconds=$1 what=$2 status
  shift 2
  local deadline=$(($(clock_us) + seconds * 1000000))
  while :; do
    "$@"
    status=$?
    [ "$status" = 0 ] && return 0
    if [ "$status" -ge 2 ]; then
      echo "gave up waiting for $what: it can no longer happen"
      return 1
    fi
    if [ "$(clock_us)" -ge "$deadline" ]; then
      echo "timed out after $seconds s waiting for $what"
      return 1
    fi
    sleep "${WAIT_PAUSE:-0.005}"
  done
}

# The state letter of a task from its /proc stat line (the name in brackets
# may hold blanks and brackets of its own, so the letter is found after the
# last ") ").
task_state() {
  local line
  read -r line 2>/dev/null <"$1" || return 1
  line=${line##*) }
  echo "${line%% *}"
}

# process_running PID: true while PID exists and has not ended (an ended
# child stays a zombie until it is waited for).
process_running() {
  local state
  state=$(task_state "/proc/$1/stat") || return 1
  [ "$state" != Z ] && [ "$state" != X ]
}

# process_stopped PID: every thread of PID is stopped (state T): a stop
# signal has been taken, no thread is inside a call any more, and nothing
# the process does can change a file until it is continued. Status 2 when
# the process has ended.
process_stopped() {
  local pid=$1 task state
  process_running "$pid" || return 2
  for task in /proc/"$pid"/task/*/stat; do
    state=$(task_state "$task") || continue # a thread that just ended
    [ "$state" = T ] || return 1
  done
}

# stop_process PID WHAT: sends SIGSTOP and waits until it has taken effect.
stop_process() {
  kill -STOP "$1" 2>/dev/null
  wait_for 60 "$2 to stop (state T in /proc/$1/task/*/stat)" process_stopped "$1"
}

# flock_held FILE [PID]: a process holds a flock on FILE, as /proc/locks
# lists it. With PID, status 2 once that process has ended.
flock_held() {
  local file=$1 pid=${2:-} inode n kind rest id
  if [ -n "$pid" ]; then process_running "$pid" || return 2; fi
  inode=$(stat -c %i -- "$file" 2>/dev/null) || return 1
  # "N: FLOCK ADVISORY WRITE PID MAJ:MIN:INODE 0 EOF"
  while read -r n kind _ _ _ id rest; do
    [ "$kind" = FLOCK ] && [ "${id##*:}" = "$inode" ] && return 0
  done </proc/locks
  return 1
}

# bytes_written_at_least PID N: PID has handed at least N bytes to write
# calls (all its threads together, /proc/PID/io); status 2 once it ended.
bytes_written_at_least() {
  local pid=$1 want=$2 key value
  process_running "$pid" || return 2
  while read -r key value; do
    [ "$key" = wchar: ] && { [ "$value" -ge "$want" ]; return; }
  done 2>/dev/null <"/proc/$pid/io"
  return 1
}
