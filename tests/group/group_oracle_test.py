#!/usr/bin/env python3
"""The group verbs against an independent model.

On a scratch copy of the demo installation, records of every kind a group
report meets are added with `record new` (both sexes, counted in statistics
or not, instrument sets 1 to 6, 8 and 9) and by patching images and sealing
them again (counts off the plotting tables; a program 174 record whose byte
461 is 0). The model here reads each record from its `db get` image (program,
sex, status, counts, totals, results) and from `record show` (wheel
positions, values ranks, features), classifies the DISC graphs with its own
plot-code table in exact decimals, and must give every figure of

  stats --json      (disc, window, wheel60, wheel48, values-wheel; with and
                     without --ignore-stats; all records and a list of
                     identities with a duplicate and an unknown one)
  averages --json   (disc, values, environment, sales; both ways)
  standard show --json  (the demo standards, as demo/standards.txt describes
                     them, and standards built here from records, left-out
                     records included, and typed in, "1.15" included)

Usage: group_oracle_test.py VANTORA_CLI DEMO_HOME STANDARDS_TXT
"""
import json
import os
import random
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from fractions import Fraction

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "report"))
from demo_cli import DemoInstallation  # noqa: E402

# ------------------------------------------------------------ record layout
KIND, PROG_NO, SEX, STATUS = 12, 13, 225, 316
MOST, LEAST = 363, 367
VALUES_TOTALS, ENV_TOTALS, TEK_ROWS, TEK_USED = 395, 353, 397, 461
INCLUDE = 16

# ------------------------------------------------------------ plot codes
# Per graph (1..3) and factor D, I, S, C: the midline value and the signed
# plot codes, indexed from the lowest value (0 for graphs I and II, -21 for
# graph III).
CODES = {
    (1, 0): (7, [193, 143, 110, 70, 51, 30, 10, 12, 34, 55, 93, 104, 120, 132, 144, 175, 191,
                 -195, -195, -195, 203, 0]),
    (1, 1): (4, [175, 123, 64, 30, 22, 65, 90, 131, 151, 170, 191, -195, -195, -195, -195, -195,
                 -195, 203, 0, 0, 0, 0]),
    (1, 2): (5, [162, 120, 84, 51, 21, 15, 41, 63, 93, 113, 144, 160, 191, -195, -195, -195, -195,
                 -195, -195, 203, 0, 0]),
    (1, 3): (4, [205, 141, 85, 42, 14, 62, 92, 140, 154, 191, -195, -195, -195, -195, -195, 203, 0,
                 0, 0, 0, 0, 0]),
    (2, 0): (5, [203, 151, 102, 65, 33, 12, 12, 33, 45, 80, 92, 104, 122, 150, 163, 174, 190, -194,
                 -194, -194, -194, 202]),
    (2, 1): (4, [203, 144, 100, 65, 15, 14, 52, 92, 120, 144, 165, 181, -192, -192, -192, -192,
                 -192, -192, -192, 210, 0, 0]),
    (2, 2): (6, [203, 190, 142, 102, 71, 33, 10, 33, 54, 85, 113, 144, 175, 191, -194, -194, -194,
                 -194, -194, 202, 0, 0]),
    (2, 3): (6, [203, 190, 133, 95, 61, 31, 4, 14, 45, 71, 111, 150, 181, 193, -201, -201, 210, 0,
                 0, 0, 0, 0]),
    (3, 0): (1, [201, -190, -190, -190, -190, -190, -190, 181, 161, -151, 142, 122, 110, -100, 93,
                 75, -63, 53, 40, 23, -14, 10, 5, -20, 32, -40, 45, -61, 72, 91, 103, 115, -125, 134,
                 151, 163, 180, 192, -200, -200, -200, 204]),
    (3, 1): (0, [0, 0, 210, -200, -200, -200, -200, -200, -200, -200, -200, 191, 174, 160, 135, 120,
                 101, 82, 60, 40, 12, 11, 30, 44, 70, 101, 114, 144, 161, 180, 192, -200, -200, -200,
                 -200, -200, -200, -200, 204, 0, 0, 0]),
    (3, 2): (0, [0, 0, 204, -194, -194, -194, -194, -194, -194, 191, 174, 161, 140, 124, 103, 91, 71,
                 55, 42, 22, 10, 31, 43, 60, 73, 92, 105, -121, 132, 144, 161, 180, 192, -200, -200,
                 -200, -200, -200, -200, -200, 204, 0]),
    (3, 3): (-2, [0, 0, 0, 0, 0, 210, -200, -200, -200, 192, 174, 161, 143, 130, 104, 82, 63, 40, 15,
                  11, 23, 44, 71, 101, 115, 151, 164, 180, 192, -200, -200, -200, -200, -200, -200,
                  -200, 204, 0, 0, 0, 0, 0]),
}
LOWEST = {1: 0, 2: 0, 3: -21}
for (graph, _), (_, codes) in CODES.items():
    assert len(codes) == (42 if graph == 3 else 22)

TEN_AND_TWO_THIRDS = Fraction("10.666667")
SIXTY_FOUR = Fraction("64.000002")


def on_table(graph, value):
    return 0 <= value - LOWEST[graph] < len(CODES[(graph, 0)][1])


def code(graph, factor, value):
    return CODES[(graph, factor)][1][value - LOWEST[graph]]


def scaled(n):
    """(n div 10) / 10.666667 + (n mod 10) / 64.000002 to 7 places, half to even."""
    v = Fraction(n // 10) / TEN_AND_TWO_THIRDS + Fraction(n % 10) / SIXTY_FOUR
    return Fraction(round(v * 10**7), 10**7)


def above(graph, factor, value):
    midline = CODES[(graph, factor)][0]
    return value <= midline if graph == 2 else value >= midline


def position(graph, factor, value):
    f = round(scaled(abs(code(graph, factor, value))) * 25)
    up = value > CODES[(graph, factor)][0] if graph == 2 else value < CODES[(graph, factor)][0]
    p = 50 - f if up else 50 + f
    return 100 if p == 98 else p


PRIORITY = {1: 1, 2: 2, 3: 3, 4: 4, 5: 8, 6: 6, 7: 7, 8: 5}


def top(slots):
    """The top slot: walking 1..8, a greater value wins, an equal one by priority."""
    best = 1
    for s in range(2, 9):
        if slots[s] > slots[best] or (slots[s] == slots[best] and PRIORITY[s] < PRIORITY[best]):
            best = s
    return best


def top_two(slots):
    first = top(slots)
    return first, top({**slots, first: Fraction(0)})


def classify(graph, values, option):
    """(primary, secondary, above-midline flags) of one graph."""
    flags = [above(graph, f, values[f]) for f in range(4)]
    slots = {s: Fraction(0) for s in range(1, 9)}
    for f in range(4):
        c = abs(code(graph, f, values[f]))
        if flags[f]:
            slots[f + 1] = scaled(c + 10)
        elif c:
            slots[f + 5] = scaled(c)
    k = sum(flags)
    if k == 1:
        slots[flags.index(True) + 1] += Fraction(1, 4)
    if k == 3:
        slots[flags.index(False) + 5] += Fraction(1, 4)
    t1, t2 = top_two(slots)
    if option:
        return t1, t2, flags
    a1, _ = top_two({s: (v if s <= 4 else Fraction(0)) for s, v in slots.items()})
    return a1, (t1 if a1 != t1 else t2), flags


PATTERNS = ["D", "I", "S", "C", "DI", "DS", "DC", "IS", "IC", "SC", "DIS", "DIC", "DSC", "ISC",
            "DISC", ""]


def pattern_index(flags):
    return PATTERNS.index("".join(l for l, f in zip("DISC", flags) if f))


def percent(count, base):
    return round(Fraction(count * 100, base) + Fraction(5, 10000)) if base >= 1 else 0


def average(total, n):
    return round(Fraction(total, n) + Fraction(1, 20))


# ------------------------------------------------------------ the records
class Record:
    def __init__(self, image, shown, sets):
        self.image = image
        self.id = shown["recid"]
        self.program = image[PROG_NO] | image[PROG_NO + 1] << 8
        self.set = sets.get(self.program, 0)
        self.male = image[SEX] == 1
        self.included = bool((image[STATUS] | image[STATUS + 1] << 8) & INCLUDE)
        self.most = list(image[MOST:MOST + 4])
        self.least = list(image[LEAST:LEAST + 4])
        self.difference = [m - l for m, l in zip(self.most, self.least)]
        self.name = shown["last_name"] + ", " + shown["first_name"]
        derived = shown["derived"] or {}
        self.wheel = {60: [(derived.get("wheel1") or {}).get("position"),
                           (derived.get("wheel2") or {}).get("position")],
                      48: [(derived.get("wheel48_1") or {}).get("position"),
                           (derived.get("wheel48_2") or {}).get("position")]}
        self.values_rank = derived.get("values_rank")
        self.features = [derived.get("features1"), derived.get("features2")]
        self.values = list(image[VALUES_TOTALS:VALUES_TOTALS + 6])
        self.environment = list(image[ENV_TOTALS:ENV_TOTALS + 4])
        self.tek_rows = [list(image[TEK_ROWS + 8 * r:TEK_ROWS + 8 * r + 8]) for r in range(3)]
        self.tek_used = image[TEK_USED]
        scores = shown.get("scores") or {}
        # The offsets read here are the ones record show reads.
        if "RHO" in scores and self.set in (2, 9):
            check(scores["RHO"]["totals"] == self.values, self.id + ": values totals offset")
        if "TEK" in scores:
            check(scores["TEK"]["results"][:3] == self.tek_rows, self.id + ": results offset")

    @property
    def damaged(self):
        graphs = [(1, self.most), (2, self.least), (3, self.difference)]
        return not all(on_table(g, v) for g, values in graphs for v in values)

    def graphs(self, option):
        return [classify(g, values, option)
                for g, values in [(1, self.most), (2, self.least), (3, self.difference)]]


# ------------------------------------------------------------ checking
FAILURES = []


def check(ok, what):
    if not ok:
        FAILURES.append(what)


COMPARED = []


def compare(what, want, got):
    COMPARED.append(what)
    if want != got:
        FAILURES.append("%s:\n  model %s\n  cli   %s" % (what, json.dumps(want), json.dumps(got)))


class Cli:
    def __init__(self, demo):
        self.demo = demo

    def run(self, *args, code=0):
        p = subprocess.run([self.demo.cli, *args], env=self.demo.env, capture_output=True,
                           text=True)
        if p.returncode != code:
            raise AssertionError("%s: exit %d, not %d: %s" % (" ".join(args), p.returncode, code,
                                                               p.stderr))
        return p


# ------------------------------------------------------------ generated records
def orb_counts(rnd, maxima):
    while True:
        counts = [0, 0, 0, 0]
        for _ in range(rnd.randint(18, 24)):
            counts[rnd.randrange(4)] += 1
        if all(c <= m for c, m in zip(counts, maxima)):
            return counts


def totals(rnd, n, whole, low, high):
    while True:
        t = [rnd.randint(low, high) for _ in range(n - 1)]
        last = whole - sum(t)
        if low <= last <= high:
            return t + [last]


def generate(cli, folder, rnd):
    """Images for `db add`: (file, patch) pairs, the patch applied before sealing."""
    def orb():
        return ",".join(map(str, orb_counts(rnd, (20, 17, 19, 15)) +
                            orb_counts(rnd, (21, 19, 19, 16))))

    def values():
        return ",".join(map(str, totals(rnd, 6, 252, 20, 70)))

    def hab():
        return ",".join(map(str, totals(rnd, 4, 140, 14, 56)))

    def answers(frames):
        return " ".join(",".join(map(str, rnd.sample([1, 2, 3, 4], 4))) for _ in range(frames))

    kinds = [
        (1, lambda: ["--scores", orb()]),
        (243, lambda: ["--scores", values()]),
        (3, lambda: ["--subject", "person", "--scores", hab()]),
        (73, lambda: ["--answers", answers(21)]),
        (174, lambda: ["--answers", answers(21)]),
        (11, lambda: ["--education", "2", "--scores", orb() + " / " + hab() + " / " + hab()]),
        (69, lambda: ["--scores", orb() + " / " + values()]),
        (723, lambda: ["--scores", orb()]),
        (120, lambda: ["--scores", orb() + " / " + values()]),
    ]
    jobs = []
    n = 0
    for program, scores in kinds:
        for k in range(4):
            n += 1
            args = ["record", "new", "--program", str(program), "--first", "Gen%d" % n,
                    "--last", "Oracle%02d" % n, "--position", "Analyst", "-o",
                    os.path.join(folder, "g%d.img" % n)]
            if program != 3:
                args += ["--sex", "M" if k % 2 == 0 else "F"]
            if k != 3:
                args.append("--include")
            jobs.append((args + scores(), None))
    # Damaged: counts off the plotting tables (most D 30; least C 22), included
    # and not; a 174 whose results are not to be counted.
    for k, patch in enumerate([{MOST: 30}, {LEAST + 3: 22}, {MOST + 1: 200}]):
        n += 1
        args = ["record", "new", "--program", "1" if k != 1 else "120", "--first", "Bad%d" % n,
                "--last", "Oracle%02d" % n, "--sex", "MF"[k % 2], "-o",
                os.path.join(folder, "g%d.img" % n),
                "--scores", orb() + (" / " + values() if k == 1 else "")]
        if k != 2:
            args.append("--include")
        jobs.append((args, patch))
    n += 1
    jobs.append((["record", "new", "--program", "174", "--first", "Unused", "--last",
                  "Oracle%02d" % n, "--sex", "F", "--include", "--answers", answers(21), "-o",
                  os.path.join(folder, "g%d.img" % n)], {TEK_USED: 0}))
    files = []
    for args, patch in jobs:
        cli.run(*args)
        file = args[args.index("-o") + 1]
        if patch:
            image = bytearray(open(file, "rb").read())
            for at, value in patch.items():
                image[at] = value
            open(file, "wb").write(bytes(image))
            cli.run("record", "seal", file)
        files.append(file)
    return files


def load_records(cli, folder, sets):
    listed = json.loads(cli.run("db", "list", "--json").stdout)

    def one(entry):
        file = os.path.join(folder, entry["recid"] + ".rec")
        cli.run("db", "get", entry["recid"], "-o", file)
        image = open(file, "rb").read()
        shown = json.loads(cli.run("record", "show", file).stdout)
        return Record(image, shown, sets)

    with ThreadPoolExecutor(max_workers=4) as pool:
        return list(pool.map(one, listed))


# ------------------------------------------------------------ stats model
ELIGIBLE = {"disc": (1, 5, 9), "window": (1,), "wheel60": (1, 5, 9), "wheel48": (1, 5, 9),
            "values-wheel": (2,)}


def stats_model(report, records, ignore):
    sets = ELIGIBLE[report]
    out = {"report": report, "selected": len(records), "excluded": 0, "damaged": 0}
    members = {"male": [], "female": []}
    for r in records:
        if r.set not in sets:
            continue
        if not r.included and not ignore:
            out["excluded"] += 1
            continue
        if report != "values-wheel" and r.damaged:
            out["damaged"] += 1
            continue
        members["male" if r.male else "female"].append(r)
    members["total"] = members["male"] + members["female"]
    out["groups"] = {g: group_model(report, members[g]) for g in ("total", "male", "female")}
    return out


def group_model(report, members):
    n = len(members)
    g = {"count": n}
    if report in ("disc", "window"):
        graphs = []
        for k in range(3):
            high, patterns = [0] * 4, [0] * 16
            slots = [[0] * 8 for _ in range(8)]
            for r in members:
                primary, secondary, flags = r.graphs(True)[k]
                for f in range(4):
                    high[f] += flags[f]
                patterns[pattern_index(flags)] += 1
                slots[primary - 1][secondary - 1] += 1
                if secondary != primary:
                    slots[primary - 1][primary - 1] += 1
            low = [n - h for h in high]
            graphs.append({
                "high": high, "high_percent": [percent(h, n) for h in high],
                "low": low, "low_percent": [percent(x, n) for x in low],
                "patterns": patterns, "patterns_percent": [percent(p, n) for p in patterns],
                "slots": slots,
                "slots_percent": [[percent(c, row[i]) for c in row] for i, row in
                                  enumerate(slots)]})
        g["graphs"] = graphs
    elif report in ("wheel60", "wheel48"):
        positions = 60 if report == "wheel60" else 48
        for k in range(2):
            counts = [0] * positions
            for r in members:
                p = r.wheel[positions][k]
                if p:
                    counts[p - 1] += 1
            g["graph%d" % (k + 1)] = counts
        g["none"] = [sum(1 for r in members if not r.wheel[positions][k]) for k in range(2)]
    else:
        for rank, key in ((1, "first"), (2, "second"), (3, "third")):
            g[key] = [sum(1 for r in members if r.values_rank[d] == rank) for d in range(6)]
    return g


# ------------------------------------------------------------ averages model
AVERAGE_SETS = {"disc": (1, 5, 9), "values": (2, 9), "environment": (3,), "sales": (4,)}
VALUES_PRIORITY = [1, 0, 4, 5, 2, 3]  # utilitarian, theoretical, individualistic, ...


def values_results(t):
    order = sorted(range(6), key=lambda d: (-t[d], VALUES_PRIORITY.index(d)))
    rank = [order.index(d) + 1 for d in range(6)]
    level = []
    for d in range(6):
        if t[d] <= 30:
            level.append(4)
        elif t[d] <= 41:
            level.append(3 if rank[d] <= 4 else 4)
        elif t[d] <= 59:
            level.append(3 if rank[d] >= (4 if d == 1 else 3) else 2)
        else:
            level.append(1)
    return rank, level


def environment_position(total):
    return abs(round((total - 14) * Fraction("2.3809523809523809525") - 100))


def averages_model(instrument, records, ignore, letters):
    sets = AVERAGE_SETS[instrument]
    out = {"instrument": instrument, "included": 0, "skipped": 0, "damaged": 0}
    taken = []
    for r in records:
        if r.set not in sets:
            continue
        if instrument == "sales" and r.program in (173, 174) and r.tek_used != 1:
            continue
        if not r.included and not ignore:
            out["skipped"] += 1
            continue
        if instrument == "disc" and r.damaged:
            out["damaged"] += 1
            continue
        taken.append(r)
    out["included"] = n = len(taken)
    if n == 0:
        out["averages"] = None
        return out
    if instrument == "disc":
        most = [average(sum(r.most[f] for r in taken), n) for f in range(4)]
        least = [average(sum(r.least[f] for r in taken), n) for f in range(4)]
        diff = [m - l for m, l in zip(most, least)]
        out["averages"] = {"most": most, "least": least, "difference": diff,
                           "position1": [position(1, f, most[f]) for f in range(4)],
                           "position2": [position(2, f, least[f]) for f in range(4)],
                           "position3": [position(3, f, diff[f]) for f in range(4)]}
    elif instrument == "values":
        t = [average(sum(r.values[d] for r in taken), n) for d in range(6)]
        rank, level = values_results(t)
        out["averages"] = {"totals": t, "rank": rank, "level": level}
    elif instrument == "environment":
        t = [average(sum(r.environment[f] for r in taken), n) for f in range(4)]
        pos = [environment_position(x) for x in t]
        best = max(pos + [0])
        out["averages"] = {"totals": t, "position": pos,
                           "dominant": 0 if best < 50 else pos.index(best) + 1}
    else:
        rows = [[average(sum(r.tek_rows[k][c] for r in taken), n) for c in range(8)]
                for k in range(3)]
        out["averages"] = {"rows": rows, "categories": letters[taken[0].program]}
    return out


# ------------------------------------------------------------ standards model
def quarter(v):
    w = v.numerator // v.denominator
    f = round((v - w) * 100)
    return w + [Fraction(0), Fraction(1, 4), Fraction(1, 2), Fraction(3, 4), Fraction(1)][
        0 if f <= 12 else 1 if f <= 37 else 2 if f <= 62 else 3 if f <= 87 else 4]


def stored(v):
    """A feature value as the standard stores it (× 100, truncated) and shows it (÷ 100)."""
    return int(v * 100) / 100


def holds_values(r, kind, program):
    if kind == 4:
        return r.program == program and (r.program not in (173, 174) or r.tek_used == 1)
    return (r.set == 1 or 5 <= r.set <= 9) and not r.damaged


def standard_model(kind, program, sources, categories=7):
    used = [r for r in sources if holds_values(r, kind, program)]
    if kind == 4:
        rows = [[average(sum(r.tek_rows[k][c] for r in used), len(used))
                 for c in range(categories)] for k in range(3)]
        return used, {"rows": rows}
    part = "general" if kind == 3 else "specific"
    series = []
    for graph in (1, 0):  # series 1 from graph II ("Least"), series 2 from graph I
        rows = len(used[0].features[graph][part])
        sums = [sum(quarter(Fraction(r.features[graph][part][i]).limit_denominator(100))
                    for r in used) for i in range(rows)]
        series.append([stored(quarter(s / len(used))) for s in sums])
    return used, {"series1": series[0], "series2": series[1]}


def read_standards_txt(path):
    """The standards of demo/standards.txt: name -> (type, program, sources, rows)."""
    out, current, in_values = {}, None, False
    for line in open(path, encoding="utf-8"):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        m = re.fullmatch(r"\[(.+)\]", line)
        if m:
            current = out.setdefault(m[1].strip(), {"type": 0, "program": 0, "from": [],
                                                     "rows": []})
            in_values = False
        elif in_values:
            current["rows"].append([float(x) for x in line.split("#")[0].split()])
        elif line.startswith("type="):
            current["type"] = int(line[5:])
        elif line.startswith("program="):
            current["program"] = int(line[8:])
        elif line.startswith("from="):
            current["from"] = [s.strip() for s in line[5:].split(";") if s.strip()]
        elif line == "values:":
            in_values = True
    return out


def standard_fields(shown):
    return {k: v for k, v in shown.items() if k not in ("recid", "created", "changed")}


# ------------------------------------------------------------ main
def main():
    cli_path, home, standards_txt = sys.argv[1:4]
    rnd = random.Random(2207)
    with DemoInstallation(cli_path, home) as demo, tempfile.TemporaryDirectory() as folder:
        cli = Cli(demo)
        sets = {p["number"]: p["instrument_set"]
                for p in json.loads(cli.run("programs", "--all").stdout)}
        key = open(os.path.join(demo.work, "System", "TEKKEY.DAT"), encoding="cp1252").read()
        letters = {int(m[1]): m[2] for m in re.finditer(
            r"\[GENERAL(\d+)\][^\[]*?CATLETTERS=(\w+)", key)}

        # The demo as shipped: its standards first, before records are added.
        demo_records = load_records(cli, folder, sets)
        by_name = {}
        for r in demo_records:
            by_name.setdefault(r.name, []).append(r)
        listed = json.loads(cli.run("standard", "list", "--json").stdout)
        written = read_standards_txt(standards_txt)
        compare("demo standards", sorted(written), sorted(s["name"] for s in listed))
        for entry in listed:
            shown = json.loads(cli.run("standard", "show", entry["recid"], "--json").stdout)
            spec = written.get(shown["name"])
            if spec is None:
                continue
            want = {"name": shown["name"], "type": spec["type"], "program": spec["program"]}
            if spec["from"]:
                sources = []
                for who in spec["from"]:
                    found = [r for r in by_name.get(who, [])
                             if not spec["program"] or r.program == spec["program"]]
                    check(len(found) == 1, "standards.txt: %s names %d records" % (who, len(found)))
                    sources += found[:1]
                used, values = standard_model(spec["type"], spec["program"], sources)
                want.update(flags=2, sources=[r.id for r in used], **values)
            else:
                want.update(flags=1, sources=[])
                if spec["type"] == 4:
                    want["rows"] = [[int(v) for v in row] for row in spec["rows"]]
                else:
                    want["series1"] = [row[0] for row in spec["rows"]]
                    want["series2"] = [row[1] for row in spec["rows"]]
            compare("standard show " + shown["name"], want, standard_fields(shown))
            check(re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d", shown["created"] or ""),
                  shown["name"] + ": created " + str(shown["created"]))
            check(shown["created"] == shown["changed"], shown["name"] + ": changed on creation")

        # The demo plus the generated records.
        files = generate(cli, folder, rnd)
        cli.run("db", "add", *files)
        records = load_records(cli, folder, sets)
        records.sort(key=lambda r: r.id)
        disc = [r for r in records if r.set in (1, 5, 6, 7, 8, 9)]
        check(sum(r.damaged for r in disc) == 3, "three DISC records damaged: " +
              str([r.name for r in disc if r.damaged]))

        for report in ELIGIBLE:
            for ignore in (False, True):
                if report == "window" and ignore:
                    cli.run("stats", "--report", report, "--ignore-stats", "--json", "--all",
                            code=2)
                    continue
                args = ["stats", "--report", report, "--json", "--all"]
                if ignore:
                    args.append("--ignore-stats")
                got = json.loads(cli.run(*args).stdout)
                compare(" ".join(args), stats_model(report, records, ignore), got)

        # Without --ignore-stats the stored "IGNORESTATS" decides (and is not written).
        options = os.path.join(demo.work, "OPTIONS.INI")
        kept = open(options, "rb").read()
        open(options, "ab").write(b"[REPORT_OPTIONS]\r\nIGNORESTATS=1\r\n")
        for args, want in [
                (["stats", "--report", "wheel60", "--json", "--all"],
                 stats_model("wheel60", records, True)),
                (["averages", "--instrument", "values", "--json", "--all"],
                 averages_model("values", records, True, letters))]:
            compare(" ".join(args) + " (IGNORESTATS=1 stored)", want,
                    json.loads(cli.run(*args).stdout))
        check(open(options, "rb").read().endswith(b"IGNORESTATS=1\r\n"),
              "the stored IGNORESTATS was rewritten")
        open(options, "wb").write(kept)

        # A list of identities: a duplicate counts once, an unknown one is named
        # and left out (exit 1 after the output).
        chosen = rnd.sample([r for r in records if r.set in (1, 5, 9)], 12)
        unknown = "0123456789ABCDEF"
        ids = [r.id for r in chosen] + [chosen[0].id, unknown]
        p = cli.run("stats", "--json", *ids, code=1)
        check(unknown in p.stderr, "the unknown identity is named: " + p.stderr)
        compare("stats --json RECID...", stats_model("disc", chosen, False), json.loads(p.stdout))

        for instrument in AVERAGE_SETS:
            for ignore in (False, True):
                args = ["averages", "--instrument", instrument, "--json", "--all"]
                if ignore:
                    args.append("--ignore-stats")
                got = json.loads(cli.run(*args).stdout)
                compare(" ".join(args), averages_model(instrument, records, ignore, letters), got)
        # Nothing included: null averages.
        excluded = [r for r in records if r.set == 3 and not r.included][:2]
        got = json.loads(cli.run("averages", "--instrument", "environment", "--json",
                                 *[r.id for r in excluded]).stdout)
        compare("averages of excluded records", averages_model("environment", excluded, False,
                                                               letters), got)

        # Standards built here: the records without the standard's values are
        # left out and named; typed values are read exactly.
        generated = [r for r in records if r.name.startswith("Oracle")]
        cases = [
            (1, None, [r for r in generated if r.set in (1, 2, 6, 8)][:6] +
             [r for r in generated if r.damaged][:1]),
            (3, None, [r for r in generated if r.set in (5, 9)][:5]),
            (4, 174, [r for r in records if r.program == 174]),
        ]
        for n, (kind, program, sources) in enumerate(cases):
            args = ["standard", "new", "--type", str(kind), "--name", "Oracle %d" % n]
            if program:
                args += ["--program", str(program)]
            args += ["--from"] + [r.id for r in sources]
            p = cli.run(*args)
            recid = p.stdout.strip()
            used, values = standard_model(kind, program, sources)
            for r in sources:
                if r not in used:
                    check(r.id in p.stderr, "left out and named: %s (%s)" % (r.id, p.stderr))
            shown = json.loads(cli.run("standard", "show", recid, "--json").stdout)
            want = {"name": "Oracle %d" % n, "type": kind, "program": program or 0, "flags": 2,
                    "sources": [r.id for r in used], **values}
            compare(" ".join(args[:6]), want, standard_fields(shown))
        # None left: exit 1, nothing stored.
        before = cli.run("standard", "list").stdout
        cli.run("standard", "new", "--type", "1", "--name", "Nothing", "--from",
                *[r.id for r in records if r.set in (2, 3)][:3], code=1)
        check(cli.run("standard", "list").stdout == before, "a standard of no record was stored")
        # Typed: "1.15" is 115, digits beyond the second are cut.
        rows = ["1.15 7.999", "0 10", "2.5 2.50"] + ["%d.%02d 3" % (i % 10, i * 7 % 100)
                                                     for i in range(9)]
        values_file = os.path.join(folder, "typed.txt")
        open(values_file, "w").write("# typed\n\n" + "\n".join(rows) + "\n")
        recid = cli.run("standard", "new", "--type", "2", "--program", "52", "--name",
                        "Typed exactly", "--values", values_file).stdout.strip()
        shown = json.loads(cli.run("standard", "show", recid, "--json").stdout)

        def cut(text):
            whole, _, decimals = text.partition(".")
            return int(whole) + int((decimals + "00")[:2]) / 100

        compare("typed values", {"series1": [cut(r.split()[0]) for r in rows],
                                 "series2": [cut(r.split()[1]) for r in rows]},
                {"series1": shown["series1"], "series2": shown["series2"]})

    if FAILURES:
        print("\n".join(FAILURES))
        print("%d failures" % len(FAILURES))
        return 1
    print("group oracle: %d records, %d outputs, every figure agrees" % (len(records),
                                                                          len(COMPARED)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
