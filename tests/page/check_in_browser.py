#!/usr/bin/python3
"""Opens the page that trailscope-cli writes in headless Chromium, as a user opens it from disk,
and checks it against the command line's own outputs: it loads with no console error and no
request leaving the file; the replay's slider puts each car where its ghost's records put it at
that race time (by time), and each other where the delta says when the reference passed its
place (by place); the corner table holds the numbers of `corners --format json`. Screenshots at a
desktop's and a phone's width are saved in WORK_DIR for a person to look at.

Exit 77 (skipped) only when the browser or its driver is not installed and CI is not set.

usage: check_in_browser.py CLI SAMPLES_DIR WORK_DIR"""

import bisect
import csv
import io
import json
import os
import shutil
import subprocess
import sys

cli, samples, work = (os.path.abspath(a) for a in sys.argv[1:4])
os.makedirs(work, exist_ok=True)
failures = []


def check(ok, what):
    print(("ok     " if ok else "FAILED ") + what)
    if not ok:
        failures.append(what)


def skip_or_fail(reason):
    if os.environ.get("CI"):
        print("FAILED " + reason + " (in CI the browser must be there: scripts/install-deps.sh installs it)")
        sys.exit(1)
    print("skipped: " + reason)
    sys.exit(77)


try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
except ImportError:
    skip_or_fail("python3-selenium is not installed")
browser = shutil.which("chromium") or "/usr/bin/chromium"
driver_path = shutil.which("chromedriver") or "/usr/bin/chromedriver"
if not os.path.exists(browser) or not os.path.exists(driver_path):
    skip_or_fail("chromium or chromium-driver is not installed")


def run(*arguments):
    result = subprocess.run([cli, *arguments], cwd=samples, capture_output=True)
    if result.returncode != 0:
        sys.exit("trailscope-cli %s failed (%d): %s" % (" ".join(arguments), result.returncode,
                                                        result.stderr.decode(errors="replace")))
    return result.stdout.decode()


reference, other = "Demo_Loop.SEQ", "Demo_Rival.SEQ"
page = os.path.join(work, "demo.html")
run("page", reference, other, "--output", page)


# ---- What the command line says ----

def records(ghost):
    """Each record in the race: its race time and place, from the channels' rows."""
    rows = list(csv.DictReader(io.StringIO(run("channels", ghost))))
    return [float(r["time"]) for r in rows], [float(r["x"]) for r in rows], [float(r["y"]) for r in rows]


reference_rows = list(csv.DictReader(io.StringIO(run("channels", reference))))
reference_d = [float(r["distance"]) for r in reference_rows]
reference_x = [float(r["x"]) for r in reference_rows]
reference_y = [float(r["y"]) for r in reference_rows]


def between(xs, ys, x):
    i = bisect.bisect_right(xs, x)
    i = min(max(i, 1), len(xs) - 1)
    x0, x1 = xs[i - 1], xs[i]
    f = (x - x0) / (x1 - x0) if x1 > x0 else 1.0
    return ys[i - 1] + (ys[i] - ys[i - 1]) * f


ghost_records = [records(reference), records(other)]
delta_rows = list(csv.DictReader(io.StringIO(run("delta", reference, other, "--format", "csv"))))
delta_d = [float(r["distance"]) for r in delta_rows]
delta_t_ref = [float(r["t_ref"]) for r in delta_rows]
delta_x_other = [float(r["x_other"]) for r in delta_rows]
delta_y_other = [float(r["y_other"]) for r in delta_rows]
corners = json.loads(run("corners", reference, other, "--format", "json"))

# ---- The browser ----

options = webdriver.ChromeOptions()
options.binary_location = browser
for argument in ("--headless=new", "--disable-gpu", "--window-size=1280,2600", "--hide-scrollbars",
                 "--no-first-run", "--disable-background-networking", "--disable-component-update"):
    options.add_argument(argument)
if os.geteuid() == 0:
    options.add_argument("--no-sandbox")  # Chromium's sandbox does not run as root, as in CI containers
options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
driver = webdriver.Chrome(service=Service(driver_path), options=options)
try:
    url = "file://" + os.path.abspath(page)
    driver.get(url)

    console = driver.get_log("browser")
    errors = [entry["message"] for entry in console if entry["level"] in ("SEVERE", "ERROR")]
    check(not errors, "the page loads with no console error" + (": " + "; ".join(errors) if errors else ""))
    requests = []
    for entry in driver.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        if message["method"] == "Network.requestWillBeSent":
            requests.append(message["params"]["request"]["url"])
    leaving = [u for u in requests if u != url and not u.startswith("data:")]
    check(url in requests and not leaving, "no request leaves the file" + (": " + ", ".join(leaving) if leaving else ""))

    def cars_at(seconds, mode):
        return driver.execute_script(
            """const [seconds, mode] = arguments;
            const select = document.getElementById('replay-mode');
            select.value = mode; select.dispatchEvent(new Event('change'));
            const slider = document.getElementById('replay-time');
            slider.value = String(seconds); slider.dispatchEvent(new Event('input'));
            return [Number(slider.value), [...document.querySelectorAll('[data-ghost]')]
                .filter((e) => e.tagName === 'circle')
                .map((e) => [Number(e.dataset.ghost), Number(e.dataset.x), Number(e.dataset.y)])];""",
            seconds, mode)

    check(driver.execute_script("return document.getElementById('replay-time').value") == "0",
          "the page opens at the race's start")
    check(driver.execute_script("return document.getElementById('replay-mode').value") == "time",
          "the page opens lining the cars up by time")

    # Race times inside both ghosts' races, on records and between them.
    ends = [times[-1] for times, _, _ in ghost_records]
    moments = [0.0, 3.3, 17.77, 42.005, min(ends) / 2, min(ends) - 0.5]
    for seconds in moments:
        value, cars = cars_at(seconds, "time")
        check(abs(value - seconds) < 1e-9 and len(cars) == 2, "the slider takes %g s; a car a ghost" % seconds)
        for k, x, y in cars:
            times, xs, ys = ghost_records[k]
            ex, ey = between(times, xs, value), between(times, ys, value)
            off = ((x - ex) ** 2 + (y - ey) ** 2) ** 0.5
            check(off < 1, "by time at %g s, car %d is where its records put it (%.3f units off)" % (value, k, off))

    # Each car's trail runs from where its records put it 1.5 s before up to the car; Follow shows
    # a quarter of the map around the reference's car.
    value, cars = cars_at(17.77, "time")
    trail = driver.execute_script(
        """return [...document.querySelectorAll('#map line[stroke]')].filter((e) => e.hasAttribute('x1'))
            .map((e) => ['x1', 'y1', 'x2', 'y2'].map((a) => Number(e.getAttribute(a))));""")
    check(len(trail) == 2 * 15, "fifteen pieces of trail a car (%d pieces)" % len(trail))
    for k, x, y in cars:
        pieces = trail[15 * k:15 * (k + 1)]
        times, xs, ys = ghost_records[k]
        first = (between(times, xs, value - 1.5), -between(times, ys, value - 1.5))
        check(abs(pieces[0][0] - first[0]) < 1 and abs(pieces[0][1] - first[1]) < 1
              and abs(pieces[-1][2] - x) < 0.01 and abs(pieces[-1][3] + y) < 0.01,
              "car %d's trail runs from 1.5 s before up to the car" % k)
    whole = driver.execute_script("return document.getElementById('map').getAttribute('viewBox')")
    box = driver.execute_script(
        """const follow = document.getElementById('replay-follow');
        follow.checked = true; follow.dispatchEvent(new Event('change'));
        const box = document.getElementById('map').getAttribute('viewBox');
        follow.checked = false; follow.dispatchEvent(new Event('change'));
        return box;""")
    reference = [c for c in cars if c[0] == 0][0]
    bx, by, bw, bh = map(float, box.split())
    ww, wh = map(float, whole.split()[2:])
    check(abs(bx + bw / 2 - reference[1]) < 0.01 and abs(by + bh / 2 + reference[2]) < 0.01
          and abs(bw - ww / 4) < 1e-6 and abs(bh - wh / 4) < 1e-6,
          "Follow shows a quarter of the map around the reference's car")
    check(driver.execute_script("return document.getElementById('map').getAttribute('viewBox')") == whole,
          "without Follow the whole map again")

    for seconds in moments[1:]:
        value, cars = cars_at(seconds, "place")
        t_ref = value  # the race compared: the reference's times count from its race start
        d = between(delta_t_ref, delta_d, t_ref)
        expected = {1: (between(delta_d, delta_x_other, d), between(delta_d, delta_y_other, d))}
        times, xs, ys = ghost_records[0]
        expected[0] = (between(times, xs, value), between(times, ys, value))
        for k, x, y in cars:
            off = ((x - expected[k][0]) ** 2 + (y - expected[k][1]) ** 2) ** 0.5
            check(off < 1, "by place at %g s, car %d is where the delta puts it (%.3f units off)" % (value, k, off))

    # The corner table: a row per corner and lap, each cell as the text table prints it.
    def fixed(value, decimals):
        if value is None:
            return "-"
        text = "%.*f" % (decimals, value)
        return text[1:] if text.startswith("-") and set(text[1:]) <= set("0.") else text

    def signed(value, decimals):
        text = fixed(value, decimals)
        return text if text.startswith("-") or set(text) <= set("0.") else "+" + text

    table = driver.execute_script(
        """return [...document.querySelectorAll('#corners tr[data-corner]')].map((tr) => [
            Number(tr.dataset.corner), Number(tr.dataset.lap),
            [...tr.querySelectorAll('td[data-ghost]')].map((td) => [Number(td.dataset.ghost), td.dataset.field,
                                                                   td.textContent])]);""")
    check(len(table) == len(corners["corners"]) > 0,
          "the corner table has a row per corner and lap (%d, corners says %d)" % (len(table), len(corners["corners"])))
    mismatches = []
    for row, corner in zip(table, corners["corners"]):
        if row[:2] != [corner["number"], corner["lap"]]:
            mismatches.append("row %s for T%d lap %d" % (row[:2], corner["number"], corner["lap"]))
            continue
        runs = corner["ghosts"]
        halves = {}
        for g, field, text in row[2]:
            run_ = runs[g]
            if field in ("delta_before_apex", "delta_after_apex"):
                # Within a thousandth of the true value, and adding up to the delta shown beside them.
                halves.setdefault(g, {})[field] = text
                if abs(float(text) - run_[field]) > 0.0015:
                    mismatches.append("T%d lap %d ghost %d %s: %r, corners says %r" % (
                        corner["number"], corner["lap"], g, field, text, run_[field]))
                continue
            expected = {
                "lift": "none" if run_["lift_point"] is None else fixed(run_["lift_point"], 1),
                "braking": "none" if run_["braking_point"] is None else fixed(run_["braking_point"], 1),
                "entry_speed": fixed(run_["entry_speed"], 1),
                "min_speed": fixed(run_["min_speed"], 1),
                "min_speed_at": fixed(run_["min_speed_at"], 1),
                "exit_speed": fixed(run_["exit_speed"], 1),
                "time": fixed(run_["time"], 3),
                "delta": signed(round(run_["time"] * 1000) / 1000 - round(runs[0]["time"] * 1000) / 1000, 3),
            }[field]
            if text != expected:
                mismatches.append("T%d lap %d ghost %d %s: %r, corners says %r" % (
                    corner["number"], corner["lap"], g, field, text, expected))
            if field == "delta":
                halves.setdefault(g, {})["delta"] = text
        for g, shown in halves.items():
            if round(float(shown["delta_before_apex"]) + float(shown["delta_after_apex"]), 3) != float(shown["delta"]):
                mismatches.append("T%d lap %d ghost %d: halves %s and %s do not add up to %s" % (
                    corner["number"], corner["lap"], g, shown["delta_before_apex"], shown["delta_after_apex"],
                    shown["delta"]))
    check(not mismatches, "the corner table holds corners' numbers" + (": " + "; ".join(mismatches[:5]) if mismatches else ""))

    # A click on a corner's row takes the replay to the reference at its apex.
    for corner in (corners["corners"][0], corners["corners"][-1]):
        x, y = driver.execute_script(
            """const [n, lap] = arguments;
            document.getElementById('replay-mode').value = 'time';
            document.querySelector(`#corners tr[data-corner="${n}"][data-lap="${lap}"]`).click();
            const car = document.querySelector('circle[data-ghost="0"]');
            return [Number(car.dataset.x), Number(car.dataset.y)];""", corner["number"], corner["lap"])
        ex, ey = between(reference_d, reference_x, corner["apex"]), between(reference_d, reference_y, corner["apex"])
        off = ((x - ex) ** 2 + (y - ey) ** 2) ** 0.5
        check(off < 1, "a click on T%d of lap %d puts the reference at its apex (%.3f units off)" % (
            corner["number"], corner["lap"], off))

    # Pictures for a person: mid-race by time, on a desktop and on a phone.
    cars_at(min(ends) * 0.3, "time")
    driver.save_screenshot(os.path.join(work, "page-desktop.png"))
    driver.set_window_size(390, 2600)
    driver.execute_script("window.dispatchEvent(new Event('resize'))")
    driver.execute_script("return new Promise((done) => setTimeout(done, 300))")
    wide = driver.execute_script("return document.documentElement.scrollWidth")
    check(wide <= 400, "at a phone's width the page does not run off the side (%d pixels wide)" % wide)
    driver.save_screenshot(os.path.join(work, "page-phone.png"))
    late = [e["message"] for e in driver.get_log("browser") if e["level"] in ("SEVERE", "ERROR")]
    check(not late, "no console error while it was used" + (": " + "; ".join(late) if late else ""))
finally:
    driver.quit()

print("screenshots: " + os.path.join(work, "page-desktop.png") + ", " + os.path.join(work, "page-phone.png"))
if failures:
    print("%d check(s) failed" % len(failures))
    sys.exit(1)
