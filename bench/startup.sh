#!/usr/bin/env bash
# Start-up time of the real game: from the moment the process is started to the first frame of
# "Main" on screen (the game logs the system clock when that frame has been swapped), at
# 540x960 under SDL's offscreen driver unless a video driver is set. The profile is made by a
# first run that is not counted, so each measured start finds a saved game as a returning
# player's does.
# Usage: bench/startup.sh BELTDROP_BINARY [RUNS]   (prints each run's milliseconds, then
# "median MS (MIN-MAX) of RUNS")
set -euo pipefail
binary=$1
runs=${2:-5}
[[ -x $binary ]] || { echo "startup: $binary is not a program" >&2; exit 2; }
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "startup: RUNS is a whole number" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
args=(--window 540x960 --profile "$work/profile" --culture en-US --ads none --seed 1 --seconds 0.5)
"$binary" "${args[@]}" >"$work/log" 2>&1 || { echo "startup: the first run failed:" >&2; tail -5 "$work/log" >&2; exit 1; }

times=()
for ((run = 0; run < runs; ++run)); do
  start=$(date +%s%3N)
  "$binary" "${args[@]}" >"$work/log" 2>&1 || true
  shown=$(grep -o 'first frame of "Main" shown at [0-9]*' "$work/log" | grep -o '[0-9]*$' || true)
  [[ -n $shown ]] || { echo "startup: no first frame of \"Main\"; the log:" >&2; tail -5 "$work/log" >&2; exit 1; }
  times+=($((shown - start)))
  echo "${times[-1]}"
done
printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END {
  m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
  printf "median %d ms (%d-%d) of %d\n", m, t[1], t[NR], NR }'
