"""The figures of bench/run, each beside its goal.

In-process: the Google Benchmark results. Whole process: trailscope-cli as a user runs it on the
1,000,000-record ghost, by section, for each format, alternated with its baseline over 5 rounds
in one run: to standard output against cat of the very bytes it writes, and to a file (absent
before each round) against a durable copy of those bytes (dd conv=fdatasync). Then peak memory
whatever the ghost's size, info on a ghost of 4 GiB - 1 bytes, the delta, the corners and the
segments of two ghosts of 1,000,000 records, and one's channels; last, the demo's delta against
the ghost of 4,000,000 records, of another circuit, refused.
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

cli, ghost, big, huge, bench_json, rival, demo = sys.argv[1:8]
FORMATS = ["scr", "ms", "dxf", "svg", "csv", "obj"]
ROUNDS = 5
work = tempfile.mkdtemp(prefix="trailscope-bench-", dir=os.path.dirname(os.path.abspath(ghost)))


def timed(command, stdout=subprocess.DEVNULL):
    start = time.perf_counter()
    subprocess.run(command, stdout=stdout, check=True)
    return time.perf_counter() - start


def to_file(command, path):
    with open(path, "wb") as out:
        return timed(command, out)


def remove(*paths):
    for path in paths:
        if os.path.exists(path):
            os.remove(path)


def peak_kib(command, check=True):
    result = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, check=check)
    return int(result.stderr.strip().splitlines()[-1])


def refused(command):
    """Seconds until the command is refused as it should be (exit 65, another track)."""
    start = time.perf_counter()
    result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    seconds = time.perf_counter() - start
    if result.returncode != 65 or "another track" not in result.stderr:
        sys.exit(f"{' '.join(command)}: not refused as another track ({result.returncode}): {result.stderr}")
    return seconds


rows = []  # (figure, value text, goal text, met)


def ratio_row(name, value, goal):
    rows.append((name, f"{value:.2f}x", f"<= {goal}x", value <= goal))


# In-process, as before.
runs = {b["run_name"]: b["real_time"] for b in json.load(open(bench_json))["benchmarks"]
        if b.get("aggregate_name") == "median"}
rows.append(("coordinate text: snprintf(\"%.13f\") / ours", f"{runs['BM_Coordinate_Snprintf'] / runs['BM_Coordinate_Text']:.1f}x faster",
             ">= 10x", runs["BM_Coordinate_Snprintf"] / runs["BM_Coordinate_Text"] >= 10))
for f in ("scr", "ms"):
    ratio_row(f"in process: export .{f} to a file / one write", runs[f"BM_Export/{f}"] / runs[f"BM_Export_Baseline_One_Write/{f}"], 2)
ratio_row("in process: load / one plain read", runs["BM_Load"] / runs["BM_Load_Baseline_Plain_Read"], 1.5)

# The whole process, alternated with its baselines round by round.
sizes = {}
for f in FORMATS:
    reference = os.path.join(work, f"reference.{f}")
    to_file([cli, "export", ghost, "--format", f, "--by-section", "--output", "-"], reference)
    sizes[f] = os.path.getsize(reference)
    times = {"stdout": [], "cat": [], "file": [], "dd": []}
    out, copy = os.path.join(work, f"out.{f}"), os.path.join(work, f"copy.{f}")
    for _ in range(ROUNDS):
        remove(out, copy)
        times["stdout"].append(to_file([cli, "export", ghost, "--format", f, "--by-section", "--output", "-"], out))
        times["cat"].append(to_file(["cat", reference], copy))
        remove(out, copy)
        times["file"].append(timed([cli, "export", ghost, "--format", f, "--by-section", "--output", out]))
        times["dd"].append(timed(["dd", f"if={reference}", f"of={copy}", "bs=1M", "conv=fdatasync", "status=none"]))
    with open(out, "rb") as a, open(reference, "rb") as b:
        if a.read() != b.read():
            sys.exit(f"export --format {f} to a file differs from its standard output")
    median = {k: statistics.median(v) for k, v in times.items()}
    ratio_row(f"whole process: export .{f} > file / cat ({median['stdout'] * 1000:.0f} / {median['cat'] * 1000:.0f} ms)",
              median["stdout"] / median["cat"], 3)
    ratio_row(f"whole process: export .{f} --output / dd fdatasync ({median['file'] * 1000:.0f} / {median['dd'] * 1000:.0f} ms)",
              median["file"] / median["dd"], 1.5)
    remove(out, copy, reference)

mib = 1024 * 1024
for name, path in (("61 MiB", ghost), ("244 MiB", big)):
    kib = peak_kib([cli, "export", path, "--by-section", "--output", os.devnull])
    rows.append((f"peak memory of export .scr, ghost of {name}", f"{kib / 1024:.1f} MiB", "<= 32 MiB", kib <= 32 * 1024))
start = time.perf_counter()
kib = peak_kib([cli, "info", huge])
seconds = time.perf_counter() - start
rows.append(("info on a ghost of 4 GiB - 1 bytes", f"{seconds:.3f} s, {kib / 1024:.1f} MiB", "< 2 s", seconds < 2))
# The delta of two 1,000,000-record ghosts, the whole race, as text and as CSV of every record.
for fmt in ("text", "csv"):
    command = [cli, "delta", ghost, rival, "--format", fmt]
    seconds = statistics.median(timed(command) for _ in range(ROUNDS))
    kib = peak_kib(command)
    rows.append((f"whole process: delta of two 1,000,000-record ghosts, {fmt}", f"{seconds:.2f} s, {kib / 1024:.0f} MiB",
                 "< 1 s", seconds < 1))
# Why the time goes: the corners of a reference against a rival and its laps in corners and
# straights, the delta of a reference against eight others, and one ghost's channels.
for name, command, goal in (("corners of two 1,000,000-record ghosts, text", [cli, "corners", ghost, rival], 1),
                            ("segments of two 1,000,000-record ghosts, text", [cli, "segments", ghost, rival], 1),
                            ("delta of a 1,000,000-record ghost against eight, text", [cli, "delta", ghost] + [rival] * 8, 3),
                            ("channels of a 1,000,000-record ghost, csv", [cli, "channels", ghost], 2)):
    seconds = statistics.median(timed(command) for _ in range(ROUNDS))
    kib = peak_kib(command)
    rows.append((f"whole process: {name}", f"{seconds:.2f} s, {kib / 1024:.0f} MiB", f"< {goal} s, < 1 GiB",
                 seconds < goal and kib < 1024 * 1024))
# Another circuit is refused before the other's records are matched onto the line, which far
# from the line cost the most: the demo against the ghost of 4,000,000 records.
command = [cli, "delta", demo, big]
seconds = statistics.median(refused(command) for _ in range(ROUNDS))
kib = peak_kib(command, check=False)
rows.append(("whole process: delta of the demo against 4,000,000 records of another circuit, refused",
             f"{seconds:.2f} s, {kib / 1024:.0f} MiB", "< 2 s", seconds < 2))
os.rmdir(work)

print()
for name, value, goal, met in rows:
    print(f"{name:78s} {value:>18s}   goal {goal:10s} {'met' if met else 'MISSED'}")
print(f"(ghost {os.path.getsize(ghost) / mib:.1f} MiB; outputs " +
      ", ".join(f".{f} {sizes[f] / mib:.0f} MiB" for f in FORMATS) + ")")
