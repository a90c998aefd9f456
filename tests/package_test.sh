#!/bin/sh
# Builds the Debian package of a build and checks what it holds: the
# three programs where Debian keeps them, stripped and running, the
# compressed manual pages, the README, Debian's own files and the
# dependencies; and, where lintian is installed, that it finds no error
# or warning.
# Usage: package_test.sh BUILD_DIR [lintian]
set -eu
build=$1
lint=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
set -- "$work"/vtrx_*.deb
[ -f "$1" ] || fail "no package made"
deb=$1

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||' >"$work/contents"
for f in usr/bin/vtrx3 usr/bin/vtrx2 usr/games/vantarion_host \
         usr/share/man/man1/vtrx3.1.gz usr/share/man/man1/vtrx2.1.gz usr/share/man/man6/vantarion_host.6.gz \
         usr/share/doc/vtrx/README.md usr/share/doc/vtrx/NEWS usr/share/doc/vtrx/copyright \
         usr/share/doc/vtrx/changelog.gz; do
  grep -qx "$f" "$work/contents" || fail "the package has no $f"
done
grep -q '^usr/bin/vantarion_host$' "$work/contents" && fail "the simulator is in bin, not games"

depends=$(dpkg-deb -f "$deb" Depends)
for d in libtelnet2 libasound2 libc6 libstdc++6; do
  printf '%s\n' "$depends" | grep -qw "$d" || fail "Depends lacks $d: $depends"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$(sed -n 's/^project(vtrx VERSION \([0-9.]*\).*/\1/p' \
  "$(dirname "$0")/../CMakeLists.txt")" ] || fail "the package's version is not the project's"

# What dpkg -i would unpack, run in place.
dpkg-deb -x "$deb" "$work/root"
for p in usr/bin/vtrx3 usr/bin/vtrx2 usr/games/vantarion_host; do
  readelf -S "$work/root/$p" | grep -q '\.symtab' && fail "$p is not stripped"
  "$work/root/$p" --version >/dev/null || fail "$p does not run"
done
LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$work/root/usr/share/man/man1/vtrx3.1.gz" 2>/dev/null | grep -q '^NAME' ||
  fail "vtrx3(1) does not render from the package"

if [ "$lint" = lintian ] && command -v lintian >/dev/null; then
  report=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -E '^[EW]: ' || true)
  [ -z "$report" ] || fail "lintian: $report"
fi
echo "packaged: $(basename "$deb")"
