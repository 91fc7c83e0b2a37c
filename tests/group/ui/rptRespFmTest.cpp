// The response printout's question window and its three ways out, on the
// offscreen platform over a copy of the demo installation: the buttons by
// ALLOWPDF, View the default (Enter) and Escape cancelling, the PDF file
// (qpdf, pdfinfo, pdftotext) and the options kept, a cancelled PDF leaving no
// file, Print to the run's printer, and the English and German windows,
// saved as pictures (group-ui-rptrespfm-*.png in the test's build folder).

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPageSize>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/Startup.h"
#include "group/rptResp.h"
#include "group/ui/GroupStation.h"
#include "group/ui/rptRespFm.h"
#include "records/Progs.h"
#include "render/ui/PrPreview.h"
#include "render/ui/PrintJob.h"
#include "render/ui/RunPrinter.h"
#include "store/VtaDB.h"
#include "store/VtaIter.h"
#include "support/RunProgram.h"
#include "support/WindowCheck.h"

namespace {

namespace fs = std::filesystem;
using groupui::TRespOutput;
using groupui::TRespQuestion;
using groupui::TRespRunOptions;

// Selection() builds a new owned iterator over the database queried by name key on each call. Each
// call's iterator is moved into RunResponsePrintout.
struct TStation : grouptest::TStation {
  std::unique_ptr<store::TRecIterator> Selection() {
    return std::make_unique<store::TVtaIterator>(Database().QueryByKey(store::kKeyName));
  }
  // The demo records the printout gives a page, counted by the core's rule.
  int Printable() {
    const TProgList* programs = RegisteredProgramList(*Settings);
    store::TRecIterator& all = *Everyone();
    int n = 0;
    TRecImage image;
    // Positions are one-based, from 1 to Count(). A record that cannot be reached or read is
    // skipped instead of failing the count.
    for (int32_t i = 1; i <= all.Count(); ++i) {
      if (!all.GoTo(i) || !all.GetRecord(image)) continue;
      // The layout is empty for an instrument set without a response layout, and such a record
      // adds no page.
      const auto layout = group::RespLayoutOfSet(programs->InstrumentSetOf(image.ProgNo()));
      n += layout && group::TakesResponsePage(image, *layout) ? 1 : 0;
    }
    return n;
  }
  void Store(const char* section, const char* key, const std::string& value) {
    Settings->WorkingOptions().WriteString(section, key, value);
  }
  std::string Option(bool file, const char* section, const char* key) {
    TOptions& o = file ? Settings->Options() : Settings->WorkingOptions();
    return o.ReadString(section, key, "<none>");
  }
};

// Shows the question and presses `key` on it, as the user would.
TRespRunOptions Pressing(Qt::Key key) {
  TRespRunOptions options;
  options.Ask = [key](TRespQuestion& q) {
    q.show();
    QApplication::setActiveWindow(&q);
    // If the question never becomes active, the result is Cancel instead of sending the key to
    // another window.
    if (!QTest::qWaitForWindowActive(&q)) return TRespOutput::Cancel;
    QTest::keyClick(&q, key);
    // Choice() reports the output the key selected: Return gives the default, View, and Escape
    // gives Cancel.
    return q.Choice();
  };
  return options;
}

// Clicks `button` of the question.
TRespRunOptions Clicking(QAbstractButton* (TRespQuestion::*button)() const) {
  TRespRunOptions options;
  options.Ask = [button](TRespQuestion& q) {
    q.show();
    QAbstractButton* b = (q.*button)();
    // A null button, such as PD&F without ALLOWPDF, is answered with Cancel.
    if (b == nullptr) return TRespOutput::Cancel;
    b->click();
    return q.Choice();
  };
  return options;
}

// Reads the count after "Pages:" in the pdfinfo output: 6 skips the label, and std::stoi skips the
// padding. For example "Pages:          3" gives 3. The result is -1 when there is no such line.
int PdfPages(const std::string& pdf) {
  const std::string info = testsupport::RunProgram({PDFINFO, pdf}).Out;
  const size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

class RptRespFmTest : public QObject {
  Q_OBJECT

 private slots:
  // PD&F only with ALLOWPDF, then View (the default), Print, Cancel (Escape),
  // left to right.
  void ButtonsFollowAllowPdf_data() {
    QTest::addColumn<QString>("allow");
    QTest::newRow("allowed") << "1";
    QTest::newRow("not allowed") << "0";
  }
  void ButtonsFollowAllowPdf() {
    QFETCH(QString, allow);
    TStation st;
    st.Store("GLOBAL", "ALLOWPDF", allow.toStdString());
    // The question is built on its own here, without RunResponsePrintout, so only its layout is
    // checked.
    TRespQuestion q(*st.Settings);
    q.show();
    QVERIFY(QTest::qWaitForWindowExposed(&q));
    QCOMPARE(q.windowTitle(), QString("Instrument Responses"));
    QCOMPARE(q.Question()->text(),
             QString("How would you like to produce the instrument responses?"));
    // Sorting the visible buttons by their global x gives their left-to-right order.
    std::vector<QAbstractButton*> shown;
    for (QAbstractButton* b : q.findChildren<QAbstractButton*>()) {
      if (b->isVisible()) shown.push_back(b);
    }
    std::sort(shown.begin(), shown.end(), [](QAbstractButton* a, QAbstractButton* b) {
      return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    QStringList order;
    for (QAbstractButton* b : shown) order << b->text();
    const QStringList expected = allow == "1" ? QStringList{"PD&F", "View", "Print", "Cancel"}
                                              : QStringList{"View", "Print", "Cancel"};
    QCOMPARE(order, expected);
    // Without ALLOWPDF the PD&F button is not created at all, so the getter returns null.
    QCOMPARE(q.PdfButton() != nullptr, allow == "1");
    // View is the default button, which is why Return chooses it in EnterViews.
    QVERIFY(static_cast<QPushButton*>(q.ViewButton())->isDefault());
  }

  // Enter takes the default, View: the preview shows a page per record with
  // answers, on top of the others.
  void EnterViews() {
    TStation st;
    grouptest::TBoxes boxes;
    const groupui::TRespRunResult r = groupui::RunResponsePrintout(
        nullptr, *st.Settings, st.Selection(), Pressing(Qt::Key_Return));
    QCOMPARE(int(r.Chosen), int(TRespOutput::View));
    QPointer<renderui::TPrPreviewScr> preview = r.Preview;
    QVERIFY(preview);
    QVERIFY(r.Done);
    QVERIFY(boxes.Shown.empty());
    // More than one printable record makes the page count prove one page per record.
    QVERIFY(st.Printable() > 1);
    QCOMPARE(preview->PageCount(), st.Printable());
    // The preview carries the stay-on-top flag.
    QVERIFY(preview->windowFlags() & Qt::WindowStaysOnTopHint);
    preview->resize(760, 900);
    QCoreApplication::processEvents();
    QVERIFY(preview->grab().save(QString(VTA_SHOT_DIR) + "/group-ui-rptrespfm-preview.png"));
    preview->close();
    QTRY_VERIFY(!preview);
  }

  // Escape cancels: nothing opens, nothing is written, the selection is freed.
  void EscapeCancels() {
    TStation st;
    st.Store("GLOBAL", "ALLOWPDF", "1");
    grouptest::TBoxes boxes;
    // The window count is taken before the run. Once the events are processed, no extra top-level
    // window may remain.
    const qsizetype windows = QApplication::topLevelWidgets().size();
    const groupui::TRespRunResult r = groupui::RunResponsePrintout(
        nullptr, *st.Settings, st.Selection(), Pressing(Qt::Key_Escape));
    QCOMPARE(int(r.Chosen), int(TRespOutput::Cancel));
    QVERIFY(!r.Done);
    QVERIFY(r.Preview == nullptr);
    QVERIFY(boxes.Shown.empty());
    QCoreApplication::processEvents();
    QVERIFY(QApplication::topLevelWidgets().size() <= windows);
    // PDFLASTPATH is still absent from the options file, so the cancel wrote no options.
    QCOMPARE(st.Option(true, "REPORT_OPTIONS", "PDFLASTPATH"), std::string("<none>"));
  }

  // PD&F: one file named after the printout in the screen language, a page
  // per record with answers; the options kept. A cancelled save writes none.
  void PdfWritesOneFile_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("heading");
    QTest::newRow("English") << "US"
                             << "Instrument_Responses.pdf"
                             << "Instrument Responses";
    QTest::newRow("German") << "GR"
                            << "Antworten_zum_Fragebogen.pdf"
                            << "Antworten zum Fragebogen";
  }
  void PdfWritesOneFile() {
    QFETCH(QString, language);
    QFETCH(QString, name);
    QFETCH(QString, heading);
    TStation st;
    st.Switch(language.toStdString().c_str());
    st.Store("GLOBAL", "ALLOWPDF", "1");
    // PDFLETTER "0" is expected to give A4 pages, which pdfinfo confirms below.
    st.Store("REPORT_OPTIONS", "PDFLETTER", "0");
    const std::string folder = st.Dir.File("out");
    fs::create_directories(folder);
    // The path uses the name the printout should propose, in the screen language.
    const std::string pdf = folder + "/" + name.toStdString();

    // Cancelled in the save dialog: no file, nothing kept.
    {
      // The first run cancels in the save dialog: ChooseFile returns std::nullopt.
      TRespRunOptions options = Clicking(&TRespQuestion::PdfButton);
      options.ShowPdfWindow = false;
      options.PdfAsk.ChooseFile = [](const std::string&, const std::string&,
                                     const std::string&) -> std::optional<std::string> {
        return std::nullopt;
      };
      grouptest::TBoxes boxes;
      const groupui::TRespRunResult r =
          groupui::RunResponsePrintout(nullptr, *st.Settings, st.Selection(), options);
      QCOMPARE(int(r.Chosen), int(TRespOutput::Pdf));
      QVERIFY(!r.Done);
      // The output folder stays empty after the cancelled save.
      QVERIFY(fs::is_empty(folder));
      QCOMPARE(st.Option(true, "REPORT_OPTIONS", "PDFLASTPATH"), std::string("<none>"));
    }

    TRespRunOptions options = Clicking(&TRespQuestion::PdfButton);
    options.ShowPdfWindow = false;
    std::vector<std::string> proposed;
    options.PdfAsk.ChooseFile = [&](const std::string&, const std::string& proposedName,
                                    const std::string&) -> std::optional<std::string> {
      proposed.push_back(proposedName);
      return pdf;
    };
    options.PdfAsk.Inform = [](const std::string&) {};
    options.PdfAsk.AskOpen = [](const std::string&) { return false; };
    grouptest::TBoxes boxes;
    const groupui::TRespRunResult r =
        groupui::RunResponsePrintout(nullptr, *st.Settings, st.Selection(), options);
    QVERIFY(r.Done);
    // ChooseFile was asked exactly once, with the printout's name in the screen language.
    QCOMPARE(proposed, std::vector<std::string>{name.toStdString()});
    QVERIFY(boxes.Shown.empty());
    QCOMPARE(testsupport::RunProgram({QPDF, "--check", pdf}).Code, 0);
    // pdfinfo's page count must equal the records that Printable counts.
    QCOMPARE(PdfPages(pdf), st.Printable());
    const std::string text = testsupport::RunProgram({PDFTOTEXT, "-layout", pdf, "-"}).Out;
    QVERIFY2(text.find(heading.toStdString()) != std::string::npos, text.c_str());
    // A4, as PDFLETTER said.
    const std::string info = testsupport::RunProgram({PDFINFO, pdf}).Out;
    QVERIFY2(info.find("(A4)") != std::string::npos, info.c_str());
    // PDFSAVE, PDFLETTER and PDFLASTPATH are checked in both the options file and the working
    // options.
    for (const bool file : {true, false}) {
      QCOMPARE(st.Option(file, "REPORT_OPTIONS", "PDFSAVE"), std::string("1"));
      QCOMPARE(st.Option(file, "REPORT_OPTIONS", "PDFLETTER"), std::string("0"));
      QCOMPARE(st.Option(file, "REPORT_OPTIONS", "PDFLASTPATH"), folder + "/");
    }
  }

  // Print: the printout goes to the run's printer, a page per record.
  void PrintSendsThePrintout() {
    TStation st;
    const std::string jobs = st.Dir.File("jobs");
    fs::create_directories(jobs);
    // printing writes each job sent to the run's printer into jobs, so the printed output can be
    // read back as a PDF.
    const grouptest::TPrintToFolder printing(jobs);
    grouptest::TBoxes boxes;
    const groupui::TRespRunResult r = groupui::RunResponsePrintout(
        nullptr, *st.Settings, st.Selection(), Clicking(&TRespQuestion::PrintButton));
    QCOMPARE(int(r.Chosen), int(TRespOutput::Print));
    QVERIFY(r.Done);
    QVERIFY(boxes.Shown.empty());
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(jobs)) written.push_back(entry.path());
    // Exactly one job file is written, and it must pass qpdf's check with one page per printable
    // record.
    QCOMPARE(written.size(), std::size_t{1});
    QCOMPARE(testsupport::RunProgram({QPDF, "--check", written[0]}).Code, 0);
    QCOMPARE(PdfPages(written[0]), st.Printable());
  }

  // Each row gives the language code, the window title and the four button texts from left to
  // right.
  void EnglishAndGermanWindows_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("English") << "US"
                             << "Instrument Responses"
                             << QStringList{"PD&F", "View", "Print", "Cancel"};
    QTest::newRow("German") << "GR"
                            << "Antworten zum Fragebogen"
                            << QStringList{"PD&F", "Anzeigen", "Drucken", "Abbrechen"};
  }
  void EnglishAndGermanWindows() {
    QFETCH(QString, language);
    QFETCH(QString, caption);
    QFETCH(QStringList, buttons);
    TStation st;
    st.Switch(language.toStdString().c_str());
    // ALLOWPDF "1" makes the PD&F button exist, so all four buttons can be read.
    st.Store("GLOBAL", "ALLOWPDF", "1");
    TRespQuestion q(*st.Settings);
    q.show();
    QVERIFY(QTest::qWaitForWindowExposed(&q));
    QCOMPARE(q.windowTitle(), caption);
    QCOMPARE((QStringList{q.PdfButton()->text(), q.ViewButton()->text(), q.PrintButton()->text(),
                          q.CancelButton()->text()}),
             buttons);
    // ClippedTexts lists every text that does not fit its widget; the German texts are longer and
    // are checked here too.
    const QStringList faults = testsupport::ClippedTexts(q);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    // The picture is saved as group-ui-rptrespfm-<language>.png in the shot folder.
    QVERIFY(q.grab().save(QString(VTA_SHOT_DIR) + "/group-ui-rptrespfm-" + language.toLower() +
                          ".png"));
  }
};

}  // namespace

// QTEST_MAIN creates the QApplication, and the moc include is needed because the Q_OBJECT class is
// declared in this file.
QTEST_MAIN(RptRespFmTest)
#include "rptRespFmTest.moc"
