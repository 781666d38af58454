#!/usr/bin/env bash
# scripts/compile.sh FOLDER
# Builds a configured FOLDER. Prints nothing when it is up to date; otherwise ninja's progress,
# one rewritten line on a terminal and a plain line a step elsewhere, and every message.
set -euo pipefail
cd "$(dirname "$0")/.."
folder=${1:?usage: scripts/compile.sh FOLDER}

tty=false
[ -t 1 ] && tty=true
cols=$(tput cols 2>/dev/null || echo 80)
[ "$cols" -gt 1 ] || cols=80

# Ninja no longer sees a terminal through the pipe, so the rewritten line is drawn here.
show() {
  local line open=false
  while IFS= read -r line || [ -n "$line" ]; do
    case $line in
      # What ninja says on every run, work or not (the project globs its sources).
      "ninja: no work to do." | "building ("*") Re-checking globbed directories..."*) ;;
      # cmake regenerating after a CMakeLists.txt change; its warnings still show.
      "-- "*) ;;
      "building ("*)
        if $tty; then
          printf '\r\033[K%s' "${line:0:cols-1}"
          open=true
        else
          printf '%s\n' "$line"
        fi
        ;;
      *)
        if $open; then printf '\n'; open=false; fi
        printf '%s\n' "$line"
        ;;
    esac
  done
  if $open; then printf '\n'; fi
}

NINJA_STATUS="building (%f/%t) " cmake --build "$folder" 2>&1 | show
