/*
 * Tests a PDF writer and its object model in two ways. Written bytes are compared with files built
 * by hand, and saved files are handed to outside command-line tools (qpdf, Ghostscript, pdftotext,
 * pdfinfo, pdffonts, pdfimages, cjpeg, djpeg) whose reports are parsed back. Helpers at the top
 * build expected bytes, pull the last content stream out of a writer, save and validate files, and
 * read tool output. The tests drive TPdfWriter through OpenDocument, OpenPage, drawing and text
 * calls, then CloseDocument. Writer y runs down from the page top, so 72 on a 792-point page
 * becomes 720. Randomised tests use fixed seeds, so a failure repeats.
 */
#include "render/pdf/PdfWriter.h"

#include <gtest/gtest.h>

#include <charconv>
#include <random>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/OsError.h"
#include "render/pdf/PdfImages.h"
#include "render/pdf/PdfObjects.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

using pdf::EPdfWriter;
using pdf::TPageStyle;
using pdf::TPdfWriter;
using testsupport::RunProgram;
using testsupport::TTempDir;

// Every line of the format, in objects and in content streams alike, ends with a carriage return
// and line feed.
constexpr std::string_view CRLF = "\r\n";

// Joins the given lines, each followed by CRLF, so Lines({"BT", "ET"}) gives "BT\r\nET\r\n"; an
// empty list gives an empty string.
std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string s;
  for (auto l : lines) {
    s += l;
    s += CRLF;
  }
  return s;
}

// The body of a file as a list of objects, each written by hand; the
// offsets, the xref table and the trailer follow from them.
std::string HandWrittenFile(const std::vector<std::string>& objects, int root) {
  // The header is ten bytes, so the first object's offset is always 10.
  std::string file = "%PDF-1.2\r\n";
  std::vector<std::size_t> offsets;
  for (const auto& o : objects) {
    // Each offset is taken before its object is appended, so it points at the object's first byte,
    // as the cross-reference table needs.
    offsets.push_back(file.size());
    file += o;
  }
  const std::size_t xref = file.size();
  // The table counts one more entry than there are objects: entry 0 is the free head of the list,
  // with generation 65535.
  file += "xref\r\n0 " + std::to_string(objects.size() + 1) + "\r\n0000000000 65535 f\r\n";
  for (std::size_t off : offsets) {
    char buf[32];
    // Ten-digit zero-padded offset, five-digit generation and the in-use flag: 20 bytes per entry
    // with the CRLF.
    std::snprintf(buf, sizeof buf, "%010zu 00000 n\r\n", off);
    file += buf;
  }
  // /Size counts the free entry too, and startxref gives the byte offset of the word xref,
  // recorded before the table was appended.
  file += "trailer\r\n<<\r\n/Root " + std::to_string(root) + " 0 R \r\n/Size " +
          std::to_string(objects.size() + 1) + " \r\n>>\r\nstartxref\r\n" + std::to_string(xref) +
          "\r\n%%EOF\r\n";
  return file;
}

// Wraps dictionary entries that already end in CRLF as object n, generation 0: Obj(2, "/A 1 \r\n")
// gives "2 0 obj\r\n<<\r\n/A 1 \r\n>>\r\nendobj\r\n".
std::string Obj(int n, const std::string& dict) {
  return std::to_string(n) + " 0 obj\r\n<<\r\n" + dict + ">>\r\nendobj\r\n";
}

// Objects 1 to 3 are the same in every one-page file here. They are the page tree with one kid
// (object 5), an empty outline, and the catalog pointing at both; the catalog is the trailer's
// root.
const std::string kPages1 = Obj(1, Lines({"/Type /Pages ", "/Kids [5 0 R ] ", "/Count 1 "}));
const std::string kOutlines = Obj(2, Lines({"/Type /Outlines ", "/Count 0 "}));
const std::string kCatalog =
    Obj(3, Lines({"/Type /Catalog ", "/Pages 1 0 R ", "/Outlines 2 0 R ", "/PageMode /UseNone "}));
// Resource entry listing the procedure sets; object 4 starts with it and gains a /Font entry once
// a font is used.
const std::string kProcSet = "/ProcSet [/PDF /Text /ImageB /ImageC ] \r\n";

// The page is object 5 with a 612 by 792 box, rotation 0 and resources in object 4. The stream
// number and length vary with what came first: a font object pushes the stream from 6 to 7.
std::string PageObj(int contents, std::size_t length) {
  return Obj(5, Lines({"/Parent 1 0 R ", "/Type /Page ", "/MediaBox [0 0 612 792 ] ",
                       "/CropBox [0 0 612 792 ] ", "/Rotate 0 ", "/Resources 4 0 R ",
                       "/Contents " + std::to_string(contents) + " 0 R ",
                       "/Length " + std::to_string(length) + " "}));
}

// Stream object whose /Length is the data's byte count, with endstream following the data directly
// and no line break between them.
std::string StreamObj(int n, const std::string& data) {
  return std::to_string(n) + " 0 obj\r\n<<\r\n/Length " + std::to_string(data.size()) +
         " \r\n>>\r\nstream\r\n" + data + "endstream\r\nendobj\r\n";
}

std::string Written(TPdfWriter& w) {
  return w.File().ToString();
}

// The content stream of the current page, closed for it, or of the last one.
std::string Content(TPdfWriter& w) {
  // A page's stream reaches the file only once the page is closed, so an open page is closed
  // first; a closed writer is read as it stands.
  if (w.InPage()) w.ClosePage();
  const std::string file = Written(w);
  // The last endstream belongs to the last stream written. Searching back from it finds that
  // stream's opening keyword, because the "stream" inside endstream starts after this position.
  // Adding 8 skips the keyword and its CRLF.
  const auto end = file.rfind("endstream");
  const auto start = file.rfind("stream\r\n", end) + 8;
  return file.substr(start, end - start);
}

// Opens a document whose default style is Paper(0, 0), a 612 by 792 page, plus a first page. It
// returns the writer so calls can be chained.
TPdfWriter& Letter(TPdfWriter& w) {
  w.OpenDocument(TPageStyle::Paper(0, 0));
  w.OpenPage();
  return w;
}

// --- Independent tools ---

testsupport::TProgramRun Tool(std::vector<std::string> argv) {
  return RunProgram(argv);
}

// Both validators must pass. qpdf --check must exit 0 with no warning, and Ghostscript, stopping
// at the first error, must draw every page to the null device without printing "rror", which
// matches both Error and error.
void ExpectValidPdf(const std::string& path) {
  auto q = Tool({"/usr/bin/qpdf", "--check", path});
  EXPECT_EQ(q.Code, 0) << q.Out << q.Err;
  EXPECT_EQ((q.Out + q.Err).find("WARNING"), std::string::npos) << q.Out << q.Err;
  auto g = Tool({"/usr/bin/gs", "-q", "-dPDFSTOPONERROR", "-dBATCH", "-dNOPAUSE", "-dSAFER",
                 "-sDEVICE=nullpage", path});
  EXPECT_EQ(g.Code, 0) << g.Out << g.Err;
  EXPECT_EQ((g.Out + g.Err).find("rror"), std::string::npos) << g.Out << g.Err;
}

std::string Save(TPdfWriter& w, const TTempDir& dir, const std::string& name) {
  // A document still open has no trailer yet, so it is closed before saving. The saved copy is
  // checked by the outside tools, and its path is returned for further tools.
  if (w.InDocument()) w.CloseDocument();
  const std::string path = dir.File(name);
  w.File().SaveAtomic(path);
  ExpectValidPdf(path);
  return path;
}

struct TWordBox {
  std::string Word;
  double XMin, YMin, XMax, YMax;
};

std::vector<TWordBox> WordBoxes(const std::string& path) {
  // pdftotext -bbox writes an HTML page with one word element per word, carrying its box in points
  // from the top left.
  auto r = Tool({"/usr/bin/pdftotext", "-bbox", path, "-"});
  EXPECT_EQ(r.Code, 0) << r.Err;
  std::vector<TWordBox> boxes;
  // Groups 1 to 4 capture xMin, yMin, xMax and yMax, and group 5 the word text; the pattern is
  // static, so it is compiled once across calls.
  static const std::regex word(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  for (std::sregex_iterator it(r.Out.begin(), r.Out.end(), word), end; it != end; ++it)
    boxes.push_back({(*it)[5], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]),
                     std::stod((*it)[4])});
  return boxes;
}

// A netpbm file: width, height and the bytes of the pixels.
struct TPnm {
  // Channels is 3 for P6 and 1 otherwise; Pixels holds Width * Height * Channels bytes, row by row
  // from the top.
  int Width = 0, Height = 0, Channels = 0;
  std::string Pixels;
};

TPnm ParsePnm(const std::string& data) {
  TPnm p;
  std::size_t at = 0;
  // Four header words (magic, width, height, maximum), "#" comments skipped.
  auto word = [&] {
    for (;;) {
      while (at < data.size() && std::isspace(static_cast<unsigned char>(data[at]))) ++at;
      // A comment runs to the end of its line; the loop then skips the newline as whitespace and
      // reads on.
      if (at < data.size() && data[at] == '#') {
        at = data.find('\n', at);
        continue;
      }
      // On return, at rests on the whitespace byte that ends the word.
      const std::size_t start = at;
      while (at < data.size() && !std::isspace(static_cast<unsigned char>(data[at]))) ++at;
      return data.substr(start, at - start);
    }
  };
  const std::string magic = word();
  p.Width = std::stoi(word());
  p.Height = std::stoi(word());
  // The maximum sample value is read and dropped, so one byte per sample is assumed.
  word();
  p.Channels = magic == "P6" ? 3 : 1;
  // Exactly one whitespace byte separates the header from the pixels, so they start one past the
  // end of the last word.
  p.Pixels = data.substr(at + 1);
  // A truncated or oversized pixel block fails here rather than giving wrong pixels later.
  EXPECT_EQ(p.Pixels.size(), static_cast<std::size_t>(p.Width * p.Height * p.Channels));
  return p;
}

// Writes a binary P5 or P6 with maximum 255. pixel(x, y) must return one byte per channel and is
// called row by row from the top.
std::string MakePnm(int width, int height, int channels,
                    const std::function<std::vector<uint8_t>(int, int)>& pixel) {
  std::string s = (channels == 3 ? "P6\n" : "P5\n") + std::to_string(width) + " " +
                  std::to_string(height) + "\n255\n";
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (uint8_t v : pixel(x, y)) s += static_cast<char>(v);
  return s;
}

// A page rendered by Ghostscript at 72 dpi, so one pixel is one point.
TPnm Render(const std::string& pdfPath, const TTempDir& dir) {
  // -r72 gives one pixel per point, so coordinates given to the writer can be looked up directly.
  // Output always goes to render.ppm and is overwritten by each call.
  const std::string out = dir.File("render.ppm");
  auto g = Tool({"/usr/bin/gs", "-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-r72", "-sDEVICE=ppmraw",
                 "-sOutputFile=" + out, pdfPath});
  EXPECT_EQ(g.Code, 0) << g.Err;
  return ParsePnm(dir.Read("render.ppm"));
}

std::vector<int> PixelAt(const TPnm& p, int x, int y) {
  // Pixels are packed rows of Width samples of Channels bytes each: at (2, 1) in a 4-wide RGB
  // image the first byte is (1 * 4 + 2) * 3 = 18.
  const auto at = static_cast<std::size_t>((y * p.Width + x) * p.Channels);
  std::vector<int> v;
  for (int c = 0; c < p.Channels; ++c)
    v.push_back(static_cast<unsigned char>(p.Pixels[at + static_cast<std::size_t>(c)]));
  return v;
}

int CountOf(const std::string& haystack, const std::string& needle) {
  // Searching again from one past each match also counts overlapping matches: "aaa" holds "aa"
  // twice.
  int n = 0;
  for (auto at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1))
    ++n;
  return n;
}

// --- Object model ---

TEST(PdfObjects, ValuesSerialiseAsTheFileFormatSays) {
  using namespace pdf;
  // Each case builds one object and gives the exact bytes its ToString must produce. Every value
  // ends with a space, and reals are plain decimals with trailing zeros dropped and -0 as 0.
  // Strings escape parentheses, backslash and CR, names escape space, # and parentheses as #XX,
  // and cross-reference entries keep their fixed 20-byte form.
  struct TCase {
    std::function<std::unique_ptr<TPdfObject>()> Make;
    std::string Bytes;
  } cases[] = {
      {[] { return std::make_unique<TPdfInteger>(612); }, "612 "},
      {[] { return std::make_unique<TPdfInteger>(-7); }, "-7 "},
      {[] { return std::make_unique<TPdfReal>(1.5); }, "1.5 "},
      {[] { return std::make_unique<TPdfReal>(2.0); }, "2 "},
      {[] { return std::make_unique<TPdfReal>(1e-5); }, "0.00001 "},
      {[] { return std::make_unique<TPdfReal>(-2.5e-7); }, "-0.00000025 "},
      {[] { return std::make_unique<TPdfReal>(1e20); }, "100000000000000000000 "},
      {[] { return std::make_unique<TPdfReal>(-0.0); }, "0 "},
      {[] { return std::make_unique<TPdfString>("a(b)c\\d\re"); }, "(a\\(b\\)c\\\\d\\re) "},
      {[] { return std::make_unique<TPdfName>("Type"); }, "/Type "},
      {[] { return std::make_unique<TPdfName>("A B#(x)"); }, "/A#20B#23#28x#29 "},
      {[] { return std::make_unique<TRectangle>(0, 0, 612, 792); }, "[0 0 612 792 ] "},
      {[] { return std::make_unique<TInUseXRefEntry>(1234, 0); }, "0000001234 00000 n\r\n"},
      {[] { return std::make_unique<TFreeXRefEntry>(); }, "0000000000 65535 f\r\n"},
      {[] {
         auto a = std::make_unique<TPdfArray>();
         a->Add(std::make_unique<TPdfName>("PDF"));
         a->Add(std::make_unique<TPdfArray>());
         return a;
       },
       "[/PDF [] ] "},
      {[] { return std::make_unique<TIndirectObject>(9, std::make_unique<TPdfInteger>(3)); },
       "9 0 obj\r\n3 \r\nendobj\r\n"},
  };
  // Make builds a fresh object for each case, so no case sees another's state.
  for (const auto& c : cases) EXPECT_EQ(c.Make()->ToString(), c.Bytes);
}

TEST(PdfObjects, DictionarySetReplacesAndMovesToTheEndAddAppends) {
  pdf::TPdfDictionary d;
  // Set on a key already present removes the old entry and appends the new one, so A ends up
  // behind B. Add appends even when the key exists, leaving two B entries in order.
  d.Set("A", std::make_unique<pdf::TPdfInteger>(1));
  d.Set("B", std::make_unique<pdf::TPdfInteger>(2));
  d.Set("A", std::make_unique<pdf::TPdfInteger>(3));
  d.Add("B", std::make_unique<pdf::TPdfInteger>(4));
  EXPECT_EQ(d.ToString(), "<<\r\n/B 2 \r\n/A 3 \r\n/B 4 \r\n>>\r\n");
  pdf::TPdfDictionary outer;
  // Add returns the inner dictionary it now owns, so entries can still be added to it after it is
  // placed.
  auto* inner = outer.Add("Font", std::make_unique<pdf::TPdfDictionary>());
  pdf::TIndirectObject target(6);
  // A reference writes only its target's number and generation, "6 0 R"; the target object itself
  // is not written here.
  inner->Add("F0", std::make_unique<pdf::TIndirectObjectRef>(&target));
  // The nested dictionary keeps its own closing CRLF and the entry adds another, hence the blank
  // line after the inner >>.
  EXPECT_EQ(outer.ToString(), "<<\r\n/Font <<\r\n/F0 6 0 R \r\n>>\r\n\r\n>>\r\n");
}

TEST(PdfObjects, StreamLengthFollowsItsDataWithNoLineBreakAdded) {
  pdf::TPdfStream s(4);
  // Three bytes of data give /Length 3, and endstream follows the data directly.
  s.SetData("abc");
  EXPECT_EQ(s.ToString(),
            "4 0 obj\r\n<<\r\n/Length 3 \r\n>>\r\nstream\r\nabcendstream\r\nendobj\r\n");
}

TEST(PdfObjects, SaveAtomicLeavesTheOldFileWhenTheWriteFails) {
  TTempDir dir;
  const std::string path = dir.Write("out.pdf", "old");
  TPdfWriter w;
  Letter(w).CloseDocument();
  // From here every write reports ENOSPC, whatever the path, until the hook is reset.
  platform::SetWriteFaultForTesting([](const std::string&) { return ENOSPC; });
  // Replacing an existing file and creating a new one must both fail with the OS error.
  EXPECT_THROW(w.File().SaveAtomic(path), platform::EOSError);
  EXPECT_THROW(w.File().SaveAtomic(dir.File("new.pdf")), platform::EOSError);
  // Resetting to nullptr restores real writes before the checks, which read and write real files.
  platform::SetWriteFaultForTesting(nullptr);
  // The failed saves left the old bytes in place and no new file behind.
  EXPECT_EQ(dir.Read("out.pdf"), "old");
  EXPECT_FALSE(dir.Exists("new.pdf"));
  // With writes working, the same file object saves exactly the bytes its ToString gives.
  w.File().SaveAtomic(path);
  EXPECT_EQ(dir.Read("out.pdf"), Written(w));
}

// --- Whole files, byte for byte ---

TEST(PdfWriter, OneEmptyPageIsObjectsOneToSixByteForByte) {
  TPdfWriter w;
  Letter(w).CloseDocument();
  // An empty page gives six objects. They are the fixed first three, resources with only the
  // procedure sets, the page, and its empty stream as object 6 with /Length 0. The catalog, object
  // 3, is the root.
  const std::string expected = HandWrittenFile(
      {kPages1, kOutlines, kCatalog, Obj(4, kProcSet), PageObj(6, 0), StreamObj(6, "")}, 3);
  EXPECT_EQ(Written(w), expected);
  TTempDir dir;
  // Saving also runs the outside validators on the hand-checked bytes.
  Save(w, dir, "empty.pdf");
}

TEST(PdfWriter, OneLineOfHelveticaByteForByte) {
  TPdfWriter w;
  Letter(w);
  // Colour -1 keeps the current colour, which starts as black, so the stream still shows 0 0 0 rg
  // after the font.
  w.SetPdfFont("Helvetica", "", "Type1", "WinAnsiEncoding", -1, 12);
  // A y of 72 from the top of a 792-point page is 720 from the bottom, hence "72 720 Td".
  w.MoveTo(72, 72);
  w.ShowText("Hi (x)");
  w.CloseDocument();
  const std::string content =
      Lines({"BT", "72 720 Td", "/F0 12 Tf", "0 0 0 rg", "(Hi \\(x\\)) Tj", "ET"});
  // The font is numbered 6, ahead of the content stream, which therefore becomes object 7.
  const std::string font =
      Obj(6, Lines({"/Type /Font ", "/Subtype /Type1 ", "/BaseFont /Helvetica ", "/FirstChar 0 ",
                    "/LastChar 255 ", "/Encoding /WinAnsiEncoding "}));
  const std::string resources = Obj(4, kProcSet + "/Font <<\r\n/F0 6 0 R \r\n>>\r\n\r\n");
  const std::string expected =
      HandWrittenFile({kPages1, kOutlines, kCatalog, resources, PageObj(7, content.size()), font,
                       StreamObj(7, content)},
                      3);
  EXPECT_EQ(Written(w), expected);
  TTempDir dir;
  // pdftotext reads the text back with the escapes undone.
  auto text = Tool({"/usr/bin/pdftotext", Save(w, dir, "line.pdf"), "-"});
  EXPECT_EQ(text.Out.substr(0, 6), "Hi (x)");
}

// --- Protocol errors ---

TEST(PdfWriter, ProtocolErrorsRaiseTheirTexts) {
  // Each case runs on a fresh writer and must throw EPdfWriter with exactly its text; a case that
  // throws nothing fails, naming the text it expected.
  struct TCase {
    std::string Text;
    std::function<void(TPdfWriter&)> Steps;
  } cases[] = {
      {"Already in document", [](TPdfWriter& w) { Letter(w).OpenDocument(std::nullopt); }},
      {"Not in document", [](TPdfWriter& w) { w.CloseDocument(); }},
      {"Not in document", [](TPdfWriter& w) { w.OpenPage(TPageStyle::Paper(0, 0)); }},
      {"Already in page", [](TPdfWriter& w) { Letter(w).OpenPage(); }},
      {"Page style required",
       [](TPdfWriter& w) {
         // With no document default, OpenPage needs a style of its own.
         w.OpenDocument(std::nullopt);
         w.OpenPage();
       }},
      {"Not in page",
       [](TPdfWriter& w) {
         w.OpenDocument(TPageStyle::Paper(0, 0));
         w.ClosePage();
       }},
      {"Not in page",
       [](TPdfWriter& w) {
         w.OpenDocument(TPageStyle::Paper(0, 0));
         w.DrawRect(true, false, 0, 0, 1, 1);
       }},
      {"Already in text",
       [](TPdfWriter& w) {
         // Text, graph and misc are modes inside a page; opening one that is already open is an
         // error.
         Letter(w).OpenText();
         w.OpenText();
       }},
      {"Not in text", [](TPdfWriter& w) { Letter(w).CloseText(); }},
      {"Already in graph",
       [](TPdfWriter& w) {
         Letter(w).OpenGraph();
         w.OpenGraph();
       }},
      {"Not in graph", [](TPdfWriter& w) { Letter(w).CloseGraph(); }},
      {"Already in misc", [](TPdfWriter& w) { Letter(w).OpenMisc(); }},
      {"Not in misc",
       [](TPdfWriter& w) {
         // A newly opened page is in misc mode: Letter's page closes it once, and the second close
         // fails.
         Letter(w).CloseMisc();
         w.CloseMisc();
       }},
      {"Not in font", [](TPdfWriter& w) { Letter(w).ShowText("x"); }},
      {"Unknown subType: Type3",
       [](TPdfWriter& w) { Letter(w).SetPdfFont("Helvetica", "", "Type3", "", -1, 10); }},
      {"Unknown image format: pic.gif",
       [](TPdfWriter& w) { Letter(w).PlaceImage("pic.gif", 0, 0, 10, 10); }},
      {"Need at least 4 points for curve",
       [](TPdfWriter& w) {
         // Three points are too few and five also fail; a curve here takes start, two control
         // points and end.
         Letter(w).DrawCurve({{0, 0}, {1, 1}, {2, 2}});
       }},
      {"Need at least 4 points for curve",
       [](TPdfWriter& w) {
         Letter(w).DrawCurve({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}});
       }},
  };
  for (const auto& c : cases) {
    // The writer is built inside the loop, so a failed case leaves nothing open for the next one.
    TPdfWriter w;
    try {
      c.Steps(w);
      ADD_FAILURE() << "no error, expected " << c.Text;
    } catch (const EPdfWriter& e) {
      EXPECT_EQ(std::string(e.what()), c.Text);
    }
  }
}

// --- Numbers ---

TEST(PdfWriter, NumbersHaveFourDecimalsAtMostAndNoTrailingZeros) {
  // Values are rounded to four decimals, with trailing zeros and a bare point dropped. 2/3 gives
  // 0.6667 and 100.10001 gives 100.1. Tiny values of either sign give 0 with no minus, and NaN
  // gives 0.
  struct TCase {
    double Value;
    const char* Text;
  } cases[] = {{72.0, "72"},         {1.5, "1.5"},        {0.25, "0.25"},
               {-3.125, "-3.125"},   {1.0 / 3, "0.3333"}, {2.0 / 3, "0.6667"},
               {1e-5, "0"},          {-1e-5, "0"},        {0.00005, "0.0001"},
               {-0.0001, "-0.0001"}, {1e7, "10000000"},   {0, "0"},
               {100.10001, "100.1"}, {NAN, "0"}};
  for (const auto& c : cases) EXPECT_EQ(pdf::FormatNumber(c.Value), c.Text) << c.Value;
}

// --- Pages ---

TEST(PdfWriter, PageSizesAsPdfinfoReportsThem) {
  // Page 1 uses the document's style and later pages pass their own; the last is left open for
  // Save to close along with the document.
  TPdfWriter w;
  w.OpenDocument(TPageStyle::Paper(0, 0));
  w.OpenPage();
  w.ClosePage();
  w.OpenPage(TPageStyle::Paper(2, 0));
  w.ClosePage();
  w.OpenPage(TPageStyle::Paper(1, 1));
  w.ClosePage();
  w.OpenPage(TPageStyle::Paper(4, 1));
  TTempDir dir;
  // -f and -l make pdfinfo report each page's size.
  auto info = Tool({"/usr/bin/pdfinfo", "-f", "1", "-l", "4", Save(w, dir, "sizes.pdf")});
  EXPECT_TRUE(std::regex_search(info.Out, std::regex(R"(Pages:\s+4\n)"))) << info.Out;
  // Paper(0, 0) is 612 by 792 and Paper(2, 0) is 595 by 842; a second argument of 1 gives the
  // wider-than-tall boxes 1008 by 612 and 649 by 459.
  for (const char* size : {"1 size: +612 x 792 pts", "2 size: +595 x 842 pts",
                           "3 size: +1008 x 612 pts", "4 size: +649 x 459 pts"})
    EXPECT_TRUE(std::regex_search(info.Out, std::regex(std::string("Page +") + size)))
        << size << "\n"
        << info.Out;
}

// --- Text ---

TEST(PdfWriter, WinAnsiTextComesBackFromPdftotext) {
  TPdfWriter w;
  Letter(w);
  // Colour is 0x00BBGGRR, so 0x0000FF is full red, written as "1 0 0 rg".
  w.SetPdfFont("Times", "BoldItalic", "Type1", "WinAnsiEncoding", 0x0000FF, 14);
  w.MoveTo(50, 100);
  // ( ) \ € ™ • é ß in code page 1252
  w.ShowText("a(b)c\\d \x80 \x99 \x95 \xE9\xDF");
  TTempDir dir;
  // -enc UTF-8 makes pdftotext give the code page 1252 bytes back as Unicode; the last two letters
  // have no space between them and stay one word.
  auto text = Tool({"/usr/bin/pdftotext", "-enc", "UTF-8", Save(w, dir, "ansi.pdf"), "-"});
  EXPECT_EQ(text.Out.substr(0, text.Out.find('\n')), "a(b)c\\d € ™ • éß");
  // The document is already closed, so Content reads the last stream of the saved file.
  EXPECT_NE(Content(w).find("1 0 0 rg"), std::string::npos);  // red as 0x00BBGGRR
}

TEST(PdfWriter, WordsLandWhereTheWriterPutThem) {
  TPdfWriter w;
  Letter(w);
  // From here MoveTo, X and StringWidth are in inches; multiplying by 72 gives points.
  w.SetUnits(pdf::kInches);
  w.SetPdfFont("Helvetica", "", "Type1", "WinAnsiEncoding", -1, 12);
  struct TWord {
    const char* Text;
    double X, Y;  // inches from the top left
  } words[] = {{"Alpha", 1, 1}, {"Beta", 3.5, 1}, {"Gamma", 1, 1.5}, {"Delta", 0.5, 0.75}};
  std::vector<double> widths;
  for (const auto& word : words) {
    w.MoveTo(word.X, word.Y);
    w.ShowText(word.Text);
    // StringWidth is in the current units, so it is scaled to points for the box checks below.
    widths.push_back(w.StringWidth(word.Text) * 72);
    // The current point advances by the width of the text.
    EXPECT_NEAR(w.X(), word.X + widths.back() / 72, 1e-9);
  }
  // One text object: the later positions are relative ones.
  EXPECT_EQ(CountOf(Content(w), "BT"), 1);
  // Four Td operators: the first places the text and the other three move relative to it inside
  // the same BT.
  EXPECT_EQ(CountOf(Content(w), " Td"), 4);
  TTempDir dir;
  auto boxes = WordBoxes(Save(w, dir, "words.pdf"));
  ASSERT_EQ(boxes.size(), 4u);
  // pdftotext orders by reading order; find each word by its text.
  for (std::size_t i = 0; i < 4; ++i) {
    const auto& word = words[i];
    auto box = std::find_if(boxes.begin(), boxes.end(),
                            [&](const TWordBox& b) { return b.Word == word.Text; });
    ASSERT_NE(box, boxes.end()) << word.Text;
    // Boxes are in points from the top left, the writer's own frame, so inch positions times 72
    // compare directly.
    EXPECT_NEAR(box->XMin, word.X * 72, 0.5) << word.Text;
    EXPECT_NEAR(box->XMax, word.X * 72 + widths[i], 0.5) << word.Text;
    // poppler's box runs from ascent to descent around the baseline.
    EXPECT_LT(box->YMin, word.Y * 72);
    EXPECT_GT(box->YMax, word.Y * 72);
    // The part below the baseline is Helvetica's descent, 207 thousandths of the 12-point size,
    // about 2.48 points.
    EXPECT_NEAR(box->YMax - word.Y * 72, 0.207 * 12, 1.0) << word.Text;
  }
}

TEST(PdfWriter, RotatedTextThenUnrotatedEmitsASecondTmWithAngleZero) {
  TPdfWriter w;
  Letter(w);
  w.SetPdfFont("Courier", "", "Type1", "WinAnsiEncoding", -1, 10);
  w.MoveTo(100, 300);
  // Angle 90 turns the text up the page, so the current point moves to a smaller y in the writer's
  // top-down frame.
  w.ShowText("up", 90);
  // Courier: 600 per character, so 12 points up the page.
  EXPECT_NEAR(w.X(), 100, 1e-9);
  EXPECT_NEAR(w.Y(), 288, 1e-9);
  w.MoveTo(100, 400);
  w.ShowText("flat");
  w.MoveTo(200, 400);
  w.ShowText("next");
  // Rotated text needs a full matrix: cos 0, sin 1 and origin 100, 792 - 300 = 492. Going back to
  // angle 0 writes a new matrix rather than a Td, which would keep the rotation. The next word
  // then moves by Td from the last line start, 200 - 100 = 100, not from where flat ended.
  EXPECT_EQ(Content(w), Lines({"BT", "0 1 -1 0 100 492 Tm", "/F0 10 Tf", "0 0 0 rg", "(up) Tj",
                               "1 0 0 1 100 392 Tm", "(flat) Tj", "100 0 Td", "(next) Tj", "ET"}));
  TTempDir dir;
  Save(w, dir, "rotated.pdf");
}

TEST(PdfWriter, TopAlignmentRaisesTheTextByTheFontHeight) {
  TPdfWriter w;
  Letter(w);
  w.SetPdfFont("Helvetica", "", "Type1", "WinAnsiEncoding", -1, 10);
  // Height is ascent plus descent, in thousandths, times the size: (718 + 207) * 10 / 1000 = 9.25.
  EXPECT_NEAR(w.FontHeight(), (718 + 207) * 0.01, 1e-9);
  // Alignment 1 writes a text rise of minus the font height: -9.25 at size 10 and -18.5 after the
  // switch to 20. Alignment 0 writes 0 Ts.
  w.SetTextAlignment(1);
  w.MoveTo(0, 0);
  w.ShowText("a");
  w.SetPdfFont("Helvetica", "", "Type1", "WinAnsiEncoding", -1, 20);
  // There is no MoveTo, so the writer moves on from where a ended by its width, 556 thousandths at
  // size 10, or 5.56 points; b at size 20 then advances 11.12.
  w.ShowText("b");
  w.SetTextAlignment(0);
  w.ShowText("c");
  EXPECT_EQ(Content(w),
            Lines({"BT", "0 792 Td", "/F0 10 Tf", "-9.25 Ts", "0 0 0 rg", "(a) Tj", "5.56 0 Td",
                   "/F0 20 Tf", "-18.5 Ts", "(b) Tj", "11.12 0 Td", "0 Ts", "(c) Tj", "ET"}));
}

TEST(PdfWriter, FontsAreDefinedOnceAndNamedAsTheStandardFaces) {
  TPdfWriter w;
  w.OpenDocument(TPageStyle::Paper(2, 0));
  // Three pages each use the same four faces, yet the file holds four font objects, 6 to 9, named
  // F0 to F3 in one shared resources object.
  for (int page = 0; page < 3; ++page) {
    w.OpenPage();
    w.MoveTo(72, 100);
    w.SetPdfFont("Times", "BoldItalic", "Type1", "WinAnsiEncoding", -1, 12);
    w.ShowText("bold italic");
    w.MoveTo(72, 130);
    w.SetPdfFont("Helvetica", "Oblique", "Type1", "WinAnsiEncoding", -1, 12);
    w.ShowText("oblique");
    w.MoveTo(72, 160);
    // Style Bold on Zapf Dingbats still gives the single face ZapfDingbats, as the pdffonts check
    // below requires.
    w.SetPdfFont("Zapf Dingbats", "Bold", "Type1", "StandardEncoding", -1, 12);
    w.ShowText("4");
    w.MoveTo(72, 190);
    w.SetPdfFont("Symbol", "", "Type1", "StandardEncoding", -1, 12);
    w.ShowText("abg");
    w.ClosePage();
  }
  const std::string file = Written(w);
  EXPECT_EQ(CountOf(file, "/Type /Font "), 4);
  EXPECT_NE(file.find("/Font <<\r\n/F0 6 0 R \r\n/F1 7 0 R \r\n/F2 8 0 R \r\n/F3 9 0 R \r\n>>"),
            std::string::npos);
  TTempDir dir;
  auto fonts = Tool({"/usr/bin/pdffonts", Save(w, dir, "fonts.pdf")});
  EXPECT_EQ(fonts.Code, 0);
  // Face names lose their spaces and take the style after a hyphen, and each face must be reported
  // as Type 1.
  for (const char* face : {"Times-BoldItalic", "Helvetica-Oblique", "ZapfDingbats", "Symbol"})
    EXPECT_TRUE(std::regex_search(fonts.Out, std::regex(std::string(face) + R"(\s+Type 1\s)")))
        << face << "\n"
        << fonts.Out;
  // Every page names the font again: a new stream knows no font.
  EXPECT_EQ(CountOf(file, "/F0 12 Tf"), 3);
}

TEST(PdfWriter, TrueTypeFaceHasWidthsAndDescriptorFromItsMetrics) {
  const pdf::TFontMetrics* m = nullptr;
  // Metrics come from a font installed on the machine; without it the test is skipped rather than
  // failed.
  try {
    m = &pdf::TrueTypeFontMetrics("DejaVu Sans", "Bold", 0);
  } catch (const std::exception& e) {
    GTEST_SKIP() << "no TrueType metrics: " << e.what();
  }
  TPdfWriter w;
  Letter(w);
  w.SetPdfFont("DejaVu Sans", "Bold", "TrueType", "WinAnsiEncoding", -1, 12);
  w.MoveTo(72, 72);
  w.ShowText("Wide words");
  TTempDir dir;
  const std::string path = Save(w, dir, "truetype.pdf");
  // Objects 6 widths, 7 descriptor, 8 font.
  auto widths = Tool({"/usr/bin/qpdf", "--show-object=6", path});
  // qpdf prints the widths array as "[" followed by 256 numbers, one per code from 0 to 255, each
  // compared with the metrics.
  std::istringstream in(widths.Out);
  std::string bracket;
  in >> bracket;
  EXPECT_EQ(bracket, "[");
  for (int code = 0; code < 256; ++code) {
    long v = -1;
    in >> v;
    EXPECT_EQ(v, m->Widths[static_cast<std::size_t>(code)]) << code;
  }
  auto descriptor = Tool({"/usr/bin/qpdf", "--show-object=7", path}).Out;
  // Each descriptor entry must appear as key, value and trailing space, so a value of 500 cannot
  // match 5000.
  for (auto [key, value] :
       std::initializer_list<std::pair<const char*, int32_t>>{{"/Ascent", m->Ascent},
                                                              {"/Descent", m->Descent},
                                                              {"/CapHeight", m->CapHeight},
                                                              {"/ItalicAngle", m->ItalicAngle},
                                                              {"/MaxWidth", m->MaxWidth},
                                                              {"/AvgWidth", m->AvgWidth},
                                                              {"/MissingWidth", m->MissingWidth},
                                                              {"/Flags", 32}})
    EXPECT_NE(descriptor.find(std::string(key) + " " + std::to_string(value) + " "),
              std::string::npos)
        << key << "\n"
        << descriptor;
  // Spaces are dropped from the family name, and the style follows a comma.
  EXPECT_NE(descriptor.find("/FontName /DejaVuSans,Bold"), std::string::npos) << descriptor;
  auto fonts = Tool({"/usr/bin/pdffonts", path}).Out;
  // pdffonts must show the face as TrueType with WinAnsi encoding and not embedded.
  EXPECT_TRUE(std::regex_search(fonts, std::regex(R"(DejaVuSans,Bold\s+TrueType\s+WinAnsi\s+no)")))
      << fonts;
  auto boxes = WordBoxes(path);
  ASSERT_EQ(boxes.size(), 2u);
  // Units are points by default, so the second word's right edge is 72 plus the whole string's
  // width.
  EXPECT_NEAR(boxes[1].XMax, 72 + w.StringWidth("Wide words"), 0.5);
}

// --- Lines, shapes and colours ---

TEST(PdfWriter, PathsAreStrokedLazilyAndColoursEmittedOnlyWhenTheyChange) {
  TPdfWriter w;
  Letter(w);
  // With 0x00BBGGRR, 0xFF0000 is blue; the repeated call changes nothing and writes nothing.
  w.SetStrokeColor(0xFF0000);  // blue
  w.SetStrokeColor(0xFF0000);
  w.MoveTo(10, 10);
  w.LineTo(20, 10);
  w.LineTo(20, 20);     // continues the path
  w.SetLineWidth(2.4);  // strokes it first
  w.LineTo(30, 20);     // a new path starts where the last ended
  w.MoveTo(40, 40);
  w.LineTo(50, 50);  // a jump strokes and starts again
  w.SetFillColor(0x00FF00);
  // DrawRect's first flag strokes and its second fills: both together give B, fill alone gives f.
  // The box's y is 792 - 100 - 20 = 672, its bottom edge.
  w.DrawRect(true, true, 100, 100, 50, 20);
  w.DrawRect(false, true, 100, 100, 50, 20);
  // A dash pattern is written each time it is set, the empty one as "[] 0 d".
  w.SetDash({2, 2}, 0);
  w.SetDash({}, 0);
  w.ClosePage();
  // Each stroked run ends in S before the width change or jump that broke it.
  EXPECT_EQ(Content(w),
            Lines({"0 0 1 RG", "10 782 m", "20 782 l", "20 772 l", "S", "2 w", "20 772 m",
                   "30 772 l", "S", "40 752 m", "50 742 l", "S", "0 1 0 rg", "100 672 50 20 re",
                   "B", "100 672 50 20 re", "f", "[2 2 ] 0 d", "[] 0 d"}));
  // The next page's stream starts afresh: the colour and the pen are given again.
  w.OpenPage();
  w.MoveTo(0, 0);
  w.LineTo(10, 0);
  w.ClosePage();
  // The width and stroke colour are written again ahead of the first path on the new page.
  EXPECT_EQ(Content(w), Lines({"2 w", "0 0 1 RG", "0 792 m", "10 792 l", "S"}));
  TTempDir dir;
  Save(w, dir, "lines.pdf");
}

TEST(PdfWriter, CircleIsFourQuartersCounterClockwiseFromThreeOClock) {
  TPdfWriter w;
  Letter(w);
  // First flag set and second clear means stroke only; the centre's y becomes 792 - 92 = 700.
  w.DrawCircle(true, false, 100, 92, 10);
  // Each quarter is one Bézier curve whose control points lie k from its ends along the tangents,
  // k being the radius times this factor, about 5.523 here.
  const double k = 10 * 0.5522847498307935;
  auto n = [](double v) { return pdf::FormatNumber(v); };
  // Starting at 3 o'clock, (110, 700), the first curve ends at the top, y 710, which is
  // counter-clockwise in PDF's upward y.
  EXPECT_EQ(Content(w), Lines({"0 0 0 RG", "110 700 m",
                               "110 " + n(700 + k) + " " + n(100 + k) + " 710 100 710 c",
                               n(100 - k) + " 710 90 " + n(700 + k) + " 90 700 c",
                               "90 " + n(700 - k) + " " + n(100 - k) + " 690 100 690 c",
                               n(100 + k) + " 690 110 " + n(700 - k) + " 110 700 c", "S"}));
}

TEST(PdfWriter, PieQuarterMatchesTheCircleQuarter) {
  TPdfWriter w;
  Letter(w);
  // Fill only. The wedge starts at the centre (200, 592), runs out to angle 0, follows one quarter
  // curve to angle 90, and h closes it back to the centre; 647.2285 is 592 + 100 * 0.5522847.
  w.DrawPie(false, true, 200, 200, 100, 0, 90);
  EXPECT_EQ(Content(w), Lines({"0 0 0 rg", "200 592 m", "300 592 l",
                               "300 647.2285 255.2285 692 200 692 c", "h", "f"}));
}

TEST(PdfWriter, PieSweeps) {
  // At most 90 degrees go into one curve, so 90.5 needs two and 360 needs four. Equal angles draw
  // nothing, not even the colour. An end below the start wraps through 0: 300 to 30 is 90 degrees,
  // and 270 to 0 is the quarter below 3 o'clock, ending at (300, 592).
  struct TCase {
    double Start, End;
    int Curves;            // Bézier segments
    const char* EndPoint;  // where the last one ends, or "" for nothing drawn
  } cases[] = {
      {0, 0, 0, ""},
      {45, 45, 0, ""},
      {0, 90, 1, "200 692 c"},
      {0, 90.5, 2, nullptr},
      {0, 360, 4, "300 592 c"},
      {300, 30, 1, nullptr},     // end below start: 90 degrees through 0
      {270, 0, 1, "300 592 c"},  // the quarter below 3 o'clock, not three quarters
      {10, 370, 4, nullptr},
  };
  for (const auto& c : cases) {
    TPdfWriter w;
    Letter(w);
    w.DrawPie(true, true, 200, 200, 100, c.Start, c.End);
    const std::string content = Content(w);
    EXPECT_EQ(CountOf(content, " c\r\n"), c.Curves) << c.Start << " " << c.End;
    if (c.Curves == 0) {
      EXPECT_EQ(content, "") << c.Start;
    }
    // nullptr and "" both skip the end point check.
    if (c.EndPoint && *c.EndPoint) {
      EXPECT_NE(content.find(std::string(c.EndPoint) + "\r\nh\r\n"), std::string::npos) << content;
    }
    // Each case saves its own file, so every sweep is also checked by the validators.
    TTempDir dir;
    Save(w, dir, "pie.pdf");
  }
}

TEST(PdfWriter, ArcBandRunsOutAndBack) {
  TPdfWriter w;
  Letter(w);
  // Outer arc from 0 to 90 degrees, then a line in to the inner radius at 90, (200, 642). The
  // inner arc runs back to 0 at (250, 592), then h closes the band. The inner controls are 50 *
  // 0.5522847 = 27.6142 off.
  w.DrawArcBand(false, true, 200, 200, 100, 50, 0, 90);
  // Equal angles draw nothing, so this second band adds no bytes.
  w.DrawArcBand(false, true, 200, 200, 100, 50, 30, 30);
  EXPECT_EQ(Content(w), Lines({"0 0 0 rg", "300 592 m", "300 647.2285 255.2285 692 200 692 c",
                               "200 642 l", "227.6142 642 250 619.6142 250 592 c", "h", "f"}));
  TTempDir dir;
  Save(w, dir, "band.pdf");
}

TEST(PdfWriter, CurveStartingOverAPendingPathFinishesItFirst) {
  TPdfWriter w;
  Letter(w);
  // The pending line is stroked before the curve; n then ends any path, and the curve starts its
  // own with m and is stroked.
  w.MoveTo(0, 0);
  w.LineTo(10, 0);
  // The four points are start, two controls and end, with y flipped: 1 becomes 791.
  w.DrawCurve({{0, 0}, {1, 1}, {2, 1}, {3, 0}});
  EXPECT_EQ(Content(w), Lines({"0 0 0 RG", "0 792 m", "10 792 l", "S", "n", "0 792 m",
                               "1 791 2 791 3 792 c", "S"}));
  TTempDir dir;
  Save(w, dir, "curve.pdf");
}

// --- Images ---

struct TJpegFixture {
  // Owns the folder; the images and their PNM sources live there as long as the fixture does.
  TTempDir Dir;
  std::string Make(const std::string& name, int width, int height, int channels) {
    // A gradient of (13x + 7y + 50c) mod 256 per sample gives cjpeg varied content; the PNM is
    // written beside the JPEG, under the name plus .pnm.
    const std::string pnm =
        Dir.Write(name + ".pnm", MakePnm(width, height, channels, [&](int x, int y) {
                    std::vector<uint8_t> v;
                    for (int c = 0; c < channels; ++c)
                      v.push_back(static_cast<uint8_t>((x * 13 + y * 7 + c * 50) & 0xFF));
                    return v;
                  }));
    const std::string jpg = Dir.File(name);
    // Quality 85; the JPEG's path is returned for PlaceImage.
    auto r = Tool({"/usr/bin/cjpeg", "-quality", "85", "-outfile", jpg, pnm});
    EXPECT_EQ(r.Code, 0) << r.Err;
    return jpg;
  }
};

struct TListedImage {
  int Page, Width, Height, Comp, Object;
  std::string Color, Encoding;
};

std::vector<TListedImage> ListImages(const std::string& path) {
  auto r = Tool({"/usr/bin/pdfimages", "-list", path});
  EXPECT_EQ(r.Code, 0) << r.Err;
  std::vector<TListedImage> out;
  std::istringstream in(r.Out);
  std::string line;
  // The first two lines of pdfimages -list are the column titles and a rule.
  std::getline(in, line);
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream f(line);
    TListedImage i;
    std::string num, type, bpc, interp;
    // Columns in order: page, image number, type, width, height, colour, components, bits per
    // component, encoding, interpolate, object number. Unneeded ones are read into throwaway
    // strings.
    f >> i.Page >> num >> type >> i.Width >> i.Height >> i.Color >> i.Comp >> bpc >> i.Encoding >>
        interp >> i.Object;
    out.push_back(i);
  }
  return out;
}

TEST(PdfWriter, JpegFilesAreStoredOnceWithTheirSizeAndColour) {
  TJpegFixture fx;
  const std::string grey = fx.Make("grey.jpg", 37, 21, 1);
  // The upper-case .JPEG extension must still be taken as JPEG.
  const std::string rgb = fx.Make("rgb.JPEG", 16, 48, 3);
  // djpeg is the reference for size and colour.
  auto djpegGrey = ParsePnm(Tool({"/usr/bin/djpeg", grey}).Out);
  auto djpegRgb = ParsePnm(Tool({"/usr/bin/djpeg", rgb}).Out);
  TPdfWriter w;
  Letter(w);
  w.PlaceImage(grey, 10, 10, 100, 50);
  w.PlaceImage(rgb, 200, 10, 0, 0);
  // grey is used three times on page 1 and once on page 2 under a path holding "/./". All four
  // uses must share one object, so that path counts as the same file.
  w.PlaceImage(grey, 10, 300, 37, 21);
  w.ClosePage();
  w.OpenPage();
  w.PlaceImage(fx.Dir.Path() + "/./grey.jpg", 10, 10, 100, 50);
  const std::string path = Save(w, fx.Dir, "jpeg.pdf");
  auto images = ListImages(path);
  ASSERT_EQ(images.size(), 4u);
  EXPECT_EQ(images[0].Object, images[2].Object);
  EXPECT_EQ(images[0].Object, images[3].Object);
  EXPECT_NE(images[0].Object, images[1].Object);
  EXPECT_EQ(images[0].Width, djpegGrey.Width);
  EXPECT_EQ(images[0].Height, djpegGrey.Height);
  EXPECT_EQ(images[0].Color, "gray");
  EXPECT_EQ(images[1].Width, djpegRgb.Width);
  EXPECT_EQ(images[1].Height, djpegRgb.Height);
  EXPECT_EQ(images[1].Color, "rgb");
  EXPECT_EQ(images[1].Encoding, "jpeg");
  EXPECT_EQ(djpegGrey.Channels, 1);
  EXPECT_EQ(djpegRgb.Channels, 3);
  // The bytes go in unchanged.
  EXPECT_NE(Written(w).find(fx.Dir.Read("rgb.JPEG")), std::string::npos);
  // A non-positive size takes the pixels as points.
  const std::string content = Written(w);
  // Size 0 by 0 takes the 16 by 48 pixels as points, so the image's bottom is 792 - 10 - 48 = 734.
  // q and Q confine the matrix to this image, and rgb, the second image, is Im1.
  EXPECT_NE(content.find("q\r\n16 0 0 48 200 734 cm\r\n/Im1 Do\r\nQ\r\n"), std::string::npos);
}

TEST(PdfWriter, SameFileNameInTwoFoldersIsTwoImages) {
  TJpegFixture fx;
  // Paths with subfolders: the same base name in two folders must not be merged.
  const std::string a = fx.Make("a/pic.jpg", 8, 8, 1);
  const std::string b = fx.Make("b/pic.jpg", 9, 9, 3);
  TPdfWriter w;
  Letter(w);
  w.PlaceImage(a, 10, 10, 10, 10);
  w.PlaceImage(b, 30, 10, 10, 10);
  auto images = ListImages(Save(w, fx.Dir, "two.pdf"));
  ASSERT_EQ(images.size(), 2u);
  EXPECT_NE(images[0].Object, images[1].Object);
  EXPECT_EQ(images[1].Width, 9);
}

TEST(PdfWriter, CmykJpegIsDeviceCmykWithAdobesInvertedDecode) {
  // Adobe's convention: stored values are 255 - ink. Pure magenta ink.
  const int w = 16, h = 16;
  std::vector<uint8_t> pixels;
  // Stored 255, 0, 255, 255 means no cyan, full magenta, no yellow and no black.
  for (int i = 0; i < w * h; ++i) pixels.insert(pixels.end(), {255, 0, 255, 255});
  // Four components at quality 95; InspectJpeg confirms the encoder wrote four components and the
  // Adobe marker.
  const std::string jpeg = pdf::EncodeJpeg(pixels.data(), w, h, 4, 95);
  const auto info = pdf::InspectJpeg(jpeg, "cmyk");
  EXPECT_EQ(info.Components, 4);
  EXPECT_TRUE(info.AdobeMarker);
  TTempDir dir;
  const std::string file = dir.Write("cmyk.jpg", jpeg);
  TPdfWriter writer;
  Letter(writer);
  writer.PlaceImage(file, 100, 100, 200, 200);
  const std::string path = Save(writer, dir, "cmyk.pdf");
  // DeviceCMYK with a decode array mapping each component from 1 to 0 undoes the inverted storage.
  EXPECT_NE(Written(writer).find("/ColorSpace /DeviceCMYK \r\n/Decode [1 0 1 0 1 0 1 0 ] \r\n"),
            std::string::npos);
  auto images = ListImages(path);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].Color, "cmyk");
  auto page = Render(path, dir);
  // The image covers 100 to 300 each way, so (200, 200) lies inside it; magenta renders with high
  // red, low green and fairly high blue.
  auto px = PixelAt(page, 200, 200);
  EXPECT_GT(px[0], 180);
  EXPECT_LT(px[1], 80);
  EXPECT_GT(px[2], 100);
}

std::string Bmp(int width, int height, int bits, const std::vector<std::array<uint8_t, 3>>& palette,
                const std::function<uint32_t(int, int)>& pixel, bool topDown = false) {
  // Rows pad to a multiple of four bytes: 16 pixels at 24 bits take 48 bytes, at 4 bits (64 + 31)
  // / 32 * 4 = 8, at 1 bit 4.
  const std::size_t stride =
      (static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 31) / 32 * 4;
  // Pixels follow the 14-byte file header, the 40-byte info header and four bytes per palette
  // entry.
  const std::size_t offset = 14 + 40 + palette.size() * 4;
  std::string s(offset + stride * static_cast<std::size_t>(height), '\0');
  // Writes v little-endian in the given number of bytes.
  auto put = [&](std::size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
      s[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
  };
  s[0] = 'B';
  s[1] = 'M';
  // Total size goes at 2, pixel offset at 10, header size at 14, width at 18, height at 22, planes
  // at 26, bits at 28 and colours used at 46. The compression field at 30 stays 0.
  put(2, static_cast<uint32_t>(s.size()), 4);
  put(10, static_cast<uint32_t>(offset), 4);
  put(14, 40, 4);
  put(18, static_cast<uint32_t>(width), 4);
  // A negative height marks rows stored top row first.
  put(22, static_cast<uint32_t>(topDown ? -height : height), 4);
  put(26, 1, 2);
  put(28, static_cast<uint32_t>(bits), 2);
  put(46, static_cast<uint32_t>(palette.size()), 4);
  for (std::size_t i = 0; i < palette.size(); ++i) {
    // Palette entries are stored as blue, green, red and a zero byte, while the argument gives
    // red, green, blue.
    s[54 + i * 4] = static_cast<char>(palette[i][2]);
    s[54 + i * 4 + 1] = static_cast<char>(palette[i][1]);
    s[54 + i * 4 + 2] = static_cast<char>(palette[i][0]);
  }
  for (int y = 0; y < height; ++y) {
    // Bottom-up files store the last row first, so row y lands at slot height - 1 - y.
    const std::size_t row =
        offset + stride * static_cast<std::size_t>(topDown ? y : height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const uint32_t v = pixel(x, y);
      if (bits == 24) {
        put(row + static_cast<std::size_t>(x) * 3, v, 3);  // 0xRRGGBB: blue first
      } else {
        // Smaller depths pack pixels from the high bits: at 4 bits, x = 0 shifts by 4 and x = 1 by
        // 0; at 1 bit, x = 3 shifts by 8 - 1 - 3 = 4. Bytes start zeroed, so OR-ing is enough.
        const auto bit = static_cast<std::size_t>(x * bits);
        const auto shift = static_cast<unsigned>(8 - bits - static_cast<int>(bit % 8));
        s[row + bit / 8] =
            static_cast<char>(static_cast<unsigned char>(s[row + bit / 8]) | (v << shift));
      }
    }
  }
  return s;
}

TEST(PdfWriter, BitmapsBecomeJpegsTheRightWayUp) {
  TTempDir dir;
  // Top half red, bottom half blue (0xRRGGBB here).
  auto halves = [](int, int y) { return y < 16 ? 0xFF0000u : 0x0000FFu; };
  // Each case gives a file name, its bytes, the colour space pdfimages must report, and the
  // rendered colours of the top and bottom halves.
  struct TCase {
    std::string Name;
    std::string Bytes;
    const char* Color;
    std::vector<int> Top, Bottom;  // rendered colour, roughly
  } cases[] = {
      {"rgb24.bmp", Bmp(16, 32, 24, {}, halves), "rgb", {255, 0, 0}, {0, 0, 255}},
      {"topdown.BMP", Bmp(16, 32, 24, {}, halves, true), "rgb", {255, 0, 0}, {0, 0, 255}},
      {"pal8.bmp",
       Bmp(16, 32, 8, {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}},
           [](int, int y) { return y < 16 ? 1u : 2u; }),
       "rgb",
       {255, 0, 0},
       {0, 0, 255}},
      {"grey4.bmp",
       Bmp(16, 32, 4, {{0, 0, 0}, {255, 255, 255}}, [](int, int y) { return y < 16 ? 1u : 0u; }),
       "gray",
       {255, 255, 255},
       {0, 0, 0}},
      {"mono1.bmp",
       Bmp(16, 32, 1, {{0, 0, 0}, {255, 255, 255}}, [](int, int y) { return y < 16 ? 0u : 1u; }),
       "gray",
       {0, 0, 0},
       {255, 255, 255}},
  };
  for (const auto& c : cases) {
    const std::string file = dir.Write(c.Name, c.Bytes);
    TPdfWriter w;
    Letter(w);
    // Placed at (100, 100) at 100 by 200 points, so the top half covers y 100 to 200 and the
    // bottom 200 to 300. Samples at 150 and 250 fall in each, and the 40-level margin allows for
    // JPEG loss.
    w.PlaceImage(file, 100, 100, 100, 200);
    const std::string path = Save(w, dir, c.Name + ".pdf");
    auto images = ListImages(path);
    ASSERT_EQ(images.size(), 1u) << c.Name;
    EXPECT_EQ(images[0].Width, 16) << c.Name;
    EXPECT_EQ(images[0].Height, 32) << c.Name;
    EXPECT_EQ(images[0].Color, c.Color) << c.Name;
    auto page = Render(path, dir);
    auto top = PixelAt(page, 150, 150);
    auto bottom = PixelAt(page, 150, 250);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(top[i], c.Top[i], 40) << c.Name << " top " << i;
      EXPECT_NEAR(bottom[i], c.Bottom[i], 40) << c.Name << " bottom " << i;
    }
  }
}

TEST(PdfWriter, UnreadableImagesRaiseErrorsNamingTheFile) {
  TTempDir dir;
  struct TCase {
    std::string Name, Bytes;
  } cases[] = {
      {"missing.jpg", ""},
      {"text.jpg", "not a jpeg at all"},
      {"short.bmp", "BM\x10"},
      {"rle.bmp",
       [] {
         std::string b = Bmp(4, 4, 8, {{0, 0, 0}}, [](int, int) { return 0u; });
         b[30] = 1;  // BI_RLE8
         return b;
       }()},
      {"cut.bmp", Bmp(64, 64, 24, {}, [](int, int) { return 0u; }).substr(0, 200)},
  };
  for (const auto& c : cases) {
    const std::string path = c.Bytes.empty() ? dir.File(c.Name) : dir.Write(c.Name, c.Bytes);
    TPdfWriter w;
    Letter(w);
    try {
      w.PlaceImage(path, 0, 0, 10, 10);
      ADD_FAILURE() << c.Name;
    } catch (const EPdfWriter& e) {
      // The message must contain the full path as given.
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    // Nothing half-made is left: the page still closes into a valid file.
    EXPECT_EQ(Written(w).find("/XObject"), std::string::npos);
    Save(w, dir, "after-error.pdf");
  }
}

// Numbers are formatted without the general formatter where the rounding is
// beyond doubt; both ways must give the same digits, halves included.
TEST(PdfNumbers, QuickFormattingGivesTheDigitsOfExactRounding) {
  // to_chars with fixed precision 4 rounds the exact binary value. Trailing zeros and a bare point
  // are trimmed only when a point is present, and -0 becomes 0: -0.00001 gives "-0.0000", then
  // "-0", then "0".
  auto reference = [](double value) {
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 4);
    std::string s(buf, r.ptr);
    if (s.find('.') != std::string::npos) {
      while (s.back() == '0') s.pop_back();
      if (s.back() == '.') s.pop_back();
    }
    return s == "-0" ? std::string("0") : s;
  };
  // Fixed seed, so a failure repeats; hexfloat prints the exact value that failed.
  std::mt19937_64 rng(99);
  std::uniform_real_distribution<double> wide(-20000.0, 20000.0);
  for (int i = 0; i < 200000; ++i) {
    double value = wide(rng);
    if (i % 4 == 1) value = std::round(value * 10000.0) / 10000.0;          // exact 4 places
    if (i % 4 == 2) value = (std::round(value * 10000.0) + 0.5) / 10000.0;  // near halves
    if (i % 4 == 3)
      value = static_cast<double>(static_cast<int64_t>(value)) / 72.0;  // units to points
    ASSERT_EQ(pdf::FormatNumber(value), reference(value)) << std::hexfloat << value;
  }
  // Edge values: zeros of both signs, four-decimal halves, tiny values, a large value with a
  // fraction of .5, and 1e20.
  for (double value : {0.0, -0.0, 0.00005, -0.00005, 0.00015, 1e-9, -1e-9, 123456789.5, 1e20}) {
    EXPECT_EQ(pdf::FormatNumber(value), reference(value)) << value;
  }
}

}  // namespace

namespace {

// Appending writes what the returning forms give, after what is already there.
TEST(PdfNumbers, AppendedNumbersAndEscapesFollowWhatIsThere) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> wide(-5000.0, 5000.0);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int i = 0; i < 2000; ++i) {
    // Even steps use whole numbers over 255, the kind of value colour components produce; odd
    // steps use any value.
    const double value = i % 2 ? wide(rng) : std::round(wide(rng)) / 255.0;
    // The output already holds text, so appending must keep it and add after it.
    std::string out = "x ";
    pdf::AppendNumber(out, value);
    ASSERT_EQ(out, "x " + pdf::FormatNumber(value)) << value;

    // Texts up to a few words long, from rich in the bytes to escape to free of them
    // (whole runs of eight are tested at once).
    std::string text(static_cast<std::size_t>(i % 41), ' ');
    // rare runs from 1 to 64. A byte is a parenthesis, backslash or carriage return when a draw
    // falls under 256 / rare: at 1 every byte is one, at 64 about one in 64. Lengths run from 0 to
    // 40.
    const int rare = 1 + i % 64;
    for (char& c : text) {
      const int b = byte(rng);
      c = b < 256 / rare ? "()\\\r"[b % 4] : static_cast<char>(byte(rng));
    }
    // Reference escaping puts a backslash before parentheses and backslash, writes CR as backslash
    // r, and keeps every other byte. Only the opening parenthesis is added, never a closing one.
    std::string expected = "(";
    for (char c : text) {
      if (c == '(' || c == ')' || c == '\\') expected += '\\';
      expected += c == '\r' ? std::string("\\r") : std::string(1, c);
    }
    std::string escaped = "(";
    pdf::TPdfString::AppendEscaped(escaped, text);
    ASSERT_EQ(escaped, expected);
    // Escape returns the same bytes without the opening parenthesis.
    ASSERT_EQ(pdf::TPdfString::Escape(text), expected.substr(1));
  }
}

// Every colour component is written as its share of 255, as any other number.
TEST(PdfWriter, ColourComponentsAreTheirShareOf255) {
  TPdfWriter w;
  Letter(w);
  std::string expected;
  for (int32_t v = 0; v < 256; ++v) {
    // Red in the low byte runs 0 to 255, green the reverse, and blue is v * 7 mod 256. Red changes
    // at every step, so both colours are written each time. At v = 51 the components are 0.2, 0.8
    // and 101 / 255, written 0.3961.
    const int32_t color = v | (255 - v) << 8 | (v * 7 % 256) << 16;
    w.SetFillColor(color);
    w.SetStrokeColor(color);
    const std::string rgb = pdf::FormatNumber(v / 255.0) + ' ' +
                            pdf::FormatNumber((255 - v) / 255.0) + ' ' +
                            pdf::FormatNumber((v * 7 % 256) / 255.0);
    expected += rgb + " rg" + std::string(CRLF) + rgb + " RG" + std::string(CRLF);
  }
  // With no text or paths, the colour operators alone make up the stream, fill before stroke as
  // they were set.
  EXPECT_EQ(Content(w), expected);
}

// Reselecting the face in use is a shortcut; it must act as a full selection.
TEST(PdfWriter, FontReselectionSetsSizeAndColourAndSwitchesBack) {
  TPdfWriter w;
  Letter(w);
  // Each step selects a face, moves and shows one letter, so every selection is put to use.
  auto font = [&](std::string_view name, std::string_view style, int32_t color, double size) {
    w.SetPdfFont(name, style, "Type1", "WinAnsiEncoding", color, size);
    w.MoveTo(10, 10);
    w.ShowText("a");
  };
  font("Helvetica", "", 0, 10);
  font("Helvetica", "", 0, 10);     // nothing new
  // 0xFF is red in 0x00BBGGRR.
  font("Helvetica", "", 0xFF, 12);  // new size and colour
  font("Helvetica", "Bold", 0xFF, 12);
  font("Helvetica", "", -1, 12);  // back, colour kept
  font("Times", "Bold", -1, 12);
  font("Times", "Italic", -1, 12);  // same name, other style
  // Text positions aside, the stream says exactly this.
  auto withoutMoves = [](const std::string& content) {
    std::string kept;
    std::istringstream lines(content);
    for (std::string line; std::getline(lines, line);)
      if (line.find(" Td") == std::string::npos) kept += line + '\n';
    return kept;
  };
  auto lf = [](std::initializer_list<std::string_view> lines) {
    std::string s;
    for (auto l : lines) s += std::string(l) + "\r\n";
    return s;
  };
  // Colour 0 is black, written before BT, and the repeat writes only its Tj. The size and red
  // change give rg and Tf, and Bold is a new face, F1. Going back to plain Helvetica reuses F0
  // and, with -1, writes no colour. The two Times styles are two faces.
  EXPECT_EQ(withoutMoves(Content(w)),
            lf({"0 0 0 rg", "BT", "/F0 10 Tf", "(a) Tj", "(a) Tj", "1 0 0 rg", "/F0 12 Tf",
                "(a) Tj", "/F1 12 Tf", "(a) Tj", "/F0 12 Tf", "(a) Tj", "/F2 12 Tf", "(a) Tj",
                "/F3 12 Tf", "(a) Tj", "ET"}));
  w.OpenPage();  // a new stream names the font again
  font("Times", "Italic", -1, 12);
  // In the new stream the font and the kept red are both written again before the text.
  EXPECT_EQ(withoutMoves(Content(w)), lf({"BT", "/F3 12 Tf", "1 0 0 rg", "(a) Tj", "ET"}));
  // Four faces over two pages still make four font objects.
  EXPECT_EQ(CountOf(Written(w), "/Type /Font "), 4);
}

}  // namespace

namespace {

// Names, cross-reference lines and whole files against the format written out
// by hand: every byte of a name, offsets of any width, a file after other bytes.
TEST(PdfObjects, NamesXRefLinesAndFilesMatchTheirPlainForms) {
  for (int b = 1; b < 256; ++b) {
    const char c = static_cast<char>(b);
    // Plain bytes are printable ASCII other than the delimiters and #. Every other byte, including
    // space and those above 0x7E, becomes # plus two upper-case hex digits: byte 32 gives /a#20.
    const bool plain =
        b > 0x20 && b < 0x7F && std::string_view("()<>[]{}/%#").find(c) == std::string_view::npos;
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02X", b);
    EXPECT_EQ(pdf::TPdfName(std::string("a") + c).ToString(),
              "/a" + (plain ? std::string(1, c) : std::string(hex)) + " ")
        << b;
  }
  // The last offset has 11 digits; %010zu pads to at least ten and never truncates, so the entry
  // widens rather than losing digits.
  for (const std::size_t offset :
       {std::size_t{0}, std::size_t{7}, std::size_t{1234567890}, std::size_t{98765432109}}) {
    char line[64];
    std::snprintf(line, sizeof line, "%010zu %05d n\r\n", offset, 65535);
    EXPECT_EQ(pdf::TInUseXRefEntry(offset, 65535).ToString(), line);
  }
  TPdfWriter w;
  Letter(w);
  w.SetPdfFont("Helvetica", "", "Type1", "WinAnsiEncoding", 0, 12);
  w.ShowText("x");
  w.CloseDocument();
  std::string out = "before";
  // Write appends the file after what the string already holds.
  w.File().Write(out);
  EXPECT_EQ(out, "before" + Written(w));
}

}  // namespace

namespace {

// Positions are rounded without the library; the double must be the library's.
TEST(PdfNumbers, RoundingToTenThousandthsIsStdRoundToTheBit) {
  auto same = [](double value) {
    // The reference rounds half away from zero on the scaled value. memcmp compares bits, so even
    // the sign of a zero result must match: -0.000049999 scales to -0.49999, rounds to -0, and
    // stays -0 after the division.
    const double expected = std::round(value * 10000.0) / 10000.0;
    const double actual = pdf::RoundToTenThousandths(value);
    // NaN never compares equal bit for bit across payloads, so any NaN from both sides counts as a
    // match.
    return std::memcmp(&expected, &actual, sizeof actual) == 0 ||
           (std::isnan(expected) && std::isnan(actual));
  };
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> wide(-2000.0, 2000.0);
  for (int i = 0; i < 200000; ++i) {
    double value = wide(rng);
    if (i % 4 == 1) value = (std::round(value * 10000.0) + 0.5) / 10000.0;  // halves
    // Values within 0.0002 of zero, nudged one step toward zero.
    if (i % 4 == 2) value = std::nextafter(value / 1e7, 0.0);               // near zero
    // Whole numbers divided and multiplied by 72, which need not come back exact.
    if (i % 4 == 3) value = static_cast<double>(static_cast<int64_t>(value)) / 72.0 * 72.0;
    ASSERT_TRUE(same(value)) << std::hexfloat << value;
  }
  // Large magnitudes, infinities and NaN must come out exactly as std::round treats them.
  for (double value : {0.0, -0.0, 0.00005, -0.00005, 0.000049999, -0.000049999, 4.5e11, -4.5e11,
                       4.5e12, 1e300, -1e300, HUGE_VAL, -HUGE_VAL, std::nan("")})
    EXPECT_TRUE(same(value)) << value;
}

}  // namespace

namespace {

// A page is written from its fields; it must read as the dictionary of entry
// objects it stands for, before and after its content stream is set.
TEST(PdfObjects, PageFieldsWriteAsTheirDictionary) {
  using namespace pdf;
  // Parent, resources and contents appear only through references, so only their numbers reach the
  // output.
  TIndirectObject parent(1);
  TIndirectObject resources(4);
  TIndirectObject contents(12345, nullptr, 2);
  // The cases include a rotation of 90, a negative rotation and an empty box; each is written as
  // given.
  for (const auto& [width, height, rotate] :
       {std::array<int32_t, 3>{612, 792, 0}, {842, 595, 90}, {0, 0, -270}}) {
    for (const bool withContents : {false, true}) {
      // Without SetContents the page has no /Contents or /Length; after it, both follow /Resources
      // in that order, and the page must match the dictionary byte for byte either way.
      TPdfPage page(77, &parent, width, height, rotate, &resources);
      TPdfDictionaryObject dict(77);
      auto& d = dict.Dict();
      d.Add("Parent", std::make_unique<TIndirectObjectRef>(&parent));
      d.Add("Type", std::make_unique<TPdfName>("Page"));
      d.Add("MediaBox", std::make_unique<TRectangle>(0, 0, width, height));
      d.Add("CropBox", std::make_unique<TRectangle>(0, 0, width, height));
      d.Add("Rotate", std::make_unique<TPdfInteger>(rotate));
      d.Add("Resources", std::make_unique<TIndirectObjectRef>(&resources));
      if (withContents) {
        page.SetContents(&contents, 2048);
        d.Add("Contents", std::make_unique<TIndirectObjectRef>(&contents));
        d.Add("Length", std::make_unique<TPdfInteger>(2048));
      }
      EXPECT_EQ(page.ToString(), dict.ToString()) << width << " " << withContents;
    }
  }
}

}  // namespace
