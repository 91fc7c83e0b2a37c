// vantora-cli testpage and ops replay run as real processes; what they write is
// read back with tools written by others (qpdf, Ghostscript, poppler, libjpeg,
// fontTools), never with our own PDF code.

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

using testsupport::TProgramRun;
using testsupport::TTempDir;

// Drives the vantora-cli binary end to end as separate processes and judges what it writes only
// through outside tools. Small helpers run a program, fail the test on a nonzero exit where asked,
// and parse the text that pdftotext, pdfimages, pdffonts and djpeg print. The RenderCli fixture
// builds the JPEG and bitmap inputs, then runs testpage three times and ops replay once per suite,
// and the fixture tests read those four shared files. Embedded Python scripts, run by the system
// interpreter, recompute glyph placement and font metrics with fontTools and must print nothing
// but a fixed summary line. The refusal tests use their own temporary folders and check exit
// codes, stderr and that no output appears.
bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Puts the CLI path fixed at build time in front of the arguments; the exit code is left for the
// caller to check.
TProgramRun Cli(const std::vector<std::string>& args) {
  std::vector<std::string> argv{VTA_CLI_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return testsupport::RunProgram(argv);
}

// Runs an outside tool given by absolute path; like Cli, it leaves the exit code to the caller.
TProgramRun Tool(const std::vector<std::string>& argv) {
  return testsupport::RunProgram(argv);
}

// fontTools is a package of the system Python, which the interpreter the build
// found may not see.
std::string SystemPython(const std::string& script, const std::vector<std::string>& args) {
  TTempDir dir;
  // The script is written to a file in a fresh temporary folder and passed as the interpreter's
  // first argument, ahead of args.
  std::vector<std::string> argv{"/usr/bin/python3", dir.Write("check.py", script)};
  argv.insert(argv.end(), args.begin(), args.end());
  const TProgramRun run = Tool(argv);
  // A failing script is a test failure, but its stdout is still returned so the caller's own
  // comparison shows what it printed.
  EXPECT_EQ(run.Code, 0) << run.Out << run.Err;
  return run.Out;
}

std::string ToolOut(const std::vector<std::string>& argv) {
  const TProgramRun run = Tool(argv);
  // A failure names the tool by argv[0] together with its stderr; stdout comes back either way, so
  // the parsers below may get partial or empty text.
  EXPECT_EQ(run.Code, 0) << argv[0] << ": " << run.Err;
  return run.Out;
}

void ExpectValidPdf(const std::string& path) {
  // Two independent readers must accept the file: qpdf's structural check and Ghostscript
  // interpreting every page to a null device, where -dPDFSTOPONERROR ends the run at the first
  // error.
  const TProgramRun q = Tool({"/usr/bin/qpdf", "--check", path});
  EXPECT_EQ(q.Code, 0) << path << "\n" << q.Out << q.Err;
  // qpdf exiting 0 is not enough: any WARNING in its output also fails.
  EXPECT_FALSE(Has(q.Out + q.Err, "WARNING")) << path << "\n" << q.Out << q.Err;
  const TProgramRun g = Tool({"/usr/bin/gs", "-q", "-dSAFER", "-dPDFSTOPONERROR", "-dBATCH",
                              "-dNOPAUSE", "-sDEVICE=nullpage", path});
  EXPECT_EQ(g.Code, 0) << path << "\n" << g.Out << g.Err;
  // Matching "rror" catches both "Error" and "error" anywhere in Ghostscript's output.
  EXPECT_FALSE(Has(g.Out + g.Err, "rror")) << path << "\n" << g.Out << g.Err;
}

// One word of pdftotext -bbox output, in points with y growing downwards; Page counts from 1.
struct TWordBox {
  int Page = 0;
  double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
  std::string Word;
};

std::vector<TWordBox> WordBoxes(const std::string& path) {
  const std::string html = ToolOut({"/usr/bin/pdftotext", "-bbox", path, "-"});
  // One regex matches either a page start or a word element, so a single pass over the HTML keeps
  // words in document order while counting pages; groups 1 to 5 exist only on word matches.
  static const std::regex item(
      R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  std::vector<TWordBox> boxes;
  int page = 0;
  for (std::sregex_iterator it(html.begin(), html.end(), item), end; it != end; ++it) {
    // A page marker leaves group 1 unmatched; starting the count at 0 makes the first page's words
    // Page 1.
    if (!(*it)[1].matched) {
      ++page;
      continue;
    }
    boxes.push_back({page, std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]),
                     std::stod((*it)[4]), (*it)[5]});
  }
  return boxes;
}

// pdfimages -list rows without the two header lines.
struct TListedImage {
  // Object holds the object-number column; the other unneeded columns are read into locals and
  // dropped.
  int Page = 0, Width = 0, Height = 0, Object = 0;
  std::string Color, Encoding;
};

std::vector<TListedImage> ListImages(const std::string& path) {
  std::istringstream in(ToolOut({"/usr/bin/pdfimages", "-list", path}));
  std::vector<TListedImage> rows;
  std::string line;
  for (int header = 0; header < 2; ++header) std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream f(line);
    TListedImage row;
    std::string num, type, comp, bpc, interp;
    // Fields are read by position in pdfimages' column order: page, num, type, width, height,
    // color, comp, bpc, enc, interp, object. A short line leaves the rest at their defaults and is
    // still added.
    f >> row.Page >> num >> type >> row.Width >> row.Height >> row.Color >> comp >> bpc >>
        row.Encoding >> interp >> row.Object;
    rows.push_back(row);
  }
  return rows;
}

// The fixture pictures: JPEGs by libjpeg's and Ghostscript's encoders, and a
// 24-bit bitmap.
std::string Pnm(const char* magic, int width, int height, int channels) {
  // Builds a binary PNM, P5 grey or P6 colour, with maxval 255; Pnm("P5", 24, 16, 1) gives the
  // header followed by 384 samples.
  std::string s =
      std::string(magic) + "\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  // Sample i is (i * 37) mod 256, so the values run 0, 37, 74, ... and wrap, giving a picture with
  // varying content instead of one flat colour.
  for (int i = 0; i < width * height * channels; ++i) s += static_cast<char>((i * 37) & 0xFF);
  return s;
}

std::string Bmp24(int width, int height) {
  // BMP rows are padded to a multiple of 4 bytes: width 7 needs 21 bytes per row, rounded up to
  // 24.
  const int stride = (width * 3 + 3) / 4 * 4;
  // 54 bytes cover the 14-byte file header and the 40-byte info header, whose unset fields such as
  // compression stay zero; for 7x5 the file is 54 + 24 * 5 = 174 bytes.
  std::string s(static_cast<std::size_t>(54 + stride * height), '\0');
  // Writes v little-endian over the given number of bytes, the way BMP stores its fields.
  auto put = [&s](std::size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
      s[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
  };
  s[0] = 'B';
  s[1] = 'M';
  put(2, static_cast<uint32_t>(s.size()), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<uint32_t>(width), 4);
  // A positive height makes the rows bottom-up, so y = 0 is the bottom row.
  put(22, static_cast<uint32_t>(height), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  // Each pixel is stored as blue, green, red: blue = x * 40 and green = y * 60, which for 7x5 top
  // out at 240 and stay within a byte, while red is fixed at 0x80.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      put(static_cast<std::size_t>(54 + y * stride + x * 3),
          static_cast<uint32_t>(x * 40) | static_cast<uint32_t>(y * 60) << 8 | 0x800000u, 3);
  return s;
}

// Width, height and component count of a JPEG as djpeg reads its frame header.
struct TJpegFrame {
  int Width = 0, Height = 0, Components = 0;
};

TJpegFrame DjpegFrame(const std::string& jpeg) {
  // The decoded image is thrown away to /dev/null; only the -verbose report on stderr is searched.
  const TProgramRun run = Tool({"/usr/bin/djpeg", "-verbose", "-outfile", "/dev/null", jpeg});
  std::smatch m;
  static const std::regex sof(R"(width=(\d+), height=(\d+), components=(\d+))");
  EXPECT_TRUE(std::regex_search(run.Err, m, sof)) << jpeg << "\n" << run.Err;
  // With no match the test has already failed; returning zeros keeps callers from reading groups
  // that were never set.
  if (m.empty()) return {};
  return {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])};
}

// The test document is written once for the suite: as PDF on Letter and on
// A4, as an ops dump, and that dump replayed.
class RenderCli : public ::testing::Test {
 protected:
  // Reached through a static raw pointer so that the files are built once in SetUpTestSuite and
  // outlive every test.
  struct TShared {
    TTempDir Dir;
    std::vector<std::string> Images;  // grey, rgb, cmyk JPEGs and a bitmap
    // Output paths: the Letter PDF, the A4 PDF, the ops dump and the PDF replayed from that dump.
    std::string Pdf, A4, Ops, Replay;
  };

  static void SetUpTestSuite() {
    shared_ = new TShared;
    TShared& s = *shared_;
    const std::string pgm = s.Dir.Write("grey.pgm", Pnm("P5", 24, 16, 1));
    const std::string ppm = s.Dir.Write("rgb.ppm", Pnm("P6", 30, 20, 3));
    // The first three entries are only names until cjpeg and Ghostscript write them below, while
    // the bitmap is written at once. EachPictureIsOneImageObjectPlacedTwice relies on this order
    // and on the bitmap coming last.
    s.Images = {s.Dir.File("grey.jpg"), s.Dir.File("rgb.jpeg"), s.Dir.File("cmyk.jpg"),
                s.Dir.Write("picture.bmp", Bmp24(7, 5))};
    ToolOut({"/usr/bin/cjpeg", "-grayscale", "-outfile", s.Images[0], pgm});
    ToolOut({"/usr/bin/cjpeg", "-outfile", s.Images[1], ppm});
    // A 12x9-pixel CMYK JPEG from Ghostscript, filled with a single CMYK colour.
    ToolOut({"/usr/bin/gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=jpegcmyk", "-g12x9",
             "-sOutputFile=" + s.Images[2], "-c",
             "0.1 0.7 0.2 0.1 setcmykcolor 0 0 20 20 rectfill showpage"});
    s.Pdf = s.Dir.File("letter.pdf");
    s.A4 = s.Dir.File("a4.pdf");
    s.Ops = s.Dir.File("letter.ops");
    s.Replay = s.Dir.File("replay.pdf");
    std::vector<std::string> images;
    // Each picture becomes its own --image option, in Images order, for every testpage run.
    for (const std::string& image : s.Images) images.insert(images.end(), {"--image", image});
    // The image options come before each run's own arguments, whose last element is the output
    // path.
    auto testpage = [&images](std::vector<std::string> args) {
      std::vector<std::string> all{"testpage"};
      all.insert(all.end(), images.begin(), images.end());
      all.insert(all.end(), args.begin(), args.end());
      return Cli(all);
    };
    // Elements of a braced list are evaluated left to right, so the ops dump exists before ops
    // replay reads it. A failure is only an EXPECT: the suite goes on, and the tests that depend
    // on a missing file fail their own checks.
    for (const TProgramRun& run :
         {testpage({s.Pdf}), testpage({"--paper", "a4", s.A4}),
          testpage({"--format", "ops", s.Ops}), Cli({"ops", "replay", s.Ops, s.Replay})}) {
      EXPECT_EQ(run.Code, 0) << run.Err;
    }
  }

  static void TearDownTestSuite() {
    delete shared_;
    shared_ = nullptr;
  }

  static TShared& S() { return *shared_; }

 private:
  static TShared* shared_;
};

RenderCli::TShared* RenderCli::shared_ = nullptr;

TEST_F(RenderCli, EveryFileIsValidWithFivePagesTheLastLandscape) {
  const struct {
    std::string Path;
    int Width, Height;
  } rows[] = {{S().Pdf, 612, 792}, {S().Replay, 612, 792}, {S().A4, 595, 842}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Path);
    ExpectValidPdf(row.Path);
    // -f 1 -l 5 makes pdfinfo print a size line for each of the five pages, not just the summary.
    const std::string info = ToolOut({"/usr/bin/pdfinfo", "-f", "1", "-l", "5", row.Path});
    // The trailing newline keeps a page count such as 50 from matching.
    EXPECT_TRUE(Has(info, "Pages:           5\n")) << info;
    for (int page = 1; page <= 5; ++page) {
      // Only page 5 is landscape, so its width and height swap, for example 792 x 612 on Letter.
      const bool landscape = page == 5;
      const std::string size = std::to_string(landscape ? row.Height : row.Width) + " x " +
                               std::to_string(landscape ? row.Width : row.Height) + " pts";
      EXPECT_TRUE(
          std::regex_search(info, std::regex("Page +" + std::to_string(page) + " size: +" + size)))
          << page << "\n"
          << info;
    }
  }
}

TEST_F(RenderCli, TextComesBackInEveryFaceButTheSymbolOne) {
  // Only page 1 is extracted here; it holds the face samples.
  const std::string page1 =
      ToolOut({"/usr/bin/pdftotext", "-enc", "UTF-8", "-f", "1", "-l", "1", S().Pdf, "-"});
  // Three named faces plus Arial, Times New Roman and Courier New in four styles each make 15
  // labels.
  std::vector<std::string> labels{"DejaVu Sans", "Liberation Serif", "Arial charset 238"};
  for (const char* face : {"Arial", "Times New Roman", "Courier New"})
    for (const char* style : {"", " B", " I", " BI"}) labels.push_back(std::string(face) + style);
  EXPECT_TRUE(Has(page1, "Faces and characters\n")) << page1;
  for (const std::string& label : labels)
    EXPECT_TRUE(Has(page1, "\n" + label + ": ( ) \\ € ™ • é ß\n")) << label << "\n" << page1;
  // Wingdings is drawn with ZapfDingbats: its line is symbols, not the label.
  EXPECT_FALSE(Has(page1, "Wingdings")) << page1;

  // The whole five-page document, for sentences that lie beyond page 1.
  const std::string all = ToolOut({"/usr/bin/pdftotext", "-enc", "UTF-8", S().Pdf, "-"});
  for (const char* text :
       {"Dr. Lee reads the report first.", "Item 24:", "The list, continued",
        "Centred between the margins", "Right-aligned at 7000", "A landscape page"})
    EXPECT_TRUE(Has(all, text)) << text;
}

// Every word pdftotext finds in an unrotated text op must lie where the ops
// dump puts it. The dump gives the left end of each op's baseline; the
// expected left edge of a later word adds the advance of the text before it,
// taken from metrics other than ours: the URW clones' AFM files for the
// standard faces (their widths are Adobe's) and fontTools on the file
// fc-match names for TrueType faces.
//
// Vertically, poppler's word box runs from baseline - ascent to baseline +
// |descent| (in points, y downwards), so baseline = yMax - |descent| x size.
// The descent poppler takes is the one of the face it recognises: Adobe's
// figure for the standard faces and their aliases (Arial, even when written
// as TrueType, is Helvetica to poppler), otherwise the /Descent of the font
// descriptor, which must be OS/2 usWinDescent (checked against fontTools in
// the font test). Both x and the baseline must agree within 0.5 pt.
constexpr const char* kWordsScript = R"py(
import json, math, re, subprocess, sys
from fontTools.ttLib import TTFont
from fontTools.agl import UV2AGL

ops_path, html_path = sys.argv[1:3]
URW = '/usr/share/fonts/type1/urw-base35/'
STANDARD = {'Helvetica': ('NimbusSans', 'Regular', 207), 'Times': ('NimbusRoman', 'Regular', 217),
            'Courier': ('NimbusMonoPS', 'Regular', 157)}

def family(name):
    for key, std in (('Courier', 'Courier'), ('Times', 'Times'), ('Arial', 'Helvetica'),
                     ('Helvetica', 'Helvetica')):
        if key in name:
            return std
    return None

def char(code):
    try:
        return bytes([code]).decode('cp1252')
    except UnicodeDecodeError:
        return chr(code)

afm_cache, tt_cache = {}, {}
def afm_widths(std, style):
    urw, regular, _ = STANDARD[std]
    suffix = {'': regular, 'B': 'Bold', 'I': 'Italic', 'BI': 'BoldItalic'}[style]
    path = URW + urw + '-' + suffix + '.afm'
    if path not in afm_cache:
        by_name = {}
        for line in open(path, encoding='latin-1'):
            m = re.match(r'C -?\d+ ; WX (\d+) ; N (\S+) ;', line)
            if m:
                by_name[m.group(2)] = int(m.group(1))
        afm_cache[path] = [by_name.get(UV2AGL.get(ord(char(c)), ''), 0) for c in range(256)]
    return afm_cache[path]

def tt_metrics(name, style):
    """Widths by cp1252 code and the descent, per 1000 em."""
    key = (name, style)
    if key not in tt_cache:
        pattern = '%s:weight=%d:slant=%d:scalable=true' % (
            name, 200 if 'B' in style else 80, 100 if 'I' in style else 0)
        path = subprocess.run(['fc-match', '-f', '%{file}', pattern], capture_output=True,
                              text=True, check=True).stdout
        font = TTFont(path, fontNumber=0)
        cmap, hmtx = font.getBestCmap(), font['hmtx']
        em = font['head'].unitsPerEm
        scale = lambda v: math.floor(v * 1000 / em + 0.5)
        widths = [scale(hmtx[cmap.get(ord(char(c)), font.getGlyphOrder()[0])][0])
                  for c in range(256)]
        tt_cache[key] = (widths, scale(font['OS/2'].usWinDescent))
    return tt_cache[key]

ops = [json.loads(line) for line in open(ops_path, encoding='utf-8')]
html = open(html_path, encoding='utf-8').read()
boxes = []
for page, body in enumerate(html.split('<page ')[1:], start=1):
    for m in re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" '
                         r'yMax="([\d.]+)">([^<]*)</word>', body):
        boxes.append([page, float(m[1]), float(m[4]), m[5], False])

charset, checked, rotated = 0, 0, set()
for op in ops:
    if op.get('op') == 'font':
        charset = op['charset']
    if op.get('op') != 'text':
        continue
    name, style, size, text = op['font'], op['style'], op['size'], op['text']
    std = family(name)
    if op['angle'] != 0 or 'Wingdings' in name:
        rotated.add(op['page'])
        continue
    assert op['align'] == 0, op
    if charset != 0 or std is None:
        widths, descent = tt_metrics(name, style)
    else:
        widths = afm_widths(std, style)
    if std is not None:
        descent = STANDARD[std][2]
    encoded = text.encode('cp1252')
    baseline = op['y'] * 72 / 1000
    for m in re.finditer(rb'\S+', encoded):
        x = op['x'] * 72 / 1000 + sum(widths[c] for c in encoded[:m.start()]) * size / 1000
        word = m.group().decode('cp1252')
        hit = [b for b in boxes if b[0] == op['page'] and b[3] == word and not b[4] and
               abs(b[1] - x) <= 0.5 and abs(b[2] - descent * size / 1000 - baseline) <= 0.5]
        if hit:
            hit[0][4] = True
            checked += 1
        else:
            near = [b for b in boxes if b[0] == op['page'] and b[3] == word]
            print('misplaced: page %d %r expected x %.3f baseline %.3f; found %r' %
                  (op['page'], word, x, baseline, near[:3]))
# Rotated text (turned lines, arc letters, the symbol face) is left out above;
# every other word pdftotext saw must have come from an op.
for b in boxes:
    if not b[4] and b[0] not in rotated:
        print('unexpected word: %r' % (b,))
print('checked %d' % checked)
)py";

TEST_F(RenderCli, WordBoxesLieWhereTheOpsDumpPutsThem) {
  // The bbox HTML goes to a file in the shared folder, where the script reads it next to the ops
  // dump.
  const std::string html = S().Dir.File("letter.html");
  ToolOut({"/usr/bin/pdftotext", "-bbox", S().Pdf, html});
  const std::string out = SystemPython(kWordsScript, {S().Ops, html});
  std::smatch m;
  // The script's last line is "checked N"; anything printed before it, such as misplaced or
  // unexpected words, makes out longer than this match, which the equality below catches.
  ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(checked (\d+)\n$)"))) << out;
  // Requiring more than 700 placed words keeps a run in which the script matched almost nothing
  // from passing.
  EXPECT_GT(std::stoi(m[1]), 700) << out;
  EXPECT_EQ(out, m.str(0)) << out;
}

// Rows of pdffonts: name, type and whether the face is embedded.
std::map<std::string, std::string> FontTable(const std::string& path) {
  std::istringstream in(ToolOut({"/usr/bin/pdffonts", path}));
  std::map<std::string, std::string> rows;
  std::string line;
  // Only Type 1 and TrueType rows match: the first column is the name, the type may contain a
  // space, the encoding column is skipped, and the embedded yes or no follows.
  static const std::regex row(R"(^(\S+) +(Type 1|TrueType) +\S+ +(yes|no) )");
  std::smatch m;
  while (std::getline(in, line))
    if (std::regex_search(line, m, row)) rows[m[1]] = std::string(m[2]) + " embedded " + m[3].str();
  return rows;
}

TEST_F(RenderCli, FontsAreStandardType1OrUnembeddedTrueType) {
  // Builds the 12 standard names: Times uses Times-Roman and Italic, while Helvetica and Courier
  // use Oblique, as in Courier-BoldOblique.
  std::map<std::string, std::string> expected;
  for (const char* face : {"Helvetica", "Times", "Courier"})
    for (const char* style : {"", "-Bold", "-Italic", "-BoldItalic"}) {
      std::string name = std::string(face) + style;
      if (name == "Times") name = "Times-Roman";
      if (std::string_view(face) != "Times")
        name = std::regex_replace(name, std::regex("Italic"), "Oblique");
      expected[name] = "Type 1 embedded no";
    }
  expected["ZapfDingbats"] = "Type 1 embedded no";
  for (const char* face : {"DejaVuSans", "LiberationSerif", "Arial"})
    expected[face] = "TrueType embedded no";
  // 12 standard faces, ZapfDingbats and 3 TrueType faces; two names built the same way above would
  // lower the count.
  EXPECT_EQ(expected.size(), 16u);
  // Whole-map equality, so an extra font in the PDF fails just as a missing one does.
  EXPECT_EQ(FontTable(S().Pdf), expected);
}

// The /Widths and /FontDescriptor of each TrueType face against fontTools on
// the file fc-match names. Widths are by cp1252 code (a code cp1252 leaves
// undefined stands for the same code point), scaled to 1000 em and rounded
// half away from zero; the descriptor holds the OS/2 win metrics.
constexpr const char* kTrueTypeScript = R"py(
import json, math, subprocess, sys
from fontTools.ttLib import TTFont

FAMILIES = {'/DejaVuSans': 'DejaVu Sans', '/LiberationSerif': 'Liberation Serif', '/Arial': 'Arial'}
doc = json.loads(subprocess.run(['qpdf', '--json=2', '--json-key=qpdf', sys.argv[1]],
                                capture_output=True, check=True).stdout)
objects = doc['qpdf'][1]
value = lambda ref: objects['obj:' + ref]['value']

def char(code):
    try:
        return bytes([code]).decode('cp1252')
    except UnicodeDecodeError:
        return chr(code)

seen = []
for key, obj in objects.items():
    font = obj.get('value')
    if not isinstance(font, dict) or font.get('/Subtype') != '/TrueType':
        continue
    base = font['/BaseFont']
    seen.append(base)
    path = subprocess.run(['fc-match', '-f', '%{file}', FAMILIES[base] + ':weight=80:slant=0:scalable=true'],
                          capture_output=True, text=True, check=True).stdout
    tt = TTFont(path, fontNumber=0)
    em = tt['head'].unitsPerEm
    def scale(v):
        r = v * 1000 / em
        return int(math.copysign(math.floor(abs(r) + 0.5), r))
    cmap, hmtx, os2, head = tt.getBestCmap(), tt['hmtx'], tt['OS/2'], tt['head']
    notdef = tt.getGlyphOrder()[0]
    widths = [scale(hmtx[cmap.get(ord(char(c)), notdef)][0]) for c in range(256)]
    def top(c):
        glyph = tt['glyf'][cmap[ord(c)]]
        return scale(glyph.yMax)
    want = {
        '/Type': '/FontDescriptor', '/FontName': base, '/Flags': 32,
        '/FontBBox': [scale(head.xMin), scale(head.yMin), scale(head.xMax), scale(head.yMax)],
        '/MissingWidth': scale(hmtx[notdef][0]), '/StemV': 87, '/StemH': 31,
        '/ItalicAngle': round(tt['post'].italicAngle),
        '/CapHeight': scale(os2.sCapHeight) if os2.version >= 2 else top('H'),
        '/XHeight': scale(os2.sxHeight) if os2.version >= 2 else top('x'),
        '/Ascent': scale(os2.usWinAscent), '/Descent': -scale(os2.usWinDescent),
        '/Leading': scale(max(0, os2.usWinAscent + os2.usWinDescent - em)),
        '/MaxWidth': scale(tt['hhea'].advanceWidthMax), '/AvgWidth': scale(os2.xAvgCharWidth)}
    got = value(font['/FontDescriptor'])
    if got != want:
        print(base, 'descriptor', {k: (got.get(k), want.get(k)) for k in set(got) | set(want)
                                  if got.get(k) != want.get(k)})
    got_widths = value(font['/Widths'])
    for code in range(256):
        if got_widths[code] != widths[code]:
            print(base, 'width of', code, got_widths[code], 'fontTools', widths[code])
    if font.get('/FirstChar') != 0 or font.get('/LastChar') != 255 or len(got_widths) != 256:
        print(base, 'code range', font.get('/FirstChar'), font.get('/LastChar'), len(got_widths))
print('faces', ' '.join(sorted(seen)))
)py";

TEST_F(RenderCli, TrueTypeWidthsAndDescriptorsAreTheFontFilesOwn) {
  // When every descriptor, width and code range agrees, the script prints only the sorted face
  // list; any mismatch line breaks the equality.
  EXPECT_EQ(SystemPython(kTrueTypeScript, {S().Pdf}),
            "faces /Arial /DejaVuSans /LiberationSerif\n");
}

TEST_F(RenderCli, EachPictureIsOneImageObjectPlacedTwice) {
  const std::vector<TListedImage> rows = ListImages(S().Pdf);
  // pdfimages lists every placement as its own row, so four pictures drawn twice give eight rows;
  // rows 2i and 2i+1 are read as the two placements of picture i, in --image order.
  ASSERT_EQ(rows.size(), 2 * S().Images.size());
  // Indexed by JPEG component count: 1 is gray, 3 rgb and 4 cmyk; the other indexes hold empty
  // strings.
  const char* const colours[] = {"", "gray", "", "rgb", "cmyk"};
  std::set<int> objects;
  for (std::size_t i = 0; i < S().Images.size(); ++i) {
    SCOPED_TRACE(S().Images[i]);
    const TListedImage& first = rows[2 * i];
    const TListedImage& second = rows[2 * i + 1];
    EXPECT_EQ(first.Page, 4);
    EXPECT_EQ(second.Page, 4);
    // Both rows naming the same object number means the image is stored once and drawn twice.
    EXPECT_EQ(first.Object, second.Object);
    objects.insert(first.Object);
    // Every picture, the bitmap included, is listed with JPEG encoding.
    EXPECT_EQ(first.Encoding, "jpeg");
    if (i + 1 == S().Images.size()) {
      // The bitmap, stored as a JPEG of its own size and colours.
      EXPECT_EQ(first.Width, 7);
      EXPECT_EQ(first.Height, 5);
      EXPECT_EQ(first.Color, "rgb");
      continue;
    }
    // The embedded image's size and colour space must equal what the source file's own frame
    // header gives.
    const TJpegFrame frame = DjpegFrame(S().Images[i]);
    EXPECT_EQ(first.Width, frame.Width);
    EXPECT_EQ(first.Height, frame.Height);
    EXPECT_EQ(first.Color, colours[frame.Components]);
  }
  // Four distinct object numbers: no two pictures share one object.
  EXPECT_EQ(objects.size(), S().Images.size());
}

// The recorder must keep everything the PDF device draws: the replayed file
// has the same words, fonts and images, and with text left out Ghostscript
// paints the very same pixels.
TEST_F(RenderCli, ReplayedDumpDrawsTheSameDocument) {
  const std::vector<TWordBox> direct = WordBoxes(S().Pdf);
  const std::vector<TWordBox> replayed = WordBoxes(S().Replay);
  // Boxes are compared index by index, so the replay must give the same words in the same order,
  // not just the same number.
  ASSERT_EQ(direct.size(), replayed.size());
  for (std::size_t i = 0; i < direct.size(); ++i) {
    const TWordBox& a = direct[i];
    const TWordBox& b = replayed[i];
    EXPECT_EQ(a.Page, b.Page) << i;
    EXPECT_EQ(a.Word, b.Word) << i;
    for (const auto& [one, other] : {std::pair{a.XMin, b.XMin}, std::pair{a.YMin, b.YMin},
                                     std::pair{a.XMax, b.XMax}, std::pair{a.YMax, b.YMax}})
      EXPECT_NEAR(one, other, 0.1) << a.Word << " on page " << a.Page;
  }
  // The font and image listings must match text for text, object numbers included.
  EXPECT_EQ(ToolOut({"/usr/bin/pdffonts", S().Replay}), ToolOut({"/usr/bin/pdffonts", S().Pdf}));
  EXPECT_EQ(ToolOut({"/usr/bin/pdfimages", "-list", S().Replay}),
            ToolOut({"/usr/bin/pdfimages", "-list", S().Pdf}));

  auto render = [](const std::string& pdf, const std::string& stem) {
    // -dFILTERTEXT leaves text out of the raster, so the pixels cover graphics and images while
    // the word boxes above cover text; -r72 gives one pixel per point, and %d numbers the PNGs per
    // page from 1.
    ToolOut({"/usr/bin/gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dFILTERTEXT",
             "-sDEVICE=png16m", "-r72", "-sOutputFile=" + S().Dir.File(stem + "-%d.png"), pdf});
  };
  render(S().Pdf, "direct");
  render(S().Replay, "replayed");
  for (int page = 1; page <= 5; ++page) {
    const std::string name = "-" + std::to_string(page) + ".png";
    const std::string pixels = S().Dir.Read("direct" + name);
    // A minimum size keeps two equally empty renders from passing the comparison.
    EXPECT_GT(pixels.size(), 1000u) << page;
    // The PNG files are compared byte for byte, whole.
    EXPECT_TRUE(pixels == S().Dir.Read("replayed" + name)) << "pixels differ on page " << page;
  }
  // No sixth PNG: Ghostscript found exactly five pages.
  EXPECT_FALSE(S().Dir.Exists("direct-6.png"));
}

TEST(RenderCliRefusals, TestpageExitCodesAndNothingWritten) {
  TTempDir dir;
  const std::string existing = dir.Write("existing.pdf", "old");
  const std::string out = dir.File("out.pdf");
  const std::string text = dir.Write("text.jpg", "not a picture\n");
  const std::string png = dir.Write("picture.png", "\x89PNG\r\n");
  // Exit 1 rows: an existing output without --force, an output in a missing folder, and a .jpg
  // whose content is text, in PDF or ops format. Exit 2 rows: a missing image, a PNG, an unknown
  // format or paper, an unknown option, a folder as output and no arguments at all.
  const struct {
    std::vector<std::string> Args;
    int Code;
  } rows[] = {
      {{existing}, 1},
      {{dir.File("no-folder/out.pdf")}, 1},
      {{"--image", text, out}, 1},
      {{"--format", "ops", "--image", text, out}, 1},
      {{"--image", dir.File("missing.jpg"), out}, 2},
      {{"--image", png, out}, 2},
      {{"--format", "xml", out}, 2},
      {{"--paper", "legal", out}, 2},
      {{"--colour", out}, 2},
      {{dir.Path()}, 2},
      {{}, 2},
  };
  for (const auto& row : rows) {
    std::vector<std::string> args{"testpage"};
    args.insert(args.end(), row.Args.begin(), row.Args.end());
    const TProgramRun run = Cli(args);
    // The first argument is enough to tell the rows apart in a failure message.
    const std::string shown = row.Args.empty() ? "" : row.Args.front() + " ...";
    EXPECT_EQ(run.Code, row.Code) << shown << "\n" << run.Err;
    EXPECT_FALSE(run.Err.empty()) << shown;
    EXPECT_EQ(run.Out, "") << shown;
    // After every row out.pdf must be absent and the existing file must keep its bytes.
    EXPECT_FALSE(dir.Exists("out.pdf")) << shown;
    EXPECT_EQ(dir.Read("existing.pdf"), "old") << shown;
  }
  // With --force the same existing file is replaced, and its new content starts with a PDF 1.2
  // header ending in CR LF.
  EXPECT_EQ(Cli({"testpage", "--force", existing}).Code, 0);
  EXPECT_TRUE(dir.Read("existing.pdf").starts_with("%PDF-1.2\r\n"));
}

// A small valid dump; each broken one changes one line (1-based) and must be
// refused naming that line.
const std::vector<std::string> kDump = {
    R"j({"ops":1,"unit":"0.001in","page_width":8500,"page_height":10750,"paper":0,"codepage":1252})j",
    R"j({"page":1,"op":"begin_page","number":1,"width":8500,"height":10750,"orientation":0})j",
    R"j({"page":1,"op":"font","slot":3,"name":"Arial","size":12,"style":"","color":"#000000","charset":0})j",
    R"j({"page":1,"op":"text","x":1000,"y":1500,"font":"Arial","size":12,"style":"","color":"#000000","angle":0,"align":0,"text":"Hello (€)"})j",
    R"j({"page":1,"op":"end_page"})j",
    R"j({"op":"end_doc","pages":1})j",
};

// Every line gets a trailing newline; an empty list gives an empty file.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(RenderCliRefusals, OpsReplayOfABrokenDumpNamesTheLineAndWritesNothing) {
  TTempDir dir;
  const std::string good = dir.Write("good.ops", Joined(kDump));
  const TProgramRun ok = Cli({"ops", "replay", good, dir.File("good.pdf")});
  ASSERT_EQ(ok.Code, 0) << ok.Err;
  // On success ops replay prints the output path on stdout.
  EXPECT_EQ(ok.Out, dir.File("good.pdf") + "\n");
  ExpectValidPdf(dir.File("good.pdf"));
  // The page's only text, then a blank line and the form feed that pdftotext writes at the end of
  // a page.
  EXPECT_EQ(ToolOut({"/usr/bin/pdftotext", "-enc", "UTF-8", dir.File("good.pdf"), "-"}),
            "Hello (€)\n\n\f");

  // with replaces the line at a 1-based number; without deletes it, so the lines after it move up.
  auto with = [](std::size_t line, std::string text) {
    std::vector<std::string> lines = kDump;
    lines[line - 1] = std::move(text);
    return lines;
  };
  auto without = [](std::size_t line) {
    std::vector<std::string> lines = kDump;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(line - 1));
    return lines;
  };
  std::vector<std::string> outside = kDump;
  outside.insert(outside.begin() + 5, kDump[3]);
  const struct {
    const char* Name;
    std::vector<std::string> Lines;
    int Line;
  } rows[] = {
      {"not JSON", with(4, "text 1000 1500 Hello"), 4},
      {"unknown op", with(4, R"j({"page":1,"op":"blink","x":1})j"), 4},
      {"text outside a page", outside, 6},
      {"no end_doc", without(6), 6},
      {"end_doc counts two pages", with(6, R"j({"op":"end_doc","pages":2})j"), 6},
      {"colour #12", with(3, std::regex_replace(kDump[2], std::regex("#000000"), "#12")), 3},
      {"empty", {}, 1},
  };
  for (const auto& row : rows) {
    const std::string in = dir.Write(std::string(row.Name) + ".ops", Joined(row.Lines));
    const TProgramRun run = Cli({"ops", "replay", in, dir.File("out.pdf")});
    EXPECT_EQ(run.Code, 1) << row.Name << "\n" << run.Err;
    // stderr must hold the input path, a colon, the line and a colon, for example ending in "not
    // JSON.ops:4:".
    EXPECT_TRUE(Has(run.Err, in + ":" + std::to_string(row.Line) + ":")) << row.Name << "\n"
                                                                         << run.Err;
    // A refused dump leaves no partial output; every row reuses out.pdf, so a file left by any row
    // shows up here.
    EXPECT_FALSE(dir.Exists("out.pdf")) << row.Name;
  }
  const TProgramRun missing = Cli({"ops", "replay", dir.File("missing.ops"), dir.File("out.pdf")});
  EXPECT_EQ(missing.Code, 1) << missing.Err;
  EXPECT_FALSE(dir.Exists("out.pdf"));
  // The output path is the existing input dump itself: replay must refuse, and the dump must keep
  // its bytes.
  const TProgramRun exists = Cli({"ops", "replay", good, dir.File("good.ops")});
  EXPECT_EQ(exists.Code, 1) << exists.Err;
  EXPECT_EQ(dir.Read("good.ops"), Joined(kDump));
}

}  // namespace
