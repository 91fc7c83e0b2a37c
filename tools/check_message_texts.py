#!/usr/bin/env python3
"""Checks the language files of the demo installation and the list of message texts.

Usage: check_message_texts.py REPOSITORY_ROOT

Reads the UTF-8 sources demo/System/LOCDATA.*, LANG.* and LANGDICT.* and the list
doc/message-texts.tsv, and reports every fault it finds, one line each, as
"file:line: message". Exit code 0 when everything is sound, 1 otherwise, 2 on bad usage.

The program reads these files, after installation in Windows-1252 with CR LF line ends,
with the sectioned configuration reader: a header is a line longer than two characters that
starts with "[" and ends with "]", lines before the first header are dropped, section
names are found without regard to case (the first one wins). A message text is addressed
by its 0-based line position in its section, so every line is written "n=text" with n its
position. Start-up stops when one of the 21 message sections is missing or a "|" escape
is damaged, so both are checked here for every installed language.
"""

import re
import sys
from pathlib import Path

# The message sections, in the order the program loads them.
LOC_SECTIONS = [
    "Locking", "Main", "Search", "Statistics", "Standard", "StdBFIme", "StdBFIs", "StdTEK",
    "TagEdit", "Tags", "UsrMgr", "App", "DbBack", "Report", "Security", "Password",
    "DBField", "Wizard", "Language", "Common", "DiskSame",
]
DEFAULT_LANGUAGE = "US"
FALLBACK_LINE = "%%"  # in another language: take the default language's line

# Saved searches are stored in the options file under these texts, so a language switch
# must not rename them.
SAME_IN_EVERY_LANGUAGE = {("Search", 1), ("Search", 2)}
# The default search section "qryDEFAULT" starts with this prefix.
FIXED_TEXTS = {("Search", 1): "qry"}

# Window properties the form language reader understands (doc/message-texts.md).
WINDOW_PROPERTIES = {"Caption", "Hint"}
LIST_PROPERTIES = {"Items"}

TSV_HEADER = ["section", "number", "text (English)", "where used", "arguments"]

# The placeholders the program fills in (a text is never used as a printf format, so
# widths, flags and other letters would show as written); anything else after "%" is a
# fault. "%%" is a percent sign.
PLACEHOLDER = re.compile(r"%[sdu]")
PERCENT_SIGN = re.compile(r"%%")  # read first, left to right, as the program does
ANY_PERCENT = re.compile(r"%")
LOC_LINE = re.compile(r"^(\d+)=(.*)$")
LIST_START = re.compile(r"^<([^.=<>]*)\.([^=<>]+)=(\d+)>$")
DICT_LINE = re.compile(r"^([A-Z]{2,3})=(.+)$")
FORBIDDEN_WORDS = re.compile(r"\bspec(ification)?\b|spec\.md|\bPart\s+\d", re.IGNORECASE)


class Report:
    def __init__(self):
        self.faults = []

    def fault(self, where, message):
        self.faults.append(f"{where}: {message}")


def read_source(path, report):
    """Returns the file's lines (without line ends), or None when it cannot be used."""
    raw = path.read_bytes()
    name = path.name
    if raw.startswith(b"\xef\xbb\xbf"):
        report.fault(f"{name}:1", "starts with a byte-order mark; the first header would not be found")
        raw = raw[3:]
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as e:
        report.fault(name, f"is not valid UTF-8 ({e})")
        return None
    if "\r" in text:
        report.fault(name, "holds CR characters; sources use LF line ends (the build writes CR LF)")
        text = text.replace("\r\n", "\n").replace("\r", "\n")
    if "\x00" in text:
        report.fault(name, "holds a NUL character, which ends the text when the program reads it")
    if text and not text.endswith("\n"):
        report.fault(name, "does not end with a line end")
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    for number, line in enumerate(lines, 1):
        for ch in line:
            try:
                ch.encode("cp1252")
            except UnicodeEncodeError:
                report.fault(f"{name}:{number}",
                             f"character {ch!r} (U+{ord(ch):04X}) does not exist in Windows-1252")
        if line.endswith(" "):
            report.fault(f"{name}:{number}", "trailing blank")
    return lines


def is_header(line):
    return len(line) > 2 and line.startswith("[") and line.endswith("]")


def parse_sections(name, lines, report):
    """Returns a dict from the lower-case section name to (name, [(line number, text)])."""
    sections = {}
    current = None
    for number, line in enumerate(lines, 1):
        if is_header(line):
            section_name = line[1:-1]
            key = section_name.lower()
            if key in sections:
                report.fault(f"{name}:{number}",
                             f"section [{section_name}] occurs twice; the second is never read")
                current = []  # collect and ignore
            else:
                current = []
                sections[key] = (section_name, current)
        elif current is not None:
            current.append((number, line))
    return sections


def placeholders(text):
    return PLACEHOLDER.findall(PERCENT_SIGN.sub("", text))


def check_percent_signs(where, text, report):
    stripped = PLACEHOLDER.sub("", PERCENT_SIGN.sub("", text))
    if ANY_PERCENT.search(stripped):
        report.fault(where, "holds a \"%\" that is not a placeholder (%s, %d, %u) "
                            "nor a percent sign written \"%%\"")


def decode_escapes(where, text, report):
    """Applies the |NNN escapes as the program does; reports damaged ones."""
    out = []
    i = 0
    while i < len(text):
        ch = text[i]
        if ch == "|":
            digits = text[i + 1:i + 4]
            if len(digits) == 3 and digits.isdigit() and int(digits) <= 255:
                out.append(bytes([int(digits)]).decode("cp1252", errors="replace"))
                i += 4
                continue
            report.fault(where, "a \"|\" must be followed by three digits from 000 to 255 "
                                "(start-up stops with \"Error in language text\")")
            return None
        out.append(ch)
        i += 1
    return "".join(out)


def load_locdata(path, report):
    """Returns {section: [text or None per position]} for the sections of interest."""
    name = path.name
    lines = read_source(path, report)
    if lines is None:
        return None
    sections = parse_sections(name, lines, report)
    known = {s.lower() for s in LOC_SECTIONS}
    for key, (section_name, _) in sections.items():
        if key not in known:
            report.fault(name, f"section [{section_name}] is not a message section")
    result = {}
    for section in LOC_SECTIONS:
        if section.lower() not in sections:
            report.fault(name, f"message section [{section}] is missing (start-up would stop)")
            continue
        texts = []
        for position, (number, line) in enumerate(sections[section.lower()][1]):
            where = f"{name}:{number}"
            match = LOC_LINE.match(line)
            if not match:
                report.fault(where, f"[{section}] line {position} is not written \"n=text\": {line!r}")
                texts.append(None)
                continue
            if int(match.group(1)) != position:
                report.fault(where, f"[{section}] line \"{match.group(1)}=\" sits at position "
                                    f"{position}; the program would read it as text {position}")
            text = match.group(2)
            if text.strip() == "":
                report.fault(where, f"[{section}] text {position} is empty")
            elif text != FALLBACK_LINE:
                check_percent_signs(where, text, report)
                decode_escapes(where, text, report)
            texts.append(text)
        result[section] = (texts, [n for n, _ in sections[section.lower()][1]])
    return result


def check_languages(locdata, report):
    default = locdata[DEFAULT_LANGUAGE]
    default_name = f"LOCDATA.{DEFAULT_LANGUAGE}"
    for section in LOC_SECTIONS:
        if section not in default:
            continue
        for position, text in enumerate(default[section][0]):
            if text == FALLBACK_LINE:
                report.fault(f"{default_name}:{default[section][1][position]}",
                             f"[{section}] text {position} is \"%%\" in the default language, "
                             "which shows as it stands")
    for (section, number), value in FIXED_TEXTS.items():
        texts = default.get(section, ([], []))[0]
        if number < len(texts) and texts[number] != value:
            report.fault(default_name, f"[{section}] text {number} must be {value!r}")

    for language, sections in locdata.items():
        if language == DEFAULT_LANGUAGE:
            continue
        name = f"LOCDATA.{language}"
        for section in LOC_SECTIONS:
            if section not in sections or section not in default:
                continue
            texts, numbers = sections[section]
            base = default[section][0]
            if len(texts) < len(base):
                report.fault(name, f"[{section}] has {len(texts)} texts, {default_name} has "
                                   f"{len(base)}: texts {len(texts)} to {len(base) - 1} are missing")
            for position, text in enumerate(texts):
                where = f"{name}:{numbers[position]}"
                if text is None:
                    continue
                if text == FALLBACK_LINE:
                    if position >= len(base):
                        report.fault(where, f"[{section}] text {position} is \"%%\" but "
                                            f"{default_name} has no text {position} to fall back on")
                    continue
                if position < len(base) and base[position] is not None \
                        and base[position] != FALLBACK_LINE:
                    if placeholders(text) != placeholders(base[position]):
                        report.fault(where, f"[{section}] text {position} has the placeholders "
                                            f"{placeholders(text)} but {default_name} has "
                                            f"{placeholders(base[position])} (same ones, same order)")
                    if (section, position) in SAME_IN_EVERY_LANGUAGE and text != base[position]:
                        report.fault(where, f"[{section}] text {position} must read "
                                            f"{base[position]!r} in every language: saved searches "
                                            "are stored under it")


def check_list(tsv_path, locdata, report):
    name = f"doc/{tsv_path.name}"
    lines = read_source(tsv_path, report)
    if lines is None:
        return
    if not lines or lines[0].split("\t") != TSV_HEADER:
        report.fault(f"{name}:1", f"the first line must be the header {TSV_HEADER}")
        return
    default = locdata.get(DEFAULT_LANGUAGE, {})
    listed = set()
    for number, line in enumerate(lines[1:], 2):
        where = f"{name}:{number}"
        columns = line.split("\t")
        if len(columns) != len(TSV_HEADER):
            report.fault(where, f"has {len(columns)} columns instead of {len(TSV_HEADER)}")
            continue
        section, text_number, text, used, arguments = columns
        if FORBIDDEN_WORDS.search(line):
            report.fault(where, "names the design document or one of its parts; "
                                "describe the window or operation instead")
        if section not in LOC_SECTIONS:
            report.fault(where, f"{section!r} is not a message section")
            continue
        if not text_number.isdigit():
            report.fault(where, f"number {text_number!r} is not a number")
            continue
        n = int(text_number)
        if (section, n) in listed:
            report.fault(where, f"{section} {n} is listed twice")
        listed.add((section, n))
        if not used.strip():
            report.fault(where, f"{section} {n}: where the text is used is not said")
        for language, sections in locdata.items():
            if section in sections and n >= len(sections[section][0]):
                report.fault(where, f"{section} {n} is listed but missing in LOCDATA.{language}")
        if section in default and n < len(default[section][0]):
            actual = default[section][0][n]
            if actual is not None and actual != text:
                report.fault(where, f"{section} {n} is listed as {text!r} but "
                                    f"LOCDATA.{DEFAULT_LANGUAGE} says {actual!r}")
            if actual is not None and " ".join(placeholders(actual)) != arguments:
                report.fault(where, f"{section} {n}: arguments column {arguments!r} does not "
                                    f"match the text's placeholders {placeholders(actual)}")
    for section in LOC_SECTIONS:
        if section in default:
            for n in range(len(default[section][0])):
                if (section, n) not in listed:
                    report.fault(name, f"{section} {n} of LOCDATA.{DEFAULT_LANGUAGE} is not listed")


def load_lang(path, report):
    """Returns {SECTION: {key: value or list count}} of a form language file."""
    name = path.name
    lines = read_source(path, report)
    if lines is None:
        return None
    sections = parse_sections(name, lines, report)
    result = {}
    for key, (section_name, body) in sections.items():
        if section_name != section_name.upper():
            report.fault(name, f"window section [{section_name}] must be written in upper case")
        entries = {}
        i = 0
        while i < len(body):
            number, line = body[i]
            where = f"{name}:{number}"
            i += 1
            if line.startswith("<"):
                match = LIST_START.match(line)
                if not match:
                    report.fault(where, f"list block start {line!r} is not written <Control.Property=N>")
                    continue
                control, prop, count = match.group(1), match.group(2), int(match.group(3))
                if prop not in LIST_PROPERTIES:
                    report.fault(where, f"list property {prop!r} is not one of {sorted(LIST_PROPERTIES)}")
                if count < 1:
                    report.fault(where, "a list block needs at least one item")
                items = body[i:i + count]
                if len(items) < count:
                    report.fault(where, f"list block announces {count} items but only "
                                        f"{len(items)} lines follow in [{section_name}]")
                for item_number, item in items:
                    if len(item) < 3 or not (item.startswith('"') and item.endswith('"')):
                        report.fault(f"{name}:{item_number}",
                                     f"list item {item!r} must be written between double quotes")
                i += count
                entry_key, value = f"<{control}.{prop}>", count
            else:
                head, sep, value = line.partition("=")
                control, dot, prop = head.partition(".")
                if not sep or not dot or not prop:
                    report.fault(where, f"line {line!r} is not written Control.Property=Value")
                    continue
                if prop not in WINDOW_PROPERTIES:
                    report.fault(where, f"property {prop!r} is not one of {sorted(WINDOW_PROPERTIES)}")
                if not value.strip():
                    report.fault(where, f"{head} has an empty value")
                entry_key = head
            if entry_key in entries:
                report.fault(where, f"{entry_key} is set twice in [{section_name}]")
            entries[entry_key] = value
        result[section_name] = entries
    return result


def check_lang_files(langs, report):
    default = langs.get(DEFAULT_LANGUAGE)
    if default is None:
        return
    for language, sections in langs.items():
        if language == DEFAULT_LANGUAGE or sections is None:
            continue
        name = f"LANG.{language}"
        for section, entries in default.items():
            if section not in sections:
                report.fault(name, f"window section [{section}] of LANG.{DEFAULT_LANGUAGE} is missing")
                continue
            for key, value in entries.items():
                if key not in sections[section]:
                    report.fault(name, f"[{section}] {key} of LANG.{DEFAULT_LANGUAGE} is missing")
                elif key.startswith("<") and sections[section][key] != value:
                    report.fault(name, f"[{section}] {key} has {sections[section][key]} items, "
                                       f"LANG.{DEFAULT_LANGUAGE} has {value}")
        for section, entries in sections.items():
            if section not in default:
                report.fault(name, f"window section [{section}] is not in LANG.{DEFAULT_LANGUAGE}")
                continue
            for key in entries:
                if key not in default[section]:
                    report.fault(name, f"[{section}] {key} is not in LANG.{DEFAULT_LANGUAGE}")


def load_dictionary(path, report):
    lines = read_source(path, report)
    if lines is None:
        return None
    entries = {}
    for number, line in enumerate(lines, 1):
        match = DICT_LINE.match(line)
        where = f"{path.name}:{number}"
        if not match:
            report.fault(where, f"line {line!r} is not written CODE=Language name")
            continue
        if match.group(1) in entries:
            report.fault(where, f"{match.group(1)} is named twice")
        entries[match.group(1)] = match.group(2)
    return entries


def files_by_extension(folder, stem):
    found = {}
    for path in sorted(folder.iterdir()):
        base, dot, ext = path.name.partition(".")
        if dot and base.upper() == stem and ext:
            found[ext.upper()] = path
    return found


def check(root):
    report = Report()
    system = root / "demo" / "System"
    if not system.is_dir():
        report.fault(str(system), "folder not found")
        return report
    locdata_files = files_by_extension(system, "LOCDATA")
    lang_files = files_by_extension(system, "LANG")
    dict_files = files_by_extension(system, "LANGDICT")
    if DEFAULT_LANGUAGE not in locdata_files:
        report.fault(str(system), f"LOCDATA.{DEFAULT_LANGUAGE}, the default language, is missing")
        return report

    locdata = {}
    for language, path in locdata_files.items():
        loaded = load_locdata(path, report)
        if loaded is not None:
            locdata[language] = loaded
    if DEFAULT_LANGUAGE in locdata:
        check_languages(locdata, report)
        check_list(root / "doc" / "message-texts.tsv", locdata, report)

    installed = set(locdata_files)
    for language in sorted(installed - set(lang_files)):
        report.fault(str(system), f"LANG.{language} is missing for installed language {language}")
    for language in sorted(set(lang_files) - installed):
        report.fault(str(system), f"LANG.{language} has no LOCDATA.{language}")
    langs = {language: load_lang(path, report) for language, path in lang_files.items()}
    check_lang_files(langs, report)

    dictionaries = {language: load_dictionary(path, report) for language, path in dict_files.items()}
    for language in sorted(set(lang_files) - set(dict_files)):
        report.fault(str(system), f"LANGDICT.{language} is missing: with {language} as screen "
                                  "language no language would be listed")
    for language, entries in dictionaries.items():
        if entries is None:
            continue
        for code in sorted(set(lang_files) - set(entries)):
            report.fault(f"LANGDICT.{language}", f"names no language {code}, so LANG.{code} "
                                                 "would not be offered")

    doc = root / "doc" / "message-texts.md"
    if doc.exists():
        for number, line in enumerate(doc.read_text(encoding="utf-8").split("\n"), 1):
            if FORBIDDEN_WORDS.search(line):
                report.fault(f"doc/message-texts.md:{number}",
                             "names the design document or one of its parts")
    else:
        report.fault("doc/message-texts.md", "missing")
    report.summary = (f"{len(locdata)} languages ({', '.join(sorted(locdata))}), "
                      f"{len(LOC_SECTIONS)} message sections, "
                      f"{sum(len(t[0]) for t in locdata.get(DEFAULT_LANGUAGE, {}).values())} texts, "
                      f"{sum(len(s) for s in (langs.get(DEFAULT_LANGUAGE) or {}).values())} window lines")
    return report


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().split("\n\n")[1], file=sys.stderr)
        return 2
    report = check(Path(argv[1]))
    for fault in report.faults:
        print(fault)
    if report.faults:
        print(f"{len(report.faults)} fault(s) in the language files")
        return 1
    print(f"language files sound: {report.summary}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
