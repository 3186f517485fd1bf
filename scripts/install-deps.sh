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
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev libgles-dev libbullet-dev
  libgl1-mesa-dri libegl-mesa0 libegl1
  gnuplot-nox
)
if [[ $web -eq 1 ]]; then
  packages+=(emscripten binaryen dpkg-dev chromium chromium-driver python3-selenium
    python3-pil python3-numpy)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  sudo=(sudo)
fi

# apt-get source needs deb-src entries; mirror the binary entries of the deb822 sources file
# (same URIs, suites and keyring) into a file of our own so the system's file stays as it is.
src_list=/etc/apt/sources.list.d/beltdrop-src.sources
need_update=0
if [[ $web -eq 1 && ! -f $src_list ]]; then
  [[ ${#sudo[@]} -eq 0 ]] || command -v sudo >/dev/null ||
    { echo "install-deps: need root or sudo to add $src_list" >&2; exit 1; }
  if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
    sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      "${sudo[@]}" tee "$src_list" >/dev/null
  else
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      "${sudo[@]}" tee "${src_list%.sources}.list" >/dev/null
    "${sudo[@]}" touch "$src_list"
  fi
  need_update=1
fi

[[ ${#missing[@]} -eq 0 && $need_update -eq 0 ]] && exit 0
if [[ ${#sudo[@]} -ne 0 ]] && ! command -v sudo >/dev/null; then
  echo "install-deps: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
[[ ${#missing[@]} -eq 0 ]] && exit 0
echo "install-deps: installing ${missing[*]}"
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
