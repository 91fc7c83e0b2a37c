#!/usr/bin/env python3
"""The report source compiler of vantora-cli against the independent model
rpt_model.py, on every demo report source, and the demo home as the build
installs it.

Usage: rpt_model_test.py VANTORA_CLI DEMO_HOME PROJECT_SOURCE_DIR

For every demo/reports/*.txt:
  - 'rpt compile --plain --force' gives the same report text and section index,
    byte for byte, as the model;
  - the installed (locked) report text, expanded with 'unpack --key report',
    is that plain text, and the installed index is the model's;
  - every index offset is the start of the text's line "+KEY", and every "+"
    line of the text is listed in the index.
Then a compiled index is installed as the page list of a demo program and
'info' (which seeds the options of every installed program) must give that
program one option KEY=offset per section, in source order.
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

INDEX_LINE = re.compile(rb'([A-Za-z0-9_]+)="([^",]*)",([0-9]+)')


class Failures:
    def __init__(self):
        self.messages = []

    def check(self, condition, message):
        if not condition:
            self.messages.append(message)
        return condition


def run(argv, env=None):
    done = subprocess.run(argv, capture_output=True, env=env)
    if done.returncode != 0:
        raise RuntimeError("%s failed (%d):\n%s%s" % (" ".join(argv), done.returncode,
                                                      done.stdout.decode(errors="replace"),
                                                      done.stderr.decode(errors="replace")))
    return done.stdout


def read(path):
    with open(path, "rb") as f:
        return f.read()


def stem_of(source):
    m = re.fullmatch(r"([A-Za-z0-9_-]+)\.([A-Z]{2}F?)\.txt", os.path.basename(source))
    if not m:
        raise RuntimeError("not a report source name: " + source)
    return m.group(1) + "." + m.group(2)


def index_entries(index, name, failures):
    """(key, offset) of every index line, checking the line format."""
    entries = []
    for line in index.split(b"\r\n")[:-1]:
        m = INDEX_LINE.fullmatch(line)
        if failures.check(m, "%s: index line %r is not KEY=\"Title\",offset" % (name, line)):
            entries.append((m.group(1), int(m.group(3))))
    failures.check(index.endswith(b"\r\n") or not index, name + ": index not ended by CR LF")
    return entries


def check_offsets(text, index, name, failures):
    """Index offsets against the marker lines of the text."""
    entries = index_entries(index, name, failures)
    markers = {}
    position = 0
    for line in text.split(b"\r\n")[:-1]:
        if line.startswith(b"+"):
            markers[position] = line[1:]
        position += len(line) + 2
    failures.check(position == len(text), name + ": text not made of CR LF lines")
    failures.check(b"\n" not in text.replace(b"\r\n", b""), name + ": a bare LF in the text")
    for key, offset in entries:
        failures.check(markers.get(offset) == key,
                       "%s: %s points at offset %d, which is not the line +%s (%r)" %
                       (name, key.decode(), offset, key.decode(), text[offset:offset + 20]))
    failures.check(sorted(markers) == [offset for _, offset in entries],
                   "%s: the index does not list the text's markers in order: %s vs %s" %
                   (name, sorted(markers), [offset for _, offset in entries]))
    return entries


def options_section(ini, section):
    """The lines of [section] of an options file."""
    lines, inside = [], False
    for line in ini.replace(b"\r\n", b"\n").split(b"\n"):
        if line.startswith(b"["):
            inside = line.strip().upper() == b"[" + section.upper() + b"]"
        elif inside and line.strip():
            lines.append(line)
    return lines


def check_seeding(cli, demo_home, source, work, failures):
    """A compiled index as the page list of an installed program seeds its
    options section with KEY=offset."""
    home = os.path.join(work, "seed-home")
    shutil.copytree(demo_home, home, symlinks=True)
    if os.path.exists(os.path.join(home, "OPTIONS.INI")):
        os.remove(os.path.join(home, "OPTIONS.INI"))
    env = dict(os.environ, VANTORA_HOME=home)
    # The programs' own sections name the file codes they are seeded under.
    run([cli, "info"], env)
    ini = read(os.path.join(home, "OPTIONS.INI"))
    codes = [m.decode() for m in re.findall(rb"^\[([A-Za-z0-9_]+)PGO\]", ini, re.M)]
    codes = [c for c in codes if os.path.exists(os.path.join(home, "System", "PGN%s.US" % c))]
    if not failures.check(codes, "seeding: no program section [<code>PGO] after 'info'"):
        return
    code = codes[0]
    # The demo source (and the files it includes) under the program's file code.
    sources = os.path.join(work, "seed-src")
    shutil.copytree(os.path.dirname(source), sources)
    renamed = os.path.join(sources, code + ".US.txt")
    shutil.copyfile(source, renamed)
    run([cli, "rpt", "compile", "--force", home, renamed])
    plain = os.path.join(work, "seed.txt")
    run([cli, "unpack", "--key", "report", os.path.join(home, "Text", "RPT%s.US" % code), plain])
    entries = check_offsets(read(plain), read(os.path.join(home, "System", "PGN%s.US" % code)),
                            "seeding", failures)
    os.remove(os.path.join(home, "OPTIONS.INI"))
    run([cli, "info"], env)
    seeded = options_section(read(os.path.join(home, "OPTIONS.INI")), code.encode() + b"PGO")
    wanted = [key + b"=" + str(offset).encode() for key, offset in entries]
    failures.check(len(wanted) > 1 and all(offset > 0 for _, offset in entries),
                   "seeding: the compiled index has too little to show")
    failures.check(seeded == wanted, "seeding: [%sPGO] holds %r, wanted %r" % (code, seeded, wanted))


def main(argv):
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    cli, demo_home, project = argv[1], argv[2], argv[3]
    model = os.path.join(project, "tests", "report", "rpt_model.py")
    sources = sorted(glob.glob(os.path.join(project, "demo", "reports", "*.txt")))
    failures = Failures()
    sections = {}  # source: the lines of its compiled index
    if not sources:
        print("no demo report sources in " + project, file=sys.stderr)
        return 1
    with tempfile.TemporaryDirectory(prefix="rpt_model_test.") as work:
        for source in sources:
            stem = stem_of(source)
            name = os.path.basename(source)
            home = os.path.join(work, "home-" + stem)
            expected = os.path.join(work, "model-" + stem)
            os.mkdir(home)
            os.mkdir(expected)
            run([cli, "rpt", "compile", "--plain", "--force", home, source])
            run([sys.executable, model, source, expected])
            text = read(os.path.join(home, "Text", "RPT" + stem))
            index = read(os.path.join(home, "System", "PGN" + stem))
            model_text = read(os.path.join(expected, "RPT" + stem))
            model_index = read(os.path.join(expected, "PGN" + stem))
            # A compile that loses text: far shorter than the source's own
            # lines (comments aside), or than any real report text.
            with open(source, encoding="utf-8-sig") as f:
                source_bytes = sum(len(l) for l in f if not l.startswith("%%"))
            failures.check(len(text) > min(1000, source_bytes // 2),
                           name + ": suspiciously short text")
            failures.check(text == model_text, name + ": report text differs from the model")
            failures.check(index == model_index, name + ": index differs from the model")
            check_offsets(text, index, name, failures)
            sections[source] = index.count(b"\n")

            installed = os.path.join(demo_home, "Text", "RPT" + stem)
            unpacked = os.path.join(work, "unpacked-" + stem)
            run([cli, "unpack", "--key", "report", installed, unpacked])
            failures.check(read(installed) != text, name + ": the installed text is not locked")
            failures.check(read(unpacked) == text,
                           name + ": the installed text is not the plain compile")
            failures.check(read(os.path.join(demo_home, "System", "PGN" + stem)) == model_index,
                           name + ": the installed index differs from the model")
        # Seeding is shown on the English source with the most sections.
        us = [s for s in sources if s.endswith(".US.txt")]
        if failures.check(us, "no US demo source to seed options from"):
            richest = max(us, key=lambda s: sections.get(s, 0))
            check_seeding(cli, demo_home, richest, work, failures)
    for message in failures.messages:
        print("FAIL: " + message, file=sys.stderr)
    print("%d sources, %d failures" % (len(sources), len(failures.messages)))
    return 1 if failures.messages else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
