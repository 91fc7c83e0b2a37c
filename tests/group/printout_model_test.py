#!/usr/bin/env python3
"""The response printout against an independent model of its pages.

On a scratch copy of the demo installation, respondents are entered with
`record new --answers` (random answers, instrument sets 1, 2, 3, 4, 9 and 14),
a set-15 image is made from a set-14 one (program 735, sealed again), and
records that get no page are added: set 6 (scores only), a sales record of
program 174 whose byte 461 is 0, records without answers. The model reads
every record from its `db get` image by the record offsets (names, company,
position, date, answer bytes), decodes the answers itself and places each
text as the page table says (left x, centre or right edge from the Times
metrics of NimbusRoman-Regular.afm, row from the line heights), for the
English and the German texts (read from LOCDATA.US/.GR). Checked:

  - every text op and the rule under the heading of every page of the
    demo's `printout --all` (name order) and of
    `printout --format ops`, in selection order, the records that get no
    page passed over, a selection without a page giving one empty page;
  - the answers read back from the ops digits equal those entered (50 random
    answer sets per set);
  - `pdftotext -layout` of one PDF per set shows the same digits, and
    `qpdf --check` finds nothing;
  - 2,000 records give 2,000 pages (pdfinfo);
  - an existing file without --force, an empty selection and a bad option
    leave no file (exit 1, 1, 2).

Usage: printout_model_test.py VANTORA_CLI DEMO_HOME AFM_DIR
"""
import datetime
import json
import os
import random
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "report"))
from demo_cli import DemoInstallation, pdf_text, qpdf_problem  # noqa: E402

# ------------------------------------------------------------ record layout
HEADER, KIND, PROG_NO = 0, 12, 13
FIRST, LAST, COMPANY, POSITION = (15, 15), (45, 20), (85, 35), (155, 35)
DATE_DAY = 300
BLOCK, TEK_ANSWERS, RHO_ANSWERS, TEK_USED = 339, 343, 371, 461
# Program -> instrument set: filled from the installed catalogue.
SETS = {}

# ------------------------------------------------------------ page geometry
LINE12 = round(round(12 * 1.12) * 1000 / 72)  # Times New Roman 12: 181
LINE20 = round(round(20 * 1.12) * 1000 / 72)  # Arial 20 bold: 306
PROFILE_X = [1800, 2200, 2600, 3000]


def u16(b, at):
    return b[at] | b[at + 1] << 8


def i32(b, at):
    return int.from_bytes(b[at:at + 4], "little", signed=True)


def text_field(b, field):
    at, units = field
    raw = b[at:at + 2 * units].decode("utf-16-le")
    return raw.split("\0")[0]


def afm_widths(path):
    widths = {}
    for line in open(path, encoding="latin-1"):
        m = re.match(r"C (-?\d+) ; WX (\d+) ;", line)
        if m and int(m.group(1)) >= 0:
            widths[chr(int(m.group(1)))] = int(m.group(2))
    return widths


class Metrics:
    def __init__(self, afm_dir):
        self.times = afm_widths(os.path.join(afm_dir, "NimbusRoman-Regular.afm"))
        self.arial_bold = afm_widths(os.path.join(afm_dir, "NimbusSans-Bold.afm"))

    def width(self, text, size=12, widths=None):
        widths = widths or self.times
        return round(sum(widths[c] for c in text) * size * 0.001 / 72.0 * 1000.0)


def load_texts(path):
    """Sections of a LOCDATA file: {section: {number: text}}."""
    sections, current = {}, None
    # The installed files are in the texts' code page.
    for line in open(path, encoding="cp1252"):
        line = line.rstrip("\r\n")
        m = re.match(r"^\[(.+)\]$", line)
        if m:
            current = sections.setdefault(m.group(1), {})
        elif current is not None and "=" in line:
            key, value = line.split("=", 1)
            if key.isdigit():
                current[int(key)] = value
    return sections


def short_date(day, fmt):
    d = datetime.date.fromordinal(day)
    out = fmt.replace("yyyy", "%04d" % d.year)
    return out.replace("m", str(d.month)).replace("d", str(d.day))


# ------------------------------------------------------------ answers
def unpack4(byte):
    return [((byte >> (6 - 2 * i)) & 3) + 1 for i in range(4)]


def rho_ranks(value):
    ranks = [(value >> (3 * (4 - j))) & 7 for j in range(5)]
    ranks = [r if r <= 6 else 0 for r in ranks]
    sixth = 21 - sum(ranks)
    return ranks + [sixth if 1 <= sixth <= 6 else 0]


def layout_of(b):
    """The set whose page the record gets, or None when it gets none."""
    if b[KIND] != 1 or any(b[HEADER:HEADER + 4]):
        return None
    program = u16(b, PROG_NO)
    s = SETS.get(program)
    if s not in (1, 2, 3, 4, 9, 14, 15):
        return None
    if s == 4 and program in (173, 174) and b[TEK_USED] != 1:
        return None
    return s


def answered(b, s):
    """Whether the record's answers were entered (its first answer is not 0)."""
    if s == 2:
        return u16(b, RHO_ANSWERS) != 0
    if s == 4:
        return b[TEK_ANSWERS] != 0
    return b[BLOCK] != 0


class PageModel:
    """The text ops (x, y, text) and the rule of one record's page."""

    def __init__(self, metrics, texts, date_format, page_width):
        self.m = metrics
        self.report = texts["Report"]
        self.date_format = date_format
        self.page_width = page_width

    def title_lines(self, title, right):
        # Words wrap before the one that would reach past the right margin.
        lines, line = [], ""
        for word in title.split(" "):
            trial = line + word + "  "
            if line and 1000 + self.m.width(trial, 20, self.m.arial_bold) > right:
                lines.append(line)
                line = ""
            line += word + " "
        return lines + [line]

    def page(self, b, s):
        ops = []
        right = self.page_width - (750 if s in (1, 9) else 1000)
        title = {1: 70, 2: 71, 3: 73, 4: 72, 14: 93, 15: 93}.get(s)
        y = 1000
        if title:
            for line in self.title_lines(self.report[title], right):
                ops.append((1000, y, line))
                y += LINE20
        else:
            y += LINE20
        ops.append((1000, y, self.report[63]))
        y += LINE12
        rule = (1000, y, right, y)
        y += 2 * LINE12
        first, last = text_field(b, FIRST), text_field(b, LAST)
        name = self.report[64] + " " + first + " " + last
        if s != 3 or first + last:
            ops.append((1000, y, name))
            y += 2 * LINE12
        if s == 3:
            ops.append((1000, y, self.report[88] + ": " + text_field(b, POSITION)))
            y += 2 * LINE12
        company = text_field(b, COMPANY)
        if company:
            ops.append((1000, y, self.report[80] + ": " + company))
            y += 2 * LINE12
        ops.append((1000, y, self.report[65] + " " + short_date(i32(b, DATE_DAY),
                                                                self.date_format)))
        y += 2 * LINE12
        if not answered(b, s):
            ops.append((1000, y, self.report[66]))
            return ops, rule
        centre = lambda text, x, row: (x - self.m.width(text) // 2, row, text)  # noqa: E731
        ends = lambda text, x, row: (x - self.m.width(text), row, text)  # noqa: E731
        if s == 1:
            for text, x in zip((self.report[67], self.report[68], self.report[69]),
                               (1700, 2350, 3000)):
                ops.append(centre(text, x, y))
            y += LINE12
            for n in range(1, 25):
                answer = b[BLOCK + n - 1]
                ops += [centre("%d:" % n, 1700, y), centre(str(answer // 10), 2350, y),
                        centre(str(answer % 10), 3000, y)]
                y += LINE12
        elif s in (2, 3):
            items = [rho_ranks(u16(b, RHO_ANSWERS + 2 * i)) for i in range(12)] if s == 2 else \
                [unpack4(b[BLOCK + i]) for i in range(14)]
            for n, ranks in enumerate(items, 1):
                ops += [ends("%d:" % n, 1700, y), (1800, y, "".join(map(str, ranks)))]
                y += LINE12
        elif s == 4:
            first_row, shift = y, 0
            for f in range(1, 55):
                if f == 42:
                    y, shift = first_row, 2500
                ranks = "".join(map(str, unpack4(b[TEK_ANSWERS + f - 1])))
                if ranks == "4444":
                    continue
                ops += [ends("%d:" % f, 1700 + shift, y), (1800 + shift, y, ranks)]
                y += LINE12
        elif s == 9:
            ops += [centre(self.report[67], 1700, y), (2250, y, "ORB"), (2900, y, "RHO")]
            y += LINE12
            first_row = y
            for n in range(1, 25):
                ops += [centre(str(n), 1700, y),
                        (2250, y, "".join(map(str, unpack4(b[BLOCK + n - 1]))))]
                y += LINE12
            y = first_row
            for n in range(12):
                ops.append((2900, y, "".join(map(str, rho_ranks(u16(b, RHO_ANSWERS + 2 * n))))))
                y += LINE12
        else:
            profiles = 4 if s == 14 else 2
            ops.append(centre(self.report[94], (PROFILE_X[0] + PROFILE_X[profiles - 1]) // 2, y))
            y += LINE12
            ops += [(PROFILE_X[k], y, str(k + 1)) for k in range(profiles)]
            y += 2 * LINE12
            for n in range(1, 19):
                ops.append(ends("%d:" % n, 1550, y))
                ops += [(PROFILE_X[k], y, str(b[BLOCK + 18 * k + n - 1])) for k in range(profiles)]
                y += LINE12
        return ops, rule


# ------------------------------------------------------------ the dump
def read_pages(path):
    pages = []
    for line in open(path, encoding="utf-8"):
        op = json.loads(line)
        if op.get("op") == "begin_page":
            pages.append({"width": op["width"], "texts": [], "lines": []})
        elif op.get("op") == "text" and op["text"]:
            pages[-1]["texts"].append((op["x"], op["y"], op["text"]))
        elif op.get("op") == "line":
            pages[-1]["lines"].append((op["x1"], op["y1"], op["x2"], op["y2"]))
    return pages


def strip_title(ops):
    # The paragraph writer ends each title line with its separator.
    return [(x, y, t.rstrip(" ")) for x, y, t in ops]


# ------------------------------------------------------------ records
def random_answers(rnd, program):
    perm = lambda n: ",".join(map(str, rnd.sample(range(1, n + 1), n)))  # noqa: E731
    if program == 1:
        pairs = [rnd.sample(range(1, 5), 2) for _ in range(24)]
        return " ".join("%d,%d" % tuple(p) for p in pairs)
    if program == 243:
        return " ".join(perm(6) for _ in range(12))
    if program == 3:
        return " ".join(perm(4) for _ in range(14))
    if program == 73:
        return " ".join(perm(4) for _ in range(21))
    if program == 120:
        return " ".join(perm(4) for _ in range(24)) + " / " + " ".join(perm(6) for _ in range(12))
    if program == 724:
        return " ".join(perm(18) for _ in range(4))
    raise ValueError(program)


def new_args(program, n, answers, file):
    args = ["record", "new", "--program", str(program), "--answers", answers, "-o", file]
    if program == 3:
        # Every second one a job: no names, the position line alone.
        if n % 2:
            args += ["--subject", "job", "--position", "Warehouse Lead %d" % n]
        else:
            args += ["--subject", "person", "--first", "Env%d" % n, "--last", "Person",
                     "--position", "Clerk %d" % n]
    else:
        args += ["--first", "Resp%d" % n, "--last", "Set%d" % program,
                 "--sex", "MF"[n % 2]]
    if program == 73:
        args += ["--categories", "1,2,1,1"]
    if n % 3:
        args += ["--company", "Company %d" % n]
    return args


def expected_digits(program, answers):
    """What the printout's rows show for `answers` as entered: per row, the digits."""
    if program == 1:
        return [[int(a), int(b)] for a, b in (p.split(",") for p in answers.split())]
    if program == 120:
        orb, rho = answers.split(" / ")
        return [list(map(int, p.split(","))) for p in orb.split() + rho.split()]
    return [list(map(int, p.split(","))) for p in answers.split()]


def read_back_digits(page, program):
    """The answer digits of a page's rows, read from the ops."""
    rows = {}
    for x, y, t in page["texts"]:
        rows.setdefault(y, []).append((x, t))
    if program == 1:
        out = []
        for y in sorted(rows):
            cells = sorted(rows[y])
            if len(cells) == 3 and cells[0][1].endswith(":"):
                out.append([int(cells[1][1]), int(cells[2][1])])
        return out
    if program == 120:
        orb = [[int(c) for c in t] for y in sorted(rows) for x, t in rows[y]
               if x == 2250 and t.isdigit()]
        rho = [[int(c) for c in t] for y in sorted(rows) for x, t in rows[y]
               if x == 2900 and t.isdigit()]
        return orb + rho
    if program == 724:
        out = []
        for y in sorted(rows):
            cells = sorted(rows[y])
            if cells[0][1].endswith(":"):
                out.append([int(t) for _, t in cells[1:]])
        # Rows are statements; the entered answers are profiles.
        return [list(col) for col in zip(*out)]
    # Label, then the ranks; the sales frames of the second column after the first.
    labelled = [(int(t[:-1]), yx) for yx in rows for (x, t) in rows[yx] if t.endswith(":")]
    out = []
    for n, y in sorted(labelled):
        ranks = [t for x, t in rows[y] if not t.endswith(":") and
                 (program != 73 or (x >= 4300) == (n > 41))]
        out.append([int(c) for c in ranks[0]])
    return out


def check(condition, what):
    if not condition:
        raise AssertionError(what)


def main():
    cli_path, home, afm_dir = sys.argv[1:4]
    metrics = Metrics(afm_dir)
    rnd = random.Random(2319)
    system = os.path.join(home, "System")
    texts = {"US": load_texts(os.path.join(system, "LOCDATA.US")),
             "GR": load_texts(os.path.join(system, "LOCDATA.GR"))}
    formats = {"US": "m-d-yyyy", "GR": "d.m.yyyy"}
    with DemoInstallation(cli_path, home) as demo, tempfile.TemporaryDirectory() as folder:
        def run(*args, check_rc=True):
            return subprocess.run([cli_path, *args], env=demo.env, capture_output=True,
                                  text=True, check=check_rc)

        def compare(rec, page, b, lang):
            s = layout_of(b)
            model = PageModel(metrics, texts[lang], formats[lang], page["width"])
            want, rule = model.page(b, s)
            got, want = strip_title(page["texts"]), strip_title(want)
            if got != want:
                diff = [(g, w) for g, w in zip(got, want) if g != w][:3]
                raise AssertionError("%s %s (set %d): %d ops, model %d; first differences %r"
                                     % (lang, rec, s, len(got), len(want), diff))
            check(page["lines"] == [rule], "%s %s: the rule %r, model %r" %
                  (lang, rec, page["lines"], rule))

        def image_of(rec):
            image = os.path.join(folder, "get.rec")
            run("db", "get", rec, "-o", image)
            with open(image, "rb") as f:
                return f.read()

        # The demo as it is installed: --all prints in name order, as db list gives it.
        # Every installed program's set, as the printout looks it up.
        SETS.update({p["number"]: p["instrument_set"]
                     for p in json.loads(run("programs", "--all").stdout)})
        demo_ids = [line.split()[0] for line in run("db", "list").stdout.splitlines()]
        demo_images = {rec: image_of(rec) for rec in demo_ids}
        demo_printed = [r for r in demo_ids if layout_of(demo_images[r])]
        check({layout_of(demo_images[r]) for r in demo_printed} >= {1, 2, 3, 4, 9, 14},
              "the demo shows sets 1, 2, 3, 4, 9 and 14")
        path = run("printout", "--all", "--format", "ops", "--out",
                   os.path.join(folder, "demo")).stdout.strip()
        pages = read_pages(path)
        check(len(pages) == len(demo_printed), "demo: %d pages for %d records" %
              (len(pages), len(demo_printed)))
        for rec, page in zip(demo_printed, pages):
            compare(rec, page, demo_images[rec], "US")

        # Random answer sets, 50 per set.
        jobs = []
        for program in (1, 243, 3, 73, 120, 724):
            for n in range(50):
                answers = random_answers(rnd, program)
                file = os.path.join(folder, "r%d_%d.rec" % (program, n))
                jobs.append((program, answers, file, new_args(program, n, answers, file)))
        with ThreadPoolExecutor(max_workers=2) as pool:
            list(pool.map(lambda j: run(*j[3]), jobs))
        entered = {}
        ids = run("db", "add", *[j[2] for j in jobs]).stdout.split()
        check(len(ids) == len(jobs), "db add stored every image")
        for rec, (program, answers, _, _) in zip(ids, jobs):
            entered[rec] = (program, answers)

        # Set 15 from a set-14 image; program 174 without byte 461.
        def patched(source, name, patch):
            with open(source, "rb") as f:
                b = bytearray(f.read())
            patch(b)
            path = os.path.join(folder, name)
            with open(path, "wb") as f:
                f.write(bytes(b))
            run("record", "seal", path)
            return run("db", "add", path).stdout.split()[0]

        def to735(b):
            b[PROG_NO:PROG_NO + 2] = (735).to_bytes(2, "little")
        set15 = [patched(jobs[250 + k][2], "s15_%d.rec" % k, to735) for k in range(3)]
        tek = jobs[150][2]

        def to174_unused(b):
            b[PROG_NO:PROG_NO + 2] = (174).to_bytes(2, "little")
            b[TEK_USED] = 0
        unused174 = patched(tek, "u174.rec", to174_unused)

        def to174_used(b):
            b[PROG_NO:PROG_NO + 2] = (174).to_bytes(2, "little")
            b[TEK_USED] = 1
        used174 = patched(tek, "v174.rec", to174_used)

        # Edge cases: byte 31, a frame of 4444 in each column, no answers.
        def byte31(b):
            b[BLOCK] = 31
        orb31 = patched(jobs[0][2], "orb31.rec", byte31)

        def frames4444(b):
            b[TEK_ANSWERS + 4] = 0xFF
            b[TEK_ANSWERS + 19] = 0xFF
        tek4444 = patched(tek, "tek4444.rec", frames4444)

        def no_answers(b):
            b[BLOCK] = 0
        orb_empty = patched(jobs[0][2], "orb0.rec", no_answers)

        # Every frame answered, so that frames 42..54 fill the second column.
        def frames54(b):
            for f in range(54):
                b[TEK_ANSWERS + f] = rnd.choice([0x1B, 0x4E, 0x93, 0xE4, 0x39])
            b[TEK_ANSWERS + 44] = 0xFF
        tek54 = patched(tek, "tek54.rec", frames54)

        def rho_empty(b):
            b[RHO_ANSWERS] = b[RHO_ANSWERS + 1] = 0
        values_empty = patched(jobs[50][2], "rho0.rec", rho_empty)

        def tek_empty(b):
            b[TEK_ANSWERS] = 0
        sales_empty = patched(tek, "tek0.rec", tek_empty)

        set6 = demo.ids(69)[0]
        set8 = demo.ids(723)[0]
        no_page = [unused174, set6, set8]
        with_page = list(ids) + set15 + [used174, orb31, tek4444, tek54, orb_empty, values_empty,
                                         sales_empty]
        selection = with_page + no_page
        rnd.shuffle(selection)

        images = {rec: image_of(rec) for rec in selection}
        check(all(layout_of(images[r]) is None for r in no_page), "model: no page")
        check(all(layout_of(images[r]) for r in with_page), "model: a page")
        check(layout_of(images[orb31]) == 1 and images[orb31][BLOCK] == 31, "byte 31 kept")

        printed = [r for r in selection if layout_of(images[r])]
        for lang in ("US", "GR"):
            out = os.path.join(folder, "ops-" + lang)
            path = run("printout", "--lang", lang, "--format", "ops", "--out", out,
                       *selection).stdout.strip()
            check(path == os.path.join(out, "instrument-responses.ops"), "the path: " + path)
            pages = read_pages(path)
            check(len(pages) == len(printed), "%s: %d pages for %d records" %
                  (lang, len(pages), len(printed)))
            for rec, page in zip(printed, pages):
                compare(rec, page, images[rec], lang)
            # The edge cases, named.
            by_rec = dict(zip(printed, pages))
            p31 = by_rec[orb31]["texts"]
            row1 = [t for t in p31 if t[1] == [u for u in p31 if u[2] == "1:"][0][1]]
            check([t[2] for t in sorted(row1)] == ["1:", "3", "1"], "byte 31: %r" % row1)
            ptek = by_rec[tek4444]["texts"]
            check(not any(t[2] in ("5:", "20:") for t in ptek), "4444 frames printed")
            check(any(t[2] == "4444" for t in ptek) is False, "4444 text printed")
            p54 = by_rec[tek54]["texts"]
            at = {t[2]: t for t in p54 if t[2].endswith(":")}
            check("45:" not in at and at["42:"][1] == at["1:"][1] and
                  at["42:"][0] + metrics.width("42:") == 4200, "second column: %r" % (at.get("42:"),))
            profiles = texts[lang]["Report"][94]
            for rec, centre_x in ((set15[0], 2000), (ids[250], 2400)):
                check(any(t[2] == profiles and t[0] + metrics.width(profiles) // 2 == centre_x
                          for t in by_rec[rec]["texts"]), "%s at %d" % (profiles, centre_x))
            for rec in (orb_empty, values_empty, sales_empty):
                check(any(t[2] == texts[lang]["Report"][66] for t in by_rec[rec]["texts"]),
                      "the no-answers line of %s" % rec)

        # Round trip: the digits read back equal the answers entered.
        out = os.path.join(folder, "ops-US")
        pages = dict(zip(printed, read_pages(os.path.join(out, "instrument-responses.ops"))))
        for rec, (program, answers) in entered.items():
            got = read_back_digits(pages[rec], program)
            want = expected_digits(program, answers)
            check(got == want, "%s (program %d): read back %r, entered %r" %
                  (rec, program, got[:3], want[:3]))

        # One PDF per set: pdftotext shows the same digits; qpdf finds nothing.
        for program in (1, 243, 3, 73, 120, 724):
            rec = next(r for r, (p, _) in entered.items() if p == program)
            pdf_dir = os.path.join(folder, "pdf%d" % program)
            pdf = run("printout", "--out", pdf_dir, rec).stdout.strip()
            problem = qpdf_problem(pdf)
            check(problem is None, "qpdf: %s" % problem)
            text = pdf_text(pdf)
            want = expected_digits(program, entered[rec][1])
            if program == 1:
                rows = re.findall(r"^\s*(\d+):\s+(\d)\s+(\d)\s*$", text, re.M)
                check([[int(a), int(b)] for _, a, b in rows] == want, "pdftotext set 1")
            elif program == 724:
                rows = re.findall(r"^\s*\d+:((?:\s+\d+){4})\s*$", text, re.M)
                cols = [list(c) for c in zip(*[list(map(int, r.split())) for r in rows])]
                check(cols == want, "pdftotext set 14")
            elif program == 120:
                digits = re.findall(r"\b[1-6]{4,6}\b", text)
                orb = [d for d in digits if len(d) == 4]
                rho = [d for d in digits if len(d) == 6]
                check([list(map(int, d)) for d in orb + rho] == want, "pdftotext set 9")
            else:
                found = {}
                for n, ranks in re.findall(r"(\d+):\s+(\d{4,6})\b", text):
                    found[int(n)] = [int(c) for c in ranks]
                check([found[n] for n in sorted(found)] == want, "pdftotext set %d" % program)

        # 2,000 records, 2,000 pages.
        many = run("db", "add", *([jobs[0][2]] * 2000)).stdout.split()
        big = run("printout", "--out", os.path.join(folder, "big"), *many).stdout.strip()
        info = subprocess.run(["pdfinfo", big], capture_output=True, text=True, check=True).stdout
        check(re.search(r"^Pages:\s+2000$", info, re.M), "pdfinfo: " + info)

        # Refusals leave no file behind.
        refused = os.path.join(folder, "refused")
        r = run("printout", "--out", refused, "--program", "735", "--all", check_rc=False)
        check(r.returncode == 0, "735 alone: %s" % r.stderr)
        r = run("printout", "--out", refused, "--program", "735", "--all", check_rc=False)
        check(r.returncode == 1 and "exists" in r.stderr, "no --force: %s" % r.stderr)
        os.remove(os.path.join(refused, "instrument-responses.pdf"))
        r = run("printout", "--out", refused, "--search", os.devnull, check_rc=False)
        check(r.returncode in (1, 2), "an empty selection: %d" % r.returncode)
        r = run("printout", "--out", refused, "--format", "tiff", "--all", check_rc=False)
        check(r.returncode == 2, "a bad --format: %d" % r.returncode)
        check(os.listdir(refused) == [], "files left: %r" % os.listdir(refused))

        # Set 6 alone: one empty page.
        empty = run("printout", "--format", "ops", "--out", os.path.join(folder, "six"),
                    set6).stdout.strip()
        pages = read_pages(empty)
        check(len(pages) == 1 and not pages[0]["texts"], "set 6 alone: %r" % pages)
    print("printout model: every page agrees")
    return 0


if __name__ == "__main__":
    sys.exit(main())
