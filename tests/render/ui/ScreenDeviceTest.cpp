// The screen device against the PDF device: one drawing script recorded as
// QPicture pages and written as a PDF file, both rendered at 72 dpi and
// compared as images; text positions of right-to-left runs read back from a
// logging paint engine; the recorded page's geometry without a printer, on a
// zoomed screen and on a given printer; and a demo respondent's full report,
// which must record as many pages as the PDF device prints, each matching its
// PDF page. A replayed report page is saved as screen-device-report.png in the
// test's build folder.

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "config/Startup.h"
#include "platform/CodePage.h"
#include "records/Progs.h"
#include "render/Pdf.h"
#include "render/pdf/FontMetrics.h"
#include "render/ui/RunPrinter.h"
#include "render/ui/ScreenDevice.h"
#include "report/FullReport.h"
#include "store/VtaDB.h"
#include "store/VtaIter.h"
#include "support/RunProgram.h"
#include "support/StationSource.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using render::TBasePrinter;
using render::TFontSpec;
using render::TScreenDevice;

TFontSpec Font(const char* name, int32_t size, const char* style = "", uint8_t charset = 0) {
  TFontSpec spec;
  spec.Name = name;
  spec.Size = size;
  spec.Style = style;
  spec.Charset = charset;
  return spec;
}

// One page of everything a report draws, left to right.
void DrawScript(TBasePrinter& d, const std::string& imageFile) {
  d.Fonts[0] = Font("Arial", 16);
  d.Fonts[1] = Font("Times New Roman", 12, "B");
  d.Fonts[2] = Font("Wingdings", 24);
  d.Fonts[3] = Font("Courier New", 11, "I");
  d.StartPage();
  d.SelectFont(0);
  d.GotoXY(1000, 1200);
  d.WriteText("Screen and PDF agree: WAVE AV To");
  d.SelectFont(1);
  d.GotoXY(1000, 1600);
  d.WriteText("Bold Times, then ");
  d.SelectFont(3);
  d.WriteText("Courier italic 0123");
  // Rotated text, reading upwards and downwards.
  d.SelectFont(0);
  d.SetTextAngle(90);
  d.GotoXY(7600, 6000);
  d.WriteText("Upwards 90");
  d.SetTextAngle(-45);
  d.GotoXY(5200, 7700);
  d.WriteText("Down 45");
  d.SetTextAngle(0);
  d.SelectFont(2);
  d.GotoXY(1000, 2300);
  d.WriteText("34ln");  // check mark, cross, filled circle, filled square
  d.SetPen(1, 0);
  d.SetPenColor(render::kBlack);
  d.Line(1000, 2600, 4000, 3100);
  d.HorzLine(1000, 3300, 3000);
  d.VertLine(4300, 2600, 1000);
  d.Rectangle(4700, 2600, 2500, 800);
  d.SetPen(0, 0);
  d.FillRect(1000, 3800, 2000, 500, 0x404040);
  d.Circle(4000, 4400, 500, 0, render::kWhite, render::kBlack);
  d.Pie(5600, 4400, 600, 30, 160, 1, 0x303030, render::kBlack);
  d.Pie(5600, 5800, 600, 300, 60, 1, 0x505050, render::kBlack);  // through 0 degrees
  d.Pie(7000, 4400, 400, 90, 90, 1, 0x000000, render::kBlack);   // nothing
  d.RingSector(2200, 6200, 500, 900, 0, 300, 1, 0x202020);
  d.RingSector(4500, 6200, 300, 600, 200, 20, 1, 0x202020);  // runs clockwise
  d.DrawImage(1000, 7600, 2000, 1200, imageFile);
  d.EndPage();
}

// A black-and-white block picture with large features: JPEG edges stay put.
std::string MakeImage(const std::string& folder) {
  QImage image(200, 120, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.fillRect(0, 0, 100, 60, Qt::black);
  p.fillRect(100, 60, 100, 60, Qt::black);
  p.end();
  const std::string file = folder + "/blocks.jpg";
  image.save(QString::fromStdString(file), "JPG", 95);
  return file;
}

QImage Replay(const render::TMetaPage& page, QSize pixels, double scale) {
  QImage image(pixels, QImage::Format_Grayscale8);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QSizeF recorded = page.Metafile.boundingRect().size();
  render::PlayPage(p, page, QRectF(QPointF(0, 0), recorded * scale));
  p.end();
  return image;
}

// Dark pixels of `a` (grey below 128) with no inked pixel of `b` (grey below
// 224) within `radius` pixels. Thin lines are drawn thinner on screen (the
// canvas pens) than in the PDF (whole points), and show only as light grey at
// 72 dpi: any ink near a dark pixel counts as its match.
int Unmatched(const QImage& a, const QImage& b, int radius) {
  int count = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (qGray(a.pixel(x, y)) >= 128) continue;
      bool found = false;
      for (int dy = -radius; dy <= radius && !found; ++dy)
        for (int dx = -radius; dx <= radius && !found; ++dx) {
          const int bx = x + dx;
          const int by = y + dy;
          if (bx >= 0 && by >= 0 && bx < b.width() && by < b.height() &&
              qGray(b.pixel(bx, by)) < 224)
            found = true;
        }
      if (!found) ++count;
    }
  }
  return count;
}

int DarkPixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
  return count;
}

// Records where text is drawn, in device pixels, and what.
class TLogEngine : public QPaintEngine {
 public:
  struct TItem {
    QPointF At;
    QString Text;
    QFont Font;
  };
  std::vector<TItem> Items;

  TLogEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState& changed) override {
    if (changed.state() & QPaintEngine::DirtyTransform) transform_ = changed.transform();
  }
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawPath(const QPainterPath&) override {}
  void drawTextItem(const QPointF& p, const QTextItem& item) override {
    Items.push_back({transform_.map(p), item.text(), item.font()});
  }
  Type type() const override { return QPaintEngine::User; }

 private:
  QTransform transform_;
};

class TLogDevice : public QPaintDevice {
 public:
  TLogEngine Engine;
  QPaintEngine* paintEngine() const override { return const_cast<TLogEngine*>(&Engine); }

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth:
        return 5100;
      case PdmHeight:
        return 6600;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return 600;
      case PdmDepth:
        return 32;
      case PdmWidthMM:
        return 216;
      case PdmHeightMM:
        return 279;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return int(QPaintDevice::devicePixelRatioFScale());
      default:
        return 0;
    }
  }
};

// The Helvetica width of a text in units at `size` points, from the standard
// metrics directly.
double HelveticaUnits(const std::string& text, int size) {
  const pdf::TFontMetrics* m = pdf::StandardFontMetrics("Helvetica");
  double sum = 0;
  for (const char c : text) sum += m->Widths[static_cast<unsigned char>(c)];
  return sum * size / 72.0;
}

}  // namespace

class ScreenDeviceTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { render::SetRunPrinter(nullptr); }
  void cleanup() { render::ResetRunPrinter(); }

  // Without a printer the page is the PDF device's page for the paper,
  // measured at 600 dpi; the pictures are that size.
  void referencePageWithoutPrinter() {
    struct TCase {
      uint8_t Paper, Orientation;
      int32_t Width, Height;
    };
    for (const TCase c : {TCase{0, 0, 8500, 10750}, TCase{1, 0, 8250, 11444},
                          TCase{0, 1, 10750, 8500}, TCase{1, 1, 11444, 8250}}) {
      TScreenDevice d;
      QVERIFY(d.Printer() == nullptr);
      d.Orientation = c.Orientation;
      QVERIFY(d.BeginDoc(true, 0, false, " ", c.Paper));
      QCOMPARE(d.PageWidth, c.Width);
      QCOMPARE(d.PageHeight, c.Height);
      QCOMPARE(d.DpiY, uint16_t{600});
      QVERIFY(!d.Printable());
      d.StartPage();
      d.EndPage();
      d.EndDoc();
      QCOMPARE(d.Pages().Count(), 1);
      QCOMPARE(d.Pages().Get(0).Metafile.boundingRect(),
               QRect(0, 0, c.Width * 600 / 1000, c.Height * 600 / 1000));
      QCOMPARE(d.Pages().Get(0).Orientation, c.Orientation);
      QCOMPARE(d.PageNumber, 2);
    }
  }

  // A zoomed preview measures on the screen: 8.5 × 11 inches at the zoom,
  // nothing printable, fonts of whole zoomed point sizes.
  void zoomedPreviewMeasuresOnScreen() {
    QPrinter printer(QPrinter::HighResolution);
    TScreenDevice d(&printer);
    d.ScreenDpi = 96;
    QVERIFY(d.BeginDoc(true, 150, false, " ", 0));
    QVERIFY(d.ScreenMetrics);
    QCOMPARE(d.DpiX, uint16_t{96});
    QCOMPARE(d.PageWidth, 8500);
    QCOMPARE(d.PageHeight, 11000);
    QVERIFY(!d.Printable());
    d.StartPage();
    d.EndPage();
    QCOMPARE(d.Pages().Get(0).Metafile.boundingRect(), QRect(0, 0, 1224, 1584));
    // 11 points at 150 % draw 16-point text: 16/1.5 points in the layout.
    d.SetFont(0, Font("Arial", 11));
    QCOMPARE(d.TextWidth("MMMM"), int(std::lround(HelveticaUnits("MMMM", 16) / 1.5)));
    // Line height 16 + 12 % = 18 points, at the zoom: 18000 / (1.5 × 72).
    QCOMPARE(d.LineHeight, 167);
  }

  // On a printer the page and resolution are the printer's.
  void printerGivesPageAndResolution() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    testsupport::TTempDir dir;
    printer.setOutputFileName(QString::fromStdString(dir.File("x.pdf")));
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    TScreenDevice d(&printer);
    QVERIFY(d.BeginDoc(true, 0, false, " ", 0));
    QVERIFY(d.Printable());
    QCOMPARE(int(d.DpiX), printer.resolution());
    QCOMPARE(d.PageWidth, 8264);  // Qt's A4: 595 × 842 points
    QCOMPARE(d.PageHeight, 11694);
    QVERIFY(d.LongPage);
    d.SetOrientation(1);
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
    QCOMPARE(d.PageWidth, 11694);
    QCOMPARE(d.PageHeight, 10600);  // raised to the least page height
  }

  // The run's printer is the default device's; the seam chooses it.
  void runPrinterSeam() {
    QPrinter printer(QPrinter::HighResolution);
    render::SetRunPrinter(&printer);
    QCOMPARE(render::RunPrinter(), &printer);
    QCOMPARE(TScreenDevice().Printer(), &printer);
    render::SetRunPrinter(nullptr);
    QVERIFY(render::RunPrinter() == nullptr);
    QVERIFY(TScreenDevice().Printer() == nullptr);
  }

  // Each page is one picture with the orientation it ended in; the font of
  // one page's end is the next page's start, and the page number counts.
  void pagesCarryFontAndOrientation() {
    TScreenDevice d;
    QVERIFY(d.BeginDoc(true, 0, false, " ", 0));
    d.Fonts[0] = Font("Arial", 20);
    d.Fonts[1] = Font("Times New Roman", 8, "I");
    d.StartPage();
    d.SelectFont(0);
    d.WriteText("one");
    d.SelectFont(1);
    d.EndPage();
    d.SetOrientation(1);
    d.StartPage();
    QCOMPARE(d.FontIndex, 1);
    d.WriteText("two");
    d.EndPage();
    d.SetOrientation(0);
    d.StartPage();
    d.Fonts[2] = Font("Wingdings", 14, "B");
    d.SelectFont(2);
    d.WriteText("3n\xA8");
    d.EndPage();
    QCOMPARE(d.PageNumber, 4);
    QCOMPARE(d.Pages().Count(), 3);
    QCOMPARE(d.Pages().Get(0).Orientation, uint8_t{0});
    QCOMPARE(d.Pages().Get(1).Orientation, uint8_t{1});
    QCOMPARE(d.Pages().Get(1).Metafile.boundingRect(), QRect(0, 0, 6450, 5100));
    QCOMPARE(d.Pages().Get(2).Metafile.boundingRect(), QRect(0, 0, 5100, 6450));

    TLogDevice log;
    QPainter p(&log);
    render::PlayPage(p, d.Pages().Get(1), QRectF(d.Pages().Get(1).Metafile.boundingRect()));
    p.end();
    QCOMPARE(int(log.Engine.Items.size()), 1);
    const QFont& font = log.Engine.Items[0].Font;
    // Qt names the foundry when two font folders hold the face.
    QVERIFY(QFontInfo(font).family().startsWith("Nimbus Roman"));
    QVERIFY(font.italic());
    // Text at a page's start goes to the top and left margins (1000, 1000).
    QCOMPARE(log.Engine.Items[0].At, QPointF(600, 600));

    // "Wingdings" shows the ZapfDingbats codes in URW's D050000L, which
    // holds each dingbat at the Latin-1 code point of its byte.
    TLogDevice dingbats;
    QPainter q(&dingbats);
    render::PlayPage(q, d.Pages().Get(2), QRectF(d.Pages().Get(2).Metafile.boundingRect()));
    q.end();
    QCOMPARE(int(dingbats.Engine.Items.size()), 1);
    QVERIFY(QFontInfo(dingbats.Engine.Items[0].Font).family().startsWith("D050000L"));
    QVERIFY(!dingbats.Engine.Items[0].Font.bold());
    QCOMPARE(dingbats.Engine.Items[0].Text, QString("3n\u00A8"));
    QVERIFY(QFontMetricsF(dingbats.Engine.Items[0].Font).inFontUcs4(0xA8));
  }

  // A page recorded at 600 dpi and played onto a 1200-dpi printer (Qt's PDF
  // output) lands where the units say: text read back with pdftotext -bbox.
  void playPageOntoPrinter() {
    TScreenDevice d;
    QVERIFY(d.BeginDoc(true, 0, false, " ", 0));
    d.Fonts[0] = Font("Arial", 12);
    d.StartPage();
    d.SelectFont(0);
    d.GotoXY(2000, 3000);
    d.WriteText("Placed");
    d.EndPage();

    testsupport::TTempDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(dir.File("played.pdf")));
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&printer);
    const QSize recorded = d.Pages().Get(0).Metafile.boundingRect().size();
    // 1200 dpi: the recorded 600-dpi page at twice its size.
    render::PlayPage(p, d.Pages().Get(0), QRectF(QPointF(0, 0), QSizeF(recorded) * 2.0));
    p.end();

    const auto run = testsupport::RunProgram(
        {PDFTOTEXT, "-bbox", dir.File("played.pdf"), dir.File("played.html")});
    QCOMPARE(run.Code, 0);
    std::ifstream in(dir.File("played.html"));
    const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t word = html.find(">Placed<");
    QVERIFY(word != std::string::npos);
    const size_t tag = html.rfind("<word", word);
    auto attribute = [&](const char* name) {
      const size_t at = html.find(std::string(name) + "=\"", tag);
      return std::atof(html.c_str() + at + std::strlen(name) + 2);
    };
    // x: 2000 units = 144 points; the baseline at 3000 units = 216 points,
    // so the word's box ends a descent below it (poppler takes the embedded
    // face's, 0.3 em at most).
    QVERIFY(std::abs(attribute("xMin") - 144.0) < 0.5);
    QVERIFY(attribute("yMax") > 216.0 && attribute("yMax") < 216.0 + 12 * 0.3);
    QVERIFY(std::abs(attribute("xMax") - attribute("xMin") - HelveticaUnits("Placed", 12) * 0.072) <
            0.5);
  }

  // Shapes under right to left sit at their mirrored place and extend to the
  // left; pictures are never mirrored. Read back as the box of dark pixels
  // at 60 dpi (a unit box of 1000 = 60 pixels), within a pixel.
  void mirroredShapes() {
    struct TCase {
      const char* What;
      bool RightToLeft;
      std::function<void(TBasePrinter&)> Draw;
      QRect Units;  // left, top, width, height
    };
    testsupport::TTempDir dir;
    const std::string image = MakeImage(dir.Path());
    const TCase cases[] = {
        {"fill", false, [](TBasePrinter& d) { d.FillRect(1000, 1000, 2000, 500, 0); },
         QRect(1000, 1000, 2000, 500)},
        {"fill mirrored", true, [](TBasePrinter& d) { d.FillRect(1000, 1000, 2000, 500, 0); },
         QRect(5500, 1000, 2000, 500)},
        {"line leftwards", true, [](TBasePrinter& d) { d.HorzLine(1000, 2000, 3000); },
         QRect(4500, 2000, 3000, 0)},
        {"vertical line mirrored", true, [](TBasePrinter& d) { d.VertLine(2000, 1000, 2000); },
         QRect(6500, 1000, 0, 2000)},
        {"pie mirrored", true, [](TBasePrinter& d) { d.Pie(1500, 3000, 500, 0, 360 - 1, 1, 0, 0); },
         QRect(6500, 2500, 1000, 1000)},
        {"ring mirrored", true,
         [](TBasePrinter& d) { d.RingSector(1500, 3000, 0, 500, 0, 359.5, 1, 0); },
         QRect(6500, 2500, 1000, 1000)},
        {"picture not mirrored", true,
         [&](TBasePrinter& d) { d.DrawImage(1000, 1000, 2000, 1200, image); },
         QRect(1000, 1000, 2000, 1200)},
    };
    for (const TCase& c : cases) {
      TScreenDevice d;
      QVERIFY(d.BeginDoc(true, 0, c.RightToLeft, " ", 0));
      d.StartPage();
      d.SetPen(1, 0);
      c.Draw(d);
      d.EndPage();
      const render::TMetaPage& page = d.Pages().Get(0);
      const QImage shot = Replay(page, page.Metafile.boundingRect().size() / 10, 0.1);
      QRect box;
      for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
          if (qGray(shot.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
      const QRectF want(c.Units.x() * 0.06, c.Units.y() * 0.06, c.Units.width() * 0.06,
                        c.Units.height() * 0.06);
      QVERIFY2(std::abs(box.left() - want.left()) <= 1.5, c.What);
      QVERIFY2(std::abs(box.right() + 1 - want.right()) <= 1.5, c.What);
      QVERIFY2(std::abs(box.top() - want.top()) <= 1.5, c.What);
      QVERIFY2(std::abs(box.bottom() + 1 - want.bottom()) <= 1.5, c.What);
    }
  }

  // The characters drawn for the report's bytes.
  void textInTheReportsCodePage() {
    struct TCase {
      const char* What;
      uint16_t CodePage;
      TFontSpec Spec;
      const char* Bytes;
      const char16_t* Shown;
    };
    const TCase cases[] = {
        {"ANSI by default", 0, Font("Arial", 10), "\x80\xB9\xE9", u"\u20AC\u00B9\u00E9"},
        {"the report's code page", 1250, Font("Arial", 10), "\xB9\x8A", u"\u0105\u0160"},
        {"the record's character set first", 1250, Font("Arial", 10, "", 161), "\xE1", u"\u03B1"},
        {"dingbats keep their codes", 1250, Font("Wingdings", 10), "\xB9\x80", u"\u00B9\u0080"},
        {"a double-byte code page falls back to ANSI", 932, Font("Arial", 10), "\xE9", u"\u00E9"},
    };
    for (const TCase& c : cases) {
      TScreenDevice d;
      QVERIFY(d.BeginDoc(true, 0, false, " ", 0));
      d.SetCodePage(c.CodePage);
      d.Fonts[0] = c.Spec;
      d.StartPage();
      d.SelectFont(0);
      d.WriteText(c.Bytes);
      d.EndPage();
      TLogDevice log;
      QPainter p(&log);
      render::PlayPage(p, d.Pages().Get(0), QRectF(d.Pages().Get(0).Metafile.boundingRect()));
      p.end();
      QVERIFY2(log.Engine.Items.size() == 1, c.What);
      QVERIFY2(log.Engine.Items[0].Text == QString::fromUtf16(c.Shown), c.What);
    }
  }

  // The same script on both devices, both rendered at 72 (and 150) dpi: every
  // dark pixel of one lies within 2 pixels of ink of the other. Qt and
  // poppler rasterise the same URW font files and the same geometry, but
  // round and antialias differently (Qt first records at 600 dpi, poppler
  // works in points), which moves edges by up to a pixel either way; the
  // pens differ by up to half a point (the PDF rounds line widths to whole
  // points) and a canvas rectangle's bottom edge sits half a pen higher.
  // A missing or misplaced element moves whole strokes by far more (at
  // 300 dpi the rectangle's edges alone exceed the tolerance).
  void screenMatchesPdf_data() {
    QTest::addColumn<int>("dpi");
    QTest::newRow("72 dpi") << 72;
    QTest::newRow("150 dpi") << 150;  // the same tolerance is then 1/75 inch
  }

  void screenMatchesPdf() {
    QFETCH(int, dpi);
    testsupport::TTempDir dir;
    const std::string image = MakeImage(dir.Path());

    render::TPdf pdf;
    pdf.OutputDir = dir.Path() + "/";
    pdf.OutputName = "script.pdf";
    QVERIFY(pdf.BeginDoc(true, 0, false, " ", 0));
    DrawScript(pdf, image);
    pdf.EndDoc();
    const std::string ppm = dir.Path() + "/script";
    QCOMPARE(testsupport::RunProgram({PDFTOPPM, "-r", std::to_string(dpi), "-gray", "-png",
                                      "-singlefile", dir.Path() + "/script.pdf", ppm})
                 .Code,
             0);
    const QImage fromPdf(QString::fromStdString(ppm + ".png"));
    QVERIFY(!fromPdf.isNull());

    TScreenDevice screen;
    QVERIFY(screen.BeginDoc(true, 0, false, " ", 0));
    DrawScript(screen, image);
    screen.EndDoc();
    QCOMPARE(screen.Pages().Count(), 1);
    const QImage fromScreen = Replay(screen.Pages().Get(0), fromPdf.size(), dpi / 600.0);
    if (dpi == 72) {
      fromScreen.save(QString(VTA_SHOT_DIR) + "/screen-device-script.png");
      fromPdf.save(QString(VTA_SHOT_DIR) + "/screen-device-script-pdf.png");
    }

    const int dark = DarkPixels(fromPdf);
    QVERIFY2(dark > 5000, "the script drew little");
    QVERIFY(std::abs(DarkPixels(fromScreen) - dark) < dark / 10);
    QCOMPARE(Unmatched(fromScreen, fromPdf, 2), 0);
    QCOMPARE(Unmatched(fromPdf, fromScreen, 2), 0);
    // And the check is not blind: a page shifted by 4 pixels fails it.
    const QImage shifted = fromScreen.copy(QRect(4, 0, fromPdf.width(), fromPdf.height()));
    QVERIFY(Unmatched(shifted, fromPdf, 2) > 100);
  }

  // Right to left: runs advance from the mirrored position leftwards, Latin
  // words joined in their own order, each run led by a blank. Positions are
  // exact device pixels of the 600-dpi page (x = units × 0.6, rounded).
  void rightToLeftTextPositions() {
    TScreenDevice d;
    QVERIFY(d.BeginDoc(true, 0, true, " ", 0));
    QCOMPARE(d.PageWidth, 8500);
    d.Fonts[0] = Font("Arial", 12);
    d.StartPage();
    d.SelectFont(0);
    d.GotoXY(1500, 2000);
    // "\xE9t\xE9" starts with a letter above 122: a run of its own.
    d.WriteText("\xE9t\xE9 (Vantora 7) \"Test\" \xE0la");
    d.GotoXY(3000, 3000);
    d.WriteTextLeftward("End");
    QCOMPARE(d.X, 3000 - int(std::nearbyint(HelveticaUnits("End", 12))));
    d.SetTextAlign(1);
    d.GotoXY(1000, 4000);
    d.WriteText("top");
    d.EndPage();

    TLogDevice log;
    QPainter p(&log);
    render::PlayPage(p, d.Pages().Get(0), QRectF(d.Pages().Get(0).Metafile.boundingRect()));
    p.end();
    const auto& items = log.Engine.Items;
    QCOMPARE(int(items.size()), 5);

    const std::vector<std::string> runs = {" \xE9t\xE9", " (Vantora 7) \"Test\"", " \xE0la"};
    double x = 1500;
    for (size_t i = 0; i < runs.size(); ++i) {
      const double w = std::nearbyint(HelveticaUnits(runs[i], 12));
      const double at = 8500 - x - w;
      QCOMPARE(items[i].Text,
               QString::fromStdString(platform::TCodePage::Get(1252).ToUtf8(runs[i])));
      QCOMPARE(items[i].At.x(), std::round(at * 0.6));
      QCOMPARE(items[i].At.y(), 1200.0);
      x += w;
    }
    // Leftward text is not mirrored.
    QCOMPARE(items[3].At.x(), std::round((3000 - std::nearbyint(HelveticaUnits("End", 12))) * 0.6));
    // Mirrored; top alignment lowers the baseline by ascent + descent.
    const pdf::TFontMetrics* m = pdf::StandardFontMetrics("Helvetica");
    const double w = std::nearbyint(HelveticaUnits(" top", 12));
    QCOMPARE(items[4].At.x(), std::round((8500 - 1000 - w) * 0.6));
    QVERIFY(std::abs(items[4].At.y() - (2400 + (m->Ascent - m->Descent) * 0.001 * 12 / 72 * 600)) <
            0.01);
  }

  // Line breaks are the PDF device's: widths of every byte in every face.
  void widthsMatchThePdfDevice() {
    TScreenDevice screen;
    render::TPdf pdf;
    QVERIFY(screen.BeginDoc(true, 0, false, " ", 0));
    std::string all;
    for (int c = 32; c < 256; ++c) all += char(c);
    for (const TFontSpec& f : {Font("Arial", 10), Font("Arial", 13, "BI"), Font("Times", 9, "I"),
                               Font("Courier New", 12, "B"), Font("Wingdings", 17, "B")}) {
      screen.SetFont(1, f);
      pdf.SetFont(1, f);
      for (int c = 32; c < 256; ++c) {
        const std::string one(1, char(c));
        QCOMPARE(screen.TextWidth(one + one + one), pdf.TextWidth(one + one + one));
      }
      QCOMPARE(screen.TextWidth(all), pdf.TextWidth(all));
      QCOMPARE(screen.TextHeight("x"), pdf.TextHeight("x"));
      QCOMPARE(screen.LineHeight, pdf.LineHeight);
    }
  }

  // A demo respondent's full report records as many pages as the PDF device
  // prints, and a replayed page shows the report.
  void fullReportRecordsThePdfPages() {
    testsupport::TTempDir dir;
    fs::copy(VTA_DEMO_HOME, dir.Path(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    TStartupHooks hooks;
    hooks.LoadPrograms = LoadProgramList;
    hooks.SeedPrograms = &SeedProgramsOf;
    TSettings settings(testsupport::StationSource(dir.Path()), hooks);
    settings.LoadMessages();
    settings.SeedOptions();  // the page lists, as the program does at start
    store::TVtaDB::TOptions options;
    options.SemaphorePath = dir.File("VANTORA.LOK");
    store::TVtaDB db(settings.Config().Resolve("DATABASE"), settings.Options().DbCodePage(),
                     options);

    report::TConfigInfo context;
    context.ProgramDir = settings.Config().ProgramDir();
    context.DbCodePage = &platform::TCodePage::Ansi();
    context.Konst = &settings.Konst();

    auto run = [&](TBasePrinter& device, int32_t outputKind) {
      store::TVtaIterator iterator(db.QueryByKey(store::kKeyName));
      report::TFullReport rpt(0, context, settings.WorkingOptions());
      rpt.SetDevice(device);
      report::TFullReportJob job;
      job.OutputKind = outputKind;
      job.Iterator = &iterator;
      job.Programs = RegisteredProgramList(settings);
      job.Texts = settings.Loc() != nullptr ? &settings.Loc()->Report() : nullptr;
      rpt.Start(&job);
      // The first respondent whose report builds (both runs meet the same one).
      while (rpt.NextRespondent()) {
        if (rpt.BuildSucceeded()) return rpt.RespondentIndex();
      }
      qWarning("no report built: %s", rpt.ErrorText().c_str());
      return -1;
    };

    render::TPdf pdf;
    pdf.OutputDir = dir.Path() + "/";
    pdf.OutputName = "report.pdf";
    const int respondent = run(pdf, 1);
    QVERIFY(respondent > 0);
    pdf.EndDoc();
    const auto info = testsupport::RunProgram({PDFINFO, dir.Path() + "/report.pdf"});
    QCOMPARE(info.Code, 0);
    const size_t at = info.Out.find("Pages:");
    QVERIFY(at != std::string::npos);
    const int pdfPages = std::atoi(info.Out.c_str() + at + 6);
    QVERIFY(pdfPages > 1);

    TScreenDevice screen;
    QCOMPARE(run(screen, 0), respondent);
    QCOMPARE(screen.Pages().Count(), pdfPages);

    // Every page drawn both ways, compared as the drawing script is.
    const std::string pages = dir.Path() + "/page";
    QCOMPARE(testsupport::RunProgram(
                 {PDFTOPPM, "-r", "72", "-gray", "-png", dir.Path() + "/report.pdf", pages})
                 .Code,
             0);
    const int digits = int(std::to_string(pdfPages).size());
    for (int i = 0; i < pdfPages; ++i) {
      std::string number = std::to_string(i + 1);
      number.insert(0, size_t(digits) - number.size(), '0');
      const QImage fromPdf(QString::fromStdString(pages + "-" + number + ".png"));
      QVERIFY(!fromPdf.isNull());
      const QImage fromScreen = Replay(screen.Pages().Get(i), fromPdf.size(), 72.0 / 600.0);
      if (Unmatched(fromScreen, fromPdf, 2) != 0 || Unmatched(fromPdf, fromScreen, 2) != 0) {
        fromScreen.save(QString(VTA_SHOT_DIR) + "/screen-device-report-differs.png");
        fromPdf.save(QString(VTA_SHOT_DIR) + "/screen-device-report-differs-pdf.png");
        QFAIL(qPrintable(QString("page %1 differs from the PDF's").arg(i + 1)));
      }
    }

    const render::TMetaPage& page = screen.Pages().Get(0);
    const QSize size = page.Metafile.boundingRect().size() * 100 / 600;
    const QImage shot = Replay(page, size, 100.0 / 600.0);
    QVERIFY(shot.save(QString(VTA_SHOT_DIR) + "/screen-device-report.png"));
    QVERIFY(DarkPixels(shot) > 1000);
  }
};

QTEST_MAIN(ScreenDeviceTest)
#include "ScreenDeviceTest.moc"
