#!/usr/bin/env bash
# Makes the Debian package (scripts/package-deb.sh, a release build of its own) and checks it:
# its contents, lintian, its manual pages against the packaged programs' help, an install and a
# removal in a throw-away root. Apart from scripts/test.sh, whose build it does not need again.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
scripts/package-deb.sh
TRAILSCOPE_DEB="$PWD/$(ls build-deb/trailscope_*.deb)" ctest --test-dir build --output-on-failure -L package
