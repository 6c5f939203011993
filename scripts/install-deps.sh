#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the end-to-end runs and
# the benchmarks need. Does nothing when all of them are there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libx11-dev libxext-dev libxcb-shm0-dev libx11-xcb-dev libxfixes-dev libpng-dev zlib1g-dev libjpeg62-turbo-dev
  libvorbis-dev libogg-dev
  googletest libgtest-dev libbenchmark-dev libpixman-1-dev
  clang libclang-rt-14-dev clang-format
  libxtst-dev xvfb xauth xdotool x11-utils time
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update
"${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
