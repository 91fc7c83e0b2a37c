#!/usr/bin/env python3
"""Proves that tools/check_message_texts.py catches the faults it is there for.

Usage: check_message_texts_selftest.py REPOSITORY_ROOT

Copies demo/System and doc/ into a temporary tree, checks that the untouched copy passes,
then breaks the copy in one way per case and checks that the checker fails and names the
fault. Every case edits the real files, so a case whose edit no longer applies fails too
(the table must follow the files, not silently stop testing).
"""

import shutil
import subprocess
import sys
import tempfile
from pathlib import Path


def replace(relative, old, new, count=1):
    def edit(root):
        path = root / relative
        text = path.read_text(encoding="utf-8")
        found = text.count(old)
        if found < count:
            raise AssertionError(f"{relative}: {old!r} occurs {found} times; the case is stale")
        path.write_text(text.replace(old, new, count), encoding="utf-8")
    return edit


def write_bytes(relative, transform):
    def edit(root):
        path = root / relative
        path.write_bytes(transform(path.read_bytes()))
    return edit


def delete(relative):
    return lambda root: (root / relative).unlink()


US = "demo/System/LOCDATA.US"
GR = "demo/System/LOCDATA.GR"
LANG_GR = "demo/System/LANG.GR"
DICT_US = "demo/System/LANGDICT.US"
TSV = "doc/message-texts.tsv"

# (fault it would let through, edits, text the checker's report must contain)
CASES = [
    ("a message section missing in German stops start-up",
     [replace(GR, "[DiskSame]", "[DiskSane]")], "message section [DiskSame] is missing"),
    ("a section name typed wrong in English",
     [replace(US, "[Wizard]\n", "[Wizzard]\n")], "[Wizzard] is not a message section"),
    ("a section written twice: the second is never read",
     [replace(GR, "[Common]\n", "[Common]\n0=OK\n[common]\n")], "occurs twice"),
    ("a line left out shifts every later text of the section",
     [replace(GR, "3=Warten auf die Freigabe der Sperre durch den anderen Arbeitsplatz...\n", "")], "sits at position 3"),
    ("a text number listed but missing in German",
     [replace(GR, "1=Der Datenträger wird geprüft...\n", "")],
     "DiskSame 1 is listed but missing in LOCDATA.GR"),
    ("a fall-back line beyond the English section reads out of bounds",
     [replace(GR, "1=Der Datenträger wird geprüft...\n",
              "1=Der Datenträger wird geprüft...\n2=%%\n")],
     "no text 2 to fall back on"),
    ("a fall-back line in the default language shows as it stands",
     [replace(US, "0=Group Statistics\n", "0=%%\n")], "in the default language"),
    ("a character that does not exist in Windows-1252",
     [replace(GR, "0=Suche\n", "0=Suche \u2192\n")], "does not exist in Windows-1252"),
    ("a damaged | escape stops start-up",
     [replace(GR, "0=Suche\n", "0=Suche |12\n")], "three digits"),
    ("an escape beyond one byte",
     [replace(US, "0=Search\n", "0=Search|300\n")], "three digits"),
    ("a placeholder dropped in the translation",
     [replace(GR, "„%s“ kann nicht verwendet", "„“ kann nicht verwendet")],
     "placeholders"),
    ("placeholders swapped in the translation",
     [replace(GR, "%d von %d Absendern", "%s von %d Absendern")], "placeholders"),
    ("a percent sign that is not a placeholder",
     [replace(US, "0=Starting Vantora 7, please wait...", "0=Starting Vantora 7, 5% done")],
     "not a placeholder"),
    ("a count shown through %s in English, against the placeholders listed for it",
     [replace(US, "18=Only %d of %d records", "18=Only %s of %s records")], "arguments column"),
    ("a count shown through %s in the translation",
     [replace(GR, "%d von %d Absendern", "%s von %s Absendern")], "placeholders"),
    ("a printf width the program does not fill shows as written",
     [replace(US, "18=Only %d of %d records", "18=Only %5d of %d records")], "not a placeholder"),
    ("a printf letter the program does not fill shows as written",
     [replace(GR, "%d von %d Absendern", "%x von %d Absendern")], "not a placeholder"),
    ("the prefix of saved searches translated",
     [replace(GR, "1=qry\n", "1=abf\n")], "in every language"),
    ("the list drifts from the English text",
     [replace(US, "0=Search\n", "0=Find\n")], "is listed as 'Search'"),
    ("a text added but not listed",
     [replace(US, "1=Checking the data disk...\n", "1=Checking the data disk...\n2=Spare\n"),
      replace(GR, "1=Der Datenträger wird geprüft...\n",
              "1=Der Datenträger wird geprüft...\n2=Reserve\n")],
     "DiskSame 2 of LOCDATA.US is not listed"),
    ("the list's arguments column disagrees with the text",
     [replace(TSV, "(%d = count)\t%d", "(%d = count)\t%s")],
     "arguments column"),
    ("the list names the design document",
     [replace(TSV, "disk identity check: the data medium is missing",
              "disk identity check (Part 3): the data medium is missing")],
     "names the design document"),
    ("a byte-order mark hides the first header",
     [write_bytes(US, lambda b: b"\xef\xbb\xbf" + b)], "byte-order mark"),
    ("CR LF in a source file",
     [write_bytes(GR, lambda b: b.replace(b"\n", b"\r\n"))], "CR characters"),
    ("a list block announcing more items than follow",
     [replace(LANG_GR, "\"eine &Vertriebspartnerdiskette\"\nDriveLbl",
              "\"eine &Vertriebspartnerdiskette\"\n<Extra.Items=5>\n\"x\"\n[SPARE]\nDriveLbl")],
     "only 1 lines follow"),
    ("a list block whose count differs from English",
     [replace(LANG_GR, "<TargetRG.Items=3>\n\"eine &Programmdiskette\"\n",
              "<TargetRG.Items=2>\n")], "has 2 items"),
    ("a window line missing in German",
     [replace(LANG_GR, "CancelBtn.Caption=A&bbrechen\n[TAGSU]", "[TAGSU]")],
     "[TAGEDIT] CancelBtn.Caption of LANG.US is missing"),
    ("a property name typed wrong",
     [replace(LANG_GR, "ExitAct.Caption=", "ExitAct.Captoin=")], "'Captoin'"),
    ("a window line without a property",
     [replace(LANG_GR, "ExitAct.Caption=", "ExitAct=")], "not written Control.Property=Value"),
    ("a language missing from a dictionary is never offered",
     [replace(DICT_US, "GR=Deutsch\n", "")], "names no language GR"),
    ("a form language file without its dictionary",
     [delete("demo/System/LANGDICT.GR")], "LANGDICT.GR is missing"),
    ("an installed language without window texts",
     [delete(LANG_GR)], "LANG.GR is missing"),
]


def run_checker(checker, root):
    done = subprocess.run([sys.executable, str(checker), str(root)], capture_output=True,
                          text=True, timeout=120)
    return done.returncode, done.stdout + done.stderr


def fresh_copy(source, target):
    if target.exists():
        shutil.rmtree(target)
    (target / "demo").mkdir(parents=True)
    shutil.copytree(source / "demo" / "System", target / "demo" / "System")
    shutil.copytree(source / "doc", target / "doc")


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().split("\n\n")[1], file=sys.stderr)
        return 2
    source = Path(argv[1])
    checker = source / "tools" / "check_message_texts.py"
    failures = []
    with tempfile.TemporaryDirectory() as temp:
        root = Path(temp) / "tree"
        fresh_copy(source, root)
        code, output = run_checker(checker, root)
        if code != 0:
            print("the untouched copy does not pass:\n" + output)
            return 1
        for name, edits, expected in CASES:
            fresh_copy(source, root)
            try:
                for edit in edits:
                    edit(root)
            except AssertionError as e:
                failures.append(f"{name}: {e}")
                continue
            code, output = run_checker(checker, root)
            if code != 1 or expected not in output:
                failures.append(f"{name}: expected exit 1 and {expected!r}, got exit {code}:\n"
                                f"{output}")
    for failure in failures:
        print("NOT CAUGHT: " + failure)
    print(f"{len(CASES) - len(failures)} of {len(CASES)} faults caught")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
