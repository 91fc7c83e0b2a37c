// The preview window on the offscreen platform: the keys, the wheel and the
// clicks that move through the pages and scroll, the buttons after every
// change, stepping between respondents (a known run and the demo
// installation's full reports), a scaled preview that cannot print, Close
// while rendering, printing from the preview through the job seam (a job
// per orientation run, the page shown), no printer (Main 17), a refused job
// (Report 90), and pictures of the English and German windows
// (render-ui-preview-*.png in the test's build folder).

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "PrintTestSupport.h"
#include "render/ui/PrPreview.h"
#include "render/ui/ScreenDevice.h"
#include "report/FullReport.h"
#include "support/AcceleratorCheck.h"

namespace {

using namespace printtest;
using renderui::TPrintJob;
using renderui::TPrPreviewScr;

// Makes reports lists of count pages each. An entry is a page orientation, 0 for portrait and 1
// for landscape, as printing() writes them. For example, Pages(2, 3) gives three reports of two
// portrait pages.
std::vector<std::vector<uint8_t>> Pages(int count, int reports = 1) {
  return std::vector<std::vector<uint8_t>>(static_cast<size_t>(reports),
                                           std::vector<uint8_t>(static_cast<size_t>(count), 0));
}

// Widgets are found by object name, so the names used in these tests must match the ones set in
// the preview window.
QPushButton* ButtonOf(QWidget& w, const char* name) {
  return w.findChild<QPushButton*>(name);
}
QString LabelOf(QWidget& w, const char* name) {
  return w.findChild<QLabel*>(name)->text();
}
QScrollBar* VerticalOf(QWidget& w) {
  return w.findChild<QScrollArea*>("ScrollBox")->verticalScrollBar();
}

// Delivers a vertical wheel turn of delta to target at once through sendEvent. 120 is one notch,
// and as scrolling() shows, a negative delta scrolls down.
void Wheel(QWidget* target, int delta) {
  const QPointF at(10, 10);
  QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &event);
}

class PrPreviewTest : public QObject {
  Q_OBJECT

  std::unique_ptr<testsupport::TTempDir> dir_;
  // Made anew by init for each test; printing() checks that its orientation is unchanged after
  // printing.
  std::unique_ptr<QPrinter> printer_;

  std::string Folder() const { return dir_->Path(); }
  // The first two members are the texts and the language list, as languages() fills them; here
  // only the printer is given.
  renderui::TPrintWindowContext Context() { return {nullptr, nullptr, printer_.get()}; }

 private slots:
  // init runs before each test, so every test gets an empty folder, a fresh printer, and print
  // jobs written to that folder.
  void init() {
    dir_ = std::make_unique<testsupport::TTempDir>();
    printer_ = PdfPrinter();
    TPrintJob::SendJobsToFolderForTesting(QString::fromStdString(Folder()));
  }
  // Removes the job folder again, so a later test that sets no folder does not write into a
  // deleted one.
  void cleanup() { TPrintJob::SendJobsToFolderForTesting({}); }

  void creation() {
    TFakeRun run(Pages(3));
    // The third argument picks the bars: 0 shows neither bar, 1 shows the page bar, 2 shows the
    // page and report bars.
    TPrPreviewScr bars0(run, Context(), 0), bars1(run, Context(), 1), bars2(run, Context(), 2);
    QCOMPARE(bars2.windowTitle(), QString("Viewing Reports"));
    for (TPrPreviewScr* w : {&bars0, &bars1, &bars2}) w->show();
    QCOMPARE(bars0.findChild<QWidget*>("PageBar")->isVisible(), false);
    QCOMPARE(bars0.findChild<QWidget*>("ReportBar")->isVisible(), false);
    QCOMPARE(bars1.findChild<QWidget*>("PageBar")->isVisible(), true);
    QCOMPARE(bars1.findChild<QWidget*>("ReportBar")->isVisible(), false);
    QCOMPARE(bars2.findChild<QWidget*>("ReportBar")->isVisible(), true);
    for (const char* name :
         {"PageNoLbl", "PrevBtn", "NextBtn", "CancelBtn", "PrintPageBtn", "PrintAllBtn",
          "ScrollBox", "PaintBox1", "StatusHeader", "RptNoLbl", "PrevRptBtn", "NextRptBtn"})
      QVERIFY2(bars2.findChild<QWidget*>(name) != nullptr, name);
    // The size follows the screen's width (the offscreen screen is 800 wide).
    const int screenWidth = QGuiApplication::primaryScreen()->size().width();
    // On the 800-wide offscreen screen the middle case holds, so the window is 780 x 500.
    QCOMPARE(bars2.size(), screenWidth <= 640   ? QSize(600, 400)
                           : screenWidth <= 800 ? QSize(780, 500)
                                                : QSize(850, 680));
    // Nothing to do before the first rendering.
    QVERIFY(!ButtonOf(bars2, "NextBtn")->isEnabled());
    QVERIFY(!ButtonOf(bars2, "PrintAllBtn")->isEnabled());
  }

  void keys_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("to");
    // Stored as int, because the keys and modifiers go through QFETCH columns and are cast back
    // when clicked.
    const int none = Qt::NoModifier, ctrl = Qt::ControlModifier;
    QTest::newRow("Home") << 3 << int(Qt::Key_Home) << none << 0;
    QTest::newRow("End") << 1 << int(Qt::Key_End) << none << 4;
    QTest::newRow("Page Down") << 1 << int(Qt::Key_PageDown) << none << 2;
    // Moving stops at the last page (index 4) and the first page (index 0) instead of wrapping.
    QTest::newRow("Page Down on the last page") << 4 << int(Qt::Key_PageDown) << none << 4;
    QTest::newRow("Right") << 0 << int(Qt::Key_Right) << none << 1;
    // With Ctrl, Page Down and Right go to the last page, and Page Up and Left go to the first.
    QTest::newRow("Ctrl+Page Down") << 1 << int(Qt::Key_PageDown) << ctrl << 4;
    QTest::newRow("Ctrl+Right") << 0 << int(Qt::Key_Right) << ctrl << 4;
    QTest::newRow("Page Up") << 3 << int(Qt::Key_PageUp) << none << 2;
    QTest::newRow("Page Up on the first page") << 0 << int(Qt::Key_PageUp) << none << 0;
    QTest::newRow("Left") << 2 << int(Qt::Key_Left) << none << 1;
    QTest::newRow("Ctrl+Page Up") << 3 << int(Qt::Key_PageUp) << ctrl << 0;
    QTest::newRow("Ctrl+Left") << 3 << int(Qt::Key_Left) << ctrl << 0;
  }
  void keys() {
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, to);
    TFakeRun run(Pages(5));
    TPrPreviewScr w(run, Context(), 2);
    w.show();
    // Run renders all pages and returns true when that succeeds; the pages and buttons exist only
    // after it.
    QVERIFY(w.Run(true));
    QCOMPARE(w.PageCount(), 5);
    QCOMPARE(w.PageIndex(), 0);
    // GoToPage is zero-based, while the label counts from one, so index 2 shows "Page 3 of 5".
    w.GoToPage(from);
    QTest::keyClick(&w, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(w.PageIndex(), to);
    QCOMPARE(LabelOf(w, "PageNoLbl"), QString("Page %1 of 5").arg(to + 1));
    // The buttons follow the page.
    QCOMPARE(ButtonOf(w, "PrevBtn")->isEnabled(), to > 0);
    QCOMPARE(ButtonOf(w, "NextBtn")->isEnabled(), to < 4);
  }

  void buttonsAndClicks() {
    TFakeRun run(Pages(3));
    TPrPreviewScr w(run, Context(), 1);
    w.show();
    QVERIFY(w.Run(true));
    QTest::mouseClick(ButtonOf(w, "NextBtn"), Qt::LeftButton);
    QCOMPARE(w.PageIndex(), 1);
    QWidget* page = w.findChild<QWidget*>("PaintBox1");
    // A right click on the page goes on, a left click goes back.
    QTest::mouseClick(page, Qt::RightButton, {}, QPoint(20, 20));
    QCOMPARE(w.PageIndex(), 2);
    QTest::mouseClick(page, Qt::RightButton, {}, QPoint(20, 20));
    QCOMPARE(w.PageIndex(), 2);
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(w.PageIndex(), 1);
    QTest::mouseClick(ButtonOf(w, "PrevBtn"), Qt::LeftButton);
    QCOMPARE(w.PageIndex(), 0);
    QVERIFY(!ButtonOf(w, "PrevBtn")->isEnabled());
  }

  void scrolling() {
    TFakeRun run(Pages(2));
    TPrPreviewScr w(run, Context(), 1);
    w.show();
    QVERIFY(w.Run(true));
    QScrollBar* bar = VerticalOf(w);
    const int range = bar->maximum() - bar->minimum();
    QVERIFY2(range > 100, "the page is taller than the window");
    // A scroll step is a tenth of the bar's range, rounded; with a range of 1500 each Down or
    // wheel notch moves 150.
    const int step = qRound(range * 0.1);
    QTest::keyClick(&w, Qt::Key_Down);
    QCOMPARE(bar->value(), step);
    QTest::keyClick(&w, Qt::Key_Down);
    QCOMPARE(bar->value(), 2 * step);
    QTest::keyClick(&w, Qt::Key_Up);
    QCOMPARE(bar->value(), step);
    // Ctrl+Down goes to the bottom, and Ctrl+Up back to the top.
    QTest::keyClick(&w, Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(bar->value(), bar->maximum());
    QTest::keyClick(&w, Qt::Key_Down);  // clamped
    QCOMPARE(bar->value(), bar->maximum());
    QTest::keyClick(&w, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(bar->value(), 0);
    QWidget* viewport = w.findChild<QScrollArea*>("ScrollBox")->viewport();
    Wheel(viewport, -120);
    QCOMPARE(bar->value(), step);
    // From one step down, the first notch up returns to 0 and the second is clamped there.
    Wheel(viewport, 120);
    Wheel(viewport, 120);
    QCOMPARE(bar->value(), 0);
    // A new page starts at the top.
    QTest::keyClick(&w, Qt::Key_Down);
    QTest::keyClick(&w, Qt::Key_PageDown);
    QCOMPARE(w.PageIndex(), 1);
    QCOMPARE(bar->value(), 0);
  }

  void landscapePagesShowWide() {
    // One report whose first page is portrait and whose second is landscape.
    TFakeRun run({{0, 1}});
    TPrPreviewScr w(run, Context(), 1);
    w.show();
    QVERIFY(w.Run(true));
    QWidget* page = w.findChild<QWidget*>("PaintBox1");
    QVERIFY(page->height() > page->width());
    QTest::keyClick(&w, Qt::Key_PageDown);
    QVERIFY(page->height() < page->width());
    // In the proportions of the recorded page (the printer's page across).
    const QSize recorded = w.Device()->PagePixels(1);
    // The page shown must keep the recorded page's proportions to within one pixel; with a
    // recorded size of 1100 x 850 and a shown width of 700, the height must be 541 or within one
    // of it.
    QVERIFY2(
        qAbs(page->width() * double(recorded.height()) / recorded.width() - page->height()) <= 1,
        qPrintable(QString("%1 x %2, recorded %3 x %4")
                       .arg(page->width())
                       .arg(page->height())
                       .arg(w.Device()->PagePixels(1).width())
                       .arg(w.Device()->PagePixels(1).height())));
  }

  void respondents() {
    // Three reports of two pages each, which the label names Respondent A, B and C.
    TFakeRun run(Pages(2, 3));
    TPrPreviewScr w(run, Context(), 2);
    w.show();
    QVERIFY(w.Run(true));
    QCOMPARE(LabelOf(w, "RptNoLbl"), QString("Respondent A"));
    QVERIFY(!ButtonOf(w, "PrevRptBtn")->isEnabled());
    QVERIFY(ButtonOf(w, "NextRptBtn")->isEnabled());
    // Going to the last page first shows that the next report opens on page index 0.
    QTest::keyClick(&w, Qt::Key_End);
    QTest::mouseClick(ButtonOf(w, "NextRptBtn"), Qt::LeftButton);
    QCOMPARE(LabelOf(w, "RptNoLbl"), QString("Respondent B"));
    QCOMPARE(w.PageIndex(), 0);  // a new report opens on its first page
    QTest::mouseClick(ButtonOf(w, "NextRptBtn"), Qt::LeftButton);
    QCOMPARE(LabelOf(w, "RptNoLbl"), QString("Respondent C"));
    QVERIFY(!ButtonOf(w, "NextRptBtn")->isEnabled());
    QTest::mouseClick(ButtonOf(w, "PrevRptBtn"), Qt::LeftButton);
    QCOMPARE(LabelOf(w, "RptNoLbl"), QString("Respondent B"));
    QVERIFY(ButtonOf(w, "PrevRptBtn")->isEnabled());
    QVERIFY(ButtonOf(w, "NextRptBtn")->isEnabled());
  }

  void demoRespondents() {
    // The full reports of the demo installation, one after another and back.
    TStation st;
    report::TFullReport rpt(0, st.ReportContext(), st.Settings->WorkingOptions());
    renderui::TFullReportRun run(rpt, st.Job(0));
    // No message box may come up while the demo reports are rendered and stepped through.
    TBoxes boxes;
    TPrPreviewScr w(run, Context(), 2);
    w.show();
    QVERIFY(w.Run(true));
    const QString first = LabelOf(w, "RptNoLbl");
    QVERIFY(!first.isEmpty());
    QVERIFY(w.PageCount() > 1);
    QVERIFY(ButtonOf(w, "NextRptBtn")->isEnabled());
    QVERIFY(!ButtonOf(w, "PrevRptBtn")->isEnabled());
    QTest::mouseClick(ButtonOf(w, "NextRptBtn"), Qt::LeftButton);
    const QString second = LabelOf(w, "RptNoLbl");
    QVERIFY(second != first);
    QVERIFY(ButtonOf(w, "PrevRptBtn")->isEnabled());
    QTest::mouseClick(ButtonOf(w, "PrevRptBtn"), Qt::LeftButton);
    QCOMPARE(LabelOf(w, "RptNoLbl"), first);
    QVERIFY(boxes.Shown.empty());
  }

  void ownedPreview() {
    // The window that owns its report goes with it when closed.
    TStation st;
    auto rpt =
        std::make_unique<report::TFullReport>(0, st.ReportContext(), st.Settings->WorkingOptions());
    TBoxes boxes;
    // ShowFullReportPreview takes the report. QPointer becomes null once the window is deleted,
    // which is how its deletion after close is seen.
    QPointer<TPrPreviewScr> w =
        renderui::ShowFullReportPreview(std::move(rpt), st.Job(1), Context());
    QVERIFY(w->isVisible());
    QVERIFY(w->PageCount() > 1);
    QVERIFY(!LabelOf(*w, "RptNoLbl").isEmpty());
    QTest::mouseClick(ButtonOf(*w, "NextRptBtn"), Qt::LeftButton);
    QVERIFY(ButtonOf(*w, "PrevRptBtn")->isEnabled());
    w->close();
    // QTRY_VERIFY keeps processing events until the check holds or times out, so a deletion that
    // happens after close returns is still seen.
    QTRY_VERIFY(w.isNull());
    QVERIFY(boxes.Shown.empty());
  }

  void scaledPreviewCannotPrint_data() {
    QTest::addColumn<int>("zoom");
    QTest::addColumn<bool>("printable");
    QTest::newRow("fitted") << 0 << true;
    QTest::newRow("150 percent") << 150 << false;
  }
  void scaledPreviewCannotPrint() {
    QFETCH(int, zoom);
    QFETCH(bool, printable);
    // The second argument is the zoom; 0 is fitted and may print, a set percentage may not.
    TFakeRun run(Pages(2), zoom);
    TPrPreviewScr w(run, Context(), 1);
    w.show();
    QVERIFY(w.Run(true));
    QCOMPARE(ButtonOf(w, "PrintPageBtn")->isEnabled(), printable);
    QCOMPARE(ButtonOf(w, "PrintAllBtn")->isEnabled(), printable);
    // The run is told the same printable state that the buttons show.
    QCOMPARE(run.Printable, printable);
  }

  void closeWhileRendering() {
    TFakeRun run(Pages(6));
    // Allocated on the heap with delete-on-close off, so that w is still valid for the checks
    // after Cancel closes it; it is deleted at the end.
    auto* w = new TPrPreviewScr(run, Context(), 1);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    QString caption;
    // OnPage is called as each page is rendered, so the click on page 1 comes in the middle of
    // rendering and the caption is read while it still says Cancel.
    run.OnPage = [&](int, int page) {
      if (page == 1) {
        caption = ButtonOf(*w, "CancelBtn")->text();
        QTest::mouseClick(ButtonOf(*w, "CancelBtn"), Qt::LeftButton);
      }
    };
    // Run returns false when cancelled. The run sees exactly one cancel, the window is hidden, and
    // the button reads Close once rendering has stopped.
    QVERIFY(!w->Run(true));
    QCOMPARE(caption, QString("&Cancel"));
    QCOMPARE(run.Cancels, 1);
    QVERIFY(!w->isVisible());
    QCOMPARE(ButtonOf(*w, "CancelBtn")->text(), QString("&Close"));
    delete w;
  }

  void closeWhileRenderingDemoReport() {
    // The demo installation's full report, stopped at its first look at the
    // event loop: no message, the window goes.
    TStation st;
    report::TFullReport rpt(0, st.ReportContext(), st.Settings->WorkingOptions());
    renderui::TFullReportRun run(rpt, st.Job(0));
    TBoxes boxes;
    TPrPreviewScr w(run, Context(), 2);
    w.show();
    // With &w as context the timer runs in the first event processing inside Run, while
    // Rendering() is still true.
    QTimer::singleShot(0, &w, [&] {
      QVERIFY(w.Rendering());
      QTest::mouseClick(ButtonOf(w, "CancelBtn"), Qt::LeftButton);
    });
    QVERIFY(!w.Run(true));
    QVERIFY(rpt.Cancelled);
    QVERIFY(!w.isVisible());
    QVERIFY(boxes.Shown.empty());
  }

  void escapeCloses() {
    TFakeRun run(Pages(1));
    TPrPreviewScr w(run, Context(), 1);
    w.show();
    QVERIFY(w.Run(true));
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
  }

  void printing_data() {
    QTest::addColumn<QString>("pages");
    QTest::addColumn<bool>("all");
    QTest::addColumn<QString>("jobs");
    // Each job in the expected string is written as its page count and orientation. Each run of
    // pages with the same orientation becomes one job, so PLP prints as three jobs and PPP as one
    // job of three pages.
    QTest::newRow("all: portrait, landscape, portrait") << "PLP" << true << "1P 1L 1P";
    QTest::newRow("all: one orientation") << "PPP" << true << "3P";
    QTest::newRow("the page shown") << "PLP" << false << "1L";
  }
  void printing() {
    QFETCH(QString, pages);
    QFETCH(bool, all);
    QFETCH(QString, jobs);
    std::vector<uint8_t> orientations;
    for (QChar c : pages) orientations.push_back(c == 'L' ? 1 : 0);
    TFakeRun run({orientations});
    TBoxes boxes;
    TPrPreviewScr w(run, Context(), 1);
    w.show();
    QVERIFY(w.Run(true));
    // Page index 1 is the landscape page of PLP, so printing the page shown makes one landscape
    // job whose text holds R1P2.
    w.GoToPage(1);
    QTest::mouseClick(ButtonOf(w, all ? "PrintAllBtn" : "PrintPageBtn"), Qt::LeftButton);
    QCOMPARE(JobsOf(Folder()), jobs);
    QVERIFY(boxes.Shown.empty());
    const QStringList titles = TPrintJob::JobTitlesForTesting();
    for (const QString& t : titles) QCOMPARE(t, QString("Full Report: Respondent A"));
    if (!all) {
      const auto text =
          testsupport::RunProgram({PDFTOTEXT, JobFiles(Folder())[0].toStdString(), "-"});
      QVERIFY(QString::fromStdString(text.Out).contains("R1P2"));
    }
    // The printer's orientation is as it was.
    QCOMPARE(printer_->pageLayout().orientation(), QPageLayout::Portrait);
    QVERIFY(ButtonOf(w, "PrintAllBtn")->isEnabled());
  }

  void noPrinter() {
    // Without a printer the preview measures on its reference and shows the
    // pages; printing says there is no printer.
    TFakeRun run(Pages(2));
    TBoxes boxes;
    // No texts, languages or printer: the pages are measured at the reference resolution, and
    // Print All stays enabled so that the missing printer is reported when it is clicked.
    TPrPreviewScr w(run, {nullptr, nullptr, nullptr}, 1);
    w.show();
    QVERIFY(w.Run(true));
    QCOMPARE(w.PageCount(), 2);
    QCOMPARE(w.Device()->DpiX, render::TScreenDevice::kReferenceDpi);
    QVERIFY(ButtonOf(w, "PrintAllBtn")->isEnabled());
    QTest::mouseClick(ButtonOf(w, "PrintAllBtn"), Qt::LeftButton);
    QCOMPARE(boxes.Shown, std::vector<QString>{"No printer is installed on this computer."});
    QCOMPARE(JobsOf(Folder()), QString());
  }

  void refusedJobIsTold() {
    // Set after init, so the jobs go to a folder that does not exist, and the box must start with
    // the failure text.
    TPrintJob::SendJobsToFolderForTesting(QString::fromStdString(Folder() + "/missing/folder"));
    TFakeRun run(Pages(2));
    TBoxes boxes;
    TPrPreviewScr w(run, Context(), 1);
    w.show();
    QVERIFY(w.Run(true));
    QTest::mouseClick(ButtonOf(w, "PrintAllBtn"), Qt::LeftButton);
    QCOMPARE(boxes.Shown.size(), size_t{1});
    QVERIFY2(boxes.Shown[0].startsWith("The print job failed: "), qPrintable(boxes.Shown[0]));
    QVERIFY(ButtonOf(w, "PrintAllBtn")->isEnabled());
  }

  void failedReportIsTold() {
    TFakeRun run(Pages(2));
    // The report at index 0 fails, and the message counts from one, giving "Report 1 failed".
    run.Failing = {0};
    TBoxes boxes;
    TPrPreviewScr w(run, Context(), 1);
    w.show();
    QVERIFY(!w.Run(true));
    QCOMPARE(boxes.Shown, std::vector<QString>{"Report 1 failed"});
  }

  void languages_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("pageText");
    QTest::newRow("English") << "US"
                             << "Viewing Reports"
                             << "Page 1 of ";
    QTest::newRow("German") << "GR"
                            << "Berichte ansehen"
                            << "Seite 1 von ";
  }
  void languages() {
    QFETCH(QString, language);
    QFETCH(QString, caption);
    QFETCH(QString, pageText);
    TStation st;
    // The screen language sets the window texts, and LanguageIndex gives the report's own
    // language, so both the window and the page are in the language of the row.
    QVERIFY(SwitchScreenLanguage(st.Settings->Languages(), *st.Settings->Loc(),
                                 st.Settings->Options(), &st.Settings->WorkingOptions(),
                                 language.toStdString()));
    const int32_t reportLanguage = LanguageIndex(language.toStdString());
    report::TFullReport rpt(reportLanguage, st.ReportContext(), st.Settings->WorkingOptions());
    renderui::TFullReportRun run(rpt, st.Job(0));
    TPrPreviewScr w(run, {st.Settings->Loc(), &st.Settings->Languages(), printer_.get()}, 2);
    w.show();
    QVERIFY(w.Run(true));
    QCOMPARE(w.windowTitle(), caption);
    QVERIFY2(LabelOf(w, "PageNoLbl").startsWith(pageText), qPrintable(LabelOf(w, "PageNoLbl")));
    const QStringList faults = testsupport::DialogAcceleratorFaults(&w, language);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    // Taller for the picture, so that most of the page shows.
    w.resize(820, 1000);
    QApplication::processEvents();
    const QString shot = QString(VTA_SHOT_DIR) + "/render-ui-preview-" + language + ".png";
    QVERIFY(w.grab().save(shot));
  }
};

}  // namespace

QTEST_MAIN(PrPreviewTest)
#include "PrPreviewTest.moc"
