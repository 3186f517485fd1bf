#!/usr/bin/env bash
# Builds Beltdrop for the browser (WebAssembly, WebGL 2) into build/web.
#
# The C libraries come from Debian's source packages, built with Debian's emscripten and kept
# outside the checkout (BELTDROP_WEB_CACHE, default ~/.cache/beltdrop/web), one folder per
# library keyed by the source package's version and the build flags, so a second build and a
# fresh clone on the same machine reuse them. Then the game is configured with emcmake.
#
#   bash scripts/build-web.sh            # deps (cached) + game
#   bash scripts/build-web.sh --deps     # only the libraries
#   bash scripts/build-web.sh --bench    # also Google Benchmark and bench_WorldBench for node
#                                        # into build/web-bench (the world frame beside native)
#   JOBS=2 bash scripts/build-web.sh     # parallel jobs (default: min(nproc, 6))
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
deps_only=0
bench=0
[[ "${1:-}" == "--deps" ]] && deps_only=1
[[ "${1:-}" == "--bench" ]] && bench=1

bash "$root/scripts/install-deps.sh" --web

# Debian's emscripten finds its node modules (acorn, ...) only through NODE_PATH when the node
# on PATH is not Debian's own.
export NODE_PATH=/usr/share/nodejs
export EM_FROZEN_CACHE=1
# Debian's emscripten runs on Debian's python, not on whichever python3 comes first on PATH
# (a version manager's shim there costs a shell and a lookup on every compiler call).
export EMSDK_PYTHON=/usr/bin/python3
jobs=${JOBS:-$(($(nproc) < 6 ? $(nproc) : 6))}
cache=${BELTDROP_WEB_CACHE:-$HOME/.cache/beltdrop/web}
mkdir -p "$cache"
emcc_version=$(emcc --version | head -1 | sed 's/.*) //')

# Optimisation of the libraries; part of every cache key.
lib_cflags="-O2"

# CMake's checks (SDL2 makes about 160, one small project each) are what makes a build from
# nothing slow: every one reloads emscripten's toolchain file, which asks `emcc -v` for the
# versions and `em-config CACHE` for the sysroot, python starts each. The versions are handed
# down to the checks, and the sysroot comes from a tiny stand-in for em-config that answers
# that one question (anything else goes to the real one). The checks' answers stay the same,
# so these settings are not part of the cache keys.
tools="$cache/.tools"
mkdir -p "$tools"
real_em_config=$(command -v em-config)
em_cache=$("$real_em_config" CACHE)
em_version=$(emcc -v 2>&1 | sed -n 's/^emcc (.*) \([0-9.]*\).*/\1/p' | head -1)
clang_version=$(emcc -v 2>&1 | sed -n 's/.*clang version \([0-9.]*\).*/\1/p' | head -1)
printf '%s\n' '#!/bin/sh' '# Written by scripts/build-web.sh: the sysroot question of emscripten'"'"'s CMake toolchain.' \
  "if [ \"\$#\" -eq 1 ] && [ \"\$1\" = CACHE ]; then echo '$em_cache'; exit 0; fi" \
  "exec '$real_em_config' \"\$@\"" >"$tools/em-config.$$"
chmod +x "$tools/em-config.$$"
mv "$tools/em-config.$$" "$tools/em-config"
fast_checks=(-DEMSCRIPTEN_VERSION="$em_version" -DCMAKE_C_COMPILER_VERSION="$clang_version"
  -DCMAKE_CXX_COMPILER_VERSION="$clang_version"
  "-DCMAKE_TRY_COMPILE_PLATFORM_VARIABLES=EMSCRIPTEN_VERSION;CMAKE_C_COMPILER_VERSION;CMAKE_CXX_COMPILER_VERSION")
# emcmake with the stand-in first on PATH and the versions handed down to the checks.
em_cmake() { PATH="$tools:$PATH" emcmake cmake "$@" "${fast_checks[@]}"; }

log() { echo "build-web: $*" >&2; }

src_version() { apt-cache showsrc "$1" | awk '/^Version:/ { print $2; exit }'; }

# key NAME VERSION FLAGS... -> a folder name that changes when any of them changes
key() {
  local name=$1 version=$2
  shift 2
  local hash
  hash=$(printf '%s\n' "$emcc_version" "$@" | sha256sum | cut -c1-12)
  echo "$name-${version//[^A-Za-z0-9.+-]/_}-$hash"
}

# fetch SOURCE_PACKAGE WORKDIR -> prints the unpacked source folder
fetch() {
  local pkg=$1 work=$2
  mkdir -p "$work"
  (cd "$work" && apt-get source -qq "$pkg" >/dev/null 2>"$work/apt-source.log") ||
    { cat "$work/apt-source.log" >&2; log "apt-get source $pkg failed"; return 1; }
  find "$work" -mindepth 1 -maxdepth 1 -type d | head -1
}

# build_lib NAME PREFIX_VAR FUNCTION: runs FUNCTION SRC DEST once per key, under a lock, and
# moves the result into place only when it is complete.
build_cached() {
  local name=$1 dir=$2 fn=$3 pkg=$4
  exec {lock}>"$cache/.$name.lock"
  flock "$lock"
  if [[ -f "$dir/.complete" ]]; then
    exec {lock}>&-
    return 0
  fi
  local start=$SECONDS work="$cache/work-$name"
  rm -rf "$work" "$dir.tmp"
  log "$name: building into $dir"
  local src
  src=$(fetch "$pkg" "$work")
  # A subshell outside any condition (where errexit would be ignored), so that the first
  # failing step stops the build.
  local rc=0
  set +e
  (
    set -e
    "$fn" "$src" "$dir.tmp" "$work"
  ) >"$work/build.log" 2>&1
  rc=$?
  set -e
  if [[ $rc -ne 0 ]]; then
    tail -40 "$work/build.log" >&2
    log "$name: build failed (log: $work/build.log)"
    exit 1
  fi
  # Installed pkg-config and CMake files name the folder they were installed into.
  { grep -rlF "$dir.tmp" "$dir.tmp" --include='*.pc' --include='*.cmake' --include='*-config' || true; } |
    xargs -r sed -i "s|$dir.tmp|$dir|g"
  touch "$dir.tmp/.complete"
  rm -rf "$dir"
  mv "$dir.tmp" "$dir"
  rm -rf "$work"
  log "$name: done in $((SECONDS - start)) s"
  exec {lock}>&-
}

sqlite_build() {
  local src=$1 dest=$2 work=$3
  mkdir -p "$work/native" "$dest/include" "$dest/lib"
  # The source package carries no amalgamation: generate sqlite3.c with the native tools.
  (cd "$work/native" && "$src/configure" --disable-tcl >/dev/null && make -j"$jobs" sqlite3.c >/dev/null)
  emcc $lib_cflags -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -c "$work/native/sqlite3.c" \
    -o "$work/sqlite3.o"
  emar rcs "$dest/lib/libsqlite3.a" "$work/sqlite3.o"
  cp "$work/native/sqlite3.h" "$src/src/sqlite3ext.h" "$dest/include/"
  mkdir -p "$dest/lib/pkgconfig"
  cat >"$dest/lib/pkgconfig/sqlite3.pc" <<EOF
prefix=${dest%.tmp}
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: SQLite
Description: SQL database engine
Version: $sqlite_version
Libs: -L\${libdir} -lsqlite3
Cflags: -I\${includedir}
EOF
}

bullet_options=(-DBUILD_SHARED_LIBS=OFF -DINSTALL_LIBS=ON -DBUILD_BULLET3=OFF
  -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF
  -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF
  -DBUILD_EGL=OFF -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DBUILD_VHACD=OFF
  -DUSE_DOUBLE_PRECISION=OFF -DCMAKE_BUILD_TYPE=Release)
bullet_build() {
  local src=$1 dest=$2 work=$3
  em_cmake -S "$src" -B "$work/build" -G Ninja "${bullet_options[@]}" \
    -DCMAKE_C_FLAGS_RELEASE="$lib_cflags" -DCMAKE_CXX_FLAGS_RELEASE="$lib_cflags" \
    -DCMAKE_INSTALL_PREFIX="$dest"
  cmake --build "$work/build" -j "$jobs"
  cmake --install "$work/build"
}

sdl_options=(-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF -DSDL_THREADS=OFF
  -DCMAKE_BUILD_TYPE=Release)
sdl_build() {
  local src=$1 dest=$2 work=$3
  em_cmake -S "$src" -B "$work/build" -G Ninja "${sdl_options[@]}" \
    -DCMAKE_C_FLAGS_RELEASE="$lib_cflags" -DCMAKE_INSTALL_PREFIX="$dest"
  cmake --build "$work/build" -j "$jobs"
  cmake --install "$work/build"
}

mixer_options=(-DBUILD_SHARED_LIBS=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_DEPS_SHARED=OFF
  -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF
  -DSDL2MIXER_MP3=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF -DCMAKE_BUILD_TYPE=Release)
mixer_build() {
  local src=$1 dest=$2 work=$3
  em_cmake -S "$src" -B "$work/build" -G Ninja "${mixer_options[@]}" \
    -DCMAKE_C_FLAGS_RELEASE="$lib_cflags" -DCMAKE_INSTALL_PREFIX="$dest" \
    -DSDL2_DIR="$sdl_dir/lib/cmake/SDL2" -DCMAKE_PREFIX_PATH="$sdl_dir" \
    -DCMAKE_FIND_ROOT_PATH="$sdl_dir"
  cmake --build "$work/build" -j "$jobs"
  cmake --install "$work/build"
  # Its CMake install writes no pkg-config file; the game finds it like the other libraries.
  mkdir -p "$dest/lib/pkgconfig"
  cat >"$dest/lib/pkgconfig/SDL2_mixer.pc" <<EOF
prefix=${dest%.tmp}
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: SDL2_mixer
Description: mixer library for SDL2
Version: $mixer_version
Requires: sdl2
Libs: -L\${libdir} -lSDL2_mixer
Cflags: -I\${includedir}/SDL2
EOF
}

benchmark_options=(-DCMAKE_BUILD_TYPE=Release -DGIT_VERSION=0.0.0 -DBENCHMARK_ENABLE_TESTING=OFF
  -DBENCHMARK_ENABLE_GTEST_TESTS=OFF -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_INSTALL=ON
  -DBENCHMARK_INSTALL_DOCS=OFF)
benchmark_build() {
  local src=$1 dest=$2 work=$3
  em_cmake -S "$src" -B "$work/build" -G Ninja "${benchmark_options[@]}" \
    -DCMAKE_CXX_FLAGS_RELEASE="$lib_cflags" -DCMAKE_INSTALL_PREFIX="$dest"
  cmake --build "$work/build" -j "$jobs"
  cmake --install "$work/build"
}

sqlite_version=$(src_version sqlite3)
bullet_version=$(src_version bullet)
sdl_version=$(src_version libsdl2)
mixer_version=$(src_version libsdl2-mixer)
sqlite_dir="$cache/$(key sqlite "$sqlite_version" "$lib_cflags" threadsafe0-noloadext-v1)"
bullet_dir="$cache/$(key bullet "$bullet_version" "$lib_cflags" "${bullet_options[*]}")"
sdl_dir="$cache/$(key sdl2 "$sdl_version" "$lib_cflags" "${sdl_options[*]}")"
mixer_dir="$cache/$(key sdl2-mixer "$mixer_version" "$lib_cflags" "${mixer_options[*]}" "$sdl_dir" pc-v1)"

start=$SECONDS
# SDL2's configure is long and serial: run it beside the other libraries.
build_cached sqlite "$sqlite_dir" sqlite_build sqlite3 &
sqlite_pid=$!
build_cached bullet "$bullet_dir" bullet_build bullet &
bullet_pid=$!
build_cached sdl2 "$sdl_dir" sdl_build libsdl2
build_cached sdl2-mixer "$mixer_dir" mixer_build libsdl2-mixer
wait "$sqlite_pid"
wait "$bullet_pid"
log "libraries ready in $((SECONDS - start)) s under $cache"
[[ $deps_only -eq 1 ]] && exit 0

# The header-only libraries of the desktop build, linked one by one: the host's /usr/include
# as a whole would bring its C library's headers into the browser build.
headers="$cache/headers"
mkdir -p "$headers"
for dir in nlohmann spdlog fmt CLI glm stb tweeny; do
  [[ -d /usr/include/$dir ]] || { log "missing /usr/include/$dir (scripts/install-deps.sh installs it)"; exit 1; }
  ln -sfn "/usr/include/$dir" "$headers/$dir"
done

prefixes="$sqlite_dir;$bullet_dir;$sdl_dir;$mixer_dir"
export EM_PKG_CONFIG_PATH="$bullet_dir/lib/pkgconfig:$sdl_dir/lib/pkgconfig:$mixer_dir/lib/pkgconfig"
build="$root/build/web"
start=$SECONDS
em_cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBELTDROP_TESTS=OFF -DBELTDROP_BENCH=OFF -DBELTDROP_WEB_HEADERS="$headers" \
  -DCMAKE_PREFIX_PATH="$prefixes" -DCMAKE_FIND_ROOT_PATH="$prefixes" >/dev/null
cmake --build "$build" -j "$jobs"
log "game built in $((SECONDS - start)) s: $build/site"

if [[ $bench -eq 1 ]]; then
  benchmark_dir="$cache/$(key benchmark "$(src_version benchmark)" "$lib_cflags" "${benchmark_options[*]}")"
  build_cached benchmark "$benchmark_dir" benchmark_build benchmark
  bench_build="$root/build/web-bench"
  em_cmake -S "$root" -B "$bench_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBELTDROP_TESTS=OFF -DBELTDROP_BENCH=ON -DBELTDROP_WEB_HEADERS="$headers" \
    -DCMAKE_PREFIX_PATH="$prefixes;$benchmark_dir" -DCMAKE_FIND_ROOT_PATH="$prefixes;$benchmark_dir" >/dev/null
  cmake --build "$bench_build" -j "$jobs" --target bench_WorldBench
  log "node --no-experimental-fetch $bench_build/bench/bench_WorldBench.js runs the world benchmark"
fi
