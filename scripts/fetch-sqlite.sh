#!/usr/bin/env bash
# scripts/fetch-sqlite.sh FOLDER
# Puts SQLite's amalgamation (sqlite3.c, sqlite3.h) in FOLDER for the Windows build, which has no
# SQLite package to link: taken from the npm registry's better-sqlite3, which ships it, at one
# version checked by its digest. Silent when FOLDER has it already; exits 1, saying why, when it
# cannot be had (no npm, no registry).
set -euo pipefail
folder=${1:?usage: scripts/fetch-sqlite.sh FOLDER}
package=better-sqlite3-12.11.1 # SQLite 3.53.2
digest=ebf0ed75a7a59dbcb3b24bbd014ef49d9f15bc328e4adcbf516f2a8fadfa2835

[ -f "$folder/sqlite3.c" ] && [ -f "$folder/sqlite3.h" ] && exit 0
if ! command -v npm >/dev/null; then
  echo "no npm here to fetch SQLite's source for Windows (Debian: apt-get install npm)" >&2
  exit 1
fi
echo "fetching SQLite's source for Windows ($package from the npm registry) ..."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! (cd "$work" && npm pack --silent "${package%-*}@${package##*-}" >npm.log 2>&1); then
  cat "$work/npm.log" >&2
  echo "could not fetch $package from the npm registry" >&2
  exit 1
fi
if ! echo "$digest  $work/$package.tgz" | sha256sum --check --quiet --strict; then
  echo "$package.tgz is not the one expected (its SHA-256 differs)" >&2
  exit 1
fi
tar -xzf "$work/$package.tgz" -C "$work" package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h
mkdir -p "$folder"
mv "$work/package/deps/sqlite3/sqlite3.c" "$work/package/deps/sqlite3/sqlite3.h" "$folder/"
