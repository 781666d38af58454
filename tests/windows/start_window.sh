#!/usr/bin/env bash
# tests/windows/start_window.sh WINE TRAILSCOPE_EXE GHOST WORKDIR
# trailscope.exe started as Explorer starts it for a ghost dropped on it, under Wine on the X
# display given: its window shows, the ghost (named beyond any ANSI code page) opens, and a
# picture of the screen is left in WORKDIR/window.png for a person to look at.
set -euo pipefail
wine=$1 exe=$2 ghost=$3 work=$4
rm -rf "$work" && mkdir -p "$work"
named="$work/Été ☃ 東京.SEQ"
cp "$ghost" "$named"
fail() { echo "start_window: $*" >&2; exit 1; }
# Only what the program itself stores is looked at: none of an earlier run.
"$wine" reg delete 'HKCU\Software\trailscope' /f >/dev/null 2>&1 || true

started=$(date +%s%N)
LC_CTYPE=C.UTF-8 QT_QPA_PLATFORM=windows "$wine" "$exe" "$named" >"$work/out.txt" 2>&1 &
program=$!
trap 'kill "$program" 2>/dev/null || true' EXIT
shown=""
for _ in $(seq 300); do
  if xwininfo -root -tree 2>/dev/null | grep -q '"Trailscope - '; then
    shown=$(( ($(date +%s%N) - started) / 1000000 ))
    break
  fi
  kill -0 "$program" 2>/dev/null || fail "trailscope.exe ended before its window showed: $(cat "$work/out.txt")"
  sleep 0.1
done
[ -n "$shown" ] || fail "no window within 30 s"
echo "the window showed $shown ms after the start"

# The ghost is open once the window remembers it.
opened=""
for _ in $(seq 100); do
  if "$wine" reg query 'HKCU\Software\trailscope\trailscope\window' 2>/dev/null | grep -q recent_ghosts; then
    opened=yes
    break
  fi
  sleep 0.2
done
[ -n "$opened" ] || fail "the ghost given did not open"
sleep 1 # the window drawn with it
xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$work/window.png"
echo "the screen: $work/window.png"
