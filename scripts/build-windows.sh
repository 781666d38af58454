#!/usr/bin/env bash
# Installs what is missing, configures build-windows/ for Windows x64 (MinGW-w64, no Qt) when
# needed and builds the core, trailscope-cli.exe and the core's tests incrementally.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# -O2 as on Linux: -O3 takes a fifth longer to compile.
scripts/configure.sh build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
  "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG"
scripts/compile.sh build-windows
