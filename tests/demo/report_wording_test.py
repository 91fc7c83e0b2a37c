#!/usr/bin/env python3
"""Spelling of the demo report sources, checked by hunspell.

Takes the readable words of every demo/reports/*.txt (with the files it
includes) and hands them to hunspell: English sources (.US) with en_US and,
in their British form, with en_GB; German sources (.GR) with de_DE. What is
not prose is left out: comments and statements, keys, section keys and
types, flags and numbers, statement codes and identifiers, text-block words,
tokens and name placeholders, and the product's own name. Gender
alternatives are checked word by word.

With the command-line tool and an installation holding the compiled demo
text, the British check also runs on what the program itself prints for a
British English report (vantora-cli rpt show --lang UK), section by section.

Usage: report_wording_test.py PROJECT_SOURCE_DIR [VANTORA_CLI DEMO_HOME]
"""
import json
import os
import pathlib
import re
import subprocess
import sys

# Words that are names, not prose: the product's own name and the names of
# the eight styles of the wheel.
NAMES = {"Vantora", "CONDUCTOR", "PERSUADER", "PROMOTER", "RELATER", "SUPPORTER", "COORDINATOR",
         "ANALYZER", "IMPLEMENTOR"}

# The British spellings of the US words the English demo uses. Every entry
# must occur in the English text, so the list cannot silently go stale.
US_TO_UK = {
    "behavior": "behaviour",
    "behavioral": "behavioural",
    "analyzing": "analysing",
    "skeptical": "sceptical",
    "favorite": "favourite",
    "labor": "labour",
    "fulfill": "fulfil",
}
# Words that hold a US pattern but are spelt the same in Britain; the
# English demo must hold them so the British conversion is seen to keep them.
UK_KEEPS = {"collaborate", "laboratory", "humorous", "fulfilling", "unit's"}

DICTIONARIES = {"US": ["en_US"], "GR": ["de_DE"]}

TOKEN = re.compile(r"\{\{|\}\}|\{([^{}]*)\}")
OPTION = re.compile(r"^([A-Z][A-Z0-9_]*)=(.*)$")
# Keys whose values are identifiers, file names or letter patterns.
NON_PROSE_KEYS = {"SECTIONKEY", "SECTIONTYPE", "CUSTOMLOGOBMP", "TOINTROSETUP", "INTROSETUP",
                  "PARSTR"}
# A title page's layout lines: KEY=number pairs after "HP" or "HPA4".
LAYOUT_LINE = re.compile(r"^\s*HP(A4)?\s")
# Ordinal endings ("1st") are not words.
ORDINAL = re.compile(r"\b\d+(st|nd|rd|th)\b")
PLACEHOLDER = re.compile(r"#[12]s?")
BLOCK_WORDS = {"[", "]", "\\", "\\C", "\\I"}
# Element tags of the XML documents some sections hold (a benchmark): names,
# not prose.
XML_TAG = re.compile(r"</?[A-Za-z][\w.-]*\s*/?>")
# Sources that are all headings and table words (the needs-assessment
# tables, the values group reports' captions): too short for the word-count
# check that the reader of a source misses nothing.
SHORT_SOURCES = {"TEKNA", "DUXNA", "RGR"}
WORD = re.compile(r"[^\W\d_]+(?:['’][^\W\d_]+)*")
INCLUDE = re.compile(r"^%%include\s+(\S+)\s*$")


def resolve_tokens(text):
    """Drops name, pronoun and copyright tokens; keeps each alternative's words."""
    def repl(m):
        if m.group(0) in ("{{", "}}"):
            return " "
        body = m.group(1)
        if body in ("He", "Name", "Name's", "copy"):
            return " "
        return " " + " ".join(body.split("/")) + " "
    return TOKEN.sub(repl, text)


def header_text(value):
    """The printed text of a SECTIONHEADER: font slots, gaps and signs left out."""
    parts = []
    for part in value.split("|"):
        part = re.sub(r"^[1-9]", "", part)
        part = re.sub(r"/\d$", "", part)
        part = re.split(r"-R|-TM", part)[0]
        parts.append(part)
    return " ".join(parts)


def source_lines(path):
    """Lines of a source with its includes expanded: (file, line number, text)."""
    for number, line in enumerate(path.read_text(encoding="utf-8-sig").splitlines(), 1):
        m = INCLUDE.match(line)
        if m:
            yield from source_lines(path.parent / m.group(1))
        else:
            yield path, number, line


def prose(path):
    """(file, line, text) for every piece of printed prose in a source."""
    in_statements = False
    in_options = False
    seen_company = False
    for where, number, line in source_lines(path):
        if line.startswith("%%"):
            word = line[2:].split()[:1]
            if word == ["statements"]:
                in_statements = True
            elif word == ["end"]:
                in_statements = False
            continue
        if not seen_company:
            seen_company = True
            yield where, number, line.replace("|", " ")
            continue
        if line.startswith("+"):
            in_options = True
            yield where, number, line[1:]
            continue
        if line.startswith("]") and line.strip() == "]":
            in_options = False
            continue
        if in_statements:
            codes, _, statement = line.partition("|")
            statement = re.sub(r"^\s*\w+:\s?", "", statement)
            yield where, number, statement
            continue
        m = OPTION.match(line)
        if m:
            key, value = m.groups()
            if key in NON_PROSE_KEYS or re.fullmatch(r"-?\d+|TRUE|FALSE", value):
                continue
            if key == "SECTIONHEADER":
                value = header_text(value)
            yield where, number, value
            continue
        if line.strip() in ("|", "[") or re.fullmatch(r"\s*\d+\s*", line) or LAYOUT_LINE.match(line):
            continue
        yield where, number, " ".join(w for w in line.split() if w not in BLOCK_WORDS)


def words_of(path):
    found = []
    for where, number, text in prose(path):
        text = ORDINAL.sub(" ", PLACEHOLDER.sub(" ", resolve_tokens(XML_TAG.sub(" ", text))))
        for word in WORD.findall(text):
            if word not in NAMES:
                found.append((word, where, number))
    return found


def british_form(word):
    """The listed British spelling of a word, in the word's case."""
    uk = US_TO_UK.get(word.lower())
    if uk is None:
        return word
    if word.isupper():
        return uk.upper()
    return uk[0].upper() + uk[1:] if word[0].isupper() else uk


def misspelt(words, dictionary):
    """The words hunspell does not know, in the order given."""
    run = subprocess.run(
        ["hunspell", "-d", dictionary, "-i", "UTF-8", "-l"],
        input="\n".join(words) + "\n", capture_output=True, text=True, encoding="utf-8", check=True)
    bad = set(run.stdout.split())
    return [w for w in words if w in bad]


CODE_LINE = re.compile(r"^[1-8A-Y]*$")


def printed_words(lines, names):
    """The prose words of one section as rpt show prints it."""
    found = []
    in_options = True
    for line in lines:
        if in_options and line == "]":
            in_options = False
            continue
        m = OPTION.match(line)  # option lines, also those of a body's parts
        if m or in_options:
            if not m:
                continue
            key, value = m.groups()
            if key in NON_PROSE_KEYS or re.fullmatch(r"-?\d+|TRUE|FALSE", value):
                continue
            if key == "SECTIONHEADER":
                value = header_text(value)
            text = value
        else:
            if (line.strip() in ("|", "[") or CODE_LINE.match(line.strip())
                    or line.strip().isdigit() or LAYOUT_LINE.match(line)):
                continue
            text = re.sub(r"^\s*\w+:\s?", "", line)
            text = " ".join(w for w in text.split() if w not in BLOCK_WORDS)
        text = XML_TAG.sub(" ", text)
        found += [w for w in WORD.findall(ORDINAL.sub(" ", text)) if w not in names]
    return found


def british_as_printed(cli, home, base):
    """Every word the program prints for `base` in British English, both sexes."""
    env = dict(os.environ, VANTORA_HOME=home)
    run = subprocess.run([cli, "rpt", "sections", base, "--lang", "UK", "--json"],
                         capture_output=True, text=True, env=env, check=True)
    words = []
    for section in json.loads(run.stdout)["sections"]:
        for sex in ("M", "F"):
            show = subprocess.run(
                [cli, "rpt", "show", base, section["key"], "--lang", "UK", "--sex", sex,
                 "--first", "Anna", "--last", "Berg", "--other-first", "Ben", "--json"],
                capture_output=True, text=True, env=env, check=True)
            shown = json.loads(show.stdout)
            words += printed_words(shown["options"] + ["]"] + shown["lines"],
                                   NAMES | {"Anna", "Berg", "Ben"})
    return words


def main():
    root = pathlib.Path(sys.argv[1])
    sources = sorted((root / "demo" / "reports").glob("*.txt"))
    failures = []
    if not sources:
        failures.append("no demo report sources in demo/reports")

    # The dictionaries must be installed and must reject a misspelling, or a
    # clean result would mean nothing.
    for dictionary, wrong in (("en_US", "recieve"), ("en_GB", "colour"), ("de_DE", "Verhaltn")):
        try:
            result = misspelt([wrong], dictionary)
        except (OSError, subprocess.CalledProcessError) as error:
            failures.append(f"hunspell -d {dictionary} cannot run: {error}")
            continue
        if dictionary == "en_GB":
            if result:
                failures.append("hunspell -d en_GB rejects 'colour': the dictionary is not British")
        elif result != [wrong]:
            failures.append(f"hunspell -d {dictionary} accepts '{wrong}': the dictionary is missing")

    us_words = set()  # every word of the English sources
    for source in sources:
        m = re.fullmatch(r"[A-Z0-9_]+\.([A-Z]{2})F?\.txt", source.name)
        if not m or m.group(1) not in DICTIONARIES:
            failures.append(f"{source.name}: no dictionary for this language")
            continue
        lang = m.group(1)
        found = words_of(source)
        if len(found) < 200 and source.name.split(".")[0] not in SHORT_SOURCES:
            failures.append(f"{source.name}: only {len(found)} words found; the reader of the source misses text")
        words = [w for w, _, _ in found]
        where = {}
        for w, f, n in found:
            where.setdefault(w, f"{f.relative_to(root)}:{n}")
        for dictionary in DICTIONARIES[lang]:
            for w in dict.fromkeys(misspelt(words, dictionary)):
                failures.append(f"{where[w]}: '{w}' is not {dictionary}")
        if lang != "US":
            continue
        lower = {w.lower() for w in words}
        us_words |= lower
        if "ensure" in lower:
            failures.append(f"{source.name}: 'ensure' prints as 'insure' in British reports")
        british = [british_form(w) for w in words]
        for w in dict.fromkeys(misspelt(british, "en_GB")):
            failures.append(f"{source.name}: British form '{w}' is not en_GB")

    # The British lists must be seen at work somewhere in the English demo.
    for us in US_TO_UK:
        if us not in us_words:
            failures.append(f"the US word '{us}' is listed for the British check but not used")
    for keep in UK_KEEPS:
        if keep not in us_words:
            failures.append(f"'{keep}' should show a word the British form keeps")

    if len(sys.argv) == 4:
        cli, home = sys.argv[2], sys.argv[3]
        for source in sources:
            if not source.name.endswith(".US.txt"):
                continue
            base = source.name[:-len(".US.txt")]
            try:
                words = british_as_printed(cli, home, base)
            except (OSError, subprocess.CalledProcessError, ValueError) as error:
                failures.append(f"{base}: the British report text cannot be read: {error}")
                continue
            if len(words) < 200 and base not in SHORT_SOURCES:
                failures.append(f"{base}: only {len(words)} printed British words found")
            for w in dict.fromkeys(misspelt(words, "en_GB")):
                failures.append(f"{base}: the British report prints '{w}', which is not en_GB")

    for failure in failures:
        print(failure)
    if not failures:
        print(f"{len(sources)} demo report sources spelt correctly")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
