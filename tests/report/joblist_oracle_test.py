#!/usr/bin/env python3
"""The job indicator report against an independent model.

For every program-11 respondent of the demo installation: the eight job
indicators are worked out here from graph II's plotting positions (the job
rows of the feature table, typed in below) and must equal what
`vantora-cli record show` reports; the jobs of each education level are chosen
here from the installed System/CARDAT.DAT; and `vantora-cli report --type 13`
must print exactly those indicators and jobs, in that order, under the level
captions (read back with pdftotext -layout).

Usage: joblist_oracle_test.py VANTORA_CLI DEMO_HOME [VARIANTS...]
Each VARIANTS argument (digits 1-3) runs the report once more with
--variants; without one only the respondents' own education levels are used.
"""
import os
import re
import sys

from demo_cli import DemoInstallation, pdf_text

# Job indicators 1..8: for D, I, S, C the entries by zone 1..10 (None: the
# factor takes no part).
JOB_ROWS = [
    [[10, 10, 9, 7, 5, 5, 4, 3, 2, 1], None, [1, 1, 2, 3, 5, 5, 8, 9, 10, 10], None],
    [None, [9, 9, 8, 7, 5, 5, 4, 3, 2, 1], None, None],
    [None, [1, 1, 2, 3, 5, 5, 7, 8, 9, 9], None, [9, 8, 7, 6, 5, 5, 4, 3, 2, 1]],
    [None, [1, 1, 3, 4, 5, 5, 7, 8, 10, 10], None, [10, 10, 9, 7, 5, 5, 4, 4, 4, 3]],
    [[10, 10, 8, 7, 5, 5, 4, 3, 2, 1], None, None, None],
    [None, [10, 9, 8, 7, 5, 5, 4, 3, 2, 1], [1, 2, 3, 4, 5, 5, 7, 8, 9, 10], None],
    [None, [10, 10, 9, 7, 5, 5, 4, 3, 2, 1], [10, 10, 9, 7, 5, 5, 4, 4, 4, 4], None],
    [[10, 10, 9, 8, 5, 5, 4, 3, 2, 2], [10, 10, 9, 8, 5, 5, 3, 2, 1, 1],
     [1, 1, 3, 4, 5, 5, 7, 9, 10, 10], [1, 1, 3, 4, 5, 5, 7, 8, 10, 10]],
]
LEVEL_CAPTIONS = {
    1: "Suggested jobs for a high school education",
    2: "Suggested jobs for an associate or bachelor's degree",
    3: "Suggested jobs for an education beyond a bachelor's degree",
}
EDUCATION_OFFSET = 409 - 339  # in the instrument block


def zone(position):
    if position <= 10:
        return 10
    if position > 100:
        return 1
    return 10 - (position - 1) // 10


def indicators(positions):
    values = []
    for row in JOB_ROWS:
        entries = [row[f][zone(positions[f]) - 1] for f in range(4) if row[f] is not None]
        if not entries:
            values.append(10.0)
        elif sum(entries) == 0:
            values.append(0.0)
        else:
            values.append(sum(entries) / len(entries))
    return values


def shown(value):
    return f"{value:.2f}"


def hundredths(value):
    return round(float(shown(value)) * 100)


def read_cardat(path):
    """{section: [(KEY, value)]} of a sectioned file in code page 1252."""
    sections = {}
    current = None
    with open(path, encoding="cp1252") as f:
        for line in f:
            line = line.strip()
            if line.startswith("[") and line.endswith("]"):
                current = sections.setdefault(line[1:-1].upper(), [])
            elif current is not None and "=" in line and not line.startswith(";"):
                key, value = line.split("=", 1)
                current.append((key.strip().upper(), value.strip()))
    return sections


def jobs_of(cardat):
    jobs = []
    seen = set()
    for code, value in cardat.get("JOBS", []):
        if code in seen:
            continue
        seen.add(code)
        ind, _, lev = value.partition(";")
        jobs.append((code, sorted({c for c in ind if "1" <= c <= "8"}),
                     sorted({c for c in lev if "1" <= c <= "3"})))
    titles = {}
    for code, title in cardat.get("TITLES.US", []):
        titles.setdefault(code, title)
    return jobs, titles


def expected_level(values, jobs, titles, level, max_jobs=30):
    order = sorted(range(1, 9), key=lambda i: (-hundredths(values[i - 1]), i))
    top = hundredths(values[order[0] - 1])
    bar = 700 if top >= 700 else top
    strong = {str(i) for i in range(1, 9) if hundredths(values[i - 1]) >= bar}
    chosen = []
    for code, ind, lev in jobs:
        if str(level) not in lev or not strong.intersection(ind) or not titles.get(code):
            continue
        fit = sum(values[int(d) - 1] for d in ind) / len(ind)
        chosen.append((-hundredths(fit), titles[code].encode("cp1252"), code, titles[code], ind, fit))
    chosen.sort()
    rows = [(t, ", ".join(ind), shown(fit)) for _, _, _, t, ind, fit in chosen[:max_jobs]]
    return [(i, shown(values[i - 1])) for i in order], rows


INDICATOR_ROW = re.compile(r"^\s*([1-8])\s+\S.*?\s{2,}(\d+\.\d\d)\s*$")
JOB_ROW = re.compile(r"^\s*(\d+)\.\s+(.+?)\s{2,}([1-8](?:, [1-8])*)\s{2,}(\d+\.\d\d)\s*$")


def printed_levels(pdf):
    """{level: (indicator rows, job rows)} of the list pages of a report."""
    text = pdf_text(pdf)
    levels = {}
    for page in text.split("\f"):
        level = next((n for n, c in LEVEL_CAPTIONS.items() if c in page), None)
        if level is None:
            continue
        inds, rows = levels.setdefault(level, ([], []))
        for line in page.splitlines():
            m = JOB_ROW.match(line)
            if m:
                rows.append((m.group(2).strip(), m.group(3), m.group(4)))
                continue
            m = INDICATOR_ROW.match(line)
            if m:
                inds.append((int(m.group(1)), m.group(2)))
    return levels


def main():
    cli, home = sys.argv[1], sys.argv[2]
    variant_runs = sys.argv[3:]
    failures = []
    with DemoInstallation(cli, home) as demo:
        run, tmp = demo.run, demo.tmp
        jobs, titles = jobs_of(read_cardat(os.path.join(demo.work, "System", "CARDAT.DAT")))
        ids = demo.ids(11)
        if not ids:
            failures.append("no program-11 respondents in the demo")
        for rec in ids:
            shown_record = demo.record(rec)
            positions = shown_record["scores"]["ORB"]["position2"]
            values = indicators(positions)
            if [shown(v) for v in values] != [shown(v) for v in
                                              shown_record["derived"]["job_indicators"]]:
                failures.append(f"{rec}: indicators {values} but record show says "
                                f"{shown_record['derived']['job_indicators']}")
            education = str(shown_record["block"][EDUCATION_OFFSET])
            for variants in [None] + variant_runs:
                out = os.path.join(tmp, f"out-{rec}-{variants}")
                args = ["report", "--type", "13", "--out", out, rec]
                if variants:
                    args[3:3] = ["--variants", variants]
                pdfs = run(*args).split()
                printed = printed_levels(pdfs[0])
                digits = variants or education
                wanted = [lv for lv in (1, 2, 3) if str(lv) in digits]
                if sorted(printed) != wanted:
                    failures.append(f"{rec} {digits}: levels {sorted(printed)}, not {wanted}")
                for level in wanted:
                    inds, rows = expected_level(values, jobs, titles, level)
                    got = printed.get(level, ([], []))
                    if got[0] != inds:
                        failures.append(f"{rec} level {level}: indicators {got[0]}, not {inds}")
                    if got[1] != rows:
                        failures.append(f"{rec} level {level}: jobs {got[1]}, not {rows}")
                    if not rows:
                        failures.append(f"{rec} level {level}: the demo suggests no job")
    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(ids)} respondents checked, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
