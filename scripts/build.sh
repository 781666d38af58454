#!/usr/bin/env bash
# Installs what is missing, configures build/ when needed and builds it incrementally.
# Each step says what it does and is silent when there is nothing to do.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Optimised as a release, without debug information, which took two fifths of the compile time
# and most of the link's; the README's own configure line (RelWithDebInfo, the default) keeps it.
scripts/configure.sh build -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG"
scripts/compile.sh build
