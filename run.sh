#!/usr/bin/env bash
# Sets up and starts the program against the bundled sample host, in this
# terminal (at least 80x43). Leave the program with SIGTERM from another
# shell until the exit key arrives, or with Alt-X then Y.
set -euo pipefail
cd "$(dirname "$0")"
. ./scripts/deps.sh
EnsurePackages
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C build/release vtrx3 sample_host >/dev/null
mkdir -p build/play
cd build/play
exec ../release/sample_host --run ../release/vtrx3 "$@"
