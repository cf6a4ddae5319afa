#!/usr/bin/env bash
# Makes the packages: installs what that needs (tools/deps.sh package: apt,
# through sudo when not root), builds the program in build/ and packs the
# .deb and the .tar.gz there with CPack; then lintian checks the .deb (its
# notes on the /opt folder are explained in tools/deb/lintian-overrides).
# BUILD_DIR passes through; exit status 1 when lintian warns.
#
#   tools/package.sh          then: sudo apt install ./build/varno-w_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh package
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)" --target varno_w
(cd "$BUILD_DIR" && cpack -G "DEB;TGZ" >/dev/null)
deb=$(ls -t "$BUILD_DIR"/varno-w_*.deb | head -n 1)
echo "Packages: $deb $(ls -t "$BUILD_DIR"/varno_w-*.tar.gz | head -n 1)"
lintian --fail-on error,warning --info "$deb"
echo "lintian: nothing to warn about"
