#!/usr/bin/env python3
"""Writes the C++ metric tables of the 14 standard PDF fonts.

Reads Adobe's Core 14 .afm files and the Adobe glyph list from the PDFBox jar
Debian ships (libpdfbox2-java) and writes one C++ source file defining
pdf::detail::StandardFontTable. Standard library only, so the build needs
nothing but Python 3 and the jar.

Usage: afm_tables.py <pdfbox2.jar> <output.cpp>
"""

import sys
import zipfile

AFM_DIR = "org/apache/pdfbox/resources/afm/"
GLYPHLIST = "org/apache/pdfbox/resources/glyphlist/glyphlist.txt"

# In the writer's lookup order; the names are the PDF base font names.
FACES = [
    "Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic",
    "Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique",
    "Symbol", "ZapfDingbats",
]
# These two keep their built-in encoding: widths go by the AFM's own codes.
FONT_SPECIFIC = {"Symbol", "ZapfDingbats"}


class Afm:
    def __init__(self, text):
        self.header = {}
        self.by_name = {}   # glyph name -> width
        self.by_code = {}   # built-in code -> width
        self.boxes = {}     # glyph name -> (llx, lly, urx, ury)
        in_metrics = False
        for raw in text.splitlines():
            line = raw.strip()
            if not line:
                continue
            key, _, rest = line.partition(" ")
            if key == "StartCharMetrics":
                in_metrics = True
            elif key == "EndCharMetrics":
                in_metrics = False
            elif in_metrics and key == "C":
                self._char(line)
            elif not in_metrics and key not in self.header:
                self.header[key] = rest.strip()
        if not self.by_name:
            raise ValueError("no character metrics")

    def _char(self, line):
        code, width, name, box = None, None, None, None
        for field in line.split(";"):
            parts = field.split()
            if not parts:
                continue
            if parts[0] == "C":
                code = int(parts[1])
            elif parts[0] == "WX":
                width = round_half_away(float(parts[1]))
            elif parts[0] == "N":
                name = parts[1]
            elif parts[0] == "B":
                box = tuple(round_half_away(float(v)) for v in parts[1:5])
        if width is None or name is None:
            raise ValueError("character line without WX or N: " + line)
        self.by_name[name] = width
        if box is not None:
            self.boxes[name] = box
        if code is not None and 0 <= code <= 255:
            self.by_code[code] = width

    def number(self, key):
        value = self.header.get(key)
        return None if value is None else round_half_away(float(value))

    def bbox(self):
        return [round_half_away(float(v)) for v in self.header["FontBBox"].split()[:4]]


def round_half_away(x):
    # The same rounding as std::lround, so tables and tests agree on halves.
    return int(x + 0.5) if x >= 0 else -int(-x + 0.5)


def read_glyphlist(text):
    names = {}  # code point -> glyph names in file order
    for line in text.splitlines():
        if not line or line.startswith("#"):
            continue
        name, _, codes = line.partition(";")
        parts = codes.split()
        if len(parts) == 1:  # composed sequences name no single character
            names.setdefault(int(parts[0], 16), []).append(name)
    return names


def winansi_widths(afm, glyphs):
    bullet = afm.by_name["bullet"]
    widths = []
    for code in range(256):
        if code < 0x20:
            widths.append(0)
            continue
        if code == 0xA0:  # no-break space draws the space
            widths.append(afm.by_name["space"])
            continue
        if code == 0xAD:  # soft hyphen draws the hyphen
            widths.append(afm.by_name["hyphen"])
            continue
        try:
            char = bytes([code]).decode("cp1252")
        except UnicodeDecodeError:
            char = None
        candidates = glyphs.get(ord(char), []) if char is not None else []
        names = [n for n in candidates if n in afm.by_name]
        if char is None or ord(char) == 0x7F:
            widths.append(bullet)  # unused WinAnsi codes above space draw the bullet
        elif names:
            widths.append(afm.by_name[names[0]])
        else:
            raise ValueError("no glyph for code 0x%02X (U+%04X)" % (code, ord(char)))
    return widths


def face_metrics(face, afm, glyphs):
    bbox = afm.bbox()
    if face in FONT_SPECIFIC:
        widths = [afm.by_code.get(code, 0) for code in range(256)]
    else:
        widths = winansi_widths(afm, glyphs)
    # The symbol faces give no Ascender/Descender/CapHeight: their box stands in.
    ascent = afm.number("Ascender")
    descent = afm.number("Descender")
    ascent = bbox[3] if ascent is None else ascent
    descent = bbox[1] if descent is None else descent
    cap = afm.number("CapHeight")
    cap = ascent if cap is None else cap
    xheight = afm.number("XHeight") or 0
    nonzero = [w for w in afm.by_name.values() if w > 0]
    return {
        "Widths": widths,
        "Ascent": ascent,
        "Descent": descent,
        "CapHeight": cap,
        "XHeight": xheight,
        "ItalicAngle": afm.number("ItalicAngle") or 0,
        "FontBBox": bbox,
        # A PDF viewer gives an unencoded code of a standard face no width.
        "MissingWidth": 0,
        "Leading": max(0, ascent - descent - 1000),
        "MaxWidth": max(afm.by_name.values()),
        "AvgWidth": round_half_away(sum(nonzero) / len(nonzero)),
    }


def cpp_table(face, m):
    rows = []
    for start in range(0, 256, 16):
        rows.append("          " + ", ".join(str(w) for w in m["Widths"][start:start + 16]) + ",")
    fields = ["Ascent", "Descent", "CapHeight", "XHeight", "ItalicAngle"]
    out = ["      {\"%s\"," % face, "       TFontMetrics{", "         .Widths = {{"]
    out += rows
    out.append("         }},")
    out += ["         .%s = %d," % (f, m[f]) for f in fields]
    out.append("         .FontBBox = {{%s}}," % ", ".join(str(v) for v in m["FontBBox"]))
    out += ["         .%s = %d," % (f, m[f]) for f in ["MissingWidth", "Leading", "MaxWidth", "AvgWidth"]]
    out.append("       }},")
    return "\n".join(out)


def generate(jar_path):
    with zipfile.ZipFile(jar_path) as jar:
        glyphs = read_glyphlist(jar.read(GLYPHLIST).decode("latin-1"))
        tables = []
        for face in FACES:
            afm = Afm(jar.read(AFM_DIR + face + ".afm").decode("latin-1"))
            if afm.header.get("FontName") != face:
                raise ValueError("%s.afm names the font %s" % (face, afm.header.get("FontName")))
            tables.append(cpp_table(face, face_metrics(face, afm, glyphs)))
    return """// Generated by tools/afm_tables.py from Adobe's Core 14 font metrics. Do not edit.
#include <cstddef>
#include <string_view>
#include <utility>

#include "render/pdf/FontMetrics.h"

namespace pdf::detail {

std::size_t StandardFontCount();
const std::pair<std::string_view, TFontMetrics>& StandardFontTable(std::size_t index);

namespace {
const std::pair<std::string_view, TFontMetrics> kFaces[] = {
%s
};
}  // namespace

std::size_t StandardFontCount() { return std::size(kFaces); }
const std::pair<std::string_view, TFontMetrics>& StandardFontTable(std::size_t index) {
  return kFaces[index];
}

}  // namespace pdf::detail
""" % "\n".join(tables)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    try:
        text = generate(argv[1])
    except (OSError, KeyError, ValueError, zipfile.BadZipFile) as e:
        sys.stderr.write("afm_tables.py: %s: %s\n" % (argv[1], e))
        return 1
    # Rewritten only when it changed, so a re-run does not recompile.
    try:
        with open(argv[2], encoding="ascii") as f:
            if f.read() == text:
                return 0
    except OSError:
        pass
    with open(argv[2], "w", encoding="ascii") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
