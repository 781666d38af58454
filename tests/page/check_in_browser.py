#!/usr/bin/python3
"""Opens the page that trailscope-cli writes in headless Chromium, as a user opens it from disk,
and checks it against the command line's own outputs: it loads with no console error and no
request leaving the file; the replay's slider puts each car where its ghost's records put it at
that race time (by time), and each other where the delta says when the reference passed its
place (by place); the corner table holds the numbers of `corners --format json`. On a page of
four ghosts: the corners numbered on the map at their apexes, the plots' distance figures, their
zoom and pan (the wheel around the pointer, a drag, a corner's row onto the corner, Escape back
to all), each corner's sentences shown, the losses and gains named as `delta`'s text names them,
and no sideways scroll at a phone's width. Screenshots of that page at a desktop's and a phone's
width are saved in WORK_DIR for a person to look at.

Exit 77 (skipped) only when the browser or its driver is not installed and CI is not set.

usage: check_in_browser.py CLI MAKE_GHOST SAMPLES_DIR WORK_DIR"""

import bisect
import re
import csv
import io
import json
import os
import shutil
import subprocess
import sys

cli, make_ghost, samples, work = (os.path.abspath(a) for a in sys.argv[1:5])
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
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
    from selenium.webdriver.common.keys import Keys
except ImportError:
    skip_or_fail("python3-selenium is not installed")
browser = shutil.which("chromium") or "/usr/bin/chromium"
driver_path = shutil.which("chromedriver") or "/usr/bin/chromedriver"
if not os.path.exists(browser) or not os.path.exists(driver_path):
    skip_or_fail("chromium or chromium-driver is not installed")


def run(*arguments, cwd=samples):
    result = subprocess.run([cli, *arguments], cwd=cwd, capture_output=True)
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

# Four drivers of the demo's circuit, as make-ghost writes them, one named as a player names a best
# lap: a long name must not widen a phone's page.
kinds = ["demo", "demo-rival", "demo-third", "demo-fourth"]
four = ["demo.SEQ", "Bob_Corsa_2m49.31_best_lap_of_the_whole_season.SEQ", "demo-third.SEQ", "demo-fourth.SEQ"]
for kind, name in zip(kinds, four):
    subprocess.run([make_ghost, kind, os.path.join(work, name)], check=True, capture_output=True)
field_page = os.path.join(work, "field.html")
run("page", *four, "--output", field_page, cwd=work)
field_corners = json.loads(run("corners", *four, "--format", "json", cwd=work))
field_rows = list(csv.DictReader(io.StringIO(run("channels", four[0], cwd=work))))
field_d = [float(r["distance"]) for r in field_rows]
field_x = [float(r["x"]) for r in field_rows]
field_y = [float(r["y"]) for r in field_rows]


def pieces_said(text):
    """The lines of delta's text under "Where the other loses most:" and "... gains most:"."""
    said = {}
    for title in ("loses", "gains"):
        block = re.search(r"Where the other %s most:\n((?:  .*\n)*)" % title, text).group(1)
        said[title] = [line.strip() for line in block.splitlines() if line.strip() != "nowhere"]
    return said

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

    late = [e["message"] for e in driver.get_log("browser") if e["level"] in ("SEVERE", "ERROR")]
    check(not late, "no console error while it was used" + (": " + "; ".join(late) if late else ""))

    # ---- Four ghosts: the page as a player reads it ----
    driver.get("file://" + field_page)
    length = driver.execute_script("return JSON.parse(document.getElementById('page-data').textContent).length")

    # Each corner's number once on the map, set off the line beside its apex.
    numbers = driver.execute_script(
        """return [...document.querySelectorAll('#map text[data-corner]')].map((e) => [Number(e.dataset.corner),
            e.textContent, Number(e.getAttribute('x')), -Number(e.getAttribute('y')),
            Number(e.getAttribute('font-size'))]);""")
    first_lap = [c for c in field_corners["corners"] if c["lap"] == field_corners["corners"][0]["lap"]]
    check([n[:2] for n in numbers] == [[c["number"], "T%d" % c["number"]] for c in first_lap] and numbers,
          "the map numbers each corner once, T1 to T%d (%s)" % (len(first_lap), [n[1] for n in numbers]))
    for (n, _, x, y, size), corner in zip(numbers, first_lap):
        ax, ay = between(field_d, field_x, corner["apex"]), between(field_d, field_y, corner["apex"])
        off = ((x - ax) ** 2 + (y - ay) ** 2) ** 0.5
        clear = min(((x - px) ** 2 + (y - py) ** 2) ** 0.5 for px, py in zip(field_x, field_y))
        # Outside the bend: on the driver's right in a left turn, on the left in a right one.
        hx = between(field_d, field_x, corner["apex"] + 2) - between(field_d, field_x, corner["apex"] - 2)
        hy = between(field_d, field_y, corner["apex"] + 2) - between(field_d, field_y, corner["apex"] - 2)
        right = hx * (y - ay) - hy * (x - ax) < 0
        check(0.5 * size < off < 2 * size and clear > 0.5 * size and right == (corner["direction"] == "left"),
              "T%d's number stands beside its apex, outside the bend, off the line (%.1f units from the apex, "
              "%.1f from the line, its size %.1f)" % (n, off, clear, size))

    def plot_ranges():
        return driver.execute_script(
            """return ['delta-plot', 'speed-plot'].map((id) => {
                const svg = document.getElementById(id);
                return [Number(svg.dataset.from), Number(svg.dataset.to)]; });""")

    def x_ticks(plot_id):
        return driver.execute_script(
            """return [...document.querySelectorAll('#' + arguments[0] + ' text.x-tick')]
                .map((e) => [e.textContent, Number(e.getAttribute('x'))]);""", plot_id)

    # The distance's figures: round numbers an even step apart, left to right, within the range.
    def figures_fit(what):
        ranges = plot_ranges()
        for plot_id, (low, high) in zip(("delta-plot", "speed-plot"), ranges):
            ticks = x_ticks(plot_id)
            values = [float(t) for t, _ in ticks]
            xs = [x for _, x in ticks]
            steps = {round(b - a, 6) for a, b in zip(values, values[1:])}
            check(len(values) >= 3 and len(steps) == 1 and xs == sorted(xs) and low - 1e-6 <= values[0]
                  and values[-1] <= high + 1e-6 and all(re.fullmatch(r"\d+(\.\d+)?", t) for t, _ in ticks),
                  "%s: %s's distance figures %s are even steps within %.1f-%.1f" % (
                      what, plot_id, [t for t, _ in ticks], low, high))

    check(plot_ranges() == [[0, round(length, 2)]] * 2, "the plots open on the whole distance (%s)" % plot_ranges())
    figures_fit("the whole distance")

    speed_plot = driver.find_element("id", "speed-plot")
    box = driver.execute_script("const r = arguments[0].getBoundingClientRect(); return [r.width, r.height];",
                                speed_plot)

    def distance_at(offset):
        """The distance under a pointer offset pixels right of the plot's centre."""
        return driver.execute_script(
            """const svg = arguments[0], box = svg.getBoundingClientRect(), from = Number(svg.dataset.from),
                to = Number(svg.dataset.to), width = Number(svg.getAttribute('viewBox').split(' ')[2]);
            const x = (box.width / 2 + arguments[1]) * width / box.width;
            return from + (x - 46) / (width - 56) * (to - from);""", speed_plot, offset)

    under = distance_at(100)
    ActionChains(driver).scroll_from_origin(ScrollOrigin.from_element(speed_plot, 100, 0), 0, -300).perform()
    (low, high), other_range = plot_ranges()
    check(high - low < 0.7 * length and other_range == [low, high],
          "the wheel zooms every plot in (%.1f-%.1f of %.1f)" % (low, high, length))
    check(abs(distance_at(100) - under) < 0.01 * (high - low),
          "the wheel zooms around the pointer (%.1f under it, before %.1f)" % (distance_at(100), under))
    figures_fit("zoomed in")

    slider_before = driver.execute_script("return document.getElementById('replay-time').value")
    ActionChains(driver).move_to_element(speed_plot).click_and_hold().move_by_offset(-120, 0).release().perform()
    (dragged_low, dragged_high), _ = plot_ranges()
    shift = (dragged_low - low) / (high - low) * (box[0] - 56)
    check(abs((dragged_high - dragged_low) - (high - low)) < 0.01 and 110 < shift < 130,
          "a drag to the left pans the plots on, the same span (%.1f-%.1f, %.0f pixels)" % (
              dragged_low, dragged_high, shift))
    check(driver.execute_script("return document.getElementById('replay-time').value") == slider_before,
          "a drag does not move the replay as a click does")

    for corner in (field_corners["corners"][4], field_corners["corners"][-1]):
        driver.execute_script(
            """document.querySelector(`#corners tr[data-corner="${arguments[0]}"][data-lap="${arguments[1]}"]`)
                .click();""", corner["number"], corner["lap"])
        ranges = plot_ranges()
        low, high = ranges[0]
        span = corner["exit"] - corner["entry"]
        check(ranges[1] == ranges[0] and low <= corner["entry"] and high >= corner["exit"]
              and high - low <= max(1.6 * span, span + 100) + 0.02,
              "T%d of lap %d's row zooms the plots onto it: %.1f-%.1f around %.1f-%.1f" % (
                  corner["number"], corner["lap"], low, high, corner["entry"], corner["exit"]))
        figures_fit("T%d" % corner["number"])
    driver.find_element("tag name", "body").send_keys(Keys.ESCAPE)
    check(plot_ranges() == [[0, round(length, 2)]] * 2, "Escape shows the whole distance again")
    ActionChains(driver).scroll_from_origin(ScrollOrigin.from_element(speed_plot, 0, 0), 0, -300).perform()
    driver.find_element("id", "plot-reset").click()
    check(plot_ranges() == [[0, round(length, 2)]] * 2
          and not driver.find_element("id", "plot-reset").is_enabled(), "Show all shows the whole distance again")

    # The whole distance shown: on the speed plot, a triangle where each ghost began to brake into
    # each corner and a ring where it lifted first, as many as the corner table gives.
    marks = driver.execute_script(
        """return ['braking-mark', 'lift-mark'].map((kind) =>
            document.querySelectorAll('#speed-plot .' + kind).length);""")
    expected = [sum(run[key] is not None for c in field_corners["corners"] for run in c["ghosts"])
                for key in ("braking_point", "lift_point")]
    check(marks == expected and expected[0] > 0,
          "the speed plot marks every braking and lift point: %s, the corners give %s" % (marks, expected))

    # Every corner's sentences in sight, not only in a row's tooltip.
    shown = driver.execute_script(
        """return [...document.querySelectorAll('#corner-sentences p')].filter((p) => p.offsetHeight > 0)
            .map((p) => p.textContent);""")
    said = [run["text"] for c in field_corners["corners"] for run in c["ghosts"] if run["text"]]
    check(shown == said and said, "the corners' %d sentences are shown under the table (%d shown)" % (
        len(said), len(shown)))

    # Where each other loses and gains: the pieces of delta's text, in its words.
    for k in range(1, len(four)):
        expected = pieces_said(run("delta", four[0], four[k], cwd=work))
        for index, title in ((0, "loses"), (1, "gains")):
            got = driver.execute_script(
                """return [...document.querySelectorAll('#losses ul')][arguments[0]].innerText.split('\\n')
                    .filter((line) => line && line !== 'nowhere');""", 2 * (k - 1) + index)
            check(got == expected[title] and (got or title == "gains"),
                  "where %s %s most, as delta says: %s" % (four[k], title, got))

    # Pictures for a person: mid-race by time, zoomed onto a corner, on a desktop and on a phone.
    cars_at(40, "time")
    driver.execute_script("document.querySelector('#corners tr[data-corner=\"5\"]').click()")
    driver.execute_script("window.scrollTo(0, 0)")
    driver.save_screenshot(os.path.join(work, "page-desktop.png"))
    driver.set_window_size(390, 3000)
    driver.execute_script("window.dispatchEvent(new Event('resize'))")
    driver.execute_script("return new Promise((done) => setTimeout(done, 300))")
    wide, inner = driver.execute_script("return [document.documentElement.scrollWidth, window.innerWidth]")
    check(wide <= inner, "at a phone's width the page does not run off the side (%d pixels wide in %d)" % (
        wide, inner))
    driver.save_screenshot(os.path.join(work, "page-phone.png"))
    late = [e["message"] for e in driver.get_log("browser") if e["level"] in ("SEVERE", "ERROR")]
    check(not late, "no console error on the page of four" + (": " + "; ".join(late) if late else ""))
finally:
    driver.quit()

print("screenshots: " + os.path.join(work, "page-desktop.png") + ", " + os.path.join(work, "page-phone.png"))
if failures:
    print("%d check(s) failed" % len(failures))
    sys.exit(1)
