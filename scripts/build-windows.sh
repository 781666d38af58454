#!/usr/bin/env bash
# Installs what is missing, configures build-windows/ for Windows x64 (MinGW-w64) when needed and
# builds trailscope.exe, trailscope-cli.exe and their tests incrementally. The window needs a Qt
# built for MinGW: the tarball TRAILSCOPE_QT_WINDOWS names, by default the one in ../shared beside
# this checkout (scripts/build-qt-windows.sh makes one), unpacked into build-windows/ once.
# TRAILSCOPE_CCACHE=1 compiles through ccache.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

tarball=${TRAILSCOPE_QT_WINDOWS:-../shared/qt6-windows-6.4.2.tar.xz}
if [ ! -f "$tarball" ]; then
  echo "no Qt for Windows at $tarball: set TRAILSCOPE_QT_WINDOWS to the tarball" \
       "(scripts/build-qt-windows.sh makes one)" >&2
  exit 1
fi
qt="$PWD/build-windows/qt6-windows"
# Unpacked again only when the tarball is another (its name, size or time changed).
wanted="$(cd "$(dirname "$tarball")" && pwd)/$(basename "$tarball") $(stat -c '%s %Y' "$tarball")"
if [ "$(cat "$qt/unpacked-from" 2>/dev/null)" != "$wanted" ]; then
  echo "unpacking Qt for Windows from $tarball ..."
  rm -rf "$qt" && mkdir -p build-windows
  tar xf "$tarball" -C build-windows
  [ -f "$qt/lib/cmake/Qt6/qt.toolchain.cmake" ] || { echo "$tarball holds no qt6-windows/ folder" >&2; exit 1; }
  printf '%s\n' "$wanted" >"$qt/unpacked-from"
fi

# SQLite for the ghost library, from its source: Windows has no package of it.
scripts/fetch-sqlite.sh build-windows/sqlite

launcher=()
[ "${TRAILSCOPE_CCACHE:-}" = 1 ] && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
# -O2 as on Linux: -O3 takes a fifth longer to compile. Qt's toolchain file loads ours. A unity
# build, as scripts/build.sh.
scripts/configure.sh build-windows -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" -DQT_HOST_PATH=/usr \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake -DTRAILSCOPE_WINDOW=ON \
  -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DCMAKE_UNITY_BUILD=ON \
  "-DTRAILSCOPE_SQLITE_SOURCE=$PWD/build-windows/sqlite" "${launcher[@]}"
scripts/compile.sh build-windows
