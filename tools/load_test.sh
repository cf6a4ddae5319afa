#!/usr/bin/env bash
# Runs the whole test suite several times in a row on a busy machine, the way
# a shared CI machine often is: CPU hogs (two per processor unless
# HOGS_PER_CPU says otherwise) run while ./tools/test.sh runs ctest ROUNDS
# times (5 unless set), stopping at the first round that fails. The build is
# brought up to date first, without the hogs. Prints the time of each round.
#
#   ./tools/load_test.sh
#   BUILD_DIR=build-asan CMAKE_ARGS="-DVARNO_SANITIZE=ON -DVARNO_BENCH=OFF" ./tools/load_test.sh
#   ROUNDS=20 CTEST_ARGS="-R overlap_test" ./tools/load_test.sh
#
# BUILD_DIR, CMAKE_ARGS and CTEST_ARGS pass through to tools/test.sh. The
# hogs are stress-ng's CPU workers when stress-ng is installed, else busy
# loops of bash; they are ended when the script ends, however it ends.
# Exit status: 0 when every round passed, else that of the failed round.
set -uo pipefail
cd "$(dirname "$0")/.."

ROUNDS=${ROUNDS:-5}
HOGS_PER_CPU=${HOGS_PER_CPU:-2}
HOGS=$((HOGS_PER_CPU * $(nproc)))
# The sanitizers report as in CI (.ci/run); a plain build ignores these.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Each round runs as a process group of its own, so that an interrupt of
# this script ends the whole round (ctest, the tests, the programs) with it.
set -m
ROUND_PID=
HOG_PIDS=()
stop_all() {
  local pid
  [ -n "$ROUND_PID" ] && kill -TERM -- "-$ROUND_PID" 2>/dev/null
  for pid in "${HOG_PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null; done
  for pid in "${HOG_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
  HOG_PIDS=()
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

start_hogs() {
  local i
  if command -v stress-ng >/dev/null; then
    # stress-ng ends its workers itself when it is told to end.
    stress-ng --cpu "$HOGS" --quiet &
    HOG_PIDS+=($!)
    echo "== $HOGS CPU hogs: stress-ng --cpu $HOGS (pid $!)"
  else
    # Each loop also ends by itself once this script is gone.
    for ((i = 0; i < HOGS; i++)); do
      bash -c 'while kill -0 "$1" 2>/dev/null; do :; done' hog "$$" &
      HOG_PIDS+=($!)
    done
    echo "== $HOGS CPU hogs: busy loops of bash (pids ${HOG_PIDS[*]})"
  fi
}

echo "== build (no hogs yet)"
CTEST_ARGS="-N" ./tools/test.sh >/dev/null || { echo "the build failed"; exit 1; }

start_hogs
total_start=$SECONDS
for ((round = 1; round <= ROUNDS; round++)); do
  echo "== round $round of $ROUNDS"
  start=$SECONDS
  ./tools/test.sh &
  ROUND_PID=$!
  wait "$ROUND_PID"
  status=$?
  ROUND_PID=
  echo "== round $round: $([ "$status" = 0 ] && echo passed || echo "FAILED (exit $status)") in $((SECONDS - start)) s"
  [ "$status" = 0 ] || exit "$status"
done
echo "== $ROUNDS rounds passed in $((SECONDS - total_start)) s with $HOGS CPU hogs on $(nproc) processors"
