#!/usr/bin/env bash
# Sets up and starts vtrx3 against the game host simulator in this
# terminal (at least 80x43): straight aboard a ship in a small galaxy.
# Alt-X then Y leaves. Options are the simulator's (--scenario NAME,
# --seed N, --fast, ...; see the README). --older first plays vtrx2
# (80x25) against the older game release instead.
set -euo pipefail
cd "$(dirname "$0")"
program=vtrx3
release=()
if [ "${1:-}" = --older ]; then
  shift
  program=vtrx2
  release=(--release older)
fi
. ./scripts/deps.sh
EnsurePackages
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C build/release "$program" vantarion_host >/dev/null
mkdir -p build/play
cd build/play
exec ../release/tools/host/vantarion_host --quick "${release[@]}" "$@" --run "../release/$program"
