#!/usr/bin/env bash
# Installs what the tests need (tools/deps.sh tests: apt through sudo when
# not root, and the pinned Lighthouse), builds everything in build/ and runs
# the tests:
#
#   tools/test.sh          every test but the long soak runs (ctest -LE soak):
#                          three to five minutes on two processors
#   tools/test.sh --soak   only the soak runs (ctest -L soak): the long forms
#                          of the stop-signal, crash, overlap, database,
#                          hostile-report and Lighthouse tests
#
# The tests' scratch folders (TMPDIR) go into memory, a folder of their own
# in /dev/shm, when that is a tmpfs with room: their runs sync every page they
# write, and on a disk other work shares each sync waits for everybody's
# writes (a run of a few seconds becomes one of a minute). VARNO_TEST_TMPDIR
# names another folder for them; set to the empty string it leaves TMPDIR as
# it is.
#
# BUILD_DIR, CMAKE_ARGS and CTEST_ARGS pass through; VARNO_NO_INSTALL=1 skips
# the installation.
set -euo pipefail
cd "$(dirname "$0")/.."
labels=(-LE soak)
case ${1:-} in
  "") ;;
  --soak) labels=(-L soak) ;;
  *) echo "usage: $0 [--soak]" >&2; exit 2 ;;
esac
bash tools/deps.sh tests
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DVARNO_TESTS=ON ${CMAKE_ARGS:-} >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"

# A scratch folder in memory when /dev/shm is a tmpfs with this many free
# megabytes (the soak runs write more); mode 1777 as /tmp has, since some
# tests run the program as another account.
scratch_in_memory() {
  local need_mb=$1 avail_mb
  [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ] || return 1
  avail_mb=$(df --output=avail -BM /dev/shm 2>/dev/null | tail -n 1 | tr -dc 0-9)
  [ "${avail_mb:-0}" -ge "$need_mb" ] || return 1
  mktemp -d /dev/shm/varno-tests.XXXXXX
}
scratch=
if [ -z "${VARNO_TEST_TMPDIR+set}" ]; then
  need_mb=2048
  [ "${labels[0]}" = -L ] && need_mb=6144
  if scratch=$(scratch_in_memory "$need_mb"); then
    chmod 1777 "$scratch"
    trap 'rm -rf "$scratch"' EXIT
    export TMPDIR=$scratch
  fi
elif [ -n "$VARNO_TEST_TMPDIR" ]; then
  export TMPDIR=$VARNO_TEST_TMPDIR
fi
echo "The tests' scratch folders: ${TMPDIR:-/tmp}"

# Twice as many tests at once as there are processors: a good share of them
# wait rather than compute (browsers loading pages, Lighthouse letting a page
# settle, a window on a virtual display), and every test passes however
# slowly it is scheduled (DEVELOPERS.md, tools/load_test.sh).
cd "$BUILD_DIR"
ctest --output-on-failure -j"$((2 * $(nproc)))" "${labels[@]}" ${CTEST_ARGS:-}
