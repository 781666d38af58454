#!/usr/bin/env bash
# Installs what is missing, configures build-windows/ for Windows x64 (MinGW-w64, no Qt) when
# needed and builds the core, trailscope-cli.exe and the core's tests incrementally.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# SQLite for the ghost library, from its source (Windows has no package of it); without it the
# command line goes without the library, as the fetch says.
sqlite=()
if scripts/fetch-sqlite.sh build-windows/sqlite; then
  sqlite=("-DTRAILSCOPE_SQLITE_SOURCE=$PWD/build-windows/sqlite")
fi
# -O2 as on Linux: -O3 takes a fifth longer to compile. A unity build, as scripts/build.sh.
scripts/configure.sh build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
  "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DCMAKE_UNITY_BUILD=ON "${sqlite[@]}"
scripts/compile.sh build-windows
