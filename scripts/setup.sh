#!/usr/bin/env bash
# Installs every Debian package that building, testing, fuzzing and benchmarking Vesk need; with
# `windows`, also those of the Windows cross-build and its tests under Wine.
# Quick when everything is present: apt is only touched when a package is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ccache
  juce-modules-source lv2-dev
  libfftw3-dev libjack-jackd2-dev libasound2-dev jackd2
  libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev
  libfreetype-dev libfontconfig1-dev libgl-dev
  zlib1g-dev libpng-dev libjpeg-dev libflac-dev libvorbis-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  liblilv-dev
  xvfb xauth fonts-dejavu-core
  hydrogen-drumkits sox
)

# `setup.sh windows`: also what cross-building for Windows and testing under Wine need.
if [ "${1:-}" = windows ]; then
  packages+=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev wine wine64 xdotool imagemagick)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
