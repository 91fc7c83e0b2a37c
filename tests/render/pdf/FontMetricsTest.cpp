#include "render/pdf/FontMetrics.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/Python.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

using pdf::TFontMetrics;

// fontTools is a Debian package of the system Python; the interpreter the
// build found (pyenv, a venv) may lack it.
const char* const kUseSystemPython = R"(
import os, sys
try:
    import fontTools
except ImportError:
    if os.path.realpath(sys.executable) != os.path.realpath('/usr/bin/python3'):
        os.execv('/usr/bin/python3', ['/usr/bin/python3'] + sys.argv)
    raise
def round_half_away(x):
    return int(x + 0.5) if x >= 0 else -int(-x + 0.5)
)";

// Lines "key value..." into a map of the words after the key.
std::map<std::string, std::vector<long>> ParseLines(const std::string& text) {
  std::map<std::string, std::vector<long>> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    long v = 0;
    while (words >> v) out[key].push_back(v);
  }
  return out;
}

// --- Standard faces ---

// URW's metric-compatible clones carry the same widths under the same glyph
// names; their glyphs are found through the Adobe Glyph List as fontTools
// knows it, not through the list the tables were generated from.
const char* const kUrwWidths = R"(
from fontTools import agl
faces = dict(a.split('=') for a in sys.argv[1:])
by_uv = {}
for name, uv in agl.AGL2UV.items():
    by_uv.setdefault(uv, []).append(name)
# The superiors left the glyph list for new fonts; the Type 1 faces keep the old names.
for uv, name in ((0xB2, 'twosuperior'), (0xB3, 'threesuperior'), (0xB9, 'onesuperior')):
    by_uv.setdefault(uv, []).append(name)
for face, path in faces.items():
    widths, by_code = {}, {}
    for line in open(path, encoding='latin-1'):
        if not line.startswith('C '):
            continue
        f = {p.split()[0]: p.split()[1] for p in line.split(';') if p.split()}
        widths[f['N']] = int(f['WX'])
        if int(f['C']) >= 0:
            by_code[int(f['C'])] = int(f['WX'])
    for code in range(32, 256):
        if face in ('Symbol', 'ZapfDingbats'):
            w = by_code.get(code)
        else:
            try:
                u = ord(bytes([code]).decode('cp1252'))
            except UnicodeDecodeError:
                u = None
            if u is None or u == 0x7F:
                w = widths['bullet']  # unused WinAnsi codes show the bullet
            else:
                names = by_uv.get(u, []) + ['uni%04X' % u]
                w = next((widths[n] for n in names if n in widths), None)
        if w is not None:
            print(face, code, w)
)";

TEST(StandardFontMetrics, WidthsEqualThoseOfTheUrwCloneOfEachFace) {
  const std::map<std::string, std::string> urw{
      {"Helvetica", "NimbusSans-Regular"},
      {"Helvetica-Bold", "NimbusSans-Bold"},
      {"Helvetica-Oblique", "NimbusSans-Italic"},
      {"Helvetica-BoldOblique", "NimbusSans-BoldItalic"},
      {"Times-Roman", "NimbusRoman-Regular"},
      {"Times-Bold", "NimbusRoman-Bold"},
      {"Times-Italic", "NimbusRoman-Italic"},
      {"Times-BoldItalic", "NimbusRoman-BoldItalic"},
      {"Courier", "NimbusMonoPS-Regular"},
      {"Courier-Bold", "NimbusMonoPS-Bold"},
      {"Courier-Oblique", "NimbusMonoPS-Italic"},
      {"Courier-BoldOblique", "NimbusMonoPS-BoldItalic"},
      {"Symbol", "StandardSymbolsPS"},
      {"ZapfDingbats", "D050000L"},
  };
  std::vector<std::string> args;
  for (const auto& [face, file] : urw)
    args.push_back(face + "=/usr/share/fonts/type1/urw-base35/" + file + ".afm");
  const std::string out = testsupport::RunPython(std::string(kUseSystemPython) + kUrwWidths, args);

  std::map<std::string, int> compared;
  std::istringstream in(out);
  std::string face;
  int code = 0;
  int width = 0;
  while (in >> face >> code >> width) {
    const TFontMetrics* m = pdf::StandardFontMetrics(face);
    ASSERT_NE(m, nullptr) << face;
    // URW's symbol faces encode a few glyphs Adobe's leave out (an apple at 128).
    if ((face == "Symbol" || face == "ZapfDingbats") &&
        m->Widths[static_cast<std::size_t>(code)] == 0)
      continue;
    EXPECT_EQ(m->Widths[static_cast<std::size_t>(code)], width) << face << " code " << code;
    ++compared[face];
  }
  // Every WinAnsi code from the space up for the Latin faces; the symbol
  // faces by the codes of their own encodings.
  for (const auto& [name, file] : urw) {
    SCOPED_TRACE(name);
    const bool symbolic = name == "Symbol" || name == "ZapfDingbats";
    EXPECT_GE(compared[name], symbolic ? 180 : 224);
  }
}

TEST(StandardFontMetrics, PublishedAdobeValues) {
  struct Row {
    const char* face;
    int blank, ascent, descent, capHeight, bullet;
  };
  const Row rows[] = {
      {"Helvetica", 278, 718, -207, 718, 350},           {"Times-Roman", 250, 683, -217, 662, 350},
      {"Times-BoldItalic", 250, 683, -217, 669, 350},    {"Courier", 600, 629, -157, 562, 600},
      {"Courier-BoldOblique", 600, 629, -157, 562, 600},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.face);
    const TFontMetrics* m = pdf::StandardFontMetrics(r.face);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Widths[' '], r.blank);
    EXPECT_EQ(m->Widths[0xA0], r.blank);  // no-break space
    EXPECT_EQ(m->Widths[0xAD], m->Widths['-']);
    EXPECT_EQ(m->Ascent, r.ascent);
    EXPECT_EQ(m->Descent, r.descent);
    EXPECT_EQ(m->CapHeight, r.capHeight);
    for (const int unused : {0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D})
      EXPECT_EQ(m->Widths[static_cast<std::size_t>(unused)], r.bullet) << unused;
    for (std::size_t control = 0; control < 0x20; ++control) EXPECT_EQ(m->Widths[control], 0);
  }
  const TFontMetrics* courier = pdf::StandardFontMetrics("Courier");
  for (std::size_t code = 0x20; code < 256; ++code) EXPECT_EQ(courier->Widths[code], 600) << code;

  // Symbol's "alpha" and ZapfDingbats' first dingbat, by their own codes.
  EXPECT_EQ(pdf::StandardFontMetrics("Symbol")->Widths['a'], 631);
  EXPECT_EQ(pdf::StandardFontMetrics("ZapfDingbats")->Widths['!'], 974);
  EXPECT_EQ(pdf::StandardFontMetrics("Times-Italic")->ItalicAngle, -16);  // -15.5 in the AFM
  const std::array<int32_t, 4> helveticaBox{-166, -225, 1000, 931};
  EXPECT_EQ(pdf::StandardFontMetrics("Helvetica")->FontBBox, helveticaBox);
}

TEST(StandardFontMetrics, NamesCompareWithoutCaseAndOnlyTheFourteenAreKnown) {
  EXPECT_EQ(pdf::StandardFontMetrics("helvetica-BOLDoblique"),
            pdf::StandardFontMetrics("Helvetica-BoldOblique"));
  EXPECT_NE(pdf::StandardFontMetrics("zapfdingbats"), nullptr);
  for (const char* other : {"Arial", "Helvetica ", "Times", "Courier-Italic", ""})
    EXPECT_EQ(pdf::StandardFontMetrics(other), nullptr) << other;
}

// --- TrueType faces ---

// The metrics of one font file as fontTools reads them, measured the way the
// writer needs them: codes through cp1252 (its undefined bytes as the C1
// controls), a code without a glyph as glyph 0, all in 1/1000 em.
const char* const kFontToolsMetrics = R"(
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
em = font['head'].unitsPerEm
s = lambda v: round_half_away(v * 1000 / em)
cmap = font.getBestCmap()
order = font.getGlyphOrder()
hmtx = font['hmtx']
widths = []
for code in range(256):
    try:
        u = ord(bytes([code]).decode('cp1252'))
    except UnicodeDecodeError:
        u = code
    widths.append(s(hmtx[cmap.get(u, order[0])][0]))
print('Widths', *widths)
os2 = font['OS/2']
print('Ascent', s(os2.usWinAscent))
print('Descent', -s(os2.usWinDescent))
def top(c):
    g = font['glyf'][cmap[ord(c)]]
    return s(g.yMax)
if os2.version >= 2:
    print('CapHeight', s(os2.sCapHeight))
    print('XHeight', s(os2.sxHeight))
else:
    print('CapHeight', top('H'))
    print('XHeight', top('x'))
print('ItalicAngle', round_half_away(font['post'].italicAngle))
head = font['head']
print('FontBBox', s(head.xMin), s(head.yMin), s(head.xMax), s(head.yMax))
print('MissingWidth', s(hmtx[order[0]][0]))
print('Leading', s(max(0, os2.usWinAscent + os2.usWinDescent - em)))
print('MaxWidth', s(font['hhea'].advanceWidthMax))
print('AvgWidth', s(os2.xAvgCharWidth))
)";

std::vector<long> Values(const TFontMetrics& m, const std::string& field) {
  if (field == "Widths") return {m.Widths.begin(), m.Widths.end()};
  if (field == "FontBBox") return {m.FontBBox.begin(), m.FontBBox.end()};
  const std::map<std::string, int32_t> single{
      {"Ascent", m.Ascent},   {"Descent", m.Descent},         {"CapHeight", m.CapHeight},
      {"XHeight", m.XHeight}, {"ItalicAngle", m.ItalicAngle}, {"MissingWidth", m.MissingWidth},
      {"Leading", m.Leading}, {"MaxWidth", m.MaxWidth},       {"AvgWidth", m.AvgWidth},
  };
  return {single.at(field)};
}

// fontconfig's command-line matcher, asked what the library asks for.
std::string FcMatch(const std::string& family, const std::string& style) {
  const bool bold = style.find("Bold") != std::string::npos;
  const bool italic = style.find("Italic") != std::string::npos;
  const std::string pattern =
      family + ":weight=" + std::to_string(bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR) +
      ":slant=" + std::to_string(italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN) + ":scalable=true";
  const auto run = testsupport::RunProgram({"/usr/bin/fc-match", "-f", "%{file}", pattern});
  EXPECT_EQ(run.Code, 0) << run.Err;
  return run.Out;
}

TEST(TrueTypeFontMetrics, EqualWhatFontToolsReadsFromTheFileFontconfigPicks) {
  struct Row {
    const char* family;
    const char* style;
  };
  // DejaVu's OS/2 table predates cap and x heights, so its glyphs give them;
  // Liberation Serif Italic has a fractional italic angle (-16.33).
  // A family that does not exist gets fontconfig's default face for the
  // style (DejaVu Sans on a Debian system).
  const Row rows[] = {
      {"DejaVu Sans", ""},
      {"DejaVu Sans", "Bold"},
      {"Liberation Serif", ""},
      {"Liberation Serif", "Italic"},
      {"Liberation Serif", "Bold,Italic,Underline"},
      {"Vantora No Such Family", ""},
  };
  const char* const fields[] = {"Widths",  "Ascent",      "Descent",  "CapHeight",
                                "XHeight", "ItalicAngle", "FontBBox", "MissingWidth",
                                "Leading", "MaxWidth",    "AvgWidth"};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.family) + " / " + r.style);
    const std::string file = pdf::MatchedFontFile(r.family, r.style);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file, FcMatch(r.family, r.style));
    const TFontMetrics& m = pdf::TrueTypeFontMetrics(r.family, r.style, 0);
    const auto expected = ParseLines(
        testsupport::RunPython(std::string(kUseSystemPython) + kFontToolsMetrics, {file}));
    for (const char* field : fields) {
      ASSERT_EQ(expected.count(field), 1u) << field;
      EXPECT_EQ(Values(m, field), expected.at(field)) << field;
    }
    EXPECT_GT(m.Widths['M'], m.Widths['i']);  // not all glyph 0
  }
}

TEST(TrueTypeFontMetrics, CachedPerFamilyStyleAndCharsetAcrossThreads) {
  const TFontMetrics* seen[4] = {};
  std::vector<std::thread> threads;
  for (auto& p : seen)
    threads.emplace_back([&p] { p = &pdf::TrueTypeFontMetrics("Liberation Serif", "Bold", 0); });
  for (auto& t : threads) t.join();
  for (const auto* p : seen) EXPECT_EQ(p, seen[0]);

  const TFontMetrics& other = pdf::TrueTypeFontMetrics("Liberation Serif", "Bold", 238);
  EXPECT_NE(&other, seen[0]);
  EXPECT_EQ(other.Widths, seen[0]->Widths);
  EXPECT_NE(pdf::TrueTypeFontMetrics("Liberation Serif", "", 0).Widths, seen[0]->Widths);
}

TEST(TrueTypeFontMetrics, AFileThatCannotBeReadRaisesEFontMetrics) {
  // A copy of a real face under a family of its own, made known to
  // fontconfig while whole, then cut short.
  testsupport::TTempDir dir;
  const std::string copy = dir.File("Unreadable.ttf");
  testsupport::RunPython(std::string(kUseSystemPython) + R"(
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
for rec in font['name'].names:
    if rec.nameID in (1, 4, 16):
        rec.string = 'Vantora Unreadable Face'
font.save(sys.argv[2])
)",
                         {pdf::MatchedFontFile("DejaVu Sans", ""), copy});
  ASSERT_TRUE(FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(copy.c_str())));
  ASSERT_EQ(pdf::MatchedFontFile("Vantora Unreadable Face", ""), copy);
  std::filesystem::resize_file(copy, 100);

  EXPECT_THROW(pdf::TrueTypeFontMetrics("Vantora Unreadable Face", "", 0), pdf::EFontMetrics);
  // Not cached: the same request fails again instead of returning garbage.
  EXPECT_THROW(pdf::TrueTypeFontMetrics("Vantora Unreadable Face", "", 0), pdf::EFontMetrics);
}

}  // namespace
