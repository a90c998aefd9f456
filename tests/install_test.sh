#!/bin/sh
# Installs a build into a scratch prefix and checks that the programs and
# their manual pages are where a user looks for them, that the installed
# programs are stripped and run, and that each page renders at 60 and 80
# columns without a warning.
# Usage: install_test.sh BUILD_DIR
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
for p in bin/vtrx3 bin/vtrx2 games/vantarion_host; do
  [ -x "$prefix/$p" ] || fail "$p is not installed"
  readelf -S "$prefix/$p" | grep -q '\.symtab' && fail "$p is installed unstripped"
done
for p in vtrx3 vtrx2; do
  "$prefix/bin/$p" --version | grep -q "^$p (VTRX) [0-9]" || fail "the installed $p does not run"
done
"$prefix/games/vantarion_host" --version | grep -q '^vantarion_host (VTRX) [0-9]' ||
  fail "the installed vantarion_host does not run"
[ -f "$prefix/share/doc/vtrx/README.md" ] || fail "the README is not installed"

for page in man1/vtrx3.1.gz man1/vtrx2.1.gz man6/vantarion_host.6.gz; do
  file="$prefix/share/man/$page"
  [ -f "$file" ] || fail "share/man/$page is not installed"
  for width in 60 80; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=$width man --warnings -l "$file" 2>&1 >/dev/null) ||
      fail "$page: man failed at $width columns"
    [ -z "$warnings" ] || fail "$page at $width columns: $warnings"
  done
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$file" 2>/dev/null)
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" EXAMPLES; do
    printf '%s\n' "$text" | grep -q "^$section" || fail "$page has no $section section"
  done
  # The footer shows the date man read from the title line.
  printf '%s\n' "$text" | tail -n 1 | grep -Eq '[0-9]{4}-[0-9]{2}-[0-9]{2}' || fail "$page has no date man can show"
  if command -v mandoc >/dev/null; then
    lint=$(gzip -dc "$file" | mandoc -Tlint -W warning 2>&1) || [ -n "$lint" ] || fail "$page: mandoc failed"
    [ -z "$lint" ] || fail "$page: $lint"
  fi
done
# What apropos finds a client page by: its NAME line.
for page in man1/vtrx3.1.gz man1/vtrx2.1.gz; do
  whatis=$(lexgrog "$prefix/share/man/$page" | tr 'A-Z' 'a-z')
  for word in serial telnet bbs modem; do
    printf '%s\n' "$whatis" | grep -qw "$word" || fail "apropos $word does not find $page: $whatis"
  done
done
# What the pages promise about files, formats and lines.
# (filled text: blanks and line ends collapsed, and no hyphenation)
vtrx3=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$prefix/share/man/man1/vtrx3.1.gz" 2>/dev/null | tr -s ' \n' '  ')
for needed in vtrx3.cfg vtrx3.key VTRX3.LOG "37-46" "203 bytes" "telnet://" "exec:" "+++" \
              "--dir" VTRX_DIR "--speed" "--frame" "stty -F" dialout "alias"; do
  printf '%s\n' "$vtrx3" | grep -qF -- "$needed" || fail "vtrx3(1) does not mention $needed"
done
echo "installed and rendered: $prefix"
