#!/usr/bin/env bash
# What a user meets outside the files: names that are not UTF-8, a terminal, a full standard
# output, special files as ghosts and as targets. Usage: user_cases.sh CLI DATA_DIR WORK_DIR
set -uo pipefail
cli=$1 data=$2 work=$3
samples=$(cd "$data/../../samples" && pwd)
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# expect STATUS STDERR_PART COMMAND...: runs it, checks the exit status and a part of stderr.
expect() {
  local status=$1 part=$2
  shift 2
  timeout 20 "$@" >out.txt 2>err.txt
  local got=$?
  [ "$got" = "$status" ] || fail "$* exited $got, expected $status: $(cat err.txt)"
  [ -z "$part" ] || grep -qF -- "$part" err.txt || fail "$*: stderr lacks '$part': $(cat err.txt)"
}

# A file name that is not UTF-8 opens, and messages show it readably.
cp "$data/LAP7.SEQ" $'lat\xe9.SEQ'
expect 0 "" "$cli" info $'lat\xe9.SEQ'
grep -qF $'File : lat\xe9.SEQ' out.txt || fail "info does not name the file by its bytes"
expect 1 'absent\xE9.SEQ: Erreur lecture du fichier. Code : 1 (no such file)' "$cli" info $'absent\xe9.SEQ'
expect 0 "" "$cli" export $'lat\xe9.SEQ' --format csv
[ -f $'lat\xe9_Ann_Ght.csv' ] || fail "the export is not named after the ghost's bytes"

# The delta's picture names its ghosts as the text and the page do: UTF-8 as it is (written as
# references in the XML), other bytes shown as \xHH; never UTF-8 read again as Windows-1252.
cp "$samples/Demo_Loop.SEQ" 'Café_Zoë.SEQ'
cp "$samples/Demo_Rival.SEQ" $'riv\xe9.SEQ'
expect 0 "" "$cli" delta 'Café_Zoë.SEQ' $'riv\xe9.SEQ' --format svg --output names.svg
grep -qF '<title>Time delta: riv\xE9.SEQ against Caf&#233;_Zo&#235;.SEQ</title>' names.svg ||
  fail "the delta's SVG title misnames its ghosts: $(grep -m1 '<title>' names.svg)"
grep -qF '&#195;' names.svg && fail "the delta's SVG reads UTF-8 names as Windows-1252"

# On a terminal, control characters in names are shown, not obeyed; in a file they stay bytes.
if command -v script >/dev/null; then
  script -qec "$cli info $data/ODD.SEQ" /dev/null >tty.txt
  grep -qF 'Pilot Name : A\x1B[2J\x0DB' tty.txt || fail "the terminal does not show the pilot's name readably"
  grep -q $'\x1b\\[2J' tty.txt && fail "an escape sequence reached the terminal"
fi
"$cli" info "$data/ODD.SEQ" | grep -qF $'A\x1b[2J\rB' || fail "a pipe does not get the name's bytes"

# Standard output that fails is reported by every command, and ends it at once: a delta of
# millions of fine steps stops at its first chunk.
for command in "info $data/LAP7.SEQ" "info $data/LAP7.SEQ --json" "report $data/LAP7.SEQ" \
  "compare $data/LAP7.SEQ $data/RIVAL.SEQ" "compare $data/LAP7.SEQ $data/RIVAL.SEQ --json" \
  "export $data/LAP7.SEQ --output -" "--help" "--version" "export --help" \
  "delta $samples/Demo_Loop.SEQ $samples/Demo_Rival.SEQ --format csv --step 0.001" \
  "corners $samples/Demo_Loop.SEQ $samples/Demo_Rival.SEQ --format json" \
  "channels $samples/Demo_Loop.SEQ --step 0.001"; do
  # shellcheck disable=SC2086
  timeout 20 "$cli" $command >/dev/full 2>err.txt
  status=$?
  [ "$status" = 74 ] || fail "$command >/dev/full exited $status"
  grep -qF "cannot write to standard output: No space left on device" err.txt || fail "$command >/dev/full: $(cat err.txt)"
done

# info --json writes each ghost of a batch as it is read: the error of a missing ghost stands
# between the two others, and the array around them stays whole.
"$cli" info "$data/LAP7.SEQ" absent.SEQ "$data/RIVAL.SEQ" --json >both.txt 2>&1
first=$(grep -n '"pilot": "Ann"' both.txt | cut -d: -f1)
missing=$(grep -n 'absent.SEQ: Erreur lecture' both.txt | cut -d: -f1)
second=$(grep -n '"pilot": "Bob"' both.txt | cut -d: -f1)
[ -n "$first" ] && [ -n "$missing" ] && [ -n "$second" ] && [ "$first" -lt "$missing" ] &&
  [ "$missing" -lt "$second" ] || fail "info --json did not write each ghost as it came: $(cat both.txt)"
"$cli" info "$data/LAP7.SEQ" absent.SEQ "$data/RIVAL.SEQ" --json >array.json 2>/dev/null
python3 -c 'import json, sys; assert len(json.load(open(sys.argv[1]))) == 2' array.json ||
  fail "info --json around a missing ghost is no array of two: $(cat array.json)"

# Special files are no ghosts, and reading one never blocks.
ln -s /dev/zero zero.SEQ
expect 74 'Cannot open file "zero.SEQ": not a regular file (a character device)' "$cli" info zero.SEQ
mkfifo pipe.SEQ
expect 74 'Cannot open file "pipe.SEQ": not a regular file (a FIFO)' "$cli" report pipe.SEQ

# A target that is not a regular file is written in place, never replaced.
mkfifo target.Scr
cat target.Scr >from-fifo.Scr &
reader=$!
expect 0 "" "$cli" export "$data/LAP7.SEQ" --output target.Scr
wait "$reader"
[ -p target.Scr ] || fail "the FIFO was replaced"
cmp -s from-fifo.Scr "$data/LAP7~one.Scr" || fail "the FIFO's reader did not get the script"

# A read-only target is refused and kept, a replaced one keeps its permission bits.
echo old >locked.Scr && chmod 444 locked.Scr
expect 74 'Cannot save file "locked.Scr": Permission denied' "$cli" export "$data/LAP7.SEQ" --output locked.Scr
[ "$(cat locked.Scr)" = old ] || fail "the read-only file changed"
echo old >shared.Scr && chmod 640 shared.Scr
expect 0 "" "$cli" export "$data/LAP7.SEQ" --output shared.Scr
[ "$(stat -c %a shared.Scr)" = 640 ] || fail "the replaced file lost its permission bits"

# Links: one to the ghost itself is refused, as a hard link is, by every command that writes a
# file; one to nothing is not replaced.
cp "$data/LAP7.SEQ" own.SEQ && ln -s own.SEQ soft.Scr && ln own.SEQ hard.Scr
for link in soft.Scr hard.Scr; do
  expect 74 "\"own.SEQ\" and \"$link\" are the same file; not written" "$cli" export own.SEQ --output $link
  expect 74 "\"own.SEQ\" and \"$link\" are the same file; not written" "$cli" delta "$data/RIVAL.SEQ" own.SEQ --output $link
done
cmp -s own.SEQ "$data/LAP7.SEQ" || fail "the ghost was written over"
ln -s nowhere.Scr dangling.Scr
expect 74 'Cannot save file "dangling.Scr": not writing through dangling symlink' "$cli" export own.SEQ --output dangling.Scr
[ -L dangling.Scr ] && [ ! -e nowhere.Scr ] || fail "the dangling link was replaced or written through"

echo "$((failures == 0 ? 1 : 0)) passed, $failures failed"
[ "$failures" = 0 ]
