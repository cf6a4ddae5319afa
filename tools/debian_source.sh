#!/usr/bin/env bash
# Fetches Debian's source package PACKAGE (the version of this machine's
# release, from its own Debian mirror) and unpacks it, Debian's patches
# applied, into DIR. A source list of our own is used, so the machine's apt
# set-up is left as it is; apt checks the files against the archive's signed
# index. Needs dpkg-dev.
#
#   tools/debian_source.sh PACKAGE DIR
set -euo pipefail
PACKAGE=${1:?source package}
OUT=$(realpath -m "${2:?folder}")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

mkdir -p "$WORK/apt/lists/partial" "$WORK/apt/parts"
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
# The machine's own Debian mirror, where it names one.
mirror=$(sed -n 's/^URIs: *\([^ ]*debian\)\/*$/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
[ -n "$mirror" ] || mirror=$(sed -n 's/^deb \(\[[^]]*\] \)\{0,1\}\([^ ]*debian\)\/* .*main.*/\2/p' /etc/apt/sources.list 2>/dev/null | head -n 1)
[ -n "$mirror" ] || mirror=http://deb.debian.org/debian
printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
  "$mirror" "$codename" >"$WORK/apt/parts/debian-src.sources"
apt_own=(-o Dir::Etc::sourcelist=/dev/null -o Dir::Etc::sourceparts="$WORK/apt/parts"
         -o Dir::State::Lists="$WORK/apt/lists" -o Debug::NoLocking=1)
apt-get "${apt_own[@]}" update -qq
(cd "$WORK" && apt-get "${apt_own[@]}" source --download-only -qq "$PACKAGE" 2>/dev/null)
rm -rf "$OUT"
dpkg-source -x "$WORK/${PACKAGE}"_*.dsc "$OUT" >/dev/null 2>&1
