#!/usr/bin/env bash
# Installs every Debian package that building, playing and testing Beltdrop needs.
# Idempotent: quiet and quick when everything is already there.
# --web adds what the browser build and its test need: emscripten, the source packages of
# the C libraries (through a deb-src entry mirroring the binary one) and Chromium.
set -euo pipefail

web=0
[[ "${1:-}" == "--web" ]] && web=1

packages=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev sqlite3
  nlohmann-json3-dev libtweeny-dev libspdlog-dev libfmt-dev libcli11-dev libglm-dev
  libstb-dev fonts-dejavu-core glslang-tools
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev libgles-dev libbullet-dev libjemalloc-dev
  libgl1-mesa-dri libegl-mesa0 libegl1
  gnuplot-nox
  locales
)
if [[ $web -eq 1 ]]; then
  # tcl: SQLite's source package makes its one-file amalgamation with tclsh.
  packages+=(emscripten binaryen dpkg-dev tcl chromium chromium-driver python3-selenium
    python3-pil python3-numpy)
fi
# System locales the tests read number conventions from (generated below when missing).
locales=(de_DE.UTF-8 en_US.UTF-8 tr_TR.UTF-8)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  sudo=(sudo)
fi
need_root() {
  [[ ${#sudo[@]} -eq 0 ]] || command -v sudo >/dev/null || { echo "install-deps: need root or sudo to $1" >&2; exit 1; }
}

# apt-get source needs deb-src entries; mirror the binary entries of the deb822 sources file
# (same URIs, suites and keyring) into a file of our own so the system's file stays as it is.
src_list=/etc/apt/sources.list.d/beltdrop-src.sources
if [[ $web -eq 1 && ! -f $src_list ]]; then
  need_root "add $src_list"
  if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
    sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      "${sudo[@]}" tee "$src_list" >/dev/null
  else
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      "${sudo[@]}" tee "${src_list%.sources}.list" >/dev/null
    "${sudo[@]}" touch "$src_list"
  fi
  [[ ${#missing[@]} -gt 0 ]] || "${sudo[@]}" apt-get update -qq
fi

if [[ ${#missing[@]} -gt 0 ]]; then
  need_root "install: ${missing[*]}"
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# `locale -a` spells UTF-8 as "utf8".
absent=()
available=$(locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]')
for l in "${locales[@]}"; do
  spelled=$(echo "${l%%.*}.utf8" | tr '[:upper:]' '[:lower:]')
  grep -qx "$spelled" <<<"$available" || absent+=("$l")
done
if [[ ${#absent[@]} -gt 0 ]]; then
  need_root "generate the locales ${absent[*]}"
  echo "install-deps: generating the locales ${absent[*]}"
  for l in "${absent[@]}"; do
    # Uncomments the locale in /etc/locale.gen, or adds it when the file does not list it.
    if grep -q "^# *$l UTF-8" /etc/locale.gen 2>/dev/null; then
      "${sudo[@]}" sed -i "s/^# *$l UTF-8/$l UTF-8/" /etc/locale.gen
    elif ! grep -q "^$l UTF-8" /etc/locale.gen 2>/dev/null; then
      echo "$l UTF-8" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
    fi
  done
  "${sudo[@]}" locale-gen >/dev/null
fi
