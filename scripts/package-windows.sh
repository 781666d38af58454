#!/usr/bin/env bash
# Makes build-windows/trailscope-cli-<version>-windows-x64.zip: trailscope-cli.exe and the
# README's command-line section as README.txt (CR LF, for Notepad), in one folder of that name.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-windows.sh

version=$(sed -n 's/^project(Trailscope VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "no version in CMakeLists.txt's project()" >&2; exit 1; }
name="trailscope-cli-$version-windows-x64"
stage="build-windows/package/$name"
rm -rf "build-windows/package" && mkdir -p "$stage"

x86_64-w64-mingw32-strip -o "$stage/trailscope-cli.exe" build-windows/cli/trailscope-cli.exe
# From "## Using the command line" to the next section; the examples call the program as
# installed, not from a build folder.
{
  echo "trailscope-cli $version for Windows x64"
  echo
  echo "Open a command prompt in this folder (or put it on your PATH) and run, for example:"
  echo
  echo "    trailscope-cli info C:\\Users\\you\\Ghosts\\LAP7.SEQ"
  echo "    trailscope-cli export C:\\Users\\you\\Ghosts\\*.SEQ --format dxf --output-dir out"
  echo
  echo "Wildcards (* and ?) in a ghost's file name are expanded by the program itself."
  echo
  sed -n '/^## Using the command line/,/^## /p' README.md | sed '$d' | sed 's|build/cli/trailscope-cli|trailscope-cli|g'
} | sed 's/$/\r/' >"$stage/README.txt"
for licence in LICENSE LICENSE.txt LICENCE COPYING; do
  [ -f "$licence" ] && cp "$licence" "$stage/$licence.txt"
done

zip="build-windows/$name.zip"
rm -f "$zip"
(cd build-windows/package && cmake -E tar cf "../$name.zip" --format=zip "$name")
echo "made $zip ($(du -k "$zip" | cut -f1) KiB)"
