#!/usr/bin/env python3
"""Reads the installed language files back through the program and compares with the sources.

Usage: installed_texts_test.py VANTORA_CLI DEMO_HOME REPOSITORY_ROOT

1. Every language file of demo/System is installed in demo-home/System in Windows-1252
   with CR LF line ends and otherwise unchanged (decoded with Python's cp1252 codec).
2. For every installed language and every message section, `vantora-cli text` (the
   program's own reader, with its section lookup, fall-back and |NNN escapes) returns the
   source's text for the first, a middle and the last number, and "<???>" one past the last,
   so each text sits at its number and no section has stray lines.
"""

import importlib.util
import os
import subprocess
import sys
from pathlib import Path


def load_checker(root):
    spec = importlib.util.spec_from_file_location(
        "check_message_texts", root / "tools" / "check_message_texts.py")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def cli_text(cli, home, section, number, language):
    env = dict(os.environ, VANTORA_HOME=str(home))
    done = subprocess.run([str(cli), "text", section, str(number), "--lang", language],
                          capture_output=True, env=env, timeout=60)
    if done.returncode != 0:
        raise AssertionError(f"vantora-cli text {section} {number} --lang {language} failed "
                             f"({done.returncode}): {done.stderr.decode(errors='replace')}")
    return done.stdout.decode("utf-8").rstrip("\n")


def main(argv):
    if len(argv) != 4:
        print(__doc__.strip().split("\n\n")[1], file=sys.stderr)
        return 2
    cli, home, root = Path(argv[1]), Path(argv[2]), Path(argv[3])
    checker = load_checker(root)
    failures = []

    sources = sorted(p for p in (root / "demo" / "System").iterdir()
                     if p.name.split(".")[0].upper() in ("LOCDATA", "LANG", "LANGDICT"))
    for source in sources:
        installed = home / "System" / source.name
        if not installed.exists():
            failures.append(f"{source.name} is not installed in {installed.parent}")
            continue
        raw = installed.read_bytes()
        if b"\n" in raw.replace(b"\r\n", b""):
            failures.append(f"{installed.name}: a line does not end with CR LF")
        expected = source.read_text(encoding="utf-8")
        if raw.decode("cp1252").replace("\r\n", "\n") != expected:
            failures.append(f"{installed.name} does not read back as its source in cp1252")

    report = checker.Report()
    languages = {}
    for source in sources:
        stem, _, ext = source.name.partition(".")
        if stem.upper() == "LOCDATA":
            languages[ext.upper()] = checker.load_locdata(source, report)
    if report.faults:
        failures.extend(report.faults)
    calls = 0
    for language, sections in sorted(languages.items()):
        default = languages[checker.DEFAULT_LANGUAGE]
        for section in checker.LOC_SECTIONS:
            texts = sections[section][0]
            for number in sorted({0, len(texts) // 2, len(texts) - 1}):
                text = texts[number]
                if text == checker.FALLBACK_LINE:
                    text = default[section][0][number]
                want = checker.decode_escapes(section, text, report)
                got = cli_text(cli, home, section, number, language)
                calls += 1
                if got != want:
                    failures.append(f"{language} {section} {number}: program reads {got!r}, "
                                    f"source says {want!r}")
            got = cli_text(cli, home, section, len(texts), language)
            calls += 1
            if got != "<???>":
                failures.append(f"{language} {section} {len(texts)}: one past the last text "
                                f"reads {got!r} instead of <???>")
    for failure in failures:
        print(failure)
    print(f"{len(sources)} files compared, {calls} texts read through vantora-cli, "
          f"{len(failures)} fault(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
