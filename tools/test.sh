#!/usr/bin/env bash
# Installs what the tests need (tools/deps.sh tests: apt through sudo when
# not root, and the pinned Lighthouse), builds everything in build/ and runs
# every test. BUILD_DIR, CMAKE_ARGS and CTEST_ARGS pass through;
# VARNO_NO_INSTALL=1 skips the installation.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh tests
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DVARNO_TESTS=ON ${CMAKE_ARGS:-} >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
cd "$BUILD_DIR"
ctest --output-on-failure -j"$(nproc)" ${CTEST_ARGS:-}
