"""Search definitions against SQLite: respondent images written here (names
with accents and mixed case, empty and full fields, repeated code letters,
programs of instrument sets 1-9 and 11 and one not installed, counts and
totals on every record, a few off the plotting tables) are stored with
`db add`; random definitions (up to three levels, disabled items, every field
with every operator offered for it, empty values) run through
`vantora-cli search run --json` and, translated to SQL, over SQLite holding
the same fields. Both must select the same records.

The SQL side is written from the rules alone: text compares through upper()
and instr(), which fold a-z only; codes count through a registered function;
the wheel positions are the ones `record show` prints for the same counts.

Usage: search_oracle_test.py CLI DEMO_HOME [SEED] [RECORDS] [TREES]"""
import concurrent.futures
import datetime
import json
import os
import random
import re
import sqlite3
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "report"))
from demo_cli import DemoInstallation  # noqa: E402

# Respondent layout (byte offsets and capacities in UTF-16 units).
TEXT_FIELDS = {"first_name": (15, 15), "last_name": (45, 20), "company": (85, 35),
               "position": (155, 35), "search_codes": (230, 5)}
FIELD_COLUMNS = ["first_name", "last_name", "company", "position"]  # fields 0..3
COUNTS_AT, TOTALS_AT = 363, 395
DISC_SETS, VALUES_SETS = (1, 5, 6, 7, 9), (2, 6, 9)
NOT_INSTALLED = 999

# ---------------------------------------------------------------- checksum


def _crc_table():
    table = []
    for i in range(256):
        crc = i << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) if crc & 0x8000 else crc << 1
        table.append(crc & 0xFFFF)
    return table


CRC_TABLE = _crc_table()

# The instrument block's ranges the checksum covers, by block type, in order.
BLOCK_RANGES = {
    1: [(339, 362), (367, 370), (363, 366), (371, 394), (395, 400)],
    2: [(357, 358), (339, 352), (353, 356)],
    3: [(339, 339), (340, 340), (341, 341), (342, 342), (343, 396), (397, 452), (453, 460),
        (463, 468)],
    5: [(339, 362), (367, 370), (363, 366)],
    7: [(339, 350), (351, 374), (375, 398), (399, 404), (405, 416), (417, 422)],
    8: [(339, 410)],
}


def checksum(image):
    """The respondent checksum: a CCITT table step keeping the low byte of the
    running value (its high byte is the sign-extended table entry)."""
    value = 0xFFFF

    def walk(first, last):
        nonlocal value
        for b in image[first:last + 1]:
            lo = value & 0xFF
            low = CRC_TABLE[(lo ^ b) & 0xFF] & 0xFF
            if low >= 128:
                low -= 256
            value = ((lo << 8) ^ (low & 0xFFFF)) & 0xFFFF

    walk(13, 333)  # ProgNo .. TagID are laid out in the order the walk takes them
    for first, last in BLOCK_RANGES.get(image[338], []):
        walk(first, last)
    return value


def seal(image):
    struct.pack_into("<I", image, 334, checksum(image))


# ---------------------------------------------------------------- records

WORDS = {
    "first_name": ["Anna", "anna", "ANNA", "Zoë", "Chloé", "José", "Åsa", "Ünal", "Renée",
                   "Øyvind", "Maximilianus Xy", "Łukasz", "Jean Paul", "Abab", "ab", "Ωmar",
                   "smith", "Eve"],
    "last_name": ["Smith", "SMITHSON", "smithers", "Müller", "MÜLLER", "Östergård", "O'Brien",
                  "van der Berg", "Abab", "Ababab", "ABAB", "Łódź", "Abcdefghijklmnopqrst",
                  "Nguyễn", "de la Cruz", "Smith-Jones"],
    "company": ["Northwind Logistics", "NORTHWIND", "northwind traders", "Café Überall GmbH",
                "ACME; Inc. [EU] | ~tilde~", ":G014 Holdings", "Société Générale du Nord SA",
                "Abab Abab", "Sales & Co", "Ωmega Systems", "Zeta=Beta Partners AG",
                "Northwind Logistics Northwind Ltd."],
    "position": ["Sales Manager", "sales rep", "Head of Sales", "SALESSALES", "Ingénieur",
                 "Regional Sales Director EMEA North", "Engineer", "engineer (remote)",
                 "Técnico de Ventas", "Manager", "Ab", "Чиновник"],
}
SMALL_ALPHABET = "aAbBcCéÉüÜßñ -?:|~;["


def random_text(rng, field):
    capacity = TEXT_FIELDS[field][1]
    roll = rng.random()
    if roll < 0.1:
        return ""
    if roll < 0.2:  # a full field
        return "".join(rng.choice(SMALL_ALPHABET + "xyzXYZ") for _ in range(capacity))
    if roll < 0.5:
        return "".join(rng.choice(SMALL_ALPHABET) for _ in range(rng.randint(1, 8)))
    return rng.choice(WORDS[field])[:capacity]


def random_codes(rng):
    return "".join(rng.choice("SMNRsmnrXAb") for _ in range(rng.choice([0, 1, 2, 3, 5, 5])))


def put_text(image, field, text):
    offset, capacity = TEXT_FIELDS[field]
    units = text.encode("utf-16-le")[:2 * capacity]
    image[offset:offset + 2 * capacity] = units + bytes(2 * capacity - len(units))


def ansi(text):
    """A text as the program compares it: in code page 1252, '?' for a
    character the code page lacks."""
    return text.encode("cp1252", "replace").decode("cp1252")


def signed(byte):
    return byte - 256 if byte >= 128 else byte


LIMITS = (20, 17, 19, 15, 21, 19, 19, 16)  # the largest count of each factor


def count_pool(rng):
    pool = [tuple(rng.randint(0, limit) for limit in LIMITS) for _ in range(36)]
    pool += [(0,) * 8, LIMITS, (30, 2, 3, 4, 5, 6, 7, 8), (255, 3, 3, 3, 3, 3, 3, 3)]
    return pool


# ---------------------------------------------------------------- definitions

TYPE = [1, 1, 1, 1, 16, 4, 4, 128, 2, 32, 64, 256]
MASKS = [22, 6, 6, 6, 6, 6, 352, 1, 1, 129, 129, 1, 1, 8192, 8192, 8192]
HOSTILE = [":G014", "=", ";", "[", "|", "~", "A:V003", ":F099", "x:T013", "]"]


def offered(field):
    t = TYPE[field]
    return [op for op, mask in enumerate(MASKS) if t & mask == t]


class Builder:
    def __init__(self, rng, records, first_day, last_day):
        self.rng = rng
        self.records = records
        self.first_day, self.last_day = first_day, last_day

    def text_value(self, field):
        rng = self.rng
        roll = rng.random()
        if roll < 0.1:
            return ""
        if roll < 0.5:
            source = ansi(rng.choice(self.records)[FIELD_COLUMNS[field]])
            if not source:
                return ""
            start = rng.randrange(len(source))
            value = source[start:rng.randint(start + 1, len(source))]
            return "".join(c.swapcase() if c.isascii() and rng.random() < 0.3 else c
                           for c in value)
        if roll < 0.7:
            return "".join(rng.choice(SMALL_ALPHABET) for _ in range(rng.randint(1, 4)))
        if roll < 0.8:
            return rng.choice(HOSTILE)
        if roll < 0.9:
            return ansi(rng.choice(WORDS[FIELD_COLUMNS[field]])) + rng.choice(["", " ", "  "])
        return "".join(rng.choice(SMALL_ALPHABET + "xyz") for _ in range(35))

    def value(self, field):
        rng = self.rng
        if field <= 3:
            return self.text_value(field)
        if field == 4:
            return rng.choice(["0", "1", "2", "-1", "x", ""])
        if field in (5, 6):
            return rng.choice([str(rng.randint(-6, 45)), str(rng.randint(-6, 45)), "0", "x",
                               "", "12a", "32767", "-32768", "99999"])
        if field == 7:
            return "".join(rng.choice("SMNRsmnrXAb") for _ in range(rng.choice([0, 1, 1, 2, 3, 6])))
        if field == 8:
            if rng.random() < 0.5:
                day = rng.choice(self.records)["day"]
            else:
                day = rng.randint(self.first_day - 20, self.last_day + 20)
            return datetime.date.fromordinal(day).isoformat()
        if field == 9:
            lows = [rng.choice([0, 0, rng.randint(-2, 12)]) for _ in range(8)]
            highs = [rng.choice([limit, rng.randint(low - 1, limit + 2)])
                     for low, limit in zip(lows, LIMITS)]
            return "".join(f"{v}~" for v in lows + highs)
        if field == 10:
            lows = [rng.choice([0, 10, rng.randint(-5, 50)]) for _ in range(6)]
            highs = [rng.choice([80, 127, rng.randint(low, 90)]) for low in lows]
            return "".join(f"{v}~" for v in lows + highs)
        natural = sorted(rng.sample(range(1, 61), rng.choice([0, 1, 8, 30, 55, 60])))
        adapted = sorted(rng.sample(range(1, 61), rng.choice([1, 8, 30, 55, 60])))
        return ("".join(chr(64 + p) for p in natural) + "~" +
                "".join(chr(64 + p) for p in adapted))

    def condition(self, level, disabled_above):
        field = self.rng.randrange(12)
        op = self.rng.choice(offered(field))
        return {"level": level, "group": False, "field": field, "op": op,
                "value": self.value(field), "disabled": self.disabled(disabled_above)}

    def disabled(self, disabled_above):
        own = 1 if self.rng.random() < 0.12 else 0
        return own | (2 if disabled_above else 0)

    def group(self, level, disabled_above):
        rng = self.rng
        disabled = self.disabled(disabled_above)
        item = {"level": level, "group": True, "op": rng.choice([13, 14, 15]),
                "disabled": disabled, "children": []}
        below = disabled_above or disabled != 0
        for _ in range(rng.randint(1, 4 if level == 1 else 3)):
            item["children"].append(self.condition(level + 1, below))
        if level < 3:
            for _ in range(rng.choice([0, 0, 1, 2] if level == 1 else [0, 1])):
                item["children"].append(self.group(level + 1, below))
        return item

    def tree(self):
        return self.group(1, False)


def item_text(item):
    text = f":A{item['disabled']:03d}"
    if item["group"]:
        return text + f":G{item['op']:03d}"
    value = item["value"]
    return text + f":F{item['field']:03d}:T{item['op']:03d}:V{len(value):03d}" + value


def tree_lines(item, rng, out):
    prefix = "|" if rng.random() < 0.5 else ""
    out.append(prefix + "\t" * (item["level"] - 1) + item_text(item))
    for child in item.get("children", []):
        tree_lines(child, rng, out)
    return out


# ---------------------------------------------------------------- SQL


def int_value(text):
    if re.fullmatch(r"-?[0-9]+", text) and -2**31 <= int(text) < 2**31:
        return int(text)
    return 0


def range_numbers(text):
    return [int(piece) for piece in text.split("~")[:-1]]


def condition_sql(item, params):
    field, op, value = item["field"], item["op"], item["value"]
    if field <= 3:
        col = FIELD_COLUMNS[field]
        params.append(value)
        if op == 7:
            return f"(upper({col}) = upper(?))"
        if op == 8:
            return f"(upper({col}) <> upper(?))"
        # p: the first place of the value in the field; with an empty value
        # 1 when the field is empty too, else 0.
        p = f"(CASE WHEN ? = '' THEN ({col} = '') ELSE instr(upper({col}), upper(?)) END)"
        params.append(value)
        if op == 9:
            return f"({p} > 0)"
        if op == 10:
            return f"({p} = 0)"
        if op == 11:
            return f"({p} = 1)"
        # p > 0 as well: by the length rule alone a value one character longer
        # than the field (p = 0) would "end" it.
        params.extend([value, value, value])
        return f"({col} <> '' AND {p} > 0 AND {p} = length({col}) - length(?) + 1)"
    if field in (4, 5, 6, 8):
        col = {4: "sex", 5: "company_no", 6: "dept_no", 8: "day"}[field]
        number = (datetime.date.fromisoformat(value).toordinal() if field == 8
                  else int_value(value))
        sign = ["=", "<>", ">", "<", ">=", "<="][op]
        return f"({col} {sign} {number})"
    if field == 7:
        params.append(value)
        return f"(codes_found(search_codes, ?) {'=' if op == 9 else '<>'} {len(value)})"
    if field in (9, 10):
        numbers = range_numbers(value)
        n = 8 if field == 9 else 6
        prefix = "c" if field == 9 else "t"
        sets = DISC_SETS if field == 9 else VALUES_SETS
        parts = [f"inst_set IN {sets}"]
        for i in range(n):
            parts.append(f"({prefix}{i} BETWEEN {numbers[i]} AND {numbers[n + i]})")
        return "(" + " AND ".join(parts) + ")"
    natural, adapted = value.split("~")
    as_list = lambda s: ",".join(str(ord(c) - 64) for c in s)  # noqa: E731
    return (f"(inst_set IN {DISC_SETS} AND w1 IN ({as_list(adapted)}) "
            f"AND w2 IN ({as_list(natural)}))")


def group_sql(item, params):
    parts = []
    for child in item["children"]:
        if child["disabled"] != 0:
            continue
        parts.append(group_sql(child, params) if child["group"] else condition_sql(child, params))
    op = item["op"]
    if not parts:
        return "1" if op in (13, 15) else "0"
    if op == 13:
        return "(" + " AND ".join(parts) + ")"
    joined = "(" + " OR ".join(parts) + ")"
    return joined if op == 14 else f"(NOT {joined})"


def codes_found(field, value):
    upper = lambda s: "".join(c.upper() if c.isascii() else c for c in s)  # noqa: E731
    field, value = upper(field), upper(value)
    return sum(1 for c in value if c in field)


# ---------------------------------------------------------------- the run


def main():
    cli, home = sys.argv[1], sys.argv[2]
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 20261213
    record_count = int(sys.argv[4]) if len(sys.argv) > 4 else 2000
    tree_count = int(sys.argv[5]) if len(sys.argv) > 5 else 300
    print(f"seed {seed}, {record_count} records, {tree_count} definitions", flush=True)
    rng = random.Random(seed)
    started = time.monotonic()
    with DemoInstallation(cli, home) as demo:
        catalogue = {p["number"]: p["instrument_set"] for p in json.loads(demo.run("programs", "--all"))}
        # A stored demo respondent of each program whose set is searched here
        # gives the block layout the records are made from.
        templates = {}
        for entry in json.loads(demo.run("db", "list", "--json")):
            prog = entry["prog_no"]
            if catalogue.get(prog) in (1, 2, 3, 4, 5, 6, 7, 8, 9, 11) and prog not in templates:
                path = os.path.join(demo.tmp, f"template{prog}.rec")
                demo.run("db", "get", entry["recid"], "-o", path)
                templates[prog] = bytearray(open(path, "rb").read())
        missing = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11} - {catalogue[p] for p in templates}
        assert not missing, f"the demo has no respondent of set(s) {sorted(missing)}"
        # Every record below is ours: the demo's database goes.
        for name in os.listdir(demo.work):
            if name.upper().startswith("DATABASE."):
                os.remove(os.path.join(demo.work, name))

        # Wheel positions of each count vector, as record show computes them.
        set1 = next(p for p in templates if catalogue[p] == 1)
        wheels = {}
        pool = count_pool(rng)
        for counts in pool:
            image = bytearray(templates[set1])
            image[COUNTS_AT:COUNTS_AT + 8] = bytes(counts)
            path = os.path.join(demo.tmp, "counts.rec")
            open(path, "wb").write(image)
            derived = json.loads(demo.run("record", "show", path))["derived"]
            wheels[counts] = tuple((derived[k] or {}).get("position", 0)
                                   for k in ("wheel1", "wheel2"))

        programs = sorted(templates) + [NOT_INSTALLED]
        first_day = datetime.date(2024, 1, 1).toordinal()
        last_day = first_day + 1100
        records, images = [], []
        for _ in range(record_count):
            prog = rng.choice(programs)
            image = bytearray(templates[prog if prog != NOT_INSTALLED else set1])
            image[4:12] = bytes(8)  # db add gives each its identity
            struct.pack_into("<h", image, 13, prog)
            rec = {"prog_no": prog, "inst_set": catalogue.get(prog, 0)}
            for field in FIELD_COLUMNS:
                rec[field] = random_text(rng, field)
                put_text(image, field, rec[field])
            rec["search_codes"] = random_codes(rng)
            put_text(image, "search_codes", rec["search_codes"])
            sex = rng.choice([0, 1, 0, 1, 0, 1, 2, 255])
            image[225] = sex
            rec["sex"] = signed(sex)
            rec["sex_shown"] = {0: "F", 1: "M"}.get(sex, str(sex))
            rec["company_no"] = rng.choice([rng.randint(-5, 40), 0, -32768, 32767])
            rec["dept_no"] = rng.choice([rng.randint(-5, 40), rng.randint(0, 3)])
            struct.pack_into("<hh", image, 226, rec["company_no"], rec["dept_no"])
            rec["day"] = rng.randint(first_day, last_day)
            struct.pack_into("<ii", image, 300, rec["day"], rng.randint(0, 86399))
            struct.pack_into("<ii", image, 308, rec["day"], 43200)
            counts = rng.choice(pool)
            image[COUNTS_AT:COUNTS_AT + 8] = bytes(counts)
            rec["counts"] = [signed(c) for c in counts]
            rec["w1"], rec["w2"] = wheels[counts]
            totals = [rng.choice([rng.randint(0, 80), rng.randint(0, 80), 200]) for _ in range(6)]
            image[TOTALS_AT:TOTALS_AT + 6] = bytes(totals)
            rec["totals"] = [signed(t) for t in totals]
            seal(image)
            records.append(rec)
            images.append(bytes(image))
        path = os.path.join(demo.tmp, "records.bin")
        open(path, "wb").write(b"".join(images))
        ids = demo.run("db", "add", path).split()
        assert len(ids) == record_count, f"db add stored {len(ids)} of {record_count}"
        for rec, recid in zip(records, ids):
            rec["recid"] = recid
        print(f"{record_count} records stored ({time.monotonic() - started:.1f} s)", flush=True)

        db = sqlite3.connect(":memory:")
        db.create_function("codes_found", 2, codes_found, deterministic=True)
        db.execute("CREATE TABLE r (recid TEXT, prog_no INT, inst_set INT, first_name TEXT, "
                   "last_name TEXT, company TEXT, position TEXT, sex INT, company_no INT, "
                   "dept_no INT, search_codes TEXT, day INT, w1 INT, w2 INT, "
                   + ", ".join(f"c{i} INT" for i in range(8)) + ", "
                   + ", ".join(f"t{i} INT" for i in range(6)) + ")")
        for rec in records:
            db.execute("INSERT INTO r VALUES (" + ", ".join("?" * 28) + ")",
                       [rec["recid"], rec["prog_no"], rec["inst_set"]]
                       + [ansi(rec[f]) for f in FIELD_COLUMNS]
                       + [rec["sex"], rec["company_no"], rec["dept_no"], ansi(rec["search_codes"]),
                          rec["day"], rec["w1"], rec["w2"]] + rec["counts"] + rec["totals"])
        by_id = {rec["recid"]: rec for rec in records}

        builder = Builder(rng, records, first_day, last_day)
        # --program takes the programs the catalogue shows.
        shown = {p["number"] for p in json.loads(demo.run("programs"))}
        visible = [p for p in templates if p in shown]
        # Every definition is drawn first (so the seed alone decides them),
        # then run two at a time: most of a run is the program starting.
        cases = []
        for number in range(tree_count):
            tree = builder.tree()
            lines = tree_lines(tree, rng, [])
            if rng.random() < 0.3:
                lines.insert(rng.randrange(len(lines) + 1), rng.choice(["", "# a comment: ü Ω"]))
            text = "\n".join(lines) + "\n"
            path = os.path.join(demo.tmp, f"definition{number}.txt")
            open(path, "w", encoding="utf-8").write(text)
            narrowed = sorted(rng.sample(visible, rng.randint(1, 3))) if rng.random() < 0.2 else []
            args = ["search", "run", "--json"]
            for prog in narrowed:
                args += ["--program", str(prog)]
            cases.append((tree, text, narrowed, args + [path]))

        # The definitions cover every field with every operator offered for it,
        # every group operator, disabled items and empty values.
        seen = set()

        def cover(item):
            if item["group"]:
                seen.add(("group", item["op"]))
                for child in item["children"]:
                    cover(child)
            else:
                seen.add((item["field"], item["op"]))
                if item["value"] == "":
                    seen.add(("empty", item["field"]))
            seen.add(("disabled", item["disabled"]))

        for case in cases:
            cover(case[0])
        wanted = {(f, op) for f in range(12) for op in offered(f)}
        wanted |= {("group", op) for op in (13, 14, 15)} | {("disabled", d) for d in range(4)}
        wanted |= {("empty", f) for f in (0, 1, 2, 3, 4, 5, 6, 7)}
        assert wanted <= seen, f"the definitions never hold {sorted(wanted - seen, key=str)}"

        def search(case):
            return subprocess.run([cli, *case[3]], env=demo.env, capture_output=True, text=True)

        def check(number, tree, text, narrowed, args, run):
            """The selections of one definition, after comparing them."""
            params = []
            where = group_sql(tree, params)
            sql = f"SELECT recid FROM r WHERE {where}"
            if narrowed:
                sql += f" AND prog_no IN ({','.join(map(str, narrowed))})"
            expected = {row[0] for row in db.execute(sql, params)}
            listed = len(records) if not narrowed else sum(
                1 for rec in records if rec["prog_no"] in narrowed)

            def fail(why):
                print(f"FAILED (seed {seed}) definition {number + 1}: {why}")
                print("command: search " + " ".join(args[1:]))
                print("definition:\n" + text)
                print("SQL: " + sql)
                print("parameters: " + repr(params))
                sys.exit(1)

            if run.returncode != 0:
                fail(f"exit {run.returncode}: {run.stderr.strip()}")
            matches = json.loads(run.stdout)
            got = [m["recid"] for m in matches]
            if set(got) != expected or len(got) != len(expected):
                lines_out = []
                for recid in sorted(set(got) ^ expected)[:5]:
                    rec = by_id[recid]
                    side = "search run only" if recid in got else "SQL only"
                    lines_out.append(f"  {recid} ({side}): " + json.dumps(
                        {k: v for k, v in rec.items() if k != "recid"}, ensure_ascii=False))
                fail(f"{len(got)} selected, SQL selects {len(expected)}; differing:\n"
                     + "\n".join(lines_out))
            for m in matches:
                rec = by_id[m["recid"]]
                want = {"prog_no": rec["prog_no"], "sex": rec["sex_shown"],
                        "company_no": rec["company_no"], "dept_no": rec["dept_no"],
                        "search_codes": rec["search_codes"],
                        **{f: rec[f] for f in FIELD_COLUMNS}}
                shown = {k: m[k] for k in want}
                if shown != want:
                    fail(f"{m['recid']} is shown as {shown}, stored as {want}")
                if not m["created"].startswith(datetime.date.fromordinal(rec["day"]).isoformat()):
                    fail(f"{m['recid']} created {m['created']}, stored day {rec['day']}")
            count_line = f"{len(expected)} of {listed} records match"
            if count_line not in run.stderr:
                fail(f"stderr says {run.stderr.strip()!r}, expected {count_line!r}")
            return len(expected)

        selected_total = 0
        with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
            runs = pool.map(search, cases)
            try:
                for number, ((tree, text, narrowed, args), run) in enumerate(zip(cases, runs)):
                    selected_total += check(number, tree, text, narrowed, args, run)
            except SystemExit:
                pool.shutdown(wait=False, cancel_futures=True)  # the first difference is enough
                raise
        print(f"{tree_count} definitions agree ({selected_total} selections; "
              f"{time.monotonic() - started:.1f} s)")


if __name__ == "__main__":
    main()
