#!/usr/bin/env bash
# Line coverage of core/, ghost/ and export/ reached by the fuzzer in a bounded run (seconds,
# default 60): the same target built with clang's source coverage into build-fuzz-cov/, run from
# the generator's seeds alone so that earlier runs' corpora do not count.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
scripts/install-deps.sh llvm-14
build=build-fuzz-cov
[ -f "$build/CMakeCache.txt" ] ||
  CXX=clang++ cmake -S . -B "$build" -G Ninja -DTRAILSCOPE_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping" \
    -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate"
cmake --build "$build"

rm -rf "$build/corpus" "$build"/*.profraw
mkdir -p "$build/corpus"
LLVM_PROFILE_FILE=/dev/null "$build/tools/make-ghost" seeds "$build/corpus"
LLVM_PROFILE_FILE="$build/fuzz.profraw" "$build/tests/fuzz/ghost_fuzz" -max_total_time="$seconds" \
  -max_len=4096 -timeout=20 -artifact_prefix="$build/" -print_final_stats=1 "$build/corpus" tests/fuzz/corpus || true
llvm-profdata-14 merge -sparse "$build/fuzz.profraw" -o "$build/fuzz.profdata"
llvm-cov-14 report "$build/tests/fuzz/ghost_fuzz" -instr-profile="$build/fuzz.profdata" \
  core ghost export
