#!/usr/bin/env bash
# Installs what is missing, builds the game (Release) if needed and runs it.
# Every argument goes to the game: scripts/play.sh --seconds 120 --seed 7
# With a display ($DISPLAY or $WAYLAND_DISPLAY) the game opens its window; without one it
# runs headless, unless the arguments or SDL_VIDEODRIVER already say how to run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/install-deps.sh"

build="$root/build/release"
if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBELTDROP_TESTS=OFF -DBELTDROP_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target beltdrop >/dev/null

args=("$@")
explicit=false
for arg in "${args[@]}"; do
  [[ "$arg" == "--headless" ]] && explicit=true
done
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${SDL_VIDEODRIVER:-}" && "$explicit" == false ]]; then
  echo "play.sh: no display (DISPLAY and WAYLAND_DISPLAY are unset); running headless" >&2
  args+=(--headless)
fi
exec "$build/src/app/beltdrop" "${args[@]}"
