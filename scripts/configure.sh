#!/usr/bin/env bash
# scripts/configure.sh FOLDER [CMAKE ARGUMENTS...]
# Configures FOLDER with Ninja when it has no configuration yet or when the arguments (or CC,
# CXX) differ from the last ones, which are kept in FOLDER/configure.args; silent otherwise.
# cmake's own lines go to FOLDER/configure.log and are shown when it fails or warns.
set -euo pipefail
cd "$(dirname "$0")/.."
folder=${1:?usage: scripts/configure.sh FOLDER [CMAKE ARGUMENTS...]}
shift
stamp="$folder/configure.args"
log="$folder/configure.log"
wanted=$(printf '%s\n' "CC=${CC-}" "CXX=${CXX-}" -G Ninja "$@")

if [ -f "$folder/CMakeCache.txt" ] && [ -f "$folder/build.ninja" ] && [ -f "$stamp" ] &&
   [ "$(cat "$stamp")" = "$wanted" ]; then
  exit 0
fi

# Over an old cache, --fresh: an option no longer given, or another compiler, would otherwise
# linger in the cache. Ninja still rebuilds only what the new flags change.
fresh=()
if [ -f "$folder/CMakeCache.txt" ]; then
  fresh=(--fresh)
  echo "configuring $folder/ again, its options changed ..."
else
  echo "configuring $folder/ ..."
fi
mkdir -p "$folder"
rm -f "$stamp"
if ! cmake "${fresh[@]}" -S . -B "$folder" -G Ninja "$@" >"$log" 2>&1; then
  cat "$log" >&2
  echo "configuring $folder/ failed (its log: $log)" >&2
  exit 1
fi
if grep -q '^CMake .*Warning' "$log"; then
  cat "$log" >&2
fi
printf '%s\n' "$wanted" >"$stamp"
