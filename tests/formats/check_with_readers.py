#!/usr/bin/python3
"""Checks trailscope-cli's open formats with real readers: ezdxf reads and audits the DXF,
LibreCAD renders it, librsvg renders the SVG and an XML parser reads it; the OBJ and CSV are
parsed too. The expected points come from reading the ghost here, independently of our code.

Then the time delta of the ghost against a rival: its CSV, JSON and SVG read the same way, the
delta at every sector line against the headers' split times read here.

usage: check_with_readers.py CLI GHOST.SEQ RIVAL.SEQ WORK_DIR"""

import json

import csv
import os
import shutil
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET

import ezdxf

cli, ghost, rival, work = sys.argv[1:5]
os.makedirs(work, exist_ok=True)
data = open(ghost, "rb").read()
base = os.path.splitext(os.path.basename(ghost))[0]
failures = []


def check(ok, what):
    print(("ok     " if ok else "FAILED ") + what)
    if not ok:
        failures.append(what)


# The ghost as a .SEQ: times in the header, 64-byte records from 316.
def dword(offset):
    return struct.unpack_from("<I", data, offset)[0]


pilot = data[232:240].split(b"\0")[0].decode("cp1252")
records = [(dword(at), *struct.unpack_from("<iii", data, at + 28)) for at in range(316, len(data) - 63, 64)]
table = [0, dword(108)]
for lap in range(3):
    for sector in range(4):
        t = dword(124 + 16 * lap + 4 * sector)
        if sector < 3 or t:
            table.append((table[-1] + t) % 2**32)
table.append(0x7FFFFFFF)
sections, previous, s = [], None, 0
for time, x, y, z in records:
    if s < len(table) and time >= table[s]:
        sections.append([previous] if s > 0 else [])
        s += 1
    sections[-1].append((x, y, z))
    previous = (x, y, z)
names = [f"{base}_{pilot}_{i}" for i in range(len(sections))]
print(f"{ghost}: {len(records)} records, {len(sections)} sections")


def export(fmt):
    out = os.path.join(work, f"{base}_{pilot}_Ght.{fmt}")
    subprocess.run([cli, "export", ghost, "--format", fmt, "--by-section", "--output-dir", work], check=True)
    return out


def run(command, **kw):
    result = subprocess.run(command, capture_output=True, text=True, **kw)
    return result.returncode, result.stdout + result.stderr


# DXF: ezdxf reads it, its audit finds nothing, layers and vertices are ours.
dxf = export("dxf")
doc = ezdxf.readfile(dxf)
check(doc.dxfversion == "AC1009", f"ezdxf reads DXF R12 ({doc.dxfversion})")
auditor = doc.audit()
check(not auditor.has_errors and not auditor.fixes, f"ezdxf audit: {len(auditor.errors)} errors, {len(auditor.fixes)} fixes")
layers = {layer.dxf.name for layer in doc.layers}
check(set(names) <= layers, f"a layer per section ({len(names)})")
polylines = list(doc.modelspace().query("POLYLINE"))
check([p.dxf.layer for p in polylines] == names, "a polyline per section, on its layer")
check(all(p.is_3d_polyline for p in polylines), "3D polylines")
same = all(
    [tuple(v.dxf.location) for v in p.vertices] == [(x / 65536, y / 65536, z / 65536) for x, y, z in points]
    for p, points in zip(polylines, sections))
check(same, "every vertex at its record's exact position, inter-section points included")

# LibreCAD renders the DXF (its console tool prints to PDF here), then a PNG to look at.
env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
pdf_dir = os.path.join(work, "librecad")
os.makedirs(pdf_dir, exist_ok=True)
status, output = run(["librecad", "dxf2pdf", "-a", "-t", pdf_dir, dxf], env=env, timeout=120)
pdf = os.path.join(pdf_dir, os.path.basename(dxf)[:-4] + ".pdf")
check(status == 0 and os.path.exists(pdf) and os.path.getsize(pdf) > 1000, "LibreCAD renders the DXF")
if os.path.exists(pdf):
    status, _ = run(["pdftoppm", "-png", "-r", "50", "-singlefile", pdf, os.path.join(work, "dxf-librecad")])
    check(status == 0, "the rendering as PNG: " + os.path.join(work, "dxf-librecad.png"))

# SVG: well-formed, SVG 1.1, a polyline per section with our points; librsvg renders it.
svg = export("svg")
status, output = run(["xmllint", "--noout", svg])
check(status == 0, "xmllint: well-formed XML " + output.strip())
root = ET.parse(svg).getroot()
ns = "{http://www.w3.org/2000/svg}"
check(root.tag == ns + "svg" and root.get("version") == "1.1", "an SVG 1.1 root")
lines = root.findall(f".//{ns}polyline")
check(len(lines) == len(sections), f"a polyline per section ({len(lines)})")


def svg_points(polyline):
    return [tuple(float(v) for v in pair.split(",")) for pair in polyline.get("points").split()]


check(all(svg_points(p) == [(x / 65536, -y / 65536) for x, y, _ in points] for p, points in zip(lines, sections)),
      "every point exact, y up")
legend = [t.text for t in root.findall(f".//{ns}text") if t.get("fill")]
check(len(legend) == len(sections) and legend[0] == "Grid" and legend[1].startswith("Lap 1 \u00b7 S1 \u00b7 "),
      "a legend line per section, lap and sector named")
others = [t.text for t in root.findall(f".//{ns}text") if not t.get("fill")]
check("Start / Finish" in others and any(o.endswith(" units") for o in others), "a start/finish line and a scale bar")
png = os.path.join(work, "svg-rsvg.png")
status, output = run(["rsvg-convert", "-o", png, svg])
check(status == 0 and os.path.getsize(png) > 1000, "librsvg renders the SVG: " + png + " " + output.strip())

# OBJ: an object per section, lines of two indices chaining each object's points.
obj = [line.split() for line in open(export("obj"), encoding="ascii").read().splitlines() if line and line[0] != "#"]
check([l[1] for l in obj if l[0] == "o"] == names, "an OBJ object per section")
check(all(len(l) == 3 for l in obj if l[0] == "l"), "every OBJ line element has two indices")
check(sum(1 for l in obj if l[0] == "v") == sum(len(p) for p in sections), "an OBJ vertex per point")
check(sum(1 for l in obj if l[0] == "l") == sum(len(p) - 1 for p in sections), "each object's points chained")

# CSV: a header, then a row per record in order.
with open(export("csv"), newline="", encoding="ascii") as f:
    rows = list(csv.reader(f))
check(rows[0] == ["record", "section", "time_raw", "time_s", "x", "y", "z", "lap", "sector", "speed"],
      "the CSV header: today's seven columns first")
check([int(r[0]) for r in rows[1:]] == list(range(len(records))), "a CSV row per record")
check(all(float(r[4]) == rec[1] / 65536 and int(r[2]) == rec[0] for r, rec in zip(rows[1:], records)),
      "CSV times and coordinates exact")


def speed(a, b):
    distance = sum((p - q) ** 2 for p, q in zip(a[1:], b[1:])) ** 0.5 / 65536
    return distance / ((b[0] - a[0]) / 65536) if b[0] > a[0] else None


expected = [None] + [speed(a, b) for a, b in zip(records, records[1:])]
check(all((r[9] == "") if s is None else abs(float(r[9]) - s) <= 0.0005 for r, s in zip(rows[1:], expected)),
      "CSV speeds: distance over time, empty without a time step")

# The delta against the rival: at each line both ghosts have, the headers' split difference.
def splits(path):
    d = open(path, "rb").read()
    times = [struct.unpack_from("<I", d, 124 + 16 * lap + 4 * sector)[0] for lap in range(3) for sector in range(3)]
    return [sum(times[: i + 1]) / 65536 for i in range(len(times))]


expected_deltas = [o - r for r, o in zip(splits(ghost), splits(rival))]
delta_csv = os.path.join(work, "delta.csv")
subprocess.run([cli, "delta", ghost, rival, "--format", "csv", "--output", delta_csv], check=True)
with open(delta_csv, newline="", encoding="ascii") as f:
    delta_rows = list(csv.reader(f))
check(delta_rows[0] == ["distance", "lap", "sector", "mini_sector", "t_ref", "t_other", "delta", "slip_rate",
                        "uncertain", "x_ref", "y_ref", "z_ref", "x_other", "y_other", "z_other", "record"],
      "the delta CSV header")
# Its record is the export CSV's row: where a delta row sits at its record, both clocks differ by
# one offset (the compared start on the ghost's clock).
joined = [(r, rows[int(r[15]) + 1]) for r in delta_rows[1:] if 0 <= int(r[15]) < len(rows) - 1]
offsets = {round(float(e[3]) - float(r[4]), 9) for r, e in joined
           if [float(v) for v in r[9:12]] == [float(v) for v in e[4:7]]}
check(len(joined) == len(delta_rows) - 1 and len(offsets) == 1, "the delta CSV joins the export CSV by record")
distances = [float(r[0]) for r in delta_rows[1:]]
check(all(a <= b for a, b in zip(distances, distances[1:])), "delta rows along the distance, in order")
check(all(abs(float(r[6]) - (float(r[5]) - float(r[4]))) < 1e-9 for r in delta_rows[1:]), "delta = t_other - t_ref")
delta_json = json.loads(subprocess.run([cli, "delta", ghost, rival, "--format", "json"], capture_output=True,
                                       check=True).stdout)
anchors = [a["delta"] for a in delta_json["anchors"] if a["sector"] != 0]
check(len(anchors) == len(expected_deltas) and all(abs(a - e) <= 1 / 65536 for a, e in zip(anchors, expected_deltas)),
      "the delta at each sector line is the headers' split difference")
check([[float(v) for v in r] for r in delta_rows[1:]] == [[float(row[k]) for k in delta_rows[0]] for row in delta_json["rows"]],
      "the JSON rows are the CSV rows (uncertain as true or false)")
delta_svg = os.path.join(work, "delta.svg")
subprocess.run([cli, "delta", ghost, rival, "--format", "svg", "--output", delta_svg], check=True)
status, output = run(["xmllint", "--noout", delta_svg])
check(status == 0, "xmllint: the delta SVG is well-formed " + output.strip())
png = os.path.join(work, "delta-rsvg.png")
status, output = run(["rsvg-convert", "-o", png, delta_svg])
check(status == 0 and os.path.getsize(png) > 1000, "librsvg renders the delta SVG: " + png + " " + output.strip())

# corners as a picture: the delta's, every corner of the first lap numbered on the map.
corners_svg = os.path.join(work, "corners.svg")
subprocess.run([cli, "corners", ghost, rival, "--format", "svg", "--output", corners_svg], check=True)
status, output = run(["xmllint", "--noout", corners_svg])
check(status == 0, "xmllint: the corners SVG is well-formed " + output.strip())
corners = json.loads(subprocess.run([cli, "corners", ghost, rival, "--format", "json"], capture_output=True,
                                    check=True).stdout)["corners"]
numbers = sorted({c["number"] for c in corners})
texts = [t.text for t in ET.parse(corners_svg).getroot().iter(ns + "text")]
check(numbers and all(f"T{n}" in texts for n in numbers), "the corners SVG names every corner: " + str(numbers))

print(f"{len(failures)} failed" if failures else "all readers agree")
sys.exit(1 if failures else 0)
