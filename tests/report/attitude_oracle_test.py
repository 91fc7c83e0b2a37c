#!/usr/bin/env python3
"""The selling-attitude reports against an independent model.

For every respondent of programs 724, 731 and 735 in the demo installation:
the item, component and overall scores are worked out here from the ranks
`vantora-cli record show` gives, the reference ranks typed in below and the
item lines of the demo report sources (demo/reports/attitude/), and the
numbers and rating words of the full report (type 1) and of the selling
summary (type 14, weak items only) must be exactly those, in that order
(read back with pdftotext -layout). Every PDF must pass `qpdf --check`.

Usage: attitude_oracle_test.py VANTORA_CLI DEMO_HOME SOURCE_DIR
"""
import os
import re
import sys

from demo_cli import DemoInstallation, pdf_text, qpdf_problem

REFERENCE = [
    [16, 18, 14, 5, 7, 8, 1, 13, 12, 10, 9, 4, 2, 11, 6, 17, 15, 3],
    [11, 9, 18, 17, 4, 3, 5, 10, 7, 16, 13, 14, 8, 6, 15, 1, 2, 12],
    [7, 15, 16, 13, 17, 4, 10, 11, 2, 18, 12, 5, 6, 14, 3, 1, 9, 8],
    [6, 16, 12, 1, 7, 13, 14, 10, 2, 4, 17, 18, 5, 11, 15, 9, 8, 3],
]
# Upper bound of each band with its word on scale 1 and on scale 2.
BANDS = [(50, "POOR", "WEAK"), (66, "FAIR", "FAIR"), (76, "GOOD", "AVG"), (88, "VG", "GOOD"),
         (100, "EX", "STRONG")]
WEAK_WORDS = ("POOR", "FAIR", "WEAK")
PRINTED = re.compile(r"(\d+\.\d) +(POOR|FAIR|GOOD|VG|EX|WEAK|AVG|STRONG)\b")
# Program: whether its attitude section is the second form (scale 2 for its
# first component).
PROGRAMS = {724: False, 731: True, 735: True}


def rint(numerator, denominator):
    """numerator / denominator rounded half to even, in integers."""
    q, r = divmod(numerator, denominator)
    return q + (1 if 2 * r > denominator or (2 * r == denominator and q % 2) else 0)


def word(score, scale):
    for upper, scale1, scale2 in BANDS:
        if score <= upper:
            return scale2 if scale == 2 else scale1
    raise ValueError(score)


def components(path):
    """The six components of a section source: [(profile, statement), ...] each."""
    parts = []
    closes = 0
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line == "|":
                parts.append([])
                closes = 0
            elif parts and line == "]":
                closes += 1
            elif parts and closes == 1:
                m = re.match(r"(\d)\.(\d+):", line)
                if m:
                    parts[-1].append((int(m[1]), int(m[2])))
    if len(parts) != 6:
        raise ValueError(f"{path}: {len(parts)} components, not 6")
    return parts


def item_score(ranks, profile, statement):
    rank = ranks[profile - 1][statement - 1]
    if not 1 <= rank <= 18:
        return None
    return rint(100 * (17 - abs(rank - REFERENCE[profile - 1][statement - 1])), 17)


def section(parts, ranks, second_form, summary):
    """(score, scale) in the order the section prints them."""
    printed = []
    component_scores = []
    for index, items in enumerate(parts):
        scale = 2 if second_form and index == 0 else 1
        scores = [s for s in (item_score(ranks, p, i) for p, i in items) if s is not None]
        for s in scores:
            if not summary or scale == 2 or word(s, scale) in WEAK_WORDS:
                printed.append((s, scale))
        component = rint(sum(scores), len(scores)) if scores else None
        component_scores.append((component, scale))
        if not summary and component is not None:
            printed.append((component, scale))
    # The cumulative page: the six components, then the overall quotient.
    scored = [(c, s) for c, s in component_scores if c is not None]
    printed += scored
    if scored:
        printed.append((rint(sum(c for c, _ in scored), len(scored)), 1))
    return printed


def main():
    cli, home, source = sys.argv[1:4]
    attitude = os.path.join(source, "demo", "reports", "attitude")
    practices = components(os.path.join(attitude, "PRACTICES.US.inc"))
    beliefs = components(os.path.join(attitude, "BELIEFS.US.inc"))
    failures = []
    checked = 0
    with DemoInstallation(cli, home) as demo:
        for program, second_form in PROGRAMS.items():
            for rec in demo.ids(program):
                ranks = demo.record(rec)["scores"]["AXIO"]["ranks"]
                for report_type in ("1", "14"):
                    summary = report_type == "14"
                    pdf = demo.run("report", "--type", report_type, "--out",
                                   os.path.join(demo.tmp, f"{rec}-{report_type}"), rec).strip()
                    if qpdf_problem(pdf):
                        failures.append(f"{rec} type {report_type}: qpdf --check failed")
                    got = [f"{m[1]} {m[2]}" for m in PRINTED.finditer(pdf_text(pdf))]
                    wanted = [f"{s // 10}.{s % 10} {word(s, scale)}"
                              for s, scale in section(practices, ranks, False, summary) +
                              section(beliefs, ranks, second_form, summary)]
                    if got != wanted:
                        failures.append(f"{rec} ({program}) type {report_type}:\n  printed {got}"
                                        f"\n  model   {wanted}")
                    checked += 1
    if checked == 0:
        failures.append("no selling-attitude respondents in the demo")
    for failure in failures:
        print("FAIL:", failure)
    print(f"{checked} reports checked, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
