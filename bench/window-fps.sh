#!/usr/bin/env bash
# Frames per second of the real window (540x960, under SDL's offscreen driver unless a video
# driver is set) with N cars restored onto the five belts, counted by the game itself: the
# run's report gives the frames drawn and the wall time, taken after the window ran S seconds.
# The cars stand in rows of three over the whole belt, from the drop (+Z end) up to the bumper
# at the far end, as a belt carries them in steady play; the belts are lengthened to hold them
# (the shipped length when that is enough). The belts push the cars toward the drop faster than
# they drive against it, so the game runs with --refill-belts: a car that falls into the drop
# is made again at its belt's spawn points, at the far end, as the spawner makes a bought car,
# and the belts keep N cars spread from the drop up for the whole run. The camera stays where
# the game puts it, behind the drop. Belt b stands at x = STEP * b (STEP: $BELTDROP_BELT_STEP,
# default -14, the shipped tuning's spacing in the direction the game lays the belts out).
# $BELTDROP_BENCH_SHOTS=DIR also saves the picture 5 s after the start and 5 s before the end
# (for a look at what is in view; not for timed runs).
# Usage: bench/window-fps.sh BELTDROP_BINARY CARS [SECONDS]   (prints the cars on the belts at the end,
# frames per second, frames, wall seconds, cars that fell into the drop and were made again,
# the 99th percentile of the frame time in ms)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
binary=$1
cars=$2
seconds=${3:-60}
[[ -x $binary ]] || { echo "window-fps: $binary is not a program" >&2; exit 2; }
[[ $cars =~ ^[0-9]+$ && $seconds =~ ^[0-9]+$ ]] || { echo "window-fps: CARS and SECONDS are whole numbers" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# back: room behind the last row (the spawn points stand 3 units from the bumper); front:
# the first row's distance from the drop.
belts=5 lanes=3 pitch=3.6 back=4 front=3
per=$((cars / belts))
rows=$(((per + lanes - 1) / lanes))
# The belt runs from -length/2 (the bumper) to +length/2 (the drop).
length=$(awk -v r="$rows" -v p="$pitch" -v b="$back" -v f="$front" 'BEGIN { l = b + (r > 0 ? r - 1 : 0) * p + f; print (l > 36 ? l : 36) }')
sed -E "s/\"beltLength\": *[0-9.]+/\"beltLength\": $length/" "$root/assets/tuning.json" >"$work/tuning.json"

grants=()
for ((b = 0; b < belts; ++b)); do
  grants+=(--grant "LastCarsAmount_CarsParent$b=$per")
  for ((i = 0; i < per; ++i)); do
    read -r x z < <(awk -v step="${BELTDROP_BELT_STEP:--14}" -v b="$b" -v i="$i" -v l="$length" -v f="$front" -v p="$pitch" 'BEGIN {
      lane = i % 3; row = int(i / 3);
      printf "%.3f %.3f\n", step * b + (lane / 2 - 0.5) * 4.5, l / 2 - f - row * p }')
    key="CarState${i}childOfCarsParent$b"
    grants+=(--grant "${key}type=int:$((i % 4))" --grant "${key}position=text:${x}_0.52_${z}"
      --grant "${key}rotation=text:0_180_0")
  done
done
if [[ -n ${BELTDROP_BENCH_SHOTS:-} ]]; then
  mkdir -p "$BELTDROP_BENCH_SHOTS"
  grants+=(--screenshot-at "5:$BELTDROP_BENCH_SHOTS/start-$cars.png"
    --screenshot-at "$((seconds > 10 ? seconds - 5 : seconds)):$BELTDROP_BENCH_SHOTS/end-$cars.png")
fi

export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
timeout -s INT "$seconds" "$binary" --window 540x960 --profile "$work/profile" --tuning "$work/tuning.json" \
  --culture en-US --ads none --seed 1 --refill-belts --report "$work/report.json" "${grants[@]}" >"$work/log" 2>&1 || true
[[ -s $work/report.json ]] || { echo "window-fps: no report; the log:" >&2; tail -20 "$work/log" >&2; exit 1; }
frames=$(grep -o '"frames": *[0-9]*' "$work/report.json" | grep -o '[0-9]*$')
wall=$(grep -o '"wallSeconds": *[0-9.]*' "$work/report.json" | grep -o '[0-9.]*$')
onBelts=$(tr -d ' \n' <"$work/report.json" | grep -o '"carsOnBelts":\[[0-9,]*\]' | grep -o '[0-9]*' | awk '{ s += $1 } END { print s + 0 }')
fallen=$(grep -o '"carsFallen": *[0-9]*' "$work/report.json" | grep -o '[0-9]*$')
p99=$(tr -d ' \n' <"$work/report.json" | grep -o '"frameMs":{[^}]*}' | grep -o '"p99":[0-9.]*' | grep -o '[0-9.]*$')
awk -v c="$onBelts" -v f="$frames" -v w="$wall" -v d="$fallen" -v p="$p99" 'BEGIN { printf "%d %.1f %d %.1f %d %.1f\n", c, f / w, f, w, d, p }'
