#!/usr/bin/env python3
"""An independent model of the report source format of doc/report-sources.md.

Written from that document alone, it compiles a source into the plain report
text and the section index, so tests can compare the program's output byte
for byte. It models well-formed sources; it raises ModelError for the
problems it notices, but it is not a full checker.

Usage: rpt_model.py SOURCE OUTDIR   writes OUTDIR/RPT<BASE>.<EXT> and
                                     OUTDIR/PGN<BASE>.<EXT> (plain)
"""
import os
import re
import sys

CODE_PAGES = {
    "US": "cp1252", "NL": "cp1252", "SV": "cp1252", "SU": "cp1252",
    "GR": "cp1252", "FR": "cp1252", "IT": "cp1252", "SP": "cp1252",
    "FC": "cp1252", "PL": "cp1250", "YU": "cp1250", "PO": "cp1252",
    "NO": "cp1252", "DK": "cp1252", "AR": "cp1256", "TK": "cp1254",
    "HU": "cp1250", "ES": "cp1252", "BR": "cp1252", "HR": "cp1250",
}

TOKENS = {"He": b"\x14", "Name": b"\x17", "Name's": b"\x16", "copy": b"\x1f"}


class ModelError(Exception):
    pass


def parse_name(path):
    m = re.fullmatch(r"([A-Za-z0-9_-]+)\.([A-Z]{2})(F?)\.txt", os.path.basename(path))
    if not m or m.group(2) not in CODE_PAGES or (m.group(3) and m.group(2) != "AR"):
        raise ModelError("bad source name " + path)
    return m.group(1), m.group(2) + m.group(3), CODE_PAGES[m.group(2)]


def read_lines(path, stack=()):
    """The source's lines with includes spliced in and comments dropped."""
    real = os.path.realpath(path)
    if real in stack:
        raise ModelError(path + " includes itself")
    with open(path, "rb") as f:
        data = f.read().decode("utf-8")
    if data.startswith("\ufeff"):
        data = data[1:]
    parts = data.split("\n")
    if parts and parts[-1] == "":
        parts.pop()
    out = []
    for line in parts:
        if line.endswith("\r"):
            line = line[:-1]
        if line.startswith("%%"):
            rest = line[2:]
            if rest == "" or rest[0] in " \t":
                continue
            word, _, arg = rest.partition(" ")
            if word == "include":
                inc = os.path.join(os.path.dirname(path), arg.strip())
                out.extend(read_lines(inc, stack + (real,)))
                continue
            if word.strip() in ("statements", "end"):
                out.append("%%" + word.strip())
                continue
            raise ModelError("unknown directive " + line)
        out.append(line)
    return out


def encode(text, codec):
    """Source text with tokens into code-page bytes."""
    out = bytearray()
    i = 0
    while i < len(text):
        if text.startswith("{{", i):
            out += b"{"
            i += 2
        elif text.startswith("}}", i):
            out += b"}"
            i += 2
        elif text[i] == "{":
            j = text.index("}", i)
            inner = text[i + 1:j]
            if inner in TOKENS:
                out += TOKENS[inner]
            elif "/" in inner:
                out += b"\x18" + inner.encode(codec) + b"\x18"
            else:
                raise ModelError("bad token {" + inner + "}")
            i = j + 1
        elif text[i] == "}":
            raise ModelError("lone }")
        else:
            out += text[i].encode(codec)
            i += 1
    return bytes(out)


def compile_source(path):
    """(report text bytes, index bytes) of the source at path."""
    _, _, codec = parse_name(path)
    lines = read_lines(path)
    out = []          # output lines (bytes); markers filled in later
    sections = []     # [title bytes, key, index of marker line]
    state = "company"
    block = None
    for line in lines:
        if state == "statements":
            if line == "%%end":
                out.append(b"[")
                out.append(str(len(block)).encode())
                out.extend(c for c, _ in block)
                out.extend(s for _, s in block)
                state = "body"
            else:
                codes, _, stmt = line.partition("|")
                block.append((codes.strip(" \t").encode("ascii"), encode(stmt.strip(" \t"), codec)))
            continue
        if line == "%%statements":
            block = []
            state = "statements"
            continue
        if state == "company":
            out.append(encode(line, codec))
            state = "body"
        elif state == "options":
            if line.startswith("]"):
                out.append(encode(line, codec))
                state = "body"
            else:
                key, _, value = line.partition("=")
                if key == "SECTIONKEY":
                    sections[-1][1] = value.strip(" \t")
                out.append(key.encode("ascii") + b"=" + encode(value, codec))
        elif line.startswith("+"):
            sections.append([encode(line[1:].strip(" \t"), codec), None, len(out)])
            out.append(None)
            state = "options"
        else:
            out.append(encode(line, codec))
    for s in sections:
        out[s[2]] = b"+" + s[1].encode("ascii")
    text = bytearray()
    offsets = {}
    for i, line in enumerate(out):
        offsets[i] = len(text)
        text += line + b"\r\n"
    index = b"".join(s[1].encode("ascii") + b'="' + s[0] + b'",' +
                     str(offsets[s[2]]).encode() + b"\r\n" for s in sections)
    return bytes(text), index


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        base, suffix, _ = parse_name(argv[1])
        text, index = compile_source(argv[1])
    except (ModelError, ValueError, UnicodeError) as e:
        print(argv[1] + ": " + str(e), file=sys.stderr)
        return 1
    with open(os.path.join(argv[2], "RPT%s.%s" % (base, suffix)), "wb") as f:
        f.write(text)
    with open(os.path.join(argv[2], "PGN%s.%s" % (base, suffix)), "wb") as f:
        f.write(index)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
