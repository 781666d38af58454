#!/usr/bin/env bash
# Fails when a C++ source differs from what .clang-format makes of it; names the files.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh clang-format
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
