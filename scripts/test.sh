#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the Linux build, then the Windows build
# (the command line, the window and their tests) under Wine. The Debian package, a release build
# of its own, is made and checked by scripts/test-package.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"

scripts/build-windows.sh
# The window's tests draw on an X display: a virtual one when there is none. Before Wine's first
# start, whose desktop process keeps the display it was started with.
if [ -z "${DISPLAY:-}" ]; then
  display_file=$(mktemp)
  Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp >"$display_file" 2>/dev/null &
  xvfb=$!
  trap 'kill "$xvfb" 2>/dev/null; rm -f "$display_file"' EXIT
  for _ in $(seq 50); do [ -s "$display_file" ] && break; sleep 0.1; done
  [ -s "$display_file" ] || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(head -n 1 "$display_file")"
fi
# A prefix of its own, made on the first run (about 10 s) and kept for the next.
export WINEPREFIX="$PWD/build-windows/wine-prefix" WINEDEBUG=-all
if [ ! -f "$WINEPREFIX/trailscope-ready" ]; then
  echo "setting up Wine in build-windows/wine-prefix/ ..."
  /usr/lib/wine/wine64 build-windows/bin/trailscope-cli.exe --version >/dev/null 2>&1
  # Arial, which the window asks for on Windows, is there as Liberation Sans, its metric twin.
  /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /d 'Liberation Sans' /f \
    >/dev/null 2>&1
  touch "$WINEPREFIX/trailscope-ready"
fi
ctest --test-dir build-windows --output-on-failure -j "$(nproc)"
