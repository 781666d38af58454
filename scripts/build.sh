#!/usr/bin/env bash
# Installs what is missing, configures build/ when needed and builds it incrementally.
# Each step says what it does and is silent when there is nothing to do.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/configure.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
scripts/compile.sh build
