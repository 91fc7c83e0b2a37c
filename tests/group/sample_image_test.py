#!/usr/bin/env python3
"""`vantora-cli sample --image` against a model of the sample respondent.

For every program of the demo catalogue and a few installed here (one of each
row of fixed scores the demo lacks, and 1073, which has no key of its own),
both sexes and the print languages US, FR (5) and HU (19): the image is
decoded by record offsets and must hold exactly the program's fixed bytes,
the sample name of that sex and language (for 155 at 499/529 instead), seeds
10..300 (11958 first for 11), a DateTime between the clock before and after
the run, kind, block type and RecID 0, and at 334 the checksum worked out
here. Sales-situation samples hold the rank pattern and the results of the
scoring oracle's model under the key of the program, else of program 73.

Usage: sample_image_test.py VANTORA_CLI DEMO_HOME VTA_PROGSIGN
"""
import datetime
import json
import os
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "report"))
from demo_cli import DemoInstallation  # noqa: E402
from skills_oracle_test import read_key, results  # noqa: E402

# Programs installed for the test: number -> instrument set.
FIXTURES = {2: 1, 5: 1, 65: 3, 93: 2, 155: 3, 202: 1, 123: 9, 1073: 4}

VALUES = [49, 61, 32, 29, 49, 32]


def disc(most, least):
    return {363: most + least}


# program -> ({offset: [bytes]}, manager: Position "Manager" and names cleared)
def row(program):
    def one_of(*programs):
        return program in programs
    if one_of(2, 52, 404, 1002, 1052, 1404, 2002, 2052, 2404):
        return disc([10, 5, 2, 2], [2, 1, 9, 9]), False
    if one_of(3, 92, 154, 189, 190, 193, 194, 703, 1003, 2003):
        return {353: [23, 27, 50, 40, 1]}, True
    if one_of(5, 8, 403, 1005, 1403, 2005, 2008, 2403):
        return disc([3, 2, 9, 6], [7, 6, 2, 3]), False
    if program == 11:
        return {363: [3, 2, 8, 6, 8, 6, 3, 2], 385: [29, 18, 42, 51],
                403: [41, 51, 23, 25, 1, 1, 3]}, False
    if program == 65:
        return {355: [28, 27, 39, 26]}, False
    if one_of(73, 174, 773, 1073, 2073, 3073):
        return {}, False  # the key's answers, checked apart
    if one_of(93, 243, 1243, 2243, 5243, 6243, 7243, 21243, 25243):
        return {395: VALUES}, False
    if one_of(120, 123):
        return {363: [10, 5, 1, 2, 1, 2, 9, 9], 395: VALUES}, False
    if program == 155:
        return {353: [23, 27, 50, 40, 5], 583: [8, 6, 3, 2, 3, 2, 8, 6]}, True
    if one_of(202, 203):
        return disc([10, 5, 1, 2], [1, 2, 9, 9]), False
    if program == 69:
        return {363: [9, 7, 1, 2, 8, 3, 4, 6], 395: [32, 61, 49, 29, 49, 32]}, False
    return disc([9, 7, 1, 2], [1, 2, 9, 9]), False


NAMES = {"US": ("Daniel", "Laura", "Sample"), "FR": ("Nicolas", "Sophie", "Exemple"),
         "HU": ("Péter", "Katalin", "Minta")}


def crc_step(value, byte):
    """One step of the record check: CRC-16/CCITT (0x1021) on the low byte of
    the running value, the table entry's low byte taken as a signed number."""
    entry = byte ^ (value & 0xFF)
    entry <<= 8
    for _ in range(8):
        entry = ((entry << 1) ^ 0x1021) if entry & 0x8000 else entry << 1
    low = entry & 0xFF
    widened = low - 256 if low & 0x80 else low
    return (((value & 0xFF) << 8) ^ (widened & 0xFFFF)) & 0xFFFF


def checksum(image):
    """Block type 0 covers no instrument block: ProgNo through TagID only."""
    value = 0xFFFF
    for b in image[13:334]:
        value = crc_step(value, b)
    return value


def units(text, capacity):
    data = text.encode("utf-16-le")
    return data + bytes(2 * capacity - len(data))


def stamp_of(moment):
    return moment.toordinal(), moment.hour * 3600 + moment.minute * 60 + moment.second


def check(image, program, male, lang, before, after, key):
    problems = []

    def expect(what, got, want):
        if got != want:
            problems.append(f"{what}: {got!r}, expected {want!r}")

    expected = bytearray(1024)
    struct.pack_into("<h", expected, 13, program)
    expected[225] = 1 if male else 0
    first = NAMES[lang][0 if male else 1]
    last = NAMES[lang][2]
    block, manager = row(program)
    if program == 155:
        expected[499:529] = units(first, 15)
        expected[529:569] = units(last, 20)
        expected[591] = expected[225]
    elif not manager:
        expected[15:45] = units(first, 15)
        expected[45:85] = units(last, 20)
    if manager:
        expected[155:225] = units("Manager", 35)
    for i in range(30):
        struct.pack_into("<h", expected, 240 + 2 * i, 10 * (i + 1))
    if program == 11:
        struct.pack_into("<h", expected, 240, 11958)
    for at, values in block.items():
        expected[at:at + len(values)] = bytes(values)
    if key is not None:
        categories, values, _, maxcats = key
        for f in range(len(categories)):
            n = f + 1
            ranks = {1: [2, 3, 4, 1], 2: [3, 2, 1, 4], 0: values[f]}[n % 3]
            expected[343 + f] = sum((r - 1) << (6 - 2 * a) for a, r in enumerate(ranks))
        rows, _ = results(expected[339:], categories, values, maxcats)
        expected[397:453] = bytes(v for r in rows for v in r)

    day, second = struct.unpack_from("<ii", image, 300)
    got = (day, second)
    if not stamp_of(before) <= got <= stamp_of(after):
        problems.append(f"DateTime {got} not between {stamp_of(before)} and {stamp_of(after)}")
    expected[300:308] = image[300:308]
    expect("checksum at 334", struct.unpack_from("<I", image, 334)[0], checksum(image))
    expected[334:336] = image[334:336]
    expect("kind", image[12], 0)
    expect("block type", image[338], 0)
    expect("RecID", bytes(image[4:12]), bytes(8))
    for i in range(1024):
        if image[i] != expected[i]:
            problems.append(f"byte {i}: {image[i]}, expected {expected[i]}")
    return problems


def main():
    cli, home, progsign = sys.argv[1:4]
    failures = 0
    with DemoInstallation(cli, home) as demo:
        system = os.path.join(demo.work, "System")
        for number, instrument_set in FIXTURES.items():
            path = os.path.join(system, f"PRG{number:04d}.DAT")
            with open(path, "w", newline="\r\n") as f:
                f.write(f"P01={number}\nP02={instrument_set}\nP05={9000 + number}\nP06=0\n"
                        f"P07=0\nP09=Fixture {number}\nP10=Fix{number}\nP11=ORB1\n"
                        f"P12=ORB1\nP14=1\nP15=0\n")
            subprocess.run([progsign, path], check=True, capture_output=True)
        catalogue = json.loads(demo.run("programs", "--all"))
        programs = sorted({p["number"] for p in catalogue})
        missing = set(FIXTURES) - set(programs)
        if missing:
            print(f"FAIL: fixture programs not loaded: {sorted(missing)}")
            return 1
        key_file = os.path.join(system, "TEKKEY.DAT")
        for program in programs:
            key = None
            if row(program) == ({}, False):
                try:
                    key = read_key(key_file, program)
                except KeyError:
                    key = read_key(key_file, 73)
            for male in (True, False):
                for lang in ("US", "FR", "HU"):
                    out = os.path.join(demo.tmp, f"s{program}{lang}{male}.img")
                    before = datetime.datetime.now().replace(microsecond=0)
                    demo.run("sample", "--program", str(program), "--sex", "M" if male else "F",
                             "--lang", lang, "--image", out)
                    after = datetime.datetime.now() + datetime.timedelta(seconds=1)
                    with open(out, "rb") as f:
                        image = f.read()
                    if len(image) != 1024:
                        print(f"FAIL {program} {lang}: {len(image)} bytes")
                        failures += 1
                        continue
                    problems = check(image, program, male, lang, before, after, key)
                    for p in problems[:8]:
                        print(f"FAIL program {program} {'M' if male else 'F'} {lang}: {p}")
                    failures += bool(problems)
        print(f"{len(programs)} programs x 2 sexes x 3 languages, {failures} failing")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
