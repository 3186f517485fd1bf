#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them all; extra arguments go to each program,
# for example --benchmark_filter=Store.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/install-deps.sh"

build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBELTDROP_TESTS=OFF >/dev/null
cmake --build "$build" >/dev/null
for program in "$build"/bench/bench_*; do
  [[ -x "$program" ]] || continue
  echo "== $(basename "$program")"
  "$program" "$@"
done
