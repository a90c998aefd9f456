#!/usr/bin/env bash
# Sets up and runs every test: installs what the build needs, builds a
# release and a sanitizer (ASan+UBSan) build, runs all tests in both.
set -euo pipefail
cd "$(dirname "$0")"
. ./scripts/deps.sh
EnsurePackages "${VTRX_PLAY_PACKAGES[@]}" "${VTRX_TEST_PACKAGES[@]}"

jobs=$(nproc)
for kind in release asan; do
  dir=build/$kind
  flags=(-DCMAKE_BUILD_TYPE=Release)
  [ "$kind" = asan ] && flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVTRX_SANITIZE=ON)
  cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
  ninja -C "$dir"
  echo "== tests: $kind"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 120
done
