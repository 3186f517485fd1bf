#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
# Usage: scripts/test.sh [--sanitize]   (--sanitize: AddressSanitizer + UndefinedBehaviorSanitizer)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/install-deps.sh"

build="$root/build/debug"
options=(-DCMAKE_BUILD_TYPE=Debug)
if [[ ${1:-} == --sanitize ]]; then
  build="$root/build/sanitize"
  options=(-DCMAKE_BUILD_TYPE=Debug -DBELTDROP_SANITIZE=ON -DBELTDROP_BENCH=OFF)
  export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_stack_use_after_return=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}
fi

cmake -S "$root" -B "$build" -G Ninja "${options[@]}" >/dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure --timeout 600 -j "$(nproc)"

# The browser build's test in headless Chromium, when that build is there (bash
# scripts/build-web.sh makes it); the build is brought up to date with the sources first.
if [[ ${1:-} != --sanitize && -f "$root/build/web/site/beltdrop.wasm" ]]; then
  bash "$root/scripts/build-web.sh"
  rc=0
  /usr/bin/python3 "$root/tests/web/web_test.py" || rc=$?
  [[ $rc -eq 77 ]] && rc=0  # no Chromium: skipped, as the test said
  exit $rc
fi
