#!/usr/bin/env bash
# Installs what is missing, configures build/ when needed and builds it incrementally.
# Each step says what it does and is silent when there is nothing to do.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Optimised as a release, without debug information, which took two fifths of the compile time
# and most of the link's; the README's own configure line (RelWithDebInfo, the default) keeps it.
# A unity build (eight files compiled as one) halves the compile time from a clean tree; the
# README's configure line leaves it off, since there a change compiles its own file alone.
scripts/configure.sh build -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DCMAKE_UNITY_BUILD=ON
scripts/compile.sh build
