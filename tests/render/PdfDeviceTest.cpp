// The PDF device's choices (fonts, paper, metrics, abort) and the recording
// device that must make exactly the same ones: layout on the recorder, with
// the PDF writer's own measure as the reference.

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "render/OpsDump.h"
#include "render/Pdf.h"
#include "render/RecordDevice.h"
#include "render/pdf/PdfWriter.h"
#include "support/TempDir.h"

namespace {

using render::TFontSpec;
using render::TPdf;
using render::TRecordDevice;

TFontSpec Font(const char* name, int32_t size, const char* style = "", uint8_t charset = 0) {
  TFontSpec spec;
  spec.Name = name;
  spec.Size = size;
  spec.Style = style;
  spec.Charset = charset;
  return spec;
}

TEST(PdfFontChoice, FacesStylesAndEncodings) {
  const struct {
    TFontSpec Spec;
    const char* Face;
    const char* Style;
    const char* Subtype;
    const char* Encoding;
  } rows[] = {
      {Font("Times New Roman", 12), "Times-Roman", "", "Type1", "WinAnsiEncoding"},
      {Font("Times New Roman", 12, "BI"), "Times", "BoldItalic", "Type1", "WinAnsiEncoding"},
      {Font("Times New Roman", 12, "IU"), "Times", "Italic", "Type1", "WinAnsiEncoding"},
      {Font("Arial", 10, "I"), "Helvetica", "Oblique", "Type1", "WinAnsiEncoding"},
      {Font("Arial", 10, "IB"), "Helvetica", "BoldOblique", "Type1", "WinAnsiEncoding"},
      {Font("Helvetica", 10, "B"), "Helvetica", "Bold", "Type1", "WinAnsiEncoding"},
      {Font("Courier New", 9, "I"), "Courier", "Oblique", "Type1", "WinAnsiEncoding"},
      {Font("Courier", 9, "U"), "Courier", "", "Type1", "WinAnsiEncoding"},
      {Font("Arial", 10, "", 238), "Arial", "", "TrueType", "WinAnsiEncoding"},
      {Font("Arial", 10, "B", 238), "Arial", "Bold", "TrueType", "WinAnsiEncoding"},
      {Font("DejaVu Sans", 10, "I"), "DejaVu Sans", "Italic", "TrueType", "WinAnsiEncoding"},
      {Font("Wingdings", 14, "B"), "ZapfDingbats", "", "Type1", "StandardEncoding"},
      {Font("Wingdings", 14, "", 2), "ZapfDingbats", "", "Type1", "StandardEncoding"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.Spec.Name.str()) + "/" + row.Spec.Style.str());
    const render::TPdfFontChoice choice = render::ChoosePdfFont(row.Spec);
    EXPECT_EQ(choice.Face, row.Face);
    EXPECT_EQ(choice.StyleWords, row.Style);
    EXPECT_EQ(choice.Subtype, row.Subtype);
    EXPECT_EQ(choice.Encoding, row.Encoding);
    EXPECT_NO_THROW(render::MetricsOf(choice));
  }
}

// Both devices start as the PDF device does and size their pages alike.
TEST(PdfDevice, PaperAndStateAreTheSameOnBothDevices) {
  TPdf pdf;
  TRecordDevice recorder;
  // Both devices are driven through the shared base, so the recorder's starting state and paper
  // sizes must come from the same code paths as the PDF device's.
  for (render::TPdfDeviceBase* device : {static_cast<render::TPdfDeviceBase*>(&pdf),
                                         static_cast<render::TPdfDeviceBase*>(&recorder)}) {
    EXPECT_TRUE(device->IsPdf);
    EXPECT_TRUE(device->UsesZapfDingbats);
    EXPECT_TRUE(device->ColorOutput);
    EXPECT_EQ(device->ShadeColor, 0xC0C0C0u);
    // Orientation 1 swaps width and height. LongPage is set only for paper 1 in portrait.
    const struct {
      uint8_t Paper, Orientation;
      int32_t Width, Height;
      bool Long;
    } rows[] = {{0, 0, 8500, 10750, false},
                {0, 1, 10750, 8500, false},
                {1, 0, 8250, 11444, true},
                {1, 1, 11444, 8250, false}};
    for (const auto& row : rows) {
      device->SetPaperSize(row.Paper);
      device->SetOrientation(row.Orientation);
      EXPECT_EQ(device->PageWidth, row.Width);
      EXPECT_EQ(device->PageHeight, row.Height);
      EXPECT_EQ(device->LongPage, row.Long);
    }
  }
}

// The device's text width is the writer's own measure of the same text.
TEST(PdfDevice, TextWidthAndLineHeightFollowTheWritersMetrics) {
  std::mt19937 rng(11);
  pdf::TPdfWriter writer;
  // With the writer in inches, StringWidth and FontHeight are inches; times 1000 and rounded with
  // Rnd they are compared in the device's own units.
  writer.SetUnits(pdf::kInches);
  writer.OpenDocument(pdf::TPageStyle::Paper(0, 0));
  TRecordDevice device;
  for (const TFontSpec& spec :
       {Font("Arial", 11), Font("Times New Roman", 13, "BI"), Font("Courier New", 8, "I"),
        Font("DejaVu Sans", 10), Font("Arial", 9, "B", 238), Font("Wingdings", 12)}) {
    // The device and the writer get the same choice and point size, so any difference lies in the
    // device's own metrics.
    device.SetFont(0, spec);
    const render::TPdfFontChoice choice = render::ChoosePdfFont(spec);
    writer.SetPdfFont(choice.Face, choice.StyleWords, choice.Subtype, choice.Encoding, -1,
                      spec.Size);
    // Line height is the point size times 1.12, rounded before conversion; 11 points gives
    // Rnd(12.32).
    EXPECT_EQ(device.LineHeight, device.PointsToUnits(render::Rnd(spec.Size * 1.12)));
    EXPECT_EQ(device.TextHeight("x"), render::Rnd(writer.FontHeight() * 1000));
    for (int round = 0; round < 50; ++round) {
      std::string text;
      const int length = std::uniform_int_distribution<int>(0, 40)(rng);
      for (int i = 0; i < length; ++i) {
        // Bytes 32..255 include the high single-byte characters, whose widths come from the chosen
        // encoding.
        text += static_cast<char>(std::uniform_int_distribution<int>(32, 255)(rng));
      }
      ASSERT_EQ(device.TextWidth(text), render::Rnd(writer.StringWidth(text) * 1000)) << text;
    }
  }
}

// Parses each recorded line back into an op, so the checks read fields instead of text; a
// malformed line throws EOpsFormat here.
std::vector<render::TOp> Ops(const TRecordDevice& device) {
  std::vector<render::TOp> ops;
  for (const std::string& line : device.Lines()) ops.push_back(render::ParseOpLine(line));
  return ops;
}

// Random paragraphs laid out on the recorder with real metrics: the words come
// back in order, no line passes the right margin unless a word alone is wider
// than the column (or a lone ":" stayed), and with a page-break callback every
// word lies above BreakY - 2 line heights.
TEST(PdfDevice, RandomParagraphsOnTheRecorderKeepOrderMarginsAndBreaks) {
  std::mt19937 rng(20261213);
  const std::vector<std::string> vocabulary = {"a",
                                               "report",
                                               "describes",
                                               "the",
                                               "respondent's",
                                               "style.",
                                               "Dr.",
                                               "Is",
                                               "it?",
                                               ":",
                                               "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
                                               "\xE9t\xE9",
                                               "(brackets)",
                                               "x\\y",
                                               "\x80",
                                               "\x95"};
  // Counts page-break callbacks across all rounds for the final check.
  int breaks = 0;
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE(round);
    // A fresh directory each round keeps the dumps of different rounds apart.
    testsupport::TTempDir dir;
    TRecordDevice device;
    device.OutputDir = dir.Path() + "/";
    ASSERT_TRUE(device.BeginDoc(true, 100, false, " ", 0));
    device.SetFont(2, Font(round % 2 ? "Times New Roman" : "Arial", 8 + round % 7));
    device.StartPage();
    std::vector<std::string> words;
    std::string text;
    const int count = std::uniform_int_distribution<int>(1, 120)(rng);
    for (int i = 0; i < count; ++i) {
      // The vocabulary holds a word wider than many columns, a lone colon, abbreviations, a
      // question, high single bytes, a backslash and brackets, so both wrapping rules and escaping
      // in the dump are exercised.
      words.push_back(vocabulary[rng() % vocabulary.size()]);
      text += words.back() + " ";
    }
    const int32_t left = std::uniform_int_distribution<int32_t>(500, 3000)(rng);
    const int32_t right = left + std::uniform_int_distribution<int32_t>(800, 5000)(rng);
    const bool bullets = round % 3 == 0;
    // BreakY only matters to the bullet paragraph, the only one given a callback.
    device.BreakY = 6000;
    if (bullets) {
      // The callback ends the page, opens a new one and puts the pen back at left on the top
      // margin, counting each break.
      device.WriteBulletParagraph(
          -200, "\x95", 0, left, text.c_str(), right, 1,
          [&] {
            ++breaks;
            device.EndPage();
            device.StartPage();
            device.GotoXY(left, device.TopMargin);
          },
          0);
    } else {
      device.WriteParagraph(0, "", left, text.c_str(), right, 1);
    }
    device.EndPage();
    device.EndDoc();

    std::vector<std::string> seen;
    for (const render::TOp& op : Ops(device)) {
      if (!op.Has("op") || op.Text("op") != "text") continue;
      const std::string line = op.Text("text");
      if (bullets && line == "\xE2\x80\xA2") continue;  // the bullet, in UTF-8
      std::vector<std::string> lineWords;
      size_t start = 0;
      // Splits on single spaces and skips empty pieces, so runs of spaces add no words.
      while (start < line.size()) {
        size_t end = line.find(' ', start);
        if (end == std::string::npos) end = line.size();
        if (end > start) lineWords.push_back(line.substr(start, end - start));
        start = end + 1;
      }
      for (const std::string& w : lineWords) seen.push_back(w);
      // Measured as printed: the bytes back in code page 1252.
      const std::string bytes = platform::TCodePage::Get(1252).FromUtf8(line);
      // Trailing spaces are cut before measuring, so a line whose last word ends exactly at the
      // margin passes.
      std::string trimmed = bytes;
      while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
      const int64_t x = op.Int("x");
      const bool alone = lineWords.size() == 1;
      const bool colon = !lineWords.empty() && lineWords.back() == ":";
      // A lone word wider than the column, or a line ending in a colon, may pass the margin.
      if (!alone && !colon) {
        EXPECT_LE(x + device.TextWidth(trimmed), right) << line;
      }
      if (bullets) {
        // With the callback in use, no line may be drawn within two line heights of BreakY.
        EXPECT_LT(op.Int("y"), device.BreakY - 2 * device.LineHeight) << line;
      }
    }
    std::vector<std::string> expected;
    // The words were given as code page 1252 bytes while the ops carry UTF-8, so each is converted
    // before comparing.
    for (const std::string& w : words) expected.push_back(platform::TCodePage::Get(1252).ToUtf8(w));
    EXPECT_EQ(seen, expected);
  }
  EXPECT_GE(breaks, 5);  // the callback's rule was put to the test
}

// Once aborted nothing more is drawn; CheckAbort ends the document, and a
// second EndDoc does nothing.
TEST(PdfDevice, AbortStopsDrawingAndCheckAbortEndsTheDocumentOnce) {
  testsupport::TTempDir dir;
  TRecordDevice device;
  device.OutputDir = dir.Path() + "/";
  device.OutputName = "aborted.ops";
  ASSERT_TRUE(device.BeginDoc(true, 100, false, " ", 0));
  device.SetFont(2, Font("Arial", 10));
  device.StartPage();
  device.WriteText("before");
  // The line count after one text; every drawing call below must leave it unchanged.
  const size_t before = device.Lines().size();
  // Setting the flag directly stands for an abort arriving mid-document.
  device.Aborted = true;
  device.WriteText("after");
  device.Line(0, 0, 100, 100);
  device.Circle(10, 10, 5, 1, 0, 0);
  device.FillRect(0, 0, 10, 10, 0);
  device.DrawImage(0, 0, 10, 10, "/no/such.jpg");
  device.GotoXY(5, 5);
  EXPECT_EQ(device.Lines().size(), before);
  // Measuring returns 0 once aborted, and GotoXY leaves X where it was.
  EXPECT_EQ(device.TextWidth("after"), 0);
  EXPECT_NE(device.X, 5);
  // CheckAbort reports the abort and writes the dump so far under OutputName.
  EXPECT_TRUE(device.CheckAbort());
  ASSERT_TRUE(dir.Exists("aborted.ops"));
  const std::string written = dir.Read("aborted.ops");
  // Removing the file lets the check below show that a second EndDoc writes nothing.
  std::filesystem::remove(dir.File("aborted.ops"));
  device.EndDoc();  // nothing open any more
  EXPECT_FALSE(dir.Exists("aborted.ops"));
  EXPECT_NE(written.find("\"before\""), std::string::npos);
  EXPECT_EQ(written.find("\"after\""), std::string::npos);
}

// A dump or PDF that cannot be written leaves nothing under its name, and a
// picture that does not decode stops both devices alike.
TEST(PdfDevice, FailedWritesLeaveNothingAndBadPicturesStopBothDevices) {
  testsupport::TTempDir dir;
  const std::string bad = dir.Write("bad.jpg", "this is no picture");
  // The same sequence runs on both devices, so their failures must match.
  for (const bool record : {false, true}) {
    SCOPED_TRACE(record ? "recorder" : "pdf");
    std::unique_ptr<render::TPdfDeviceBase> device;
    if (record) {
      device = std::make_unique<TRecordDevice>();
    } else {
      device = std::make_unique<TPdf>();
    }
    device->OutputDir = dir.Path() + "/";
    device->OutputName = "out";
    ASSERT_TRUE(device->BeginDoc(true, 100, false, " ", 0));
    device->StartPage();
    // A file that does not exist is skipped silently, while bytes that exist but do not decode
    // throw EPdfWriter on either device.
    device->DrawImage(0, 0, 100, 100, dir.File("missing.jpg"));  // nothing, no error
    EXPECT_THROW(device->DrawImage(0, 0, 100, 100, bad), pdf::EPdfWriter);
    device->EndPage();
    // Every write fails with ENOSPC, so EndDoc must throw. The hook is cleared before the checks
    // so that later tests write normally.
    platform::SetWriteFaultForTesting([](const std::string&) { return ENOSPC; });
    EXPECT_ANY_THROW(device->EndDoc());
    platform::SetWriteFaultForTesting(nullptr);
    EXPECT_FALSE(dir.Exists("out"));
    // No partial or temporary file whose name contains out may be left behind.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
      EXPECT_EQ(entry.path().filename().string().find("out"), std::string::npos) << entry.path();
    }
  }
}

// EndDoc without a document (never begun) writes nothing.
TEST(PdfDevice, EndDocWithoutADocumentDoesNothing) {
  testsupport::TTempDir dir;
  TPdf device;
  device.OutputDir = dir.Path() + "/";
  device.EndDoc();
  // Only the name output.pdf is checked for absence.
  EXPECT_FALSE(dir.Exists("output.pdf"));
}

// The paragraph writers keep a running width sum on devices whose widths add
// up; laid out by measuring every trial line instead, the same paragraphs
// must come out op for op, also when a page break changes the font.
class TMeasuringRecorder : public TRecordDevice {
 public:
  // Returning false makes the paragraph writers measure each trial line rather than keep a running
  // sum of word widths.
  bool WidthsAdd() const override { return false; }
};

TEST(PdfDevice, RunningWidthSumsLayOutExactlyAsMeasuringEveryLine) {
  std::mt19937 rng(4242);
  const std::vector<std::string> vocabulary = {
      "a",  "report", "describes", "the", "style.",    "Dr.",
      "Is", "it?",    ":",         "(x)", "\xE9t\xE9", "WWWWWWWWWWWWWWWWWWWWWWWWWWWWW"};
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    std::string text;
    const int count = std::uniform_int_distribution<int>(1, 150)(rng);
    for (int i = 0; i < count; ++i) text += vocabulary[rng() % vocabulary.size()] + " ";
    const int32_t left = std::uniform_int_distribution<int32_t>(500, 3000)(rng);
    const int32_t right = left + std::uniform_int_distribution<int32_t>(800, 5000)(rng);
    // Runs the same steps on either device: a paragraph led by "1.", two new lines, then a bullet
    // paragraph. Its breaks switch to Arial at 9 + pages % 4, so sizes 10, 11, 12, 9 and on. It
    // returns the raw lines.
    auto layOut = [&](TRecordDevice& device) {
      testsupport::TTempDir dir;
      device.OutputDir = dir.Path() + "/";
      EXPECT_TRUE(device.BeginDoc(true, 100, false, " ", 0));
      device.SetFont(2, Font("Times New Roman", 11));
      device.StartPage();
      device.WriteParagraph(-300, "1.", left, text.c_str(), right, 1);
      device.NewLine(2);
      device.BreakY = 5000;
      int pages = 0;
      device.WriteBulletParagraph(
          -200, "\x95", 0, left, text.c_str(), right, 1,
          [&] {
            device.EndPage();
            device.StartPage();
            // Each new page continues in another size.
            device.SetFont(2, Font("Arial", 9 + (++pages % 4)));
          },
          0);
      device.EndPage();
      device.EndDoc();
      return device.Lines();
    };
    TRecordDevice summing;
    TMeasuringRecorder measuring;
    // The plain recorder must report adding widths, or both runs would take the measuring path.
    ASSERT_TRUE(summing.WidthsAdd());
    // Raw lines are compared, so every position, font and text must agree.
    EXPECT_EQ(layOut(summing), layOut(measuring));
  }
}

}  // namespace

namespace {

// The device finds faces it chose before again; switching at random among more
// faces than it keeps must still give each font record its own choice and widths.
TEST(PdfDevice, SwitchingAmongManyFacesKeepsEachFacesChoiceAndWidths) {
  std::vector<TFontSpec> specs;
  for (const char* name : {"Arial", "Times New Roman", "Courier New", "Wingdings", "DejaVu Sans"})
    for (const char* style : {"", "B", "I", "BI", "U"})
      specs.push_back(Font(name, 10, style, name[0] == 'A' && style[0] == 'B' ? 238 : 0));
  // With Arial B and BI at charset 238 above, this adds plain Arial at 238. Each Arial style then
  // appears under two charsets, and the two charsets choose different faces and subtypes.
  specs.push_back(Font("Arial", 10, "", 238));
  std::mt19937 rng(3);
  pdf::TPdfWriter writer;
  writer.SetUnits(pdf::kInches);
  writer.OpenDocument(pdf::TPageStyle::Paper(0, 0));
  TRecordDevice device;
  // Mixes wide and narrow letters, digits, brackets and two high bytes so that width differences
  // between faces show.
  const std::string sample = "Wide and narrow: WiMi 0123 (\xE9\xFC)";
  for (int step = 0; step < 400; ++step) {
    TFontSpec spec = specs[std::uniform_int_distribution<std::size_t>(0, specs.size() - 1)(rng)];
    // A random size on a random spec brings faces back at other sizes after others have been
    // chosen in between.
    spec.Size = std::uniform_int_distribution<int32_t>(6, 20)(rng);
    device.SetFont(0, spec);
    const render::TPdfFontChoice choice = render::ChoosePdfFont(spec);
    // The device's current choice must equal a fresh ChoosePdfFont for the same spec.
    ASSERT_EQ(device.FontChoice(), choice) << spec.Name.str() << "/" << spec.Style.str();
    writer.SetPdfFont(choice.Face, choice.StyleWords, choice.Subtype, choice.Encoding, -1,
                      spec.Size);
    ASSERT_EQ(device.TextWidth(sample), render::Rnd(writer.StringWidth(sample) * 1000))
        << spec.Name.str() << "/" << spec.Style.str();
  }
}

}  // namespace

namespace {

// Widths are rounded without the library; every value must round as Rnd does.
TEST(PdfDevice, QuickRoundingIsRnd) {
  std::mt19937_64 rng(17);
  // Wide values reach beyond the 32-bit range; narrow ones are typical coordinates.
  std::uniform_real_distribution<double> wide(-3e9, 3e9);
  std::uniform_real_distribution<double> narrow(-2000.0, 2000.0);
  for (int i = 0; i < 200000; ++i) {
    double value = i % 2 ? wide(rng) : narrow(rng);
    // Every third value becomes an exact half, and every fifth becomes the double just short of a
    // half toward zero; when both apply, the second wins. For example, 2.5 becomes
    // 2.4999999999999996.
    if (i % 3 == 0) value = std::round(value) + 0.5;  // halves, odd and even
    if (i % 5 == 0) value = std::nextafter(std::round(value) + 0.5, 0.0);
    ASSERT_EQ(render::QuickRnd(value), render::Rnd(value)) << std::hexfloat << value;
  }
  // Fixed edge values: signed zeros, halves of both parities, the largest double below 0.5, values
  // at the 32-bit limits, huge values, infinities and NaN. QuickRnd must give whatever Rnd gives
  // for each.
  for (double value : {0.0,           -0.0,          0.5,
                       -0.5,          1.5,           -1.5,
                       2.5,           -2.5,          0.49999999999999994,
                       2147483646.5,  2147483647.0,  2147483647.5,
                       -2147483647.5, -2147483648.0, -2147483648.5,
                       1e300,         -1e300,        HUGE_VAL,
                       -HUGE_VAL,     std::nan("")})
    EXPECT_EQ(render::QuickRnd(value), render::Rnd(value)) << value;
}

// The PDF device takes the writer's sum of a text it shows as its own measure;
// its pen must move exactly as the recorder's, which measures every text itself.
TEST(PdfDevice, WrittenTextMovesThePenAsTheRecorders) {
  testsupport::TTempDir dir;
  TPdf pdf;
  pdf.OutputDir = dir.Path() + "/";
  TRecordDevice recorder;
  recorder.OutputDir = dir.Path() + "/";
  render::TPdfDeviceBase* const devices[] = {&pdf, &recorder};
  std::mt19937 rng(29);
  const TFontSpec fonts[] = {Font("Arial", 11), Font("Times New Roman", 13, "BI"),
                             Font("Courier New", 8, "I"), Font("DejaVu Sans", 10),
                             Font("Wingdings", 12)};
  for (auto* device : devices) {
    // The results are not checked; both devices only need an open page.
    device->BeginDoc(true, 100, false, " ", 0);
    device->StartPage();
  }
  for (int step = 0; step < 300; ++step) {
    const TFontSpec& font = fonts[std::uniform_int_distribution<std::size_t>(0, 4)(rng)];
    std::string text;
    const int length = std::uniform_int_distribution<int>(0, 30)(rng);
    for (int i = 0; i < length; ++i)
      text += static_cast<char>(std::uniform_int_distribution<int>(32, 255)(rng));
    const int32_t x = std::uniform_int_distribution<int32_t>(0, 6000)(rng);
    for (auto* device : devices) {
      device->SetFont(0, font);
      // Only every third step moves the pen; otherwise text continues from the last X, so any
      // width difference accumulates.
      if (step % 3 == 0) device->GotoXY(x, 2000);
      device->WriteText(text);
    }
    // X must match exactly after every step, not only at the end.
    ASSERT_EQ(devices[0]->X, devices[1]->X) << step;
  }
  for (auto* device : devices) {
    device->EndPage();
    device->EndDoc();
  }
  // OutputName is not set here, so the check uses the name the PDF device chose itself.
  EXPECT_TRUE(dir.Exists(pdf.OutputName));
}

}  // namespace
