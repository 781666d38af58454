#!/usr/bin/env bash
# The command line where memory runs short, as a user's limits (ulimit -v) or a small machine
# make it: long ghosts end with a message and status 74, leaving no output behind, and threads
# that cannot be had leave their work to the thread there is.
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
stdout_has() { grep -qF -- "$1" out.txt || fail "stdout lacks '$1'"; }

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
rm -f long.SEQ rival.SEQ # 108 MB that the next run makes again

# glibc gives a thread a stack of the stack limit: a limit beyond the address space makes every
# thread impossible, with memory enough for the work itself. The reference is also an other,
# whose every delta is 0.
space=3000000000 stack=4000000000
cp "$samples/Demo_Loop.SEQ" "$samples/Demo_Rival.SEQ" .
expect 0 $space $stack delta Demo_Loop.SEQ Demo_Rival.SEQ Demo_Loop.SEQ
stdout_has $'Other 2:   Demo_Loop.SEQ\n'
stdout_has $'  Other 2: nowhere\n'
expect 0 $space $stack corners Demo_Loop.SEQ Demo_Rival.SEQ Demo_Loop.SEQ
stdout_has 'Demo_Loop.SEQ: T1 (lap 1): brakes at the same place, as fast at the apex, even'
expect 0 $space $stack page Demo_Loop.SEQ Demo_Rival.SEQ Demo_Loop.SEQ --output -
stdout_has '</html>'

echo "$((failures == 0 ? 1 : 0)) passed, $failures failed"
[ "$failures" = 0 ]
