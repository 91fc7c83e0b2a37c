#!/usr/bin/env python3
"""The sales-situation reports against an independent model.

For every respondent of programs 73 and 174 in the demo installation: the
seven results rows are worked out here from the stored answers (the record's
instrument block) and the installed System/TEKKEY.DAT, and must equal what
`vantora-cli record show` reports. The full report (`vantora-cli report`) must
pass `qpdf --check` and print, read back with pdftotext, the respondent's
name, each category's first-choice line, the totals of first choices and the
values rows of the three effectiveness graphs with the norms beside them.

Usage: skills_oracle_test.py VANTORA_CLI DEMO_HOME
"""
import os
import re
import sys

from demo_cli import DemoInstallation, pdf_text, qpdf_problem

ANSWERS_OFFSET = 343 - 339  # in the instrument block
QUEST_WORDS = ["most effective answer came first", "second best answer came first",
               "third answer came first", "least effective answer came first"]


def read_key(path, program):
    """(categories of frames 1..MAXQ, key values per frame, norms {(s, c): v}, MAXCATS)."""
    sections = {}
    current = None
    with open(path, encoding="cp1252") as f:
        for line in f:
            line = line.strip()
            if line.startswith("[") and line.endswith("]"):
                current = sections.setdefault(line[1:-1].upper(), [])
            elif current is not None and line and not line.startswith(";"):
                current.append(line)
    general = dict(l.split("=", 1) for l in sections[f"GENERAL{program}"] if "=" in l)
    maxq, maxcats = int(general["MAXQ"]), int(general["MAXCATS"])
    lines = sections[f"ANSWERS{program}"][:maxq]
    values = [[int(d) for d in l[:4]] for l in lines]
    categories = [int(l[4]) for l in lines]
    norms = {}
    for l in sections.get(f"NORMS{program}", []):
        m = re.fullmatch(r"NORM(\d+)x(\d+)=(-?\d+)", l.replace(" ", ""))
        if m:
            norms[(int(m[1]), int(m[2]))] = int(m[3])
    return categories, values, norms, maxcats


def round_half_even(x):
    return round(x)  # Python rounds halves to even, as the scoring does


def results(block, categories, values, maxcats):
    """The seven rows of eight, from the packed answers."""
    rows = [[0] * 8 for _ in range(7)]
    frames = [0] * (maxcats + 1)
    for f, category in enumerate(categories):
        packed = block[ANSWERS_OFFSET + f]
        ranks = [((packed >> (6 - 2 * a)) & 3) + 1 for a in range(4)]
        c = category - 1
        frames[category] += 1
        if sorted(ranks) != [1, 2, 3, 4]:
            continue
        first = values[f][ranks.index(1)]
        row_of_first = {1: [0, 1, 3], 2: [1, 4], 3: [5], 4: [6]}[first]
        for r in row_of_first:
            rows[r][c] += 1
        if values[f][ranks.index(4)] == 4:
            rows[2][c] += 1
    for r in range(3):
        for c in range(maxcats):
            rows[r][c] = round_half_even(rows[r][c] / frames[c + 1] * 100 + 0.05)
        rows[r][maxcats] = round_half_even(sum(rows[r][:maxcats]) / maxcats + 0.05)
    for r in range(3, 7):
        rows[r][maxcats] = sum(rows[r][:maxcats]) % 256
    return rows, frames


def squeeze(text):
    return re.sub(r"\s+", " ", text)


def main():
    cli, home = sys.argv[1], sys.argv[2]
    failures = []
    checked = 0
    with DemoInstallation(cli, home) as demo:
        for program in (73, 174):
            categories, values, norms, maxcats = read_key(
                os.path.join(demo.work, "System", "TEKKEY.DAT"), program)
            recs = demo.ids(program)
            if not recs:
                failures.append(f"no program-{program} respondents in the demo")
            for rec in recs:
                shown = demo.record(rec)
                rows, frames = results(shown["block"], categories, values, maxcats)
                if shown["scores"]["TEK"]["results"] != rows:
                    failures.append(f"{rec}: results {shown['scores']['TEK']['results']}, "
                                    f"the model gives {rows}")
                pdf = demo.run("report", "--out", os.path.join(demo.tmp, rec), rec).strip()
                problem = qpdf_problem(pdf)
                if problem:
                    failures.append(f"{rec}: qpdf --check: {problem}")
                text = squeeze(pdf_text(pdf))
                wanted = [f"{shown['first_name']} {shown['last_name']}"]
                for c in range(maxcats):
                    n, k = rows[3][c], frames[c + 1]
                    wanted.append(f"first in {n} of {k} situations "
                                  f"({round_half_even(n * 100 / k + 0.05)}%)")
                for row, words in zip(rows[3:7], QUEST_WORDS):
                    wanted.append(f"{row[maxcats]} times the {words}")
                for r in (1, 2, 3):
                    wanted.append(" ".join(str(v) for v in rows[r - 1][:maxcats + 1]))
                    norm_row = [norms.get((r, c), 0) for c in range(1, maxcats + 1)]
                    total = round_half_even(sum(norm_row) / maxcats + 0.05)
                    wanted.append(" ".join(str(v) for v in norm_row + [total]))
                for w in wanted:
                    if squeeze(w) not in text:
                        failures.append(f"{rec}: the report does not print: {w}")
                checked += 1
    for failure in failures:
        print("FAIL:", failure)
    print(f"{checked} respondents checked, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
