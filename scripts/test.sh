#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the Linux build, then the command line
# and the core's tests built for Windows and run under Wine. The Debian package, a release build
# of its own, is made and checked by scripts/test-package.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"

scripts/build-windows.sh
# A prefix of its own, made on the first run (about 10 s) and kept for the next.
export WINEPREFIX="$PWD/build-windows/wine-prefix" WINEDEBUG=-all
if [ ! -d "$WINEPREFIX" ]; then
  echo "setting up Wine in build-windows/wine-prefix/ ..."
  /usr/lib/wine/wine64 build-windows/cli/trailscope-cli.exe --version >/dev/null 2>&1
fi
ctest --test-dir build-windows --output-on-failure -j "$(nproc)"
