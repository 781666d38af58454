#!/usr/bin/env bash
# Makes the Windows zip and installer (scripts/package-windows.sh) and checks the installer
# under Wine in a throw-away prefix: install, start, uninstall (tests/windows/check_installer.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/package-windows.sh
version=$(sed -n 's/^project(Trailscope VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name="trailscope-$version-windows-x64"
bash tests/windows/check_installer.sh "build-windows/$name-setup.exe" "build-windows/package/$name" "$version"
