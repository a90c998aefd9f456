#!/usr/bin/env bash
# Makes docs/screenshot.png and docs/screenshot-vtrx2.png: vtrx3 and vtrx2
# played for a few seconds against the game host simulator, their screens
# drawn in the VGA console font.
set -euo pipefail
cd "$(dirname "$0")/.."
. ./scripts/deps.sh
EnsurePackages "${VTRX_PLAY_PACKAGES[@]}" "${VTRX_TEST_PACKAGES[@]}" libpng-dev zlib1g-dev console-setup-linux
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C build/release vtrx3 vtrx2 vantarion_host screenshot >/dev/null
mkdir -p docs
build/release/tools/screenshot/screenshot --host build/release/tools/host/vantarion_host \
  --client build/release/vtrx3 --out docs/screenshot.png -- --scenario combat --quick --commander "Rhea Solano" "$@"
echo "docs/screenshot.png written"
build/release/tools/screenshot/screenshot --older --host build/release/tools/host/vantarion_host \
  --client build/release/vtrx2 --out docs/screenshot-vtrx2.png -- --scenario combat --quick --commander "Rhea" \
  --start 345 "$@"
echo "docs/screenshot-vtrx2.png written"
