"""Start-up and batch figures of bench/run: trailscope-cli --version and info on a small ghost,
50 runs each (what a script calling it per ghost pays), and one export of 2,000 ghosts to DXF by
section into a folder (what a player's whole ghost folder costs).
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

cli, small, sample, folder = sys.argv[1:5]
RUNS = 50
BATCH = 2000


def timed(command):
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def startup_row(name, command):
    timed(command)  # the first run loads the program into the page cache
    times = [timed(command) for _ in range(RUNS)]
    print(f"{name:60s} median {statistics.median(times) * 1000:6.2f} ms   "
          f"mean {statistics.mean(times) * 1000:6.2f} ms   ({RUNS} runs)")


print()
startup_row("start-up: trailscope-cli --version", [cli, "--version"])
startup_row(f"start-up: trailscope-cli info {os.path.basename(small)}", [cli, "info", small])

ghosts = os.path.join(folder, "batch-ghosts")
if not os.path.isdir(ghosts) or len(os.listdir(ghosts)) != BATCH:
    shutil.rmtree(ghosts, ignore_errors=True)
    os.makedirs(ghosts)
    for i in range(BATCH):
        shutil.copyfile(sample, os.path.join(ghosts, f"Ghost_{i:04d}.SEQ"))
names = sorted(os.path.join(ghosts, name) for name in os.listdir(ghosts))
out = tempfile.mkdtemp(prefix="trailscope-batch-", dir=folder)
try:
    seconds = timed([cli, "export", *names, "--format", "dxf", "--by-section", "--output-dir", out])
    written = sum(os.path.getsize(os.path.join(out, name)) for name in os.listdir(out))
finally:
    shutil.rmtree(out)
print(f"{'batch: export of ' + str(BATCH) + ' ghosts to DXF by section':60s} {seconds:6.2f} s "
      f"({seconds / BATCH * 1000:.2f} ms a ghost; {BATCH * os.path.getsize(sample) / 2**20:.0f} MiB read, "
      f"{written / 2**20:.0f} MiB written)")
