#!/usr/bin/env bash
# Installs what is missing, builds, and shows the demo ghost.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh >/dev/null
build/cli/trailscope-cli info samples/Demo_Loop.SEQ "$@"
