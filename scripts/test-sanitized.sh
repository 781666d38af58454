#!/usr/bin/env bash
# The whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer; any report fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/configure.sh build-asan -DTRAILSCOPE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_UNITY_BUILD=ON
scripts/compile.sh build-asan
export ASAN_OPTIONS="abort_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Not the key tests on an X server: Debian's libxkbcommon-x11 hands strndup a name from the X
# server that is not terminated within the bound, which the strict string checks report as
# ours. The same tests run offscreen here, and on the X server in scripts/test.sh.
ctest --test-dir build-asan --output-on-failure -j "$(nproc)" -E '_on_xcb$'
