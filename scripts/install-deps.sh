#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, only when one is missing.
# Further packages may be named as arguments (the benchmarks do).
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libgl-dev       # Qt 6 Core, Gui, Widgets, Test
  libgtest-dev                 # GoogleTest
  fonts-liberation             # the window's font
  clang libclang-rt-14-dev     # the fuzzer
  python3 python3-ezdxf librecad librsvg2-bin libxml2-utils poppler-utils  # real readers of our formats
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
