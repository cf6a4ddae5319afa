#!/usr/bin/env bash
# Installs the .deb on this Debian system and goes through what
# docs/unattended.md describes, checking each step: the account and the
# folders it may write, the service and timer installed but not enabled,
# the service's command run as its account (first run, --check, the demo
# converted into the site), an edited template and index page kept across a
# reinstall and used by the next run, removal keeping the settings, state
# and edited files, purge removing everything the package made. Prints the
# figures. Needs root and a system where installing a package is fine (a
# container, a test machine: ../shared/tools/bare-debian.sh).
#
#   tools/package_check.sh [PACKAGE.deb]     default: the newest build/varno-w_*.deb
set -uo pipefail
cd "$(dirname "$0")/.."
DEB=$(realpath "${1:-$(ls -t build/varno-w_*.deb | head -n 1)}")
[ "$(id -u)" = 0 ] || { echo "needs root" >&2; exit 2; }
FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }
step() { echo "-- $*"; }
HOME_DIR=/opt/varno_w
ACCOUNT=_varno_w
UNIT=/lib/systemd/system/varno_w.service
export DEBIAN_FRONTEND=noninteractive

# The service's own command, as its own account (systemd is not running in a
# container): User= and ExecStart= of the unit.
as_service() {
  local user command
  user=$(sed -n 's/^User=//p' "$UNIT")
  command=$(sed -n 's/^ExecStart=//p' "$UNIT")
  (cd / && runuser -u "$user" -- $command "$@" </dev/null)
}

step "install $DEB"
start=$(date +%s)
apt-get install -y -qq "$DEB" >/tmp/package_check.apt 2>&1 || { cat /tmp/package_check.apt; fail "apt-get install"; exit 1; }
echo "installed in $(($(date +%s) - start)) s"
getent passwd "$ACCOUNT" || fail "no account $ACCOUNT"
stat -c '%n %U:%G %a' "$HOME_DIR" "$HOME_DIR/www/configs" "$HOME_DIR/varno_w" "$HOME_DIR/input"
[ "$(stat -c '%U:%G %a' "$HOME_DIR")" = "root:$ACCOUNT 1775" ] || fail "$HOME_DIR is not root:$ACCOUNT 1775"
[ "$(stat -c '%U' "$HOME_DIR/www/configs")" = "$ACCOUNT" ] || fail "www/configs is not the account's"
[ "$(stat -c '%U' "$HOME_DIR/varno_w")" = root ] || fail "the program is not root's"
ls /lib/systemd/system/varno_w.service /lib/systemd/system/varno_w.timer || fail "no units"
[ -z "$(find /etc/systemd -name 'varno_w*' 2>/dev/null)" ] || fail "a unit is enabled: $(find /etc/systemd -name 'varno_w*')"
[ -z "$(ls -A "$HOME_DIR/input")" ] || fail "the report folder is not empty"

step "the account may not replace the program"
runuser -u "$ACCOUNT" -- sh -c "echo x >$HOME_DIR/varno_w.new && mv -f $HOME_DIR/varno_w.new $HOME_DIR/varno_w" 2>&1 &&
  fail "the account replaced the program"
rm -f "$HOME_DIR/varno_w.new"

step "first run as the service's account"
as_service >/tmp/out 2>/tmp/err
rc=$?
cat /tmp/err
[ "$rc" = 2 ] || fail "first run: exit $rc"
stat -c '%n %U:%G' "$HOME_DIR/varno_w.ini" || fail "no settings file"
grep -a '^Templates=\|^varno_BASE=\|^Kestrin_files=\|^WWW=' "$HOME_DIR/varno_w.ini"

step "the demo: the report folder set to $HOME_DIR/demo, --check, a run"
runuser -u "$ACCOUNT" -- sed -i "s#^Kestrin_files=.*#Kestrin_files=$HOME_DIR/demo\r#" "$HOME_DIR/varno_w.ini"
as_service --check >/tmp/out 2>/tmp/err
rc=$?
cat /tmp/out /tmp/err
[ "$rc" = 0 ] || fail "--check: exit $rc"
start=$(date +%s%N)
as_service >/tmp/out 2>/tmp/err
rc=$?
cat /tmp/err
[ "$rc" = 0 ] || fail "the demo run: exit $rc"
pages=$(find "$HOME_DIR/www/configs" -name '*.htm' | wc -l)
echo "the demo run: exit $rc, $pages pages in $HOME_DIR/www/configs in $((($(date +%s%N) - start) / 1000000)) ms"
[ "$pages" -gt 30 ] || fail "only $pages pages"
root_files=$(find "$HOME_DIR" -mindepth 1 -user root -newer "$HOME_DIR/varno_w.ini" ! -type l)
[ -z "$root_files" ] || fail "files of root's after the run: $root_files"
ls -la "$HOME_DIR"

step "edited template and index page kept across a reinstall"
printf '<!-- edited by the administrator -->\r\n' >>/etc/varno_w/templates/sh_end.txt
sed -i 's#</title>#</title><!-- edited index -->#' /etc/varno_w/www/index.htm
apt-get install -y -qq --reinstall "$DEB" >/tmp/package_check.apt 2>&1 || { cat /tmp/package_check.apt; fail "reinstall"; }
grep -q 'edited by the administrator' /etc/varno_w/templates/sh_end.txt || fail "the edited template was replaced"
grep -q 'edited index' "$HOME_DIR/www/index.htm" || fail "the edited index page was replaced"
[ "$(stat -c '%U:%G %a' "$HOME_DIR")" = "root:$ACCOUNT 1775" ] || fail "the reinstall changed the folder's owner or mode"
# The reports did not change, so ALLFILES writes their pages again with the
# edited template.
as_service ALLFILES >/tmp/out 2>/tmp/err || fail "the run after the reinstall: exit $?"
grep -q 'edited by the administrator' "$HOME_DIR/www/configs/BUH-01.htm" || fail "the run does not use the edited template"
[ "$FAILED" = 0 ] && echo "template and index page kept; the run after the reinstall used the template"

step "remove"
apt-get remove -y -qq varno-w >/tmp/package_check.apt 2>&1 || { cat /tmp/package_check.apt; fail "remove"; }
[ ! -e "$HOME_DIR/varno_w" ] || fail "the program stayed"
[ ! -e "$UNIT" ] || fail "the service stayed"
for kept in "$HOME_DIR/varno_w.ini" "$HOME_DIR/varno_w.files" "$HOME_DIR/varno_w.db" /etc/varno_w/templates/sh_end.txt; do
  [ -e "$kept" ] || fail "remove took $kept"
done
getent passwd "$ACCOUNT" >/dev/null || fail "remove took the account"
echo "left after remove:"; find "$HOME_DIR" /etc/varno_w -maxdepth 1 | sort

step "purge"
apt-get purge -y -qq varno-w >/tmp/package_check.apt 2>&1 || { cat /tmp/package_check.apt; fail "purge"; }
[ ! -e "$HOME_DIR" ] || fail "purge left $(find "$HOME_DIR" | head -5)"
[ ! -e /etc/varno_w ] || fail "purge left $(find /etc/varno_w | head -5)"
getent passwd "$ACCOUNT" && fail "purge left the account"
getent group "$ACCOUNT" && fail "purge left the group"
dpkg-statoverride --list | grep varno_w && fail "purge left a stat override"
dpkg -s varno-w >/dev/null 2>&1 && fail "dpkg still knows the package"
echo "after purge: no $HOME_DIR, no /etc/varno_w, no account, no stat override"

[ "$FAILED" = 0 ] && echo "package check passed"
exit "$FAILED"
