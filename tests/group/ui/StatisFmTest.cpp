// The Statistics window on the offscreen platform, over a copy of the demo
// installation: the tables it shows against the command line's figures, PD&F
// and Print making the print pipeline's report (checked with qpdf, pdftotext
// and pdfinfo), the keyboard, and the English and German windows, which are
// also saved as pictures (group-ui-statis-*.png in the test's build folder).

#include <QApplication>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/Startup.h"
#include "config/ui/UiText.h"
#include "group/Statis.h"
#include "group/ui/GroupStation.h"
#include "group/ui/StatisFm.h"
#include "platform/CodePage.h"
#include "records/Progs.h"
#include "render/ui/PrPreview.h"
#include "render/ui/PrintJob.h"
#include "render/ui/RunPrinter.h"
#include "store/VtaDB.h"
#include "store/VtaIter.h"
#include "support/AcceleratorCheck.h"
#include "support/RunProgram.h"
#include "support/StationSource.h"
#include "support/TempDir.h"
#include "support/WindowCheck.h"

namespace {

namespace fs = std::filesystem;
using groupui::TStatisticsContext;
using groupui::TStatisticsForm;

struct TStation : grouptest::TStation {
  TStatisticsContext Context() {
    return groupui::StatisticsContextOf(*Settings, ReportInfo(), Everyone());
  }

  // A figure of 'stats --json' over every respondent.
  std::string Figure(const std::vector<std::string>& options, const std::string& expression) {
    std::vector<std::string> argv{VTA_CLI_PATH, "stats", "--json", "--all"};
    argv.insert(argv.end(), options.begin(), options.end());
    const testsupport::TProgramRun run =
        testsupport::RunProgram(argv, {{"VANTORA_HOME", Dir.Path()}});
    const std::string file = Dir.Write("stats.json", run.Out);
    const testsupport::TProgramRun py = testsupport::RunProgram(
        {"/usr/bin/python3", "-c",
         "import json, sys\nd = json.load(open(sys.argv[1]))\nprint(" + expression + ", end='')",
         file});
    return py.Out;
  }
};

using grouptest::TBoxes;

std::string PdfText(const std::string& pdf) {
  return testsupport::RunProgram({PDFTOTEXT, "-layout", pdf, "-"}).Out;
}

bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

class StatisFmTest : public QObject {
  Q_OBJECT
 private slots:
  // The window shows the tables of set 1's counted records, as 'stats
  // --report window' counts them.
  void ShowsTheWindowsTables() {
    TStation st;
    TStatisticsForm form(st.Context());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.Preview()->PageCount() > 0);
    const group::TStatsCounts& counts = form.Report().Counts();
    QCOMPARE(std::to_string(counts.Total().Count),
             st.Figure({"--report", "window"}, "d['groups']['total']['count']"));
    QCOMPARE(std::to_string(counts.Excluded), st.Figure({"--report", "window"}, "d['excluded']"));
    QCOMPARE(counts.Kind, group::TStatsKind::Window);
  }

  // PD&F by keyboard makes the print pipeline's report chosen in the
  // options: DISC statistics of sets 1, 5 and 9, or a wheel.
  void PdfMakesThePrintPipelinesReport_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("ignore");
    QTest::addColumn<QString>("report");
    QTest::newRow("DISC") << 1 << false << "disc";
    QTest::newRow("DISC, every record") << 1 << true << "disc";
    QTest::newRow("Wheel-60") << 2 << false << "wheel60";
    QTest::newRow("Wheel-48") << 3 << true << "wheel48";
  }
  void PdfMakesThePrintPipelinesReport() {
    QFETCH(int, type);
    QFETCH(bool, ignore);
    QFETCH(QString, report);
    TStation st;
    st.Settings->WorkingOptions().WriteInteger("REPORT_OPTIONS", "STATSRPTTYPE", type);
    st.Settings->WorkingOptions().WriteBool("REPORT_OPTIONS", "IGNORESTATS", ignore);
    TStatisticsContext c = st.Context();
    const std::string pdf = st.Dir.File("out/group.pdf");
    fs::create_directories(st.Dir.File("out"));
    std::vector<QString> asked;
    c.ChooseSaveFile = [&](QWidget*, const QString&, const QString& suggested, const QString&) {
      asked.push_back(suggested);
      return QString::fromStdString(pdf);
    };
    TBoxes boxes;
    TStatisticsForm form(c);
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QVERIFY(form.PdfButton()->isVisible());
    // A button's accelerator clicks it a moment later.
    QTest::keyClick(&form, Qt::Key_F, Qt::AltModifier);
    QTRY_COMPARE(asked.size(), std::size_t{1});
    QVERIFY(asked[0].endsWith("Statistics.pdf"));
    QCOMPARE(boxes.Shown.size(), std::size_t{1});
    QCOMPARE(boxes.Shown[0].first, configui::TBoxKind::Information);
    QCOMPARE(testsupport::RunProgram({QPDF, "--check", pdf}).Code, 0);
    const std::vector<std::string> options =
        ignore ? std::vector<std::string>{"--report", report.toStdString(), "--ignore-stats"}
               : std::vector<std::string>{"--report", report.toStdString()};
    const std::string count = st.Figure(options, "d['groups']['total']['count']");
    const std::string text = PdfText(pdf);
    // The tables' group size, or the wheel's heading line.
    QVERIFY2(Holds(text, "N = " + count), text.c_str());
    // The wheel's words come from the report file RPTORBGR.
    if (report != "disc") QVERIFY(Holds(text, "Style Wheel Statistics"));
    if (report != "disc") QVERIFY(Holds(text, "No single position on the wheel:"));
    if (report == "disc") QVERIFY(Holds(text, "Graph III - Summary"));
    QVERIFY(Holds(text, "Statistics box not ticked): " + st.Figure(options, "d['excluded']")));
  }

  // Print sends the print pipeline's report to the run's printer; without
  // one nothing is printed and the user is told.
  void PrintSendsTheReport() {
    TStation st;
    const std::string jobs = st.Dir.File("jobs");
    fs::create_directories(jobs);
    const grouptest::TPrintToFolder printing(jobs);
    TStatisticsForm form(st.Context());
    TBoxes boxes;
    QVERIFY(form.PrintBtnClick());
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(jobs)) written.push_back(entry.path());
    QCOMPARE(written.size(), std::size_t{1});
    const std::string text = testsupport::RunProgram({PDFTOTEXT, written[0], "-"}).Out;
    QVERIFY2(Holds(text, "Group Statistics"), text.c_str());

    render::SetRunPrinter(nullptr);
    QVERIFY(!form.PrintBtnClick());
    QCOMPARE(boxes.Shown.size(), std::size_t{1});
  }

  void NoPdfWithoutAllowPdf() {
    TStation st;
    st.Settings->WorkingOptions().WriteBool("GLOBAL", "ALLOWPDF", false);
    TStatisticsContext c = st.Context();
    bool asked = false;
    c.ChooseSaveFile = [&](QWidget*, const QString&, const QString&, const QString&) {
      asked = true;
      return QString();
    };
    TStatisticsForm form(c);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(!form.PdfButton()->isVisible());
    form.PdfBtnClick();
    QVERIFY(!asked);
  }

  // Both languages: the texts, the accelerators, nothing cut off, Tab to the
  // buttons and Escape to close; a picture of each.
  void EnglishAndGermanWindows_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("print");
    QTest::newRow("US") << "US"
                        << "Group Statistics"
                        << "&Print";
    QTest::newRow("GR") << "GR"
                        << "Gruppenstatistik"
                        << "&Drucken";
  }
  void EnglishAndGermanWindows() {
    QFETCH(QString, language);
    QFETCH(QString, caption);
    QFETCH(QString, print);
    TStation st;
    st.Switch(language.toStdString().c_str());
    TStatisticsForm form(st.Context());
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(form.windowTitle(), caption);
    QCOMPARE(form.PrintButton()->text(), print);
    QStringList faults = testsupport::DialogAcceleratorFaults(&form, language);
    faults << testsupport::ClippedTexts(form);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    form.Preview()->GoToPage(0);
    QCoreApplication::processEvents();
    QVERIFY(form.grab().save(QString(VTA_SHOT_DIR) + "/group-ui-statis-" + language.toLower() +
                             ".png"));
    form.PrintButton()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.PdfButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.CloseButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!form.isVisible());

    // Escape on the pages closes the window too, not the pages alone.
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.Preview()->setFocus();
    QTest::keyClick(form.Preview(), Qt::Key_PageDown);
    QTest::keyClick(form.Preview(), Qt::Key_Escape);
    QVERIFY(!form.isVisible());
    QVERIFY(!form.Preview()->isHidden());
  }
};

QTEST_MAIN(StatisFmTest)
#include "StatisFmTest.moc"
