#!/usr/bin/env bash
# Builds the libFuzzer target with clang and runs it for a bounded time (seconds, default 60),
# seeded from our ghost generator and the corpus kept in tests/fuzz/corpus. A crash fails the
# run and prints the input that caused it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
scripts/install-deps.sh
CXX=clang++ scripts/configure.sh build-fuzz -DTRAILSCOPE_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Only what the fuzzing runs: the fuzzer and the seeds' maker.
cmake --build build-fuzz --target ghost_fuzz make-ghost

work=build-fuzz/corpus
mkdir -p "$work"
build-fuzz/tools/make-ghost seeds "$work"
rm -f build-fuzz/crash-* build-fuzz/leak-* build-fuzz/timeout-* build-fuzz/oom-*
status=0
build-fuzz/tests/fuzz/ghost_fuzz -max_total_time="$seconds" -max_len=4096 -timeout=20 \
  -artifact_prefix=build-fuzz/ -print_final_stats=1 "$work" tests/fuzz/corpus || status=$?
for input in build-fuzz/crash-* build-fuzz/leak-* build-fuzz/timeout-* build-fuzz/oom-*; do
  [ -e "$input" ] || continue
  echo "=== fuzzer input that failed: $input ($(stat -c %s "$input") bytes), base64:"
  base64 "$input"
  status=1
done
exit "$status"
