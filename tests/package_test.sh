#!/usr/bin/env bash
# The Debian package as CPack makes it from this build: what an administrator
# edits is in /etc/varno_w and marked as configuration files (every file
# there, and nothing else), the program's folder links to them, the demo
# reports are in demo/ with the report folder empty, the service and timer
# run the program as the package's account and are not enabled, the
# maintainer scripts make that account and give it the program's folder,
# and lintian finds nothing to warn about (its notes on /opt are explained
# in tools/deb/lintian-overrides); and the .tar.gz holds one folder with the
# program, its data, an empty report folder and the demo reports in demo/.
# Installing, running, removing and purging it need a Debian system of their
# own: tools/package_check.sh. lintian takes long; the soak form runs it:
# soak: PACKAGE_TEST_LINTIAN=1
# Arguments: path of build/varno_w, source folder. Exit 77 = skipped.
set -u
BIN=${1:?path of varno_w}
SRC=${2:?source folder}
BUILD=$(cd "$(dirname "$BIN")" && pwd)
for tool in cpack dpkg-deb dpkg-shlibdeps file; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing (tools/deps.sh package installs it)"; exit 77; }
done
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }

(cd "$WORK" && cpack -G "DEB;TGZ" -B "$WORK" --config "$BUILD/CPackConfig.cmake" >"$WORK/cpack.log" 2>&1) ||
  { cat "$WORK/cpack.log"; echo "FAIL: cpack"; exit 1; }
deb=$(ls "$WORK"/varno-w_*.deb)
dpkg-deb -x "$deb" "$WORK/root"
dpkg-deb -e "$deb" "$WORK/control"
ROOT="$WORK/root"

# ---- configuration files: all of /etc/varno_w, nothing else ---------------------
(cd "$ROOT" && find etc -type f | sed 's#^#/#' | sort) >"$WORK/etc.files"
sort "$WORK/control/conffiles" >"$WORK/conffiles"
cmp -s "$WORK/etc.files" "$WORK/conffiles" ||
  fail "the conffiles are not the files of /etc: $(diff "$WORK/etc.files" "$WORK/conffiles" | grep '^[<>]' | head -5)"
for file in templates/sh_sort.txt varno_BASE/MAClist www/index.htm; do
  grep -qx "/etc/varno_w/$file" "$WORK/conffiles" || fail "/etc/varno_w/$file is no conffile"
done
[ "$(ls "$ROOT/etc/varno_w/templates" | wc -l)" = "$(ls "$SRC/data/templates" | wc -l)" ] ||
  fail "not every template is in /etc/varno_w/templates"
for link in templates:/etc/varno_w/templates varno_BASE:/etc/varno_w/varno_BASE www/index.htm:/etc/varno_w/www/index.htm; do
  [ "$(readlink "$ROOT/opt/varno_w/${link%%:*}")" = "${link#*:}" ] || fail "/opt/varno_w/${link%%:*} does not lead to ${link#*:}"
done

# ---- the program's folder -------------------------------------------------------
[ -x "$ROOT/opt/varno_w/varno_w" ] || fail "no program in /opt/varno_w"
for file in favicon.ico filter.js search.js images/logo.gif; do
  [ -f "$ROOT/opt/varno_w/www/$file" ] || fail "the site's root lacks $file"
done
[ -d "$ROOT/opt/varno_w/www/configs" ] || fail "no www/configs"
[ -d "$ROOT/opt/varno_w/input" ] && [ -z "$(ls -A "$ROOT/opt/varno_w/input")" ] || fail "the report folder is not empty"
[ "$(ls "$ROOT/opt/varno_w/demo" | wc -l)" = "$(ls "$SRC/data/demo/input" | wc -l)" ] || fail "the demo reports are not in demo/"
for file in varno_w.ini varno_w.files varno_w.db; do
  [ -e "$ROOT/opt/varno_w/$file" ] && fail "the package carries $file, which the program writes"
done
[ -f "$ROOT/usr/share/doc/varno-w/copyright" ] && [ -f "$ROOT/usr/share/doc/varno-w/changelog.gz" ] ||
  fail "no copyright file or changelog"

# ---- the service and its timer ---------------------------------------------------
UNITS="$ROOT/lib/systemd/system"
grep -qx "User=_varno_w" "$UNITS/varno_w.service" || fail "the service does not run as _varno_w"
grep -qx "ExecStart=/opt/varno_w/varno_w" "$UNITS/varno_w.service" || fail "the service does not run the program"
grep -qx "OnCalendar=\*:0/15" "$UNITS/varno_w.timer" || fail "the timer is not every 15 minutes"
[ -z "$(find "$ROOT" -path '*/systemd/system/*.wants*')" ] || fail "the package enables a unit"
for script in postinst prerm postrm; do
  sh -n "$WORK/control/$script" || fail "$script: shell syntax"
done
grep -q 'adduser --quiet --system --group' "$WORK/control/postinst" || fail "postinst makes no system account"
grep -Eq '(systemctl|deb-systemd-helper) .*enable' "$WORK/control/postinst" && fail "postinst enables a unit"
grep -q 'deluser' "$WORK/control/postrm" || fail "postrm does not remove the account on purge"
dpkg-deb -f "$deb" Depends | grep -qw adduser || fail "the package does not depend on adduser"

# ---- the .tar.gz: one folder laid out as a first run expects it ------------------
listing=$(tar tzf "$WORK"/varno_w-*.tar.gz 2>/dev/null)
top=$(basename "$WORK"/varno_w-*.tar.gz .tar.gz)
for entry in varno_w templates/sh_sort.txt varno_BASE/MAClist www/index.htm www/filter.js www/configs/ input/ \
  demo/BUH-01 doc/unattended.md; do
  grep -qx "$top/$entry" <<<"$listing" || fail "the .tar.gz lacks $top/$entry"
done
grep -q "^$top/input/." <<<"$listing" && fail "the .tar.gz has reports in input/"
grep -q "^$top/etc/\|^$top/lib/" <<<"$listing" && fail "the .tar.gz carries the .deb's files"

# ---- lintian (the soak form; tools/package.sh runs it too) ------------------------
if [ "${PACKAGE_TEST_LINTIAN:-0}" = 0 ]; then
  echo "lintian is left to the soak form (PACKAGE_TEST_LINTIAN=1) and tools/package.sh"
elif command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$deb" >"$WORK/lintian.out" 2>&1 || fail "lintian: $(grep -v 'root privileges' "$WORK/lintian.out")"
else
  echo "lintian is missing (tools/deps.sh package installs it): not run"
fi

[ "$FAILED" = 0 ] && echo "package $(basename "$deb") checked"
exit "$FAILED"
