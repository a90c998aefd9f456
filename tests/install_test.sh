#!/bin/sh
# Installs a build into a scratch prefix and checks that the programs and
# their manual pages are where a user looks for them, that the installed
# programs run, and that each page renders without a warning.
# Usage: install_test.sh BUILD_DIR
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
for p in vtrx3 vtrx2 vantarion_host; do
  [ -x "$prefix/bin/$p" ] || fail "bin/$p is not installed"
done
"$prefix/bin/vtrx3" --version | grep -q '^vtrx3 1\.14' || fail "the installed vtrx3 does not run"
"$prefix/bin/vtrx2" --version | grep -q '^vtrx2 1\.03' || fail "the installed vtrx2 does not run"
"$prefix/bin/vantarion_host" --help | grep -q '^usage: vantarion_host' || fail "the installed vantarion_host does not run"

for page in man1/vtrx3.1 man1/vtrx2.1 man6/vantarion_host.6; do
  file="$prefix/share/man/$page"
  [ -f "$file" ] || fail "share/man/$page is not installed"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null) || fail "$page: man failed"
  [ -z "$warnings" ] || fail "$page: $warnings"
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$file" 2>/dev/null)
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" EXAMPLES; do
    printf '%s\n' "$text" | grep -q "^$section" || fail "$page has no $section section"
  done
done
# What the pages promise about files, formats and lines.
# (filled text: blanks and line ends collapsed, and no hyphenation)
vtrx3=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$prefix/share/man/man1/vtrx3.1" 2>/dev/null | tr -s ' \n' '  ')
for needed in vtrx3.cfg vtrx3.key VTRX3.LOG "37-46" "203 bytes" "telnet://" "exec:" "+++"; do
  printf '%s\n' "$vtrx3" | grep -qF -- "$needed" || fail "vtrx3(1) does not mention $needed"
done
echo "installed and rendered: $prefix"
