#!/usr/bin/env python3
"""Export files read by Python's csv module against a model of every record.

On a copy of the demo installation with "GLOBAL"/"Super" on (every field
offered) and one more respondent whose company holds a quote, a comma and a
tab: for each program of the demo database, `vantora-cli export` of all 28
fields in the comma and the tab layout is read with csv (code page 1252);
every row of a file has the same number of columns, and its values equal a
model built here from `record show` (names, stamps, seeds, identities) and the
record's raw block (answers unpacked from their stored form). The fixed-column
export of the whole database has lines of one length, and `cut -c` of the
first-name column gives each first name. Finally export -> import into an
empty database -> export gives the same file for programs 1, 243 and 3.

Usage: impexp_check.py VANTORA_CLI DEMO_HOME
"""
import csv
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "report"))
from demo_cli import DemoInstallation  # noqa: E402

ALL = list(range(1, 29))
# Fixed-column widths of one number (or of the text).
WIDTH = {1: 10, 2: 5, 3: 15, 4: 15, 5: 20, 6: 35, 7: 35, 8: 1, 9: 1, 10: 6, 11: 6, 12: 5, 13: 6,
         14: 10, 15: 10, 16: 6, 17: 10, 18: 10, 19: 11, 20: 1, 21: 2, 22: 1, 23: 2, 24: 3, 25: 3,
         26: 3, 27: 1, 28: 2}


def pair(hex16):
    return [int(hex16[:8], 16), int(hex16[8:], 16)]


def model(rec, sets, short):
    """Per field: None (no value), ("text", s) or ("nums", [groups of numbers], joiner) where
    joiner says what stands between groups ("sep": the layout's, ",": always a comma)."""
    block = rec["block"]  # bytes 339 on
    out = {1: ("nums", [[n] for n in pair(rec["recid"])], "sep")}
    if rec["kind"] != 1:
        return out
    prog = rec["prog_no"]
    s = sets.get(prog, 0)
    responded = rec["status"] & 2
    clean = lambda t: t.replace('"', "").replace(",", "").rstrip(" ")
    nums = lambda values, joiner="sep": ("nums", [[v] for v in values], joiner)
    out.update({
        2: nums([prog]),
        3: ("text", short[prog]) if prog in short else None,
        4: ("text", clean(rec["first_name"])), 5: ("text", clean(rec["last_name"])),
        6: ("text", rec["company"]), 7: ("text", rec["position"]),
        8: ("text", rec["sex"]), 9: nums([1 if rec["sex"] == "M" else 0]),
        10: nums([rec["company_no"]]), 11: nums([rec["dept_no"]]),
        12: ("text", rec["search_codes"]), 13: nums(rec["seeds"], ","),
        14: nums([rec["created"]["day"], rec["created"]["second"]]),
        15: nums([rec["last_edited"]["day"], rec["last_edited"]["second"]]),
        16: nums([rec["status"]]), 17: nums(pair(rec["creator"])), 18: nums(pair(rec["tag_id"])),
        19: nums([rec["crc_stored"]]),
    })
    if s == 1:
        orb = rec["scores"]["ORB"]
        out[21] = nums(block[24:32])
        out[24] = nums(orb["position1"] + orb["position2"])
        out[25] = nums([rec["derived"]["wheel1"]["position"], rec["derived"]["wheel2"]["position"]])
        out[26] = nums([rec["derived"]["wheel1"]["sector"], rec["derived"]["wheel2"]["sector"]])
        if responded:
            out[20] = ("nums", [[b // 10, b % 10] for b in block[0:24]], ",")
    if s == 2:
        out[23] = nums(block[56:62], ",")
        if responded:
            answers = []
            for i in range(12):
                v = block[32 + 2 * i] | block[33 + 2 * i] << 8
                ranks = [(v >> (12 - 3 * k)) & 7 for k in range(5)]
                ranks = [r if r <= 6 else 0 for r in ranks]
                sixth = 21 - sum(ranks)
                answers.append(ranks + [sixth if 1 <= sixth <= 6 else 0])
            out[22] = ("nums", answers, ",")
    if s == 3:
        out[28] = nums(block[14:18])
        if responded:
            out[27] = ("nums", [[((b >> (6 - 2 * k)) & 3) + 1 for k in range(4)] for b in block[0:14]],
                       ",")
    return out


def tokens(values, layout):
    """The csv row the layout should give."""
    sep = "," if layout == "comma" else "\t"
    fields = []
    for n in ALL:
        v = values.get(n)
        if v is None:
            fields.append("")
        elif v[0] == "text":
            text = v[1].replace("\t", " ").replace("\r", " ").replace("\n", " ")
            fields.append(text)
        else:
            between = sep if v[2] == "sep" else ","
            fields.append(between.join(sep.join(str(x) for x in g) for g in v[1]))
    if layout == "tab":
        return "\t".join(fields).split("\t")
    row = []
    for n, f in zip(ALL, fields):
        row.extend([f] if values.get(n) is None or values[n][0] == "text" else f.split(","))
    return row


def fixed_width(n):
    counts = {1: 2, 13: 30, 14: 2, 15: 2, 17: 2, 18: 2, 20: 48, 21: 8, 22: 72, 23: 6, 24: 8, 25: 2,
              26: 2, 27: 56, 28: 4}
    return WIDTH[n] * counts.get(n, 1) + (13 if n == 27 else 0)


def main():
    cli, home = sys.argv[1], sys.argv[2]
    failures = []
    with DemoInstallation(cli, home) as demo:
        options = os.path.join(demo.work, "OPTIONS.INI")
        with open(options, "rb") as f:
            text = f.read()
        with open(options, "wb") as f:
            f.write(text.replace(b"[GLOBAL]\r\n", b"[GLOBAL]\r\nSuper=1\r\n", 1))
        extra = os.path.join(demo.tmp, "extra.rec")
        demo.run("record", "new", "--program", "243", "--first", "Zoe", "--last", "Quill",
                 "--sex", "F", "--company", "X", "--position", "Tester",
                 "--scores", "60,48,30,36,42,36", "-o", extra)
        # The wizard refuses a tab in a name; a record from elsewhere may hold one.
        with open(extra, "r+b") as f:
            f.seek(85)
            f.write('Say "Hi", then\tgo'.encode("utf-16-le") + b"\0\0")
        demo.run("record", "seal", extra)
        demo.run("db", "add", extra)
        programs = __import__("json").loads(demo.run("programs", "--all"))
        sets = {p["number"]: p["instrument_set"] for p in programs}
        short = {p["number"]: p["short_name"] for p in programs}
        listed_programs = {p["number"] for p in __import__("json").loads(demo.run("programs"))}
        listed = [line.split() for line in demo.run("db", "list").splitlines()]
        by_prog = {}
        for fields in listed:
            by_prog.setdefault(int(fields[1]), []).append(fields[0])
        records = {rec: demo.record(rec) for ids in by_prog.values() for rec in ids}
        field_list = ",".join(str(n) for n in ALL)
        no_answers = ",".join(str(n) for n in ALL if n not in (20, 22, 27))
        for prog, ids in sorted(by_prog.items()):
            for layout in ("comma", "tab"):
                path = os.path.join(demo.tmp, "p%d.%s" % (prog, layout))
                # A program the screen language does not list is exported as selected records.
                selection = ["--all", "--program", str(prog)] if prog in listed_programs else ids
                demo.run("export", "--layout", layout, "--fields", field_list, "-o", path,
                         *selection)
                with open(path, newline="", encoding="cp1252") as f:
                    if layout == "comma":
                        rows = list(csv.reader(f))
                    else:
                        rows = list(csv.reader(f, delimiter="\t", quoting=csv.QUOTE_NONE))
                # Answers are there only where they were entered (a single empty
                # value otherwise): without the answer fields every row has the
                # same number of columns.
                plain = os.path.join(demo.tmp, "plain.%s" % layout)
                demo.run("export", "--layout", layout, "--fields", no_answers, "-o", plain,
                         "--force", *selection)
                with open(plain, newline="", encoding="cp1252") as f:
                    counts = {len(r) for r in (csv.reader(f) if layout == "comma" else
                                               csv.reader(f, delimiter="\t", quoting=csv.QUOTE_NONE))}
                if len(counts) != 1:
                    failures.append("program %d %s: column counts %s" % (prog, layout, sorted(counts)))
                # Name order may put equal names either way: compare as sets.
                got = sorted(rows)
                want = sorted(tokens(model(records[r], sets, short), layout) for r in ids)
                if got != want:
                    failures.append("program %d %s: rows differ from the model:\n%s\n%s" %
                                    (prog, layout, got[:2], want[:2]))
        # Fixed columns over every program at once.
        path = os.path.join(demo.tmp, "all.fixed")
        demo.run("export", "--layout", "fixed", "--fields", field_list, "-o", path, "--all")
        with open(path, "rb") as f:
            lines = f.read().split(b"\r\n")
        if lines[-1] != b"":
            failures.append("fixed: no CR LF after the last line")
        lengths = {len(line) for line in lines[:-1]}
        expected = sum(fixed_width(n) for n in ALL)
        if lengths != {expected}:
            failures.append("fixed: line lengths %s, expected %d" % (sorted(lengths), expected))
        start = sum(fixed_width(n) for n in range(1, 4)) + 1
        cut = subprocess.run(["cut", "-c", "%d-%d" % (start, start + 14), path],
                             capture_output=True, check=True).stdout.decode("cp1252")
        firsts = sorted(line.rstrip(" \r") for line in cut.splitlines())
        want = sorted(r["first_name"].rstrip(" ") for r in records.values())
        if firsts != want:
            failures.append("fixed: cut -c of the first names: %s != %s" % (firsts[:3], want[:3]))

    # export -> import into an empty database -> export.
    fields = "2,4,5,6,7,8,9,10,11,12,14,20,21,22,23,27,28"
    with DemoInstallation(cli, home) as source, DemoInstallation(cli, home) as target:
        for name in os.listdir(target.work):
            if name.upper().startswith("DATABASE."):
                os.remove(os.path.join(target.work, name))
        for prog in (1, 243, 3):
            for layout in ("comma", "tab", "fixed"):
                a = os.path.join(source.tmp, "a%d%s" % (prog, layout))
                b = os.path.join(target.tmp, "b%d%s" % (prog, layout))
                source.run("export", "--layout", layout, "--fields", fields, "-o", a, "--all",
                           "--program", str(prog))
                target.run("import", "--layout", layout, "--fields", fields, "--use-data", a)
                target.run("export", "--layout", layout, "--fields", fields, "-o", b, "--all",
                           "--program", str(prog))
                with open(a, "rb") as fa, open(b, "rb") as fb:
                    if fa.read() != fb.read():
                        failures.append("round trip of program %d (%s) differs" % (prog, layout))
                for name in os.listdir(target.work):
                    if name.upper().startswith("DATABASE."):
                        os.remove(os.path.join(target.work, name))

    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
