#!/usr/bin/env bash
# Sets up and starts vtrx3 against the game host simulator in this
# terminal (at least 80x43): straight aboard a ship in a small galaxy.
# Alt-X then Y leaves. Options are the simulator's (--scenario NAME,
# --seed N, --fast, ...; see the README). --older first plays vtrx2
# (80x25) against the older game release instead.
set -euo pipefail
cd "$(dirname "$0")"
for a in "$@"; do
  case "$a" in
    -h|--help)
      cat <<'EOF'
usage: ./run.sh [--older] [SIMULATOR OPTION...]
Installs what playing needs, builds vtrx3 and the game host simulator,
and plays vtrx3 against it in this terminal (at least 80x43), straight
aboard a ship. Leave with Alt-X then Y. --older, first, plays vtrx2
(80x25) against the older game release instead.
The game's files (vtrx3.cfg, vtrx3.key, VTRX3.LOG; vtrx2.cfg, vtrx2.key)
are kept in build/play. The options go to the simulator, for example:
  --scenario NAME   demo, autopilot, gravity, combat, lowflux, duel, ambush
  --seed N          the game's dice; the same seed plays the same game
  --fast            no modem pace
  --start X,Y[,HEADING[,SPEED]]
All of them: vantarion_host --help, or the README.
EOF
      exit 0 ;;
  esac
done
program=vtrx3
release=()
if [ "${1:-}" = --older ]; then
  shift
  program=vtrx2
  release=(--release older)
fi
. ./scripts/deps.sh
EnsurePackages "${VTRX_PLAY_PACKAGES[@]}"
# A build of its own, without the tests (and so without GoogleTest).
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
ninja -C build/run "$program" vantarion_host
mkdir -p build/play
cd build/play
exec ../run/tools/host/vantarion_host --quick "${release[@]}" "$@" --run "../run/$program"
