// The printing window on Qt's PDF output, one file per print job through the
// job seam: jobs per orientation run, pages per sheet and their cells
// (pdftotext -bbox), copies, separate jobs, job titles, Cancel, a failed
// report, no printer (Main 17), a job the printer refuses (Report 90), and a
// full report of the demo installation that ends with its tally sheet.

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <map>

#include "PrintTestSupport.h"
#include "render/ui/PrintForm.h"
#include "report/FullReport.h"

namespace {

using namespace printtest;
using renderui::TPrintForm;
using renderui::TPrintJob;

// Each report is split off at '|', and each of its characters is one page: 'L' becomes 1
// (landscape), anything else 0. For example, "PP|PPP" gives {{0,0},{0,0,0}}.
std::vector<std::vector<uint8_t>> ReportsOf(const QString& spec) {
  std::vector<std::vector<uint8_t>> reports;
  for (const QString& report : spec.split('|')) {
    std::vector<uint8_t> pages;
    for (QChar c : report) pages.push_back(c == 'L' ? 1 : 0);
    reports.push_back(pages);
  }
  return reports;
}

// The words pdftotext finds on each page of a PDF: word -> (page, xMin, yMin).
struct TWordAt {
  int Page = 0;
  double X = 0;
  double Y = 0;
  // X2 and Y2 are the word's xMax and yMax, so X2 - X is its width and Y2 - Y its height.
  double X2 = 0;
  double Y2 = 0;
};
// `page` goes up on each `<page` line, so words get page numbers counted from 1. If a word appears
// twice, its last place is kept.
std::map<QString, TWordAt> WordsOf(const QString& file) {
  const auto r = testsupport::RunProgram({PDFTOTEXT, "-bbox", file.toStdString(), "-"});
  std::map<QString, TWordAt> words;
  int page = 0;
  static const QRegularExpression word(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  for (const QString& line : QString::fromStdString(r.Out).split('\n')) {
    if (line.contains("<page ")) ++page;
    const auto m = word.match(line);
    if (m.hasMatch())
      words[m.captured(5)] = {page, m.captured(1).toDouble(), m.captured(2).toDouble(),
                              m.captured(3).toDouble(), m.captured(4).toDouble()};
  }
  return words;
}

// `-layout` keeps the page's text as one string, which is enough to look for a word.
QString PdfText(const QString& file) {
  return QString::fromStdString(
      testsupport::RunProgram({PDFTOTEXT, "-layout", file.toStdString(), "-"}).Out);
}

class PrintFormTest : public QObject {
  Q_OBJECT

  std::unique_ptr<testsupport::TTempDir> dir_;
  // A new PDF printer for each test, so page layout and copy count do not carry over.
  std::unique_ptr<QPrinter> printer_;

  // Static because the failure box lambda in init captures nothing and still has to record into
  // it.
  static inline QStringList failures_;
  std::string Folder() const { return dir_->Path(); }

 private slots:
  void init() {
    // A new folder for each test, so JobFiles and JobsOf see only that test's jobs.
    dir_ = std::make_unique<testsupport::TTempDir>();
    printer_ = PdfPrinter();
    TPrintJob::SendJobsToFolderForTesting(QString::fromStdString(Folder()));
    // A report failure nobody expected stops the run and is seen.
    TPrintForm::SetFailureBoxForTesting([](const QString& text) {
      qWarning("unexpected report failure: %s", qPrintable(text));
      failures_ << text;
      return int(QMessageBox::Cancel);
    });
    failures_.clear();
  }
  void cleanup() {
    // Empty values undo both testing hooks after every test.
    TPrintJob::SendJobsToFolderForTesting({});
    TPrintForm::SetFailureBoxForTesting({});
  }

  void refusedStartKeepsOrientation() {
    // A folder where a file belongs: the job cannot start.
    const QString blocker = QString::fromStdString(Folder()) + QStringLiteral("/blocker");
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    TPrintJob::SendJobsToFolderForTesting(blocker);
    printer_->setPageOrientation(QPageLayout::Portrait);
    TPrintJob job(*printer_);
    QVERIFY(!job.Begin(QStringLiteral("Refused"), 1));
    QVERIFY(!job.Error().isEmpty());
    // A job that fails to begin leaves the printer's orientation as it was.
    QCOMPARE(printer_->pageLayout().orientation(), QPageLayout::Portrait);
  }

  void sheets_data() {
    QTest::addColumn<int>("pagesUp");
    QTest::addColumn<QString>("reports");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("separate");
    QTest::addColumn<QString>("jobs");
    // `jobs` lists each job as its sheet count followed by P or L for the orientation, separated
    // by spaces.
    QTest::newRow("portrait, landscape, portrait") << 1 << "PLP" << 1 << false << "1P 1L 1P";
    // Three pages two to a sheet fill two sheets, turned landscape.
    QTest::newRow("two up on landscape sheets") << 2 << "PPP" << 1 << false << "2L";
    QTest::newRow("four up, page 5 on sheet 2") << 4 << "PPPPP" << 1 << false << "2P";
    // With four to a sheet, mixed orientations share one portrait sheet instead of splitting into
    // jobs.
    QTest::newRow("four up keeps one portrait job") << 4 << "PLP" << 1 << false << "1P";
    // Seventeen pages, sixteen to a sheet, make two sheets.
    QTest::newRow("sixteen up") << 16 << "PPPPPPPPPPPPPPPPP" << 1 << false << "2P";
    // Three to a sheet is not a supported count, so pages print one to a sheet.
    QTest::newRow("an unknown count prints one a sheet") << 3 << "PLP" << 1 << false << "1P 1L 1P";
    QTest::newRow("two copies") << 1 << "PP" << 2 << false << "4P";
    // Copies repeat the whole orientation sequence, and each run is its own job.
    QTest::newRow("two copies over orientations") << 1 << "PL" << 2 << false << "1P 1L 1P 1L";
    QTest::newRow("reports of a run in one job") << 1 << "PP|PPP" << 1 << false << "5P";
    QTest::newRow("separate jobs") << 1 << "PP|PPP" << 1 << true << "2P 3P";
    // One page times two copies gives 2P; two pages times two give 4P.
    QTest::newRow("separate jobs, two copies") << 1 << "P|PP" << 2 << true << "2P 4P";
  }
  void sheets() {
    QFETCH(int, pagesUp);
    QFETCH(QString, reports);
    QFETCH(int, copies);
    QFETCH(bool, separate);
    QFETCH(QString, jobs);
    TFakeRun run(ReportsOf(reports));
    run.Copies = copies;
    run.SeparateJobs = separate;
    TBoxes boxes;
    TPrintForm form(run, {nullptr, nullptr, printer_.get()}, pagesUp);
    QVERIFY(form.Execute());
    QCOMPARE(JobsOf(Folder()), jobs);
    QVERIFY(boxes.Shown.empty());
    // Each CUPS job asks for one copy; the printer keeps the user's count.
    QCOMPARE(printer_->copyCount(), 1);
  }

  void pagesOnTheirSheets() {
    // One a sheet: every page on its own sheet, in order, the landscape one
    // in a landscape job.
    TFakeRun run(ReportsOf("PLP"));
    TPrintForm form(run, {nullptr, nullptr, printer_.get()}, 1);
    QVERIFY(form.Execute());
    const QStringList files = JobFiles(Folder());
    QCOMPARE(files.size(), 3);
    for (int i = 0; i < 3; ++i) QVERIFY(PdfText(files[i]).contains(QString("R1P%1").arg(i + 1)));
    // At its size and place: one inch into the printable area, 40 points
    // high with its line gap ("R1P1" in Arial Bold 40 is about 100 points
    // wide).
    const QRectF printable = printer_->pageLayout().paintRect(QPageLayout::Point);
    const TWordAt w = WordsOf(files[0])["R1P1"];
    QVERIFY2(qAbs(w.X - (printable.left() + 72)) < 3, qPrintable(QString::number(w.X)));
    QVERIFY2(w.X2 - w.X > 85 && w.X2 - w.X < 115, qPrintable(QString::number(w.X2 - w.X)));
    QVERIFY2(w.Y2 - w.Y > 35 && w.Y2 - w.Y < 60, qPrintable(QString::number(w.Y2 - w.Y)));
  }

  void cellOrder_data() {
    QTest::addColumn<bool>("columnMajor");
    QTest::newRow("row by row") << false;
    QTest::newRow("column by column") << true;
  }
  void cellOrder() {
    QFETCH(bool, columnMajor);
    // Five pages four to a sheet: pages 1 to 4 fill sheet 1, page 5 starts sheet 2.
    TFakeRun run(ReportsOf("PPPPP"));
    run.ColumnMajor = columnMajor;
    TPrintForm form(run, {nullptr, nullptr, printer_.get()}, 4);
    QVERIFY(form.Execute());
    const QStringList files = JobFiles(Folder());
    QCOMPARE(files.size(), 1);
    auto words = WordsOf(files[0]);
    for (const char* w : {"R1P1", "R1P2", "R1P3", "R1P4", "R1P5"}) QVERIFY2(words.count(w), w);
    const TWordAt p1 = words["R1P1"], p2 = words["R1P2"], p3 = words["R1P3"], p4 = words["R1P4"],
                  p5 = words["R1P5"];
    QCOMPARE(p1.Page, 1);
    QCOMPARE(p4.Page, 1);
    QCOMPARE(p5.Page, 2);
    // Letter is 612 x 792 points: a cell is half of each.
    QVERIFY(p1.X < 306 && p1.Y < 396);
    QVERIFY(p4.X > 306 && p4.Y > 396);
    // Column by column puts page 2 below page 1 and page 3 to its right; row by row is the other
    // way round.
    if (columnMajor) {
      QVERIFY(qAbs(p2.X - p1.X) < 1 && p2.Y > 396);
      QVERIFY(p3.X > 306 && qAbs(p3.Y - p1.Y) < 1);
    } else {
      QVERIFY(p2.X > 306 && qAbs(p2.Y - p1.Y) < 1);
      QVERIFY(qAbs(p3.X - p1.X) < 1 && p3.Y > 396);
    }
    // Page 5 takes the first cell of sheet 2, the same place as page 1 on sheet 1.
    QVERIFY(qAbs(p5.X - p1.X) < 1 && qAbs(p5.Y - p1.Y) < 1);
    // Each page at about half its size (about 100 points wide on its own).
    QVERIFY2(p1.X2 - p1.X > 40 && p1.X2 - p1.X < 60, qPrintable(QString::number(p1.X2 - p1.X)));
  }

  void twoUpSideBySide() {
    TFakeRun run(ReportsOf("PP"));
    TPrintForm form(run, {nullptr, nullptr, printer_.get()}, 2);
    QVERIFY(form.Execute());
    const QStringList files = JobFiles(Folder());
    QCOMPARE(files.size(), 1);
    auto words = WordsOf(files[0]);
    // A landscape sheet, 792 wide: the second page in the right half.
    QCOMPARE(words["R1P1"].Page, 1);
    QCOMPARE(words["R1P2"].Page, 1);
    QVERIFY(words["R1P1"].X < 396);
    QVERIFY(words["R1P2"].X > 396);
    // Both pages sit at the same height, side by side.
    QVERIFY(qAbs(words["R1P2"].Y - words["R1P1"].Y) < 1);
  }

  void titles() {
    // Report A prints as one job. Report B's portrait and landscape pages make two jobs, and both
    // carry B's title.
    TFakeRun run(ReportsOf("P|PL"));
    run.SeparateJobs = true;
    TPrintForm form(run, {nullptr, nullptr, printer_.get()}, 1);
    QVERIFY(form.Execute());
    const QStringList expected = {"Full Report: Respondent A", "Full Report: Respondent B",
                                  "Full Report: Respondent B"};
    QCOMPARE(TPrintJob::JobTitlesForTesting(), expected);
    const QStringList files = JobFiles(Folder());
    QCOMPARE(files.size(), 3);
    for (int i = 0; i < 3; ++i) QCOMPARE(ShapeOf(files[i]).Title, expected[i]);
  }

  void longTitleIsCut() {
    TFakeRun run(ReportsOf("P"));
    run.Title = std::string(150, 'T');
    TPrintForm form(run, {nullptr, nullptr, printer_.get()}, 1);
    QVERIFY(form.Execute());
    const QString title = TPrintJob::JobTitlesForTesting().value(0);
    // A 150-character title is cut to its first 127 characters.
    QCOMPARE(title.size(), 127);
    QCOMPARE(title, QString(127, 'T'));
  }

  void cancelWhileRendering() {
    TFakeRun run(ReportsOf("PPP|PPP"));
    TPrintForm form(run, {nullptr, nullptr, printer_.get()}, 1);
    // Clicking Cancel while page 1 of the first report renders stops the run before any job is
    // written.
    run.OnPage = [&](int report, int page) {
      if (report == 0 && page == 1)
        QTest::mouseClick(form.findChild<QPushButton*>("CancelBtn"), Qt::LeftButton);
    };
    TBoxes boxes;
    QVERIFY(!form.Execute());
    QVERIFY(form.Cancelled());
    QVERIFY(run.Cancels >= 1);
    QCOMPARE(run.Index(), 0);  // the second report was never begun
    QCOMPARE(JobsOf(Folder()), QString());
    QVERIFY(boxes.Shown.empty());
    QCOMPARE(form.findChild<QLabel*>("TitlePanel")->text(), QString("Printing cancelled"));
  }

  void cancelBetweenJobs() {
    // Cancel while the second report renders: the first report's job stands,
    // nothing of the second is printed.
    TFakeRun run(ReportsOf("PP|PP"));
    run.SeparateJobs = true;
    TPrintForm form(run, {nullptr, nullptr, printer_.get()}, 1);
    run.OnPage = [&](int report, int) {
      // Report 1 is the second one: its pages start rendering only after the first report's
      // separate job is written.
      if (report == 1) form.Cancel();
    };
    QVERIFY(!form.Execute());
    QCOMPARE(JobsOf(Folder()), QString("2P"));
  }

  void cancelWhilePrinting() {
    // Cancel during the second copy: the running job is aborted, the window
    // says so, and no complete job is left behind.
    TFakeRun run(ReportsOf("PPP"));
    // Three copies of three pages, so the watch can cancel during the second copy.
    run.Copies = 3;
    TPrintForm form(run, {nullptr, nullptr, printer_.get()}, 1);
    auto* title = form.findChild<QLabel*>("TitlePanel");
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, &form, [&] {
      if (title->text() == "Printing copy 2") form.Cancel();
    });
    watch.start();
    TBoxes boxes;
    QVERIFY(!form.Execute());
    QVERIFY(form.Cancelled());
    QVERIFY(boxes.Shown.empty());
    QCOMPARE(title->text(), QString("Printing cancelled"));
    QCOMPARE(form.findChild<QLabel*>("PagePanel")->text(),
             QString("No more pages are sent to the printer."));
    QCOMPARE(JobsOf(Folder()), QString());
    // One title was recorded, so the job was begun and then aborted, leaving no file behind.
    QCOMPARE(TPrintJob::JobTitlesForTesting().size(), 1);  // it was begun
  }

  void failedReport_data() {
    QTest::addColumn<bool>("separate");
    QTest::addColumn<int>("failing");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("jobs");
    // `answer` is what the failure box returns; OK goes on with the rest, Cancel stops.
    const int ok = QMessageBox::Ok, cancel = QMessageBox::Cancel;
    QTest::newRow("separate, OK goes on") << true << 0 << ok << "3P";
    QTest::newRow("separate, Cancel stops") << true << 0 << cancel << "";
    // In one job, if the first report fails and OK is chosen, the second report's three pages
    // still print.
    QTest::newRow("one job, the first fails") << false << 0 << ok << "3P";
    // What was rendered before the failure is printed all the same.
    QTest::newRow("one job, the second fails") << false << 1 << ok << "2P";
    QTest::newRow("one job, the second fails, Cancel") << false << 1 << cancel << "2P";
  }
  void failedReport() {
    QFETCH(bool, separate);
    QFETCH(int, failing);
    QFETCH(int, answer);
    QFETCH(QString, jobs);
    TFakeRun run(ReportsOf("PP|PPP"));
    run.SeparateJobs = separate;
    // Failing holds the 0-based index of the report that fails; the box shows it 1-based, as in
    // "Report 1 failed".
    run.Failing = {failing};
    QStringList asked;
    TPrintForm::SetFailureBoxForTesting([&](const QString& text) {
      asked << text;
      return answer;
    });
    TPrintForm form(run, {nullptr, nullptr, printer_.get()}, 1);
    // Execute returns false whenever a report failed, even when the user chose to go on.
    QVERIFY(!form.Execute());
    QCOMPARE(asked, QStringList{QString("Report %1 failed").arg(failing + 1)});
    QCOMPARE(JobsOf(Folder()), jobs);
  }

  void noPrinter() {
    TFakeRun run(ReportsOf("P"));
    TBoxes boxes;
    TPrintForm form(run, {nullptr, nullptr, nullptr}, 1);
    QVERIFY(!form.Execute());
    QCOMPARE(boxes.Shown, std::vector<QString>{"No printer is installed on this computer."});
    QCOMPARE(run.Index(), -1);  // nothing rendered
  }

  void refusedJobIsTold() {
    // A job that cannot begin (its output cannot be written) is told with
    // Report 90, never passed over.
    TPrintJob::SendJobsToFolderForTesting(QString::fromStdString(Folder() + "/missing/folder"));
    TFakeRun run(ReportsOf("PP"));
    TBoxes boxes;
    TPrintForm form(run, {nullptr, nullptr, printer_.get()}, 1);
    QVERIFY(!form.Execute());
    QCOMPARE(boxes.Shown.size(), size_t{1});
    QVERIFY2(boxes.Shown[0].startsWith("The print job failed: "), qPrintable(boxes.Shown[0]));
  }

  void gaugeFollowsTheReport() {
    TFakeRun run(ReportsOf("PPPP"));
    TPrintForm form(run, {nullptr, nullptr, printer_.get()}, 1);
    int seen = -1;
    run.OnPage = [&](int, int page) {
      // Reads the gauge while page 1 renders; the check below expects 2 at that point.
      if (page == 1) seen = form.findChild<QProgressBar*>("Gauge1")->value();
    };
    QVERIFY(form.Execute());
    auto* gauge = form.findChild<QProgressBar*>("Gauge1");
    QCOMPARE(seen, 2);
    // The maximum is the report's page count, and the gauge ends full.
    QCOMPARE(gauge->maximum(), 4);
    QCOMPARE(gauge->value(), 4);
  }

  void languages_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("cancelled");
    QTest::newRow("English") << "US"
                             << "Printing Reports"
                             << "&Cancel"
                             << "Printing cancelled";
    QTest::newRow("German") << "GR"
                            << "Berichte drucken"
                            << "&Abbrechen"
                            << "Drucken abgebrochen";
  }
  void languages() {
    QFETCH(QString, language);
    QFETCH(QString, caption);
    QFETCH(QString, cancel);
    QFETCH(QString, cancelled);
    TStation st;
    // Switches the station's screen language, so the window's captions come from that language.
    QVERIFY(SwitchScreenLanguage(st.Settings->Languages(), *st.Settings->Loc(),
                                 st.Settings->Options(), &st.Settings->WorkingOptions(),
                                 language.toStdString()));
    TFakeRun run(ReportsOf("PP"));
    run.Copies = 2;
    TPrintForm form(run, {st.Settings->Loc(), &st.Settings->Languages(), printer_.get()}, 1);
    QCOMPARE(form.windowTitle(), caption);
    QCOMPARE(form.findChild<QPushButton*>("CancelBtn")->text(), cancel);
    // A picture of the window at work (render-ui-printform-*.png).
    run.OnPage = [&](int, int page) {
      if (page == 1)
        form.grab().save(QString(VTA_SHOT_DIR) + "/render-ui-printform-" + language + ".png");
    };
    QVERIFY(form.Execute());
    // Cancel after a finished run still sets the title to the cancelled text.
    form.Cancel();
    QCOMPARE(form.findChild<QLabel*>("TitlePanel")->text(), cancelled);
  }

  void fullReportCopiesFromThePrinter() {
    // The copies chosen in the printer's dialog are the report's: the pages
    // are repeated, the job asks for one, the printer keeps the choice.
    TStation st;
    // A selection holding only the first respondent, so one report is printed.
    auto query = std::make_unique<store::TVtaQuery>(*st.DB);
    query->Add(st.Iterator->Query().Ref(0));
    store::TVtaIterator one(std::move(query));
    report::TFullReportJob job = st.Job(0);
    job.Iterator = &one;
    int pages[2] = {0, 0};
    for (int copies : {1, 2}) {
      TPrintJob::SendJobsToFolderForTesting(QString::fromStdString(Folder()));
      // Removes the last pass's file so JobFiles sees only this pass's job.
      for (const QString& f : JobFiles(Folder())) QFile::remove(f);
      // The copy count chosen in the dialog; the report repeats its pages to make the copies.
      printer_->setCopyCount(copies);
      report::TFullReport rpt(0, st.ReportContext(), st.Settings->WorkingOptions());
      QVERIFY(renderui::PrintFullReport(rpt, job, {nullptr, nullptr, printer_.get()}, 1));
      QCOMPARE(printer_->copyCount(), copies);
      const QStringList files = JobFiles(Folder());
      QCOMPARE(files.size(), 1);
      pages[copies - 1] = ShapeOf(files[0]).Pages;
    }
    QVERIFY(pages[0] > 0);
    // Two copies double the pages in one job: for example, 5 pages become 10.
    QCOMPARE(pages[1], 2 * pages[0]);
  }

  void fullReportEndsWithTallySheet_data() {
    QTest::addColumn<bool>("tallySheet");
    QTest::newRow("TALLYSHEET on") << true;
    QTest::newRow("TALLYSHEET off") << false;
  }
  void fullReportEndsWithTallySheet() {
    QFETCH(bool, tallySheet);
    TStation st;
    st.Settings->WorkingOptions().WriteBool("REPORT_OPTIONS", "TALLYSHEET", tallySheet);
    // Two respondents, the last of them the selection's last.
    auto query = std::make_unique<store::TVtaQuery>(*st.DB);
    const int32_t count = st.Iterator->Count();
    QVERIFY(count >= 2);
    // The last two respondents of the selection, so the tally sheet's place after the last report
    // is checked.
    query->Add(st.Iterator->Query().Ref(count - 2));
    query->Add(st.Iterator->Query().Ref(count - 1));
    store::TVtaIterator two(std::move(query));
    report::TFullReport rpt(0, st.ReportContext(), st.Settings->WorkingOptions());
    report::TFullReportJob job = st.Job(1);
    job.Iterator = &two;
    renderui::TFullReportRun run(rpt, job);
    TBoxes boxes;
    TPrintForm form(run, {nullptr, nullptr, printer_.get()}, 1);
    QVERIFY(form.Execute());
    QVERIFY(boxes.Shown.empty());
    QVERIFY(failures_.isEmpty());
    const QStringList files = JobFiles(Folder());
    QVERIFY(!files.isEmpty());
    const QString last = files.last();
    const int pages = ShapeOf(last).Pages;
    // pdftotext with -f and -l set to the last page reads only the final page of the last file.
    const QString lastPage = QString::fromStdString(
        testsupport::RunProgram({PDFTOTEXT, "-f", std::to_string(pages), "-l",
                                 std::to_string(pages), last.toStdString(), "-"})
            .Out);
    QCOMPARE(lastPage.contains("Tally Sheet"), tallySheet);
    // The sheet is part of the run's one job.
    QCOMPARE(files.size(), 1);
  }
};

}  // namespace

// Creates the QApplication the widgets need and runs every test slot in order.
QTEST_MAIN(PrintFormTest)
#include "PrintFormTest.moc"
