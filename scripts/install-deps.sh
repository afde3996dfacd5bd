#!/usr/bin/env bash
# Installs the Debian packages that building, testing, running, packaging and fuzzing Velmora need
# (nlohmann-json3-dev: the project files' JSON; dpkg-dev and file: CPack asks dpkg-shlibdeps
# which libraries the .deb depends on; clang and libclang-rt-14-dev: the fuzz targets' compiler
# and libFuzzer; clang-format-14: the formatter whose output CI checks; libcgal-dev with libgmp-dev
# and libmpfr-dev: the triangulation of scattered probe points; xvfb, xauth and Mesa's drivers: the
# toolpath view's OpenGL tests and benchmark run under xvfb-run where there is no display). Does
# nothing when every one of them is already there; uses sudo when not run as root.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config time
  qt6-base-dev libqt6opengl6-dev qt6-charts-dev qt6-qpa-plugins fonts-dejavu-core
  libcli11-dev libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  libcgal-dev libgmp-dev libmpfr-dev
  dpkg-dev file
  clang libclang-rt-14-dev clang-format-14
  xvfb xauth libgl1-mesa-dri
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
