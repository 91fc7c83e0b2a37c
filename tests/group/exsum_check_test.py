"""The selling summary against its text document and the stored records.

Usage: exsum_check_test.py VANTORA_CLI DEMO_HOME PIP_XML_SOURCE

- PIP.XML: xmllint finds it well formed; one root DOCUMENT; every wheel
  position 1..60 maps to the sector record show gives records on that
  position; each section has 5 strengths, 4 improvements, 2 tendencies.
- The demo summaries of the two selling-attitude respondents (ops): the slot
  pages in order (behaviour and values; attitude, going on to pages of its
  own while its two forms need them; sales situation), the panel frame at x0 = (W - 7000) div 2, the graph points
  at top + 3000 - 20v for record show's graph II positions, the statements
  of SECTION<S_w> (w: record show's graph II wheel position) in their
  columns, no panel text below top + 3500.
- A values record of program 1243 leaves the values slot out: the behaviour
  page stands alone.
"""
import json
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "report"))
from demo_cli import DemoInstallation  # noqa: E402

CLI, HOME, SOURCE = sys.argv[1:4]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def words(text):
    return " ".join(text.split())


# --- The document -------------------------------------------------------------
subprocess.run(["xmllint", "--noout", SOURCE], check=True)
with open(SOURCE, "rb") as f:
    raw = f.read()
check(raw.startswith(b'<?xml version="1.0" encoding="windows-1252"?>'), "declaration")
check(all(b < 0x80 for b in raw), "PIP.XML is plain ASCII")
root = ET.fromstring(raw)
check(root.tag == "DOCUMENT", "root DOCUMENT")
MAP = {w: int(root.find(f"MAP/S{w}").text) for w in range(1, 61)}
check(sorted(set(MAP.values())) == list(range(1, 9)), "the map names sectors 1..8")
SECTIONS = {}
for n in range(1, 9):
    sec = root.find(f"SECTIONS/SECTION{n}")
    lists = {tag: [words(i.text) for i in sec.find(tag)] for tag in
             ("STRENGTHS", "IMPROVE", "TENDENCIES")}
    check([len(lists[t]) for t in ("STRENGTHS", "IMPROVE", "TENDENCIES")] == [5, 4, 2],
          f"section {n} list sizes")
    for t in lists["TENDENCIES"]:
        check(25 <= len(t.split()) <= 50, f"section {n}: a tendency of {len(t.split())} words")
    SECTIONS[n] = lists

with DemoInstallation(CLI, HOME) as demo:
    listing = [line.split() for line in demo.run("db", "list").splitlines()]
    # Every stored behavioural record's natural wheel position and sector, as
    # record show derives them, agree with the map.
    seen = 0
    for fields in listing:
        if fields[1] not in ("1", "723"):
            continue
        derived = demo.record(fields[0])["derived"]
        w, s = derived["wheel2"]["position"], derived["wheel2"]["sector"]
        if w:
            check(MAP[w] == s, f"S{w} is {MAP[w]}, record show says sector {s}")
            seen += 1
    check(seen >= 10, "records on wheel positions")

    def person(first, last):
        return {int(f[1]): f[0] for f in listing if f[2] == last + "," and f[3] == first}

    def summary(ids, name):
        out = os.path.join(demo.tmp, name)
        path = demo.run("selling-summary", "--format", "ops", "--out", out, *ids).strip()
        check(os.path.basename(path) == f"selling-summary-{ids[0]}.ops", "file name " + path)
        with open(path, encoding="utf-8") as f:
            return [json.loads(line) for line in f]

    for first, last, attitude in (("Victoria", "Hale", 724), ("Elena", "Varga", 731)):
        ids = person(first, last)
        check(set(ids) == {1, 243, 73, attitude}, f"{first} {last}'s records: {sorted(ids)}")
        ops = summary([ids[73], ids[attitude], ids[1], ids[243]], first)
        header = ops[0]
        W = header["page_width"]
        texts = [o for o in ops if o.get("op") == "text" and o["text"].strip()]
        pages = max(o["page"] for o in ops if o.get("op") == "begin_page")

        def page_of(word):
            found = [t["page"] for t in texts if word in t["text"]]
            return found[0] if found else None

        # Slot order: behaviour and values on the first page, then the
        # attitude page under its heading and name, then the sales situation.
        order = [page_of("BEHAVIOR"), page_of("VALUES"), page_of("strongest first"),
                 page_of("ATTITUDE REPORT"), page_of("at a Glance"),
                 page_of("PRIMARY EFFECTIVENESS RATING")]
        check(order == [1, 1, 1, 2, 2, pages], f"{first}: slot pages {order} of {pages}")
        attitude = {t["page"] for t in texts if 1 < t["page"] < pages}
        check(attitude == set(range(2, pages)) and
              all(page_of(w) in attitude for w in ("Practices at a Glance", "Beliefs at a Glance",
                                                   "OVERALL QUOTIENT")),
              f"{first}: the attitude slot fills pages 2..{pages - 1}")
        check(any(t["page"] == 2 and t["text"].strip() == f"{first} {last}" for t in texts),
              f"{first}: the attitude page names the respondent")

        rects = [o for o in ops if o.get("op") == "rect" and o["page"] == 1]
        frame = next(r for r in rects if r["w"] == 7000)
        x0, top = frame["x"], frame["y"]
        check(x0 == (W - 7000) // 2, f"{first}: x0 {x0}")
        check(frame["h"] == 3500, "panel height")
        graph = next(r for r in rects if r["w"] == 1500)
        check((graph["x"], graph["y"], graph["h"]) == (x0 + 2750, top + 1000, 2000), "graph box")
        midline = [o for o in ops if o.get("op") == "line" and o["page"] == 1 and
                   o["y1"] == o["y2"] == top + 2000 and o["x1"] == x0 + 2750]
        check(len(midline) == 1, "the midline at top + 2000")

        record = demo.record(ids[1])
        v = record["scores"]["ORB"]["position2"]
        slanted = [o for o in ops if o.get("op") == "line" and o["page"] == 1 and
                   o["x1"] != o["x2"] and o["y1"] != o["y2"]]
        points = {(o["x1"], o["y1"]) for o in slanted} | {(o["x2"], o["y2"]) for o in slanted}
        for f in range(4):
            want = (x0 + 2750 + 300 * (f + 1), top + 3000 - 20 * v[f])
            check(want in points or (f < 3 and v[f] == v[f + 1]),
                  f"{first}: factor {f} at {want} (position {v[f]})")
            check(any(t["text"] == str(v[f]) and t["page"] == 1 for t in texts),
                  f"{first}: position {v[f]} printed")

        w = record["derived"]["wheel2"]["position"]
        section = SECTIONS[MAP[w]]
        values = next(i for i, t in enumerate(texts) if t["text"].strip() == "VALUES")
        check(texts[values]["y"] > top + 3500, f"{first}: the values under the panel")
        panel = [t for t in texts[:values]
                 if t["page"] == 1 and t["y"] >= top and x0 < t["x"] < x0 + 7000]
        left = words(" ".join(t["text"] for t in panel if t["x"] < x0 + 2500 and t["text"] != "*"))
        right = words(" ".join(t["text"] for t in panel if t["x"] > x0 + 4500))
        for item in section["STRENGTHS"] + section["IMPROVE"]:
            check(item in left, f"{first}: '{item}' in the left column")
        for paragraph in section["TENDENCIES"]:
            check(paragraph in right, f"{first}: a tendency of section {MAP[w]} in the right column")
        check(left.startswith("KEY STRENGTHS") and "IMPROVE EFFECTIVENESS BY" in left,
              f"{first}: left headings")
        check(right.startswith("TENDENCIES"), f"{first}: right heading")
        for t in panel:
            check(t["y"] <= top + 3500, f"{first}: '{t['text']}' below the panel")

    # A 1243 values record is not the values slot's: the behaviour page alone.
    hale = person("Victoria", "Hale")
    vogel = [f[0] for f in listing if f[1] == "1243"][0]
    ops = summary([hale[1], vogel, hale[73], hale[724]], "alone")
    texts = [o for o in ops if o.get("op") == "text" and o["text"].strip()]
    first_page = " ".join(t["text"] for t in texts if t["page"] == 1)
    check("BEHAVIOR" in first_page and "VALUES" not in first_page and
          "strongest first" not in " ".join(t["text"] for t in texts),
          "the 1243 record printed values")
    check([o["page"] for o in ops if o.get("op") == "begin_page"][:2] == [1, 2],
          "the behaviour page ended before the next")
    ends = [o for o in ops if o.get("op") in ("begin_page", "end_page")]
    check(all(a["op"] != b["op"] for a, b in zip(ends, ends[1:])), "pages begin and end in turn")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("selling summary checks passed")
