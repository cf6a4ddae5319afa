#!/usr/bin/env bash
# Installs what the tests need (tools/deps.sh tests: apt through sudo when
# not root, and the pinned Lighthouse), builds everything in build/ and runs
# the tests:
#
#   tools/test.sh          every test but the long soak runs (ctest -LE soak):
#                          a few minutes on two processors
#   tools/test.sh --soak   only the soak runs (ctest -L soak): the long forms
#                          of the stop-signal, crash, overlap, database,
#                          hostile-report and Lighthouse tests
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
cd "$BUILD_DIR"
ctest --output-on-failure -j"$(nproc)" "${labels[@]}" ${CTEST_ARGS:-}
