#!/usr/bin/env bash
# Installs what is missing, builds the game (Release) if needed and runs it.
# Every argument goes to the game: scripts/play.sh --seconds 120 --seed 7
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/install-deps.sh"

build="$root/build/release"
if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBELTDROP_TESTS=OFF -DBELTDROP_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target beltdrop >/dev/null
exec "$build/src/app/beltdrop" "$@"
