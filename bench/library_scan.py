"""The ghost library of bench/run: a first scan of 2,000 generated ghosts (the demo's four drivers
and the delta fixtures' circuits, several tracks, copied under names of their own), a rescan with
nothing changed, each timed and its peak memory taken by /usr/bin/time -v, beside info --json over
the same files (the headers alone) as the baseline. Goals: first scan under 10 s, rescan under
1 s, peak memory under 300 MiB.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

cli, make_ghost, folder = sys.argv[1:4]
BATCH = 2000

ghosts = os.path.join(folder, "library-ghosts")
if not os.path.isdir(ghosts) or len(os.listdir(ghosts)) != BATCH:
    shutil.rmtree(ghosts, ignore_errors=True)
    os.makedirs(ghosts)
    sources = tempfile.mkdtemp(prefix="trailscope-library-sources-", dir=folder)
    originals = []
    for kind in ("demo", "demo-rival", "demo-third", "demo-fourth"):
        path = os.path.join(sources, kind + ".SEQ")
        subprocess.run([make_ghost, kind, path], check=True)
        originals.append(path)
    fixtures = subprocess.run([make_ghost, "delta", "list"], check=True, capture_output=True, text=True)
    for name in fixtures.stdout.split():
        pair = [os.path.join(sources, f"{name}-{who}.SEQ") for who in ("a", "b")]
        subprocess.run([make_ghost, "delta", name, *pair], check=True)
        originals += pair
    for i in range(BATCH):
        source = originals[i % len(originals)]
        shutil.copyfile(source, os.path.join(ghosts, f"{i:04d}_{os.path.basename(source)}"))
    shutil.rmtree(sources)
names = sorted(os.path.join(ghosts, name) for name in os.listdir(ghosts))
size = sum(os.path.getsize(name) for name in names)


def measured(command):
    result = subprocess.run(["/usr/bin/time", "-v", *command], stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True)
    elapsed = re.search(r"Elapsed \(wall clock\) time \(h:mm:ss or m:ss\): (?:(\d+):)?(\d+):([\d.]+)",
                        result.stderr)
    seconds = int(elapsed.group(1) or 0) * 3600 + int(elapsed.group(2)) * 60 + float(elapsed.group(3))
    memory = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", result.stderr).group(1))
    return seconds, memory / 1024, result.returncode


def row(name, goal, command):
    seconds, mib, status = measured(command)
    print(f"{name:52s} {seconds:6.2f} s  {mib:6.1f} MiB peak  status {status}  {goal}")


library = os.path.join(folder, "bench-library.sqlite")
for part in ("", "-wal", "-shm"):
    if os.path.exists(library + part):
        os.remove(library + part)
print()
print(f"library: {BATCH} ghosts, {size / 2**20:.0f} MiB")
row(f"baseline: info --json of the {BATCH} ghosts", "", [cli, "info", *names, "--json"])
row("library scan, first", "(goal: under 10 s, 300 MiB)", [cli, "library", "scan", ghosts, "--library", library])
row("library scan, nothing changed", "(goal: under 1 s)", [cli, "library", "scan", ghosts, "--library", library])
row("library tracks", "", [cli, "library", "tracks", "--library", library])
row("library ranking of the demo's track", "", [cli, "library", "ranking", names[0], "--library", library])
tracks = subprocess.run([cli, "library", "tracks", "--library", library], capture_output=True, text=True)
print(f"tracks found: {len(tracks.stdout.splitlines())}")
