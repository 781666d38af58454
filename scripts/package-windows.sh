#!/usr/bin/env bash
# Makes, in build-windows/, trailscope-<version>-windows-x64.zip: one folder of that name with
# trailscope.exe (the window), trailscope-cli.exe, the Qt and MinGW DLLs the window loads with
# its platforms/, styles/ and imageformats/ (JPEG) plugins, and README.txt (CR LF, for Notepad); and
# trailscope-<version>-windows-x64-setup.exe, the installer of the same files
# (windows/trailscope.nsi). trailscope-cli.exe needs no DLL and runs alone too.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-windows.sh

version=$(sed -n 's/^project(Trailscope VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "no version in CMakeLists.txt's project()" >&2; exit 1; }
name="trailscope-$version-windows-x64"
stage="build-windows/package/$name"
rm -rf "build-windows/package" && mkdir -p "$stage"

for program in trailscope trailscope-cli; do
  x86_64-w64-mingw32-strip -o "$stage/$program.exe" "build-windows/bin/$program.exe"
done
# What the window loads, as the build lists it; stripped, since MinGW's runtime DLLs are not.
while IFS= read -r file; do
  [ -n "$file" ] || continue
  mkdir -p "$(dirname "$stage/$file")"
  x86_64-w64-mingw32-strip --strip-unneeded -o "$stage/$file" "build-windows/bin/$file"
done <build-windows/windows/runtime.txt

# From "## Using the command line" to the next section; the examples call the program as
# installed, not from a build folder.
{
  echo "Trailscope $version for Windows x64"
  echo
  echo "trailscope.exe is the window: start it, or drop a ghost (.SEQ or .GHT) on it. The"
  echo "installer makes Explorer open ghosts with it; from this zip, use \"Open with\"."
  echo "It keeps its recent ghosts and last folder in the registry"
  echo "(HKEY_CURRENT_USER\\Software\\trailscope). It saves pictures as PNG or JPEG; for SVG,"
  echo "trailscope-cli export --format svg draws the track."
  echo
  echo "trailscope-cli.exe is the command line, and runs without the DLLs beside it. Open a"
  echo "command prompt in this folder (or put it on your PATH) and run, for example:"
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

# The installer installs each file of the zip by name and its uninstaller removes them so.
files="build-windows/package/files.nsh"
unfiles="build-windows/package/unfiles.nsh"
: >"$files" && : >"$unfiles"
(cd "$stage" && find . -type f | sed 's|^\./||' | sort) | while IFS= read -r file; do
  windows=${file//\//\\}
  folder=$(dirname "$file")
  if [ "$folder" = . ]; then
    echo "SetOutPath \"\$INSTDIR\"" >>"$files"
  else
    echo "SetOutPath \"\$INSTDIR\\${folder//\//\\}\"" >>"$files"
  fi
  echo "File \"$PWD/$stage/$file\"" >>"$files"
  echo "Delete \"\$INSTDIR\\$windows\"" >>"$unfiles"
done
echo "SetOutPath \"\$INSTDIR\"" >>"$files"
# Subfolders go when empty, deepest first.
(cd "$stage" && find . -mindepth 1 -type d | sed 's|^\./||' | sort -r) | while IFS= read -r folder; do
  echo "RMDir \"\$INSTDIR\\${folder//\//\\}\"" >>"$unfiles"
done
setup="build-windows/$name-setup.exe"
makensis -V2 -DVERSION="$version" -DICON="$PWD/build-windows/windows/trailscope.ico" -DFILES="$PWD/$files" \
  -DUNFILES="$PWD/$unfiles" -DOUT="$PWD/$setup" windows/trailscope.nsi
echo "made $setup ($(du -k "$setup" | cut -f1) KiB)"
