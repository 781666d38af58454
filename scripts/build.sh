#!/usr/bin/env bash
# Configures build/ when it is new or its options changed, and builds it incrementally.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/configure.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
