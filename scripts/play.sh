#!/usr/bin/env bash
# Installs what is missing, builds the game (Release) if needed and runs it.
# Every argument goes to the game: scripts/play.sh --seconds 120 --seed 7
# With a display ($DISPLAY or $WAYLAND_DISPLAY) the game opens its window; without one it
# runs headless, unless the arguments or SDL_VIDEODRIVER already say how to run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/install-deps.sh"

build="$root/build/release"
log="$build/play-build.log"
mkdir -p "$build"
if [[ ! -f "$build/build.ninja" ]]; then
  echo "play.sh: configuring the Release build in $build" >&2
  if ! cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBELTDROP_TESTS=OFF -DBELTDROP_BENCH=OFF \
      >"$log" 2>&1; then
    cat "$log" >&2
    echo "play.sh: configuring failed (the output above is also in $log)" >&2
    exit 1
  fi
fi

# The build's progress on one line (a bar and "done/total") on a terminal, a line every tenth
# of the way otherwise; the compiler's own output goes to the log and is shown when it fails.
progress() {
  local line done total shown=-1 tty=false width=30 filled
  [[ -t 2 ]] && tty=true
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    [[ "$line" =~ ^\[([0-9]+)/([0-9]+)\] ]] || continue
    done=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]}
    ((total > 0)) || continue
    if $tty; then
      filled=$((done * width / total))
      printf '\rplay.sh: building [%-*s] %d/%d' "$width" "$(printf '%*s' "$filled" '' | tr ' ' '#')" \
        "$done" "$total" >&2
    elif ((done * 10 / total != shown)); then
      shown=$((done * 10 / total))
      echo "play.sh: building, $done of $total steps" >&2
    fi
  done
  if $tty && [[ -n "${total:-}" ]]; then printf '\n' >&2; fi
  return 0
}
: >"$log"
if ! cmake --build "$build" --target beltdrop 2>&1 | progress; then
  grep -v '^\[[0-9]*/[0-9]*\]' "$log" >&2 || true
  echo "play.sh: the build failed (the whole output is in $log)" >&2
  exit 1
fi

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
