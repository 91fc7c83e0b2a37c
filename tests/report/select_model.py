#!/usr/bin/env python3
"""An independent model of statement selection, written from the written rules
alone: the seed generator, the exclusion codes, the seeded shuffle and the
count rule. It generates random cases, has the C++ selection choose for each
(through report_select_cases, which answers a case file), and compares every
choice.

usage: select_model.py SELECT_CASES_PROGRAM [CASES] [SEED]
"""

import math
import os
import random
import subprocess
import sys
import tempfile

MAX_SEED = 32767

# --- The generator ------------------------------------------------------------


class Generator:
    def __init__(self):
        self.s = 1

    def reseed(self, seed):
        # A stored seed outside 1..32767 is brought into range modulo 32767.
        if 1 <= seed <= MAX_SEED:
            self.s = seed
        else:
            self.s = seed % MAX_SEED or MAX_SEED

    def start_afresh(self, units):
        while True:
            self.s = math.trunc(next(units) * MAX_SEED)
            if self.s > 0:
                return

    def draw(self, n):
        m = MAX_SEED if n in (0, MAX_SEED) else n + 1
        while True:
            self.s = self.s * 179 % 32771
            if self.s <= MAX_SEED:
                break
        v = math.trunc(self.s * m / MAX_SEED)
        return m - 1 if v == m else v


# --- Exclusion codes ----------------------------------------------------------

D, I, S, C = range(4)


def excluded(codes, case):
    high, raw, s1, s2 = case["high"], case["raw"], case["s1"], case["s2"]
    levels = case["levels"]
    for ch in codes:
        if case["set"] == 2:
            if "A" <= ch <= "F" and levels[ord(ch) - ord("A")] <= 2:
                return True
            if "G" <= ch <= "L" and levels[ord(ch) - ord("G")] > 3:
                return True
            continue
        limits = {
            "1": raw[D] > 1, "2": raw[I] > 1, "3": raw[S] > 2, "4": raw[C] > 2,
            "5": raw[D] < 13, "6": raw[I] < 9, "7": raw[S] < 11, "8": raw[C] < 11,
        }
        if ch in limits and limits[ch]:
            return True
        if "A" <= ch <= "D" and high["ABCD".index(ch)]:
            return True
        if "E" <= ch <= "H" and not high["EFGH".index(ch)]:
            return True
        if "I" <= ch <= "P" and s1 == ord(ch) - ord("I") + 1:
            return True
        if "Q" <= ch <= "X" and (ord(ch) - ord("Q") + 1) in (s1, s2):
            return True
        if ch == "Y" and not (high[C] and not high[S] and not high[I]):
            return True
    return False


# --- Selection ----------------------------------------------------------------


def select(case):
    """(print count, chosen indices in print order) for one case."""
    gen = Generator()
    file_order = case["set"] == 3
    if not file_order:
        if case["seed"] == 0:
            gen.start_afresh(iter([case["r"]] * 2))
        else:
            gen.reseed(case["seed"])
    blocks = case["blocks"]
    flat = [codes for block in blocks for codes in block]
    if len(blocks) == 1:
        candidates = list(range(len(flat)))
        kept = [not excluded(c, case) for c in flat]
        limit = 45 if case["genchar"] else 30
    else:
        candidates = [i for i, c in enumerate(flat) if not excluded(c, case)]
        kept = [True] * len(candidates)
        limit = 240
    n = min(sum(kept), limit)
    order = []
    if file_order:
        order = [i for i, k in enumerate(kept) if k][:n]
    else:
        taken = set()
        while len(order) < n:
            v = gen.draw(len(kept))
            if v == 0 or not kept[v - 1] or v - 1 in taken:
                continue
            taken.add(v - 1)
            order.append(v - 1)
    m = case["m"]
    if file_order or case["program"] == 60:
        count = n
    elif m > 4 and n > m - 4:
        while True:
            v = gen.draw(m)
            if v >= m - 2:
                break
        count = min(v, n)
    elif m > 4:
        count = n
    else:
        count = max(0, min(m, n))
    return count, [candidates[i] for i in order]


# --- Cases --------------------------------------------------------------------

CODE_CHARS = "12345678ABCDEFGHIJKLMNOPQRSTUVWXY" + "Z90a!-"


def random_codes(rng):
    length = rng.choice([0, 0, 0, 1, 1, 1, 1, 2, 2, 3])
    if rng.random() < 0.02:
        return "AE"
    return "".join(rng.choice(CODE_CHARS) for _ in range(length))


def random_case(rng, ident):
    blocks = [[random_codes(rng) for _ in range(rng.randint(0, 120))]
              for _ in range(2 if rng.random() < 0.25 else 1)]
    seed = rng.choice([0, rng.randint(1, MAX_SEED), rng.randint(-32768, 32767),
                       rng.randint(-100000, 100000), rng.randint(1, MAX_SEED)])
    return {
        "id": ident,
        "set": rng.choice([1, 1, 1, 1, 2, 3]),
        "program": rng.choice([1, 1, 1, 60, 69, 723]),
        "genchar": rng.random() < 0.3,
        "seed": seed,
        # At least 1/32767, so a fresh start takes the first unit.
        "r": rng.uniform(1.0 / MAX_SEED + 1e-9, 1.0 - 1e-12),
        "m": rng.choice([rng.randint(-2, 25), rng.randint(0, 8), 13, 3, 20]),
        "high": [rng.random() < 0.5 for _ in range(4)],
        "raw": [rng.randint(0, 24) for _ in range(4)],
        "s1": rng.randint(1, 8),
        "s2": rng.choice([0, 0, rng.randint(1, 8)]),
        "levels": [rng.randint(1, 4) for _ in range(6)],
        "blocks": blocks,
    }


def write_cases(path, cases):
    with open(path, "w", encoding="ascii") as f:
        for c in cases:
            fields = [c["id"], c["set"], c["program"], int(c["genchar"]), c["seed"], repr(c["r"]),
                      c["m"], *map(int, c["high"]), *c["raw"], c["s1"], c["s2"], *c["levels"],
                      len(c["blocks"])]
            f.write("case " + " ".join(str(x) for x in fields) + "\n")
            for block in c["blocks"]:
                f.write(f"block {len(block)}\n")
                for codes in block:
                    f.write("=" + codes + "\n")


def check_properties(case, count, order):
    flat = [codes for block in case["blocks"] for codes in block]
    assert len(set(order)) == len(order), "duplicate"
    assert 0 <= count <= len(order)
    for i in order:
        assert not excluded(flat[i], case), "excluded statement chosen"
        assert flat[i] != "AE" or case["set"] == 2, "AE chosen"


def main():
    program = sys.argv[1]
    total = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 20260517)
    cases = [random_case(rng, i) for i in range(total)]
    expected = {}
    for c in cases:
        count, order = select(c)
        check_properties(c, count, order)
        expected[c["id"]] = (count, order)

    # The model's own edge cases: m 13 with 20 kept, m 3.
    twenty = {**cases[0], "set": 1, "program": 1, "blocks": [[""] * 20 + ["AE"] * 5], "m": 13}
    counts = {select({**twenty, "seed": s})[0] for s in range(1, 2000)}
    assert counts == {11, 12, 13}, counts
    assert select({**twenty, "m": 3})[0] == 3
    assert select({**twenty, "m": 3, "blocks": [["", "E"]], "high": [True] * 4})[0] == 2

    with tempfile.TemporaryDirectory() as tmp:
        case_file = os.path.join(tmp, "cases.txt")
        out_file = os.path.join(tmp, "choices.txt")
        write_cases(case_file, cases)
        run = subprocess.run([program, case_file, out_file], capture_output=True, text=True)
        if run.returncode != 0:
            print(run.stdout, run.stderr, sep="\n")
            return 1
        with open(out_file, encoding="ascii") as f:
            lines = f.read().splitlines()

    mismatches = 0
    for line in lines:
        ident, count, *order = map(int, line.split())
        want = expected.pop(ident)
        if (count, order) != want:
            mismatches += 1
            if mismatches <= 5:
                print(f"case {ident}: C++ {count} {order}\n        model {want[0]} {want[1]}")
    if expected:
        print(f"{len(expected)} cases without an answer, e.g. {sorted(expected)[:5]}")
        return 1
    print(f"{len(lines)} cases, {mismatches} differ")
    return 1 if mismatches else 0


if __name__ == "__main__":
    sys.exit(main())
