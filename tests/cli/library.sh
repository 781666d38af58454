#!/usr/bin/env bash
# The ghost library as a player uses it: scan a folder with broken entries, list the tracks, rank
# one, name it, mark the player's ghosts, compare a ghost with the top of its track; and the file
# under a kill in the middle of a scan, two scans at once and damage.
# Usage: library.sh CLI MAKE_GHOST WORK_DIR
set -uo pipefail
cli=$1 make_ghost=$2 work=$3
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# expect STATUS STDERR_PART COMMAND...: runs it, checks the exit status and a part of stderr.
expect() {
  local status=$1 part=$2
  shift 2
  timeout 60 "$@" >out.txt 2>err.txt
  local got=$?
  [ "$got" = "$status" ] || fail "$* exited $got, expected $status: $(cat err.txt)"
  [ -z "$part" ] || grep -qF -- "$part" err.txt || fail "$*: stderr lacks '$part': $(cat err.txt)"
}
# json EXPRESSION: the Python expression over out.txt's JSON (as j) holds.
json() {
  python3 -c "import json,sys; j=json.load(open('out.txt')); sys.exit(0 if ($1) else 1)" ||
    fail "JSON: $1 does not hold: $(head -c 600 out.txt)"
}

mkdir -p ghosts/rivals ghosts/Named.SEQ
"$make_ghost" demo ghosts/Demo.SEQ
"$make_ghost" demo-rival ghosts/rivals/rival.ght
"$make_ghost" demo-third ghosts/rivals/third.seq
"$make_ghost" demo-fourth ghosts/rivals/fourth.SEQ
"$make_ghost" delta one_corner_slower ghosts/oval1.SEQ ghosts/oval2.SEQ
head -c 200 ghosts/Demo.SEQ >ghosts/cut.SEQ
ln -s nowhere.SEQ ghosts/gone.SEQ
lib=(--library "$work/player/library.sqlite")

# A scan names what it skips and why, goes on, and its status says so.
expect 1 'skipped "'"$work"'/ghosts/Named.SEQ": a folder, not a ghost file' "$cli" library scan ghosts "${lib[@]}"
grep -qF "cut.SEQ\": too short to be a ghost: 200 bytes" err.txt || fail "the short ghost is not named: $(cat err.txt)"
grep -qF "gone.SEQ\": a link to nothing" err.txt || fail "the dangling link is not named: $(cat err.txt)"
grep -qF "6 added, 0 changed, 0 unchanged, 0 removed, 3 skipped" out.txt || fail "scan: $(cat out.txt)"

expect 0 "" "$cli" library tracks --format json "${lib[@]}"
json 'len(j["tracks"]) == 2 and sorted(t["ghosts"] for t in j["tracks"]) == [2, 4]'
json 'all(set(t) == {"track", "name", "ghosts", "length", "laps", "best"} and set(t["best"]) == {"ghost", "race_time"} for t in j["tracks"])'
json 'j["tracks"][0]["name"] == "%d units, 3 laps" % round(j["tracks"][0]["length"])'

# The demo's track by one of its ghosts, by race and by sector 2 (the rival is best there).
expect 0 "" "$cli" library ranking ghosts/Demo.SEQ --format json "${lib[@]}"
json 'set(j) == {"track", "ghosts", "best_sectors", "ideal_lap"} and len(j["ghosts"]) == 4'
json 'all(set(g) == {"ghost", "pilot", "car", "race_time", "best_lap", "laps", "sectors"} for g in j["ghosts"])'
json '[g["race_time"] for g in j["ghosts"]] == sorted(g["race_time"] for g in j["ghosts"])'
json 'abs(j["ideal_lap"] - sum(b["time"] for b in j["best_sectors"])) < 1e-4'
json 'all(b["time"] == min(s[b["sector"] - 1] for g in j["ghosts"] for s in g["sectors"] if s[b["sector"] - 1]) for b in j["best_sectors"])'
expect 0 "" "$cli" library ranking 1 --by s2 --format json "${lib[@]}"
json '[min(x for x in (s[1] for s in g["sectors"]) if x) for g in j["ghosts"]] == sorted(min(x for x in (s[1] for s in g["sectors"]) if x) for g in j["ghosts"])'
expect 64 "--by takes race, lap or a sector s1 to s4" "$cli" library ranking 1 --by s5 "${lib[@]}"
expect 1 "neither a ghost in the library nor a track" "$cli" library ranking ghosts/cut.SEQ "${lib[@]}"

# A name of the player's, kept over a rescan; their own ghosts marked.
expect 0 "" "$cli" library rename ghosts/Demo.SEQ "Demo circuit" "${lib[@]}"
expect 1 "" "$cli" library scan ghosts "${lib[@]}"
expect 0 "" "$cli" library me Bob "${lib[@]}"
expect 0 "" "$cli" library ranking "Demo circuit" "${lib[@]}"
grep -q '^Track 1: Demo circuit, 4 ghosts' out.txt || fail "the track's name is lost: $(head -1 out.txt)"
grep -q '^\* *[0-9].*Bob ' out.txt || fail "the player's own ghost is not marked: $(cat out.txt)"
grep -q '^\* *[0-9].*Ann ' out.txt && fail "another pilot's ghost is marked as the player's"

# The ranking as a page to share: well-formed, the names escaped, the best of each sector and the
# player's own ghosts marked, and no folder of the player's in it.
expect 0 "" "$cli" library rename "Demo circuit" 'Harbour <&> "loop"' "${lib[@]}"
expect 0 "" "$cli" library ranking ghosts/Demo.SEQ --by s2 --format html "${lib[@]}"
mv out.txt ranking.html
xmllint --noout ranking.html 2>lint.txt || fail "the ranking page is not well-formed: $(cat lint.txt)"
grep -qF '<h1>Harbour &lt;&amp;&gt; &quot;loop&quot;</h1>' ranking.html || fail "the track's name is not escaped"
grep -qF "$work" ranking.html && fail "the page tells where the player keeps the ghosts"
grep -qi '<script' ranking.html && fail "the page needs a script"
python3 - ranking.html <<'PY' || fail "the ranking page's table: $(cat ranking.html)"
import re, sys, xml.etree.ElementTree as ET
page = ET.parse(sys.argv[1]).getroot()
rows = page.findall("./body/table/tbody/tr")
head = [th.text for th in page.findall("./body/table/thead/tr/th")]
assert head == ["#", "Pilot", "Car", "Race", "Best lap", "S1", "S2", "S3", "Ghost"], head
assert len(rows) == 4
cells = [[td for td in row] for row in rows]
def seconds(text):  # 01' 02" 34
    m, s, h = (int(x) for x in re.findall(r"\d+", text))
    return m * 60 + s + h / 100
s2 = [seconds(c[6].text) for c in cells]
assert s2 == sorted(s2), s2  # ranked by sector 2, as asked
for column in (5, 6, 7):
    best = min(seconds(c[column].text) for c in cells)
    marked = [seconds(c[column].text) for c in cells if "best" in c[column].get("class", "")]
    assert marked and all(t == best for t in marked), (column, marked, best)
mine = [c[1].text for c, row in zip(cells, rows) if row.get("class") == "me"]
assert mine == ["Bob"], mine
assert all("/" not in c[8].text for c in cells)
PY
expect 64 "--format html is for library ranking" "$cli" library tracks --format html "${lib[@]}"

# Me against the top N: the fastest others of its track, itself left out, eight at most.
expect 0 "" "$cli" delta ghosts/rivals/fourth.SEQ --top 2 "${lib[@]}"
[ "$(grep -c '^Other [0-9]:' out.txt)" = 2 ] || fail "--top 2 does not compare two others: $(head -5 out.txt)"
grep -q '^Other.*fourth' out.txt && fail "--top compares the ghost with itself"
expect 0 "the 8 fastest are compared" "$cli" corners ghosts/rivals/fourth.SEQ --top 20 "${lib[@]}"
expect 0 "" "$cli" segments ghosts/rivals/fourth.SEQ --top 2 --format json "${lib[@]}"
json "len(j['segments']) > 0 and all(len(s['ghosts']) == 3 for s in j['segments'])"
expect 0 "" "$cli" page ghosts/oval1.SEQ --top 1 --output oval.html "${lib[@]}"
grep -qF oval2.SEQ oval.html || fail "page --top does not compare the oval's other ghost"
expect 1 "is not in the library" "$cli" delta ghosts/cut.SEQ --top 3 "${lib[@]}"

# A scan killed at any moment leaves the library as before it or as after it, whole.
mkdir many
python3 -c 'import os
for i in range(1, 1501): os.symlink("../ghosts/Demo.SEQ", "many/lap%d.SEQ" % i)'
kill_lib=(--library "$work/killed.sqlite")
expect 1 "" "$cli" library scan ghosts "${kill_lib[@]}"
killed_mid_scan=0
for wait in 0.05 0.2 0.4 0.6 1 2; do
  "$cli" library scan many "${kill_lib[@]}" >/dev/null 2>&1 &
  scan=$!
  sleep "$wait"
  kill -KILL "$scan" 2>/dev/null && killed_mid_scan=$((killed_mid_scan + 1))
  wait "$scan" 2>/dev/null
  expect 0 "" "$cli" library tracks --format json "${kill_lib[@]}"
  count=$(python3 -c "import json; print(sum(t['ghosts'] for t in json.load(open('out.txt'))['tracks']))")
  [ "$count" = 6 ] || [ "$count" = 1506 ] || fail "a scan killed after $wait s left $count ghosts"
  [ "$count" = 1506 ] && break
done
[ "$killed_mid_scan" -gt 0 ] || fail "no scan was still running when killed"

# Two scans at once, as two processes: both finish, the library holds every ghost once.
both=(--library "$work/both.sqlite")
"$cli" library scan many ghosts "${both[@]}" >first.txt 2>&1 &
first=$!
"$cli" library scan ghosts many "${both[@]}" >second.txt 2>&1
second=$?
wait "$first"
[ "$?" = 1 ] && [ "$second" = 1 ] || fail "two scans at once: $(cat first.txt second.txt)"
expect 0 "" "$cli" library tracks --format json "${both[@]}"
json 'sum(t["ghosts"] for t in j["tracks"]) == 1506'

# A damaged library is named; a scan keeps it aside and builds it anew.
printf 'not a library at all %.0s' $(seq 1 200) >damaged.sqlite
cp damaged.sqlite damaged.copy
expect 65 '"damaged.sqlite" is damaged' "$cli" library tracks --library damaged.sqlite
expect 1 'kept as "damaged.sqlite.damaged"' "$cli" library scan ghosts --library damaged.sqlite
cmp -s damaged.sqlite.damaged damaged.copy || fail "the damaged library was not kept as it was"
expect 0 "" "$cli" library tracks --library damaged.sqlite
[ "$(wc -l <out.txt)" = 2 ] || fail "the rebuilt library: $(cat out.txt)"

expect 64 "library takes scan, tracks, ranking, rename or me" "$cli" library list "${lib[@]}"
expect 1 "there is no library" "$cli" library tracks --library absent.sqlite
[ -e absent.sqlite ] && fail "a command that only reads made a library"

[ "$failures" = 0 ] || exit 1
echo "library: all cases passed"
