#!/usr/bin/env bash
# The command line where memory runs short, as a user's limits (ulimit -v) or a small machine
# make it: long ghosts end with a message and status 74, leaving no output behind.
#   out_of_memory.sh CLI MAKE_GHOST SAMPLES_DIR WORK_DIR
set -uo pipefail
cli=$1 make_ghost=$2 samples=$3 work=$4
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# expect STATUS ADDRESS_SPACE STACK COMMAND...: runs the program under those limits (bytes),
# checks its exit status; its output is left in out.txt and err.txt.
expect() {
  local status=$1 space=$2 stack=$3
  shift 3
  timeout 60 prlimit --as="$space" --stack="$stack" -- "$cli" "$@" >out.txt 2>err.txt
  local got=$?
  [ "$got" = "$status" ] || fail "$* exited $got, expected $status: $(head -c 500 err.txt)"
}
stderr_has() { grep -qF -- "$1" err.txt || fail "stderr lacks '$1': $(head -c 500 err.txt)"; }

# Two ghosts of 880,000 records, which need more than 100 MB for a delta, a corner table or a
# page; the program itself starts in far less.
"$make_ghost" large 880000 long.SEQ &
maker=$!
"$make_ghost" large-rival 880000 rival.SEQ && wait $maker || exit 1
# The stack limit is Debian's default, which glibc also gives each thread.
space=100000000 stack=8388608
echo old >page.html
expect 74 $space $stack page long.SEQ rival.SEQ --output page.html
stderr_has 'trailscope-cli: page of "long.SEQ" and "rival.SEQ": not enough memory'
[ "$(cat page.html)" = old ] || fail "the page that was there changed"
expect 74 $space $stack corners long.SEQ rival.SEQ rival.SEQ --format csv --output corners.csv
stderr_has 'trailscope-cli: corners of "long.SEQ", "rival.SEQ" and "rival.SEQ": not enough memory'
expect 74 $space $stack delta long.SEQ rival.SEQ rival.SEQ --format csv --output delta.csv
stderr_has 'trailscope-cli: delta of "long.SEQ", "rival.SEQ" and "rival.SEQ": not enough memory'
# One ghost's channels take less: 20 MB is too little for its line alone.
expect 74 20000000 $stack channels long.SEQ --output channels.csv
stderr_has 'trailscope-cli: channels of "long.SEQ": not enough memory'
left=$(ls -A | grep -vxE 'long.SEQ|rival.SEQ|page.html|out.txt|err.txt')
[ -z "$left" ] || fail "left behind: $left"

echo "$((failures == 0 ? 1 : 0)) passed, $failures failed"
[ "$failures" = 0 ]
