#!/usr/bin/env bash
# scripts/build-qt-windows.sh [CACHE]
# Builds Qt 6.4.2's base module for Windows x64 with Debian's MinGW-w64 and Debian's own Qt as
# the host tools, and packs it as CACHE/qt6-windows-6.4.2.tar.xz (CACHE: ~/.cache/trailscope by
# default), the tarball scripts/build-windows.sh takes from TRAILSCOPE_QT_WINDOWS. About an hour
# on two cores; a tarball already there is kept. Debian's source package, so a deb-src line for
# bookworm must be in /etc/apt/sources.list.d/. No Qt SVG, Network, SQL, OpenGL, D-Bus, printing
# or XML: the window needs none of them.
set -euo pipefail
cd "$(dirname "$0")/.."
cache=${1:-${XDG_CACHE_HOME:-$HOME/.cache}/trailscope}
version=6.4.2
tarball="$cache/qt6-windows-$version.tar.xz"
if [ -f "$tarball" ]; then
  echo "$tarball is there; remove it to build again"
  exit 0
fi
scripts/install-deps.sh qt6-base-dev qt6-base-dev-tools g++-mingw-w64-x86-64-posix ninja-build cmake dpkg-dev
mkdir -p "$cache/qt-build"
cd "$cache/qt-build"

[ -f qt6-base_$version+dfsg.orig.tar.xz ] || apt-get source --download-only qt6-base
rm -rf qtbase-everywhere-src-$version build prefix
tar xf qt6-base_$version+dfsg.orig.tar.xz
# Debian's source drops Qt's third-party WinTab header (wintab.h), which only the Windows
# platform plugin's legacy tablet path needs: that path is left out of the plugin alone.
(
  cd qtbase-everywhere-src-$version/src/plugins/platforms/windows
  sed -i 's/QT_CONFIG(tabletevent)/0/' qwindowspointerhandler.h qwindowspointerhandler.cpp qwindowscontext.cpp
  sed -i 's/CONDITION QT_FEATURE_tabletevent/CONDITION FALSE/' CMakeLists.txt ../direct2d/CMakeLists.txt
  # Qt 6.4.2's plugin asks for the dynamic OpenGL loader even with OpenGL off.
  sed -i 's/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/' qwindowswindow.cpp
)

cat >mingw.cmake <<'TOOLCHAIN'
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TOOLCHAIN

prefix="$PWD/prefix/qt6-windows"
cmake -S qtbase-everywhere-src-$version -B build -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/mingw.cmake" -DQT_HOST_PATH=/usr \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF \
  -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=ON \
  -DFEATURE_testlib=ON -DFEATURE_xml=OFF -DINPUT_freetype=qt -DINPUT_harfbuzz=qt \
  -DINPUT_libpng=qt -DINPUT_libjpeg=qt -DINPUT_pcre=qt -DFEATURE_system_zlib=OFF
cmake --build build --parallel "$(nproc)"
cmake --install build
# Qt's toolchain file loads the MinGW one beside the prefix, as in the shared tarball.
cp mingw.cmake "$prefix/mingw.cmake"
find "$prefix" -name '*.dll' -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
tar cJf "$tarball.part" -C prefix qt6-windows
mv "$tarball.part" "$tarball"
echo "made $tarball; build with: TRAILSCOPE_QT_WINDOWS=$tarball scripts/build-windows.sh"
