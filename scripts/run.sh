#!/usr/bin/env bash
# Installs what is missing, builds, and opens the window (the demo ghost is samples/Demo_Loop.SEQ).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
exec build/ui/trailscope "$@"
