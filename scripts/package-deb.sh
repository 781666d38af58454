#!/usr/bin/env bash
# Makes build-deb/trailscope_<version>_<arch>.deb: both programs built for release with Debian's
# hardening flags, the desktop entry, the ghost type, the icon, the manual pages and the shell
# completions; its dependencies worked out from the binaries (CPack's DEB generator with
# dpkg-shlibdeps). The version is project()'s in CMakeLists.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
started=$SECONDS

# Debian's flags with all its hardening, and its -O2 rather than CMake's -O3 for a release;
# without the debug information that the package strips anyway.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags() { dpkg-buildflags --get "$1" | sed 's/\(^\| \)-g\( \|$\)/ /'; }
cxxflags="$(flags CPPFLAGS) $(flags CXXFLAGS)"
scripts/configure.sh build-deb -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
  -DCMAKE_INSTALL_PREFIX=/usr -DTRAILSCOPE_BUILD_TESTS=OFF -DCMAKE_UNITY_BUILD=ON "-DCMAKE_CXX_FLAGS=$cxxflags" \
  "-DCMAKE_EXE_LINKER_FLAGS=$(flags LDFLAGS)"
scripts/compile.sh build-deb

version=$(sed -n 's/^project(Trailscope VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb="build-deb/trailscope_${version}_$(dpkg --print-architecture).deb"
rm -f build-deb/trailscope_*.deb
log=build-deb/cpack.log
if ! (cd build-deb && cpack -G DEB) >"$log" 2>&1; then
  cat "$log" >&2
  echo "cpack failed (its log: $log)" >&2
  exit 1
fi
[ -f "$deb" ] || { cat "$log" >&2; echo "cpack made no $deb" >&2; exit 1; }
echo "made $deb ($(du -k "$deb" | cut -f1) KiB) in $((SECONDS - started)) s"
