#!/usr/bin/env bash
# Installs with apt what varno_w needs, when something is missing:
#
#   tools/deps.sh program   to build the program: compiler, CMake, FreeType
#                           and fontconfig (the progress bar's text), FLTK
#                           (the window), SQLite (the run's database),
#                           zlib (the spreadsheet exports' zip archives),
#                           mimalloc (the allocator)
#   tools/deps.sh package   also what making and checking the Debian package
#                           needs: file and dpkg-dev (CPack's DEB generator
#                           and its dependency list), lintian
#   tools/deps.sh tests     all of the above, and everything the tests, the
#                           sanitizer and fuzz builds and the page audits use
#                           (LibreOffice Calc opens the exports, Java runs the
#                           Nu HTML Checker), and the pinned Lighthouse and Nu
#                           HTML Checker from the npm registry
#
# Nothing is installed when every package is there already. apt-get runs
# directly as root, otherwise through sudo; when neither can work (no
# apt-get, no sudo, or sudo needs a password without a terminal to ask on)
# the script prints the command to run and stops with status 1.
# VARNO_NO_INSTALL=1 skips all of this (the build then finds what it finds).
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:?program, package or tests}

PROGRAM_PACKAGES="cmake g++ make pkg-config libfreetype-dev libfontconfig-dev fonts-dejavu-core libfltk1.3-dev
  libsqlite3-dev zlib1g-dev libmimalloc-dev"
PACKAGE_PACKAGES="file dpkg-dev lintian"
TEST_PACKAGES="libgtest-dev libbenchmark-dev tidy ieee-data xvfb xauth xdotool x11-apps x11-utils imagemagick
  tmux clang python3 python3-jsonschema chromium nodejs npm libreoffice-calc-nogui default-jre-headless faketime time"

[ "${VARNO_NO_INSTALL:-0}" = 1 ] && exit 0

case $what in
  program) wanted=$PROGRAM_PACKAGES ;;
  package) wanted="$PROGRAM_PACKAGES $PACKAGE_PACKAGES" ;;
  tests) wanted="$PROGRAM_PACKAGES $PACKAGE_PACKAGES $TEST_PACKAGES" ;;
  *) echo "usage: $0 program|package|tests" >&2; exit 2 ;;
esac

# The command each of these packages stands for. Machines that carry Node.js
# or Python from elsewhere (NodeSource's nodejs bundles its own npm, which
# Debian's npm package conflicts with) have the command without the Debian
# package; the package is wanted only when the command is missing.
command_of_package() {
  case $1 in
    nodejs) echo node ;;
    npm) echo npm ;;
    python3) echo python3 ;;
    *) echo "" ;;
  esac
}

# The packages of the list that are not installed.
missing_of() {
  local pkg command
  for pkg in "$@"; do
    command=$(command_of_package "$pkg")
    if [ -n "$command" ] && command -v "$command" >/dev/null; then
      continue
    fi
    dpkg-query -W -f='${Status}\n' "$pkg" 2>/dev/null | grep -q '^install ok installed$' || echo "$pkg"
  done
}

# Runs a command as root: directly, or through sudo (without a terminal only
# when sudo needs no password). Fails when it cannot.
as_root() {
  if [ "$(id -u)" = 0 ]; then
    env DEBIAN_FRONTEND=noninteractive "$@"
  elif command -v sudo >/dev/null && { [ -t 0 ] || sudo -n true 2>/dev/null; }; then
    sudo env DEBIAN_FRONTEND=noninteractive "$@"
  else
    return 1
  fi
}

as_root_apt() {
  as_root apt-get "$@"
}

install_packages() {
  local missing
  missing=$(missing_of "$@" | tr '\n' ' ')
  [ -n "${missing// /}" ] || return 0
  local command="apt-get install -y --no-install-recommends $missing"
  if ! command -v apt-get >/dev/null || ! command -v dpkg-query >/dev/null; then
    echo "varno_w needs these Debian/Ubuntu packages (or your system's equivalents): $missing" >&2
    exit 1
  fi
  echo "Installing: $missing"
  # A package install left half done (seen on fresh machine images) makes
  # apt refuse everything until dpkg finishes it.
  if dpkg --audit 2>/dev/null | grep -q .; then
    as_root dpkg --configure -a >/dev/null || true
  fi
  if as_root_apt update -qq && as_root_apt install -y -qq --no-install-recommends $missing >/dev/null; then
    return 0
  fi
  # One package apt cannot take (a conflict with something installed from
  # elsewhere) fails the whole list: name the ones that fail on their own.
  local pkg failed=""
  for pkg in $missing; do
    as_root_apt install -y -qq --no-install-recommends "$pkg" >/dev/null 2>&1 || failed="$failed $pkg"
  done
  [ -n "$failed" ] || return 0
  echo "Could not install:$failed" >&2
  echo "Run as root (or with sudo), and see what apt says:" >&2
  echo "  apt-get update && $command" >&2
  exit 1
}

install_packages $wanted

if [ "$what" = tests ]; then
  # The sanitizer and fuzz builds link clang's runtime of the installed
  # clang's version (libclang-rt-14-dev on Debian 12).
  clang_major=$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n 1)
  [ -n "$clang_major" ] && install_packages "libclang-rt-$clang_major-dev"
  # The page audit needs Lighthouse from the npm registry; without it (no
  # network, a proxy npm does not trust) that one test is skipped, the others
  # run.
  if ! bash tests/lighthouse_test.sh --install; then
    echo "Lighthouse could not be installed from the npm registry: the page audit (lighthouse_test) will be skipped" >&2
  fi
  # The Nu HTML Checker, likewise.
  if ! bash tests/html_check_test.sh --install; then
    echo "The Nu HTML Checker could not be installed from the npm registry: html_check_test will be skipped" >&2
  fi
fi
