// The Group Average window on the offscreen platform, over a copy of the demo
// installation: the stored choices shown and stored back by keyboard in both
// modes, the title history, the gender rule, View and PD&F (the file checked
// with qpdf and pdftotext), the keyboard, and the English and German windows,
// which are also saved as pictures (group-ui-rptavgfm-*.png in the test's
// build folder).

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSize>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/ImpLang.h"
#include "config/LangTable.h"
#include "config/Startup.h"
#include "config/ui/UiText.h"
#include "group/rptAvg.h"
#include "group/ui/GroupStation.h"
#include "group/ui/StatisFm.h"
#include "group/ui/rptAvgFm.h"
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
using groupui::TAvgFormContext;
using groupui::TAvgFormMode;
using groupui::TAvgGrForm;

// Builds each form over the demo installation: Selection() hands the form Everyone(), so the
// Average and Statistics reports cover every demo record.
struct TStation : grouptest::TStation {
  store::TRecIterator* Selection() { return Everyone(); }

  // The context comes from the settings, the report info, the selection and the mode, and
  // ShowPdfWindow is cleared on every context these tests build.
  TAvgFormContext Context(TAvgFormMode mode) {
    TAvgFormContext c = groupui::AvgFormContextOf(*Settings, ReportInfo(), Selection(), mode);
    c.ShowPdfWindow = false;
    return c;
  }

  // Writes only to the working options. The forms read their starting choices from there, so any
  // value later found in the options file was written there by the form itself.
  void Store(const char* section, const char* key, const std::string& value) {
    Settings->WorkingOptions().WriteString(section, key, value);
  }
  // The value in the options file (true) or the working options.
  std::string Option(bool file, const char* section, const char* key) {
    TOptions& o = file ? Settings->Options() : Settings->WorkingOptions();
    return o.ReadString(section, key, "<none>");
  }
};

using grouptest::TBoxes;

// The dialog has to be the active window before key clicks and QApplication::focusWidget() refer
// to it, so this waits until the window manager reports it active.
void Show(QDialog& d) {
  d.show();
  QApplication::setActiveWindow(&d);
  QVERIFY(QTest::qWaitForWindowActive(&d));
}

// Returns the combo's item texts in list order, so one comparison checks both the entries and
// their order.
QStringList Items(const QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

}  // namespace

class RptAvgFmTest : public QObject {
  Q_OBJECT
 private slots:
  // The stored choices come up; keys change them; Escape stores them in both
  // option stores without touching the title history.
  void AverageModeByKeyboard() {
    TStation st;
    // AVGGRAPHINST is one above the combo index. "3" selects index 2 ("Work Environment"), and
    // after one Down the index is 3 and "4" is stored back.
    st.Store("REPORT_OPTIONS", "AVGGRAPHINST", "3");
    st.Store("REPORT_OPTIONS", "IGNORESTATS", "0");
    // The section holds KEY=value lines. The combo lists the values in stored order, and the first
    // one becomes the current text.
    st.Settings->WorkingOptions().WriteSection("AVGGRAPHTITLES",
                                               {"TITLE1=North Team", "TITLE2=South Team"});
    TAvgGrForm d(st.Context(TAvgFormMode::Average));
    Show(d);
    QCOMPARE(Items(d.InstrumentCombo()),
             QStringList({"DISC", "Values", "Work Environment", "Sales Situation"}));
    QCOMPARE(d.InstrumentCombo()->currentIndex(), 2);
    QCOMPARE(Items(d.TitleCombo()), QStringList({"North Team", "South Team"}));
    QCOMPARE(d.TitleCombo()->currentText(), QString("North Team"));
    QVERIFY(!d.IgnoreBox()->isChecked());
    // Average mode shows the title and instrument combos and hides the gender boxes and
    // report-type radios; statistics mode does the reverse.
    QVERIFY(d.TitleCombo()->isVisible() && d.InstrumentCombo()->isVisible());
    QVERIFY(!d.GenderBox(0)->isVisible() && !d.TypeRadio(0)->isVisible());
    QCOMPARE(QApplication::focusWidget(), d.TitleCombo());

    QTest::keyClick(&d, Qt::Key_I, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), d.InstrumentCombo());
    QTest::keyClick(d.InstrumentCombo(), Qt::Key_Down);
    QCOMPARE(d.InstrumentCombo()->currentIndex(), 3);
    // Alt+N toggles the ignore box. QTRY_VERIFY polls because the accelerator's click arrives
    // after a short delay.
    QTest::keyClick(&d, Qt::Key_N, Qt::AltModifier);
    QTRY_VERIFY(d.IgnoreBox()->isChecked());
    // AverageJob reads the live controls without closing the dialog. Index 3 maps to the Sales
    // instrument, and Texts points at the report texts of the current locale.
    group::TAvgGraphJob job = d.AverageJob();
    QCOMPARE(job.Instrument, group::TAvgInstrument::Sales);
    QVERIFY(job.IgnoreStats);
    QCOMPARE(job.Title, std::string("North Team"));
    QCOMPARE(job.Texts, &st.Settings->Loc()->Report());

    // Escape goes to the focused widget and closes the dialog, yet the choices are still written
    // to both stores.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!d.isVisible());
    for (const bool file : {true, false}) {
      QCOMPARE(st.Option(file, "REPORT_OPTIONS", "AVGGRAPHINST"), std::string("4"));
      QCOMPARE(st.Option(file, "REPORT_OPTIONS", "IGNORESTATS"), std::string("1"));
    }
    // The history is unchanged, so closing with Escape never adds the current title to it.
    QCOMPARE(group::AvgGraphTitles(st.Settings->WorkingOptions()),
             (std::vector<std::string>{"North Team", "South Team"}));
  }

  // A title used goes first; eight stay. View shows the report's page.
  void ViewRemembersTheTitle() {
    TStation st;
    // The scope guard restores the run printer however the test returns, including through a
    // failed QCOMPARE.
    render::SetRunPrinter(nullptr);
    const auto reset = qScopeGuard([] { render::ResetRunPrinter(); });
    std::vector<std::string> lines;
    // TITLE1..TITLE8 with "Team 1".."Team 8" fill the history to eight entries, the most it keeps.
    for (int n = 1; n <= 8; ++n)
      lines.push_back("TITLE" + std::to_string(n) + "=Team " + std::to_string(n));
    st.Settings->WorkingOptions().WriteSection("AVGGRAPHTITLES", lines);
    st.Store("REPORT_OPTIONS", "AVGGRAPHINST", "1");
    TAvgGrForm d(st.Context(TAvgFormMode::Average));
    Show(d);
    QCOMPARE(d.TitleCombo()->count(), 8);
    d.TitleCombo()->setFocus();
    // Selecting all first makes the typed text replace "Team 1" instead of being appended to it.
    d.TitleCombo()->lineEdit()->selectAll();
    QTest::keyClicks(d.TitleCombo()->lineEdit(), "Plant West");
    // boxes.Shown collects the message boxes raised while boxes exists; an empty list means View
    // raised none.
    TBoxes boxes;
    // QPointer turns null when the preview is destroyed, which lets QTRY_VERIFY at the end wait
    // for the close to finish.
    QPointer<renderui::TPrPreviewScr> preview = d.ViewBtnClick();
    QVERIFY(preview);
    QVERIFY(boxes.Shown.empty());
    QCOMPARE(preview->PageCount(), 1);
    QCOMPARE(preview->parentWidget(), &d);
    // The used title goes first and the old entries shift down. That makes 1 + 7 = 8, so "Team 8"
    // drops out.
    const std::vector<std::string> expected{"Plant West", "Team 1", "Team 2", "Team 3",
                                            "Team 4",     "Team 5", "Team 6", "Team 7"};
    QCOMPARE(group::AvgGraphTitles(st.Settings->Options()), expected);
    QCOMPARE(group::AvgGraphTitles(st.Settings->WorkingOptions()), expected);
    QCOMPARE(d.TitleCombo()->count(), 8);
    QCOMPARE(d.TitleCombo()->currentText(), QString("Plant West"));
    // A fixed size makes the saved picture the same on every run.
    preview->resize(760, 900);
    QCoreApplication::processEvents();
    QVERIFY(preview->grab().save(QString(VTA_SHOT_DIR) + "/group-ui-rptavgfm-preview.png"));
    preview->close();
    QTRY_VERIFY(!preview);
  }

  // Statistics mode's View: the DISC statistics open the Statistics window
  // with the dialog's choices; a wheel is previewed as it prints.
  void StatisticsViewOpensTheStatisticsWindowForDisc() {
    // STATSRPTTYPE "1" selects the first type radio, the DISC statistics, which View sends to the
    // Statistics window.
    TStation st;
    st.Store("REPORT_OPTIONS", "STATSRPTTYPE", "1");
    st.Store("REPORT_OPTIONS", "IGNORESTATS", "0");
    TAvgGrForm d(st.Context(TAvgFormMode::Statistics));
    Show(d);
    d.IgnoreBox()->setChecked(true);
    QPointer<renderui::TPrPreviewScr> preview = d.ViewBtnClick();
    QVERIFY(preview);
    // For DISC the preview's parent is the Statistics form, not the dialog. Closing the form
    // destroys the preview as well, which the QTRY_VERIFY below waits for.
    auto* form = qobject_cast<groupui::TStatisticsForm*>(preview->parentWidget());
    QVERIFY(form != nullptr);
    QVERIFY(form->isVisible());
    form->close();
    QTRY_VERIFY(!preview);

    // With the second type, a wheel report, the dialog itself owns the preview.
    d.TypeRadio(1)->setChecked(true);
    preview = d.ViewBtnClick();
    QVERIFY(preview);
    QCOMPARE(preview->parentWidget(), &d);
    preview->close();
    QTRY_VERIFY(!preview);
  }

  // Statistics mode: the groups (never none) and the report type by keyboard.
  void StatisticsModeByKeyboard() {
    TStation st;
    // All three gender keys are stored as "0", so the form has to fall back to a group of its own.
    for (const char* key : {"STATSMALEFEMALE", "STATSMALE", "STATSFEMALE"}) {
      st.Store("REPORT_OPTIONS", key, "0");
    }
    // STATSRPTTYPE "3" selects TypeRadio(2), which StatsKind reports as Wheel48.
    st.Store("REPORT_OPTIONS", "STATSRPTTYPE", "3");
    st.Store("REPORT_OPTIONS", "IGNORESTATS", "1");
    TAvgGrForm d(st.Context(TAvgFormMode::Statistics));
    Show(d);
    QVERIFY(!d.TitleCombo()->isVisible() && !d.InstrumentCombo()->isVisible());
    QVERIFY(d.GenderBox(0)->isVisible() && d.TypeRadio(0)->isVisible());
    // None stored: "Male && Female".
    QVERIFY(d.GenderBox(0)->isChecked());
    QVERIFY(!d.GenderBox(1)->isChecked() && !d.GenderBox(2)->isChecked());
    QVERIFY(d.TypeRadio(2)->isChecked());
    QVERIFY(d.IgnoreBox()->isChecked());
    QCOMPARE(d.StatsKind(), group::TStatsKind::Wheel48);

    // Unticking the last box ticks "Male && Female" again.
    QTest::keyClick(&d, Qt::Key_M, Qt::AltModifier);
    QTest::qWait(300);  // the accelerator's click comes after a short delay
    QVERIFY(d.GenderBox(0)->isChecked());
    // Male is ticked first so that "Male && Female" is no longer the last box, and the next Alt+M
    // can untick it.
    QTest::keyClick(&d, Qt::Key_O, Qt::AltModifier);
    QTRY_VERIFY(d.GenderBox(1)->isChecked());
    QTest::keyClick(&d, Qt::Key_M, Qt::AltModifier);
    QTRY_VERIFY(!d.GenderBox(0)->isChecked());
    QTest::keyClick(&d, Qt::Key_E, Qt::AltModifier);
    QTRY_VERIFY(d.GenderBox(2)->isChecked());
    // Alt+6 selects TypeRadio(1), the 60 wheel; it is stored back below as "2", again one above
    // the index.
    QTest::keyClick(&d, Qt::Key_6, Qt::AltModifier);
    QTRY_VERIFY(d.TypeRadio(1)->isChecked());
    QTest::keyClick(&d, Qt::Key_N, Qt::AltModifier);
    QTRY_VERIFY(!d.IgnoreBox()->isChecked());
    // StatsJob reads the live controls. The groups become Male and Female without Total, and
    // IncludeAll follows the now unticked ignore box.
    const group::TStatsJob job = d.StatsJob();
    QCOMPARE(job.Kind, group::TStatsKind::Wheel60);
    QVERIFY(!job.IncludeAll);
    QVERIFY(!job.Genders.Total && job.Genders.Male && job.Genders.Female);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!d.isVisible());
    for (const bool file : {true, false}) {
      QCOMPARE(st.Option(file, "REPORT_OPTIONS", "STATSMALEFEMALE"), std::string("0"));
      QCOMPARE(st.Option(file, "REPORT_OPTIONS", "STATSMALE"), std::string("1"));
      QCOMPARE(st.Option(file, "REPORT_OPTIONS", "STATSFEMALE"), std::string("1"));
      QCOMPARE(st.Option(file, "REPORT_OPTIONS", "STATSRPTTYPE"), std::string("2"));
      QCOMPARE(st.Option(file, "REPORT_OPTIONS", "IGNORESTATS"), std::string("0"));
    }
  }

  // PD&F shows only where PDF output is allowed; the file holds the title,
  // N= and the skipped line, and the folder and choices are kept.
  void PdfFileAndItsSettings() {
    TStation st;
    // With ALLOWPDF "0" the PD&F button is hidden and PdfBtnClick returns false without writing
    // anything.
    st.Store("GLOBAL", "ALLOWPDF", "0");
    {
      TAvgGrForm hidden(st.Context(TAvgFormMode::Average));
      Show(hidden);
      QVERIFY(!hidden.PdfButton()->isVisible());
      QVERIFY(!hidden.PdfBtnClick());
    }
    st.Store("GLOBAL", "ALLOWPDF", "1");
    st.Store("REPORT_OPTIONS", "AVGGRAPHINST", "2");
    st.Store("REPORT_OPTIONS", "IGNORESTATS", "0");
    TAvgFormContext c = st.Context(TAvgFormMode::Average);
    const std::string pdf = st.Dir.File("out/values.pdf");
    fs::create_directories(st.Dir.File("out"));
    std::vector<std::string> asked;
    // ChooseFile records the folder and proposed name it is offered, then answers with a fixed
    // path so that no save dialog opens.
    c.PdfAsk.ChooseFile = [&](const std::string& folder, const std::string& name,
                              const std::string&) -> std::optional<std::string> {
      asked.push_back(folder + "|" + name);
      return pdf;
    };
    // Inform and AskOpen are silenced, and AskOpen answers false, so nothing waits for the user.
    c.PdfAsk.Inform = [](const std::string&) {};
    c.PdfAsk.AskOpen = [](const std::string&) { return false; };
    TBoxes boxes;
    TAvgGrForm d(c);
    Show(d);
    QVERIFY(d.PdfButton()->isVisible());
    d.TitleCombo()->setEditText("Values Team");
    QVERIFY(d.PdfBtnClick());
    QCOMPARE(asked.size(), std::size_t{1});
    // The proposed file name carries "Average.pdf"; the folder part of the entry varies.
    QVERIFY2(asked[0].find("Average.pdf") != std::string::npos, asked[0].c_str());
    QVERIFY(fs::exists(pdf));
    // Exit code 0 from qpdf --check means the file's structure is valid.
    const testsupport::TProgramRun check = testsupport::RunProgram({QPDF, "--check", pdf});
    QCOMPARE(check.Code, 0);
    // With "-" pdftotext writes to standard output, and -layout keeps the words of a line together
    // so the searches below can find them.
    const std::string text = testsupport::RunProgram({PDFTOTEXT, "-layout", pdf, "-"}).Out;
    QVERIFY2(text.find("Values Team") != std::string::npos, text.c_str());
    QVERIFY2(text.find("N=") != std::string::npos, text.c_str());
    // "Records left out:" appears because IGNORESTATS "0" leaves the ignore box unticked.
    QVERIFY2(text.find("Records left out:") != std::string::npos, text.c_str());
    for (const bool file : {true, false}) {
      // PDFSAVE becomes "1" and PDFLASTPATH the file's folder with a trailing "/", in both stores.
      QCOMPARE(st.Option(file, "REPORT_OPTIONS", "PDFSAVE"), std::string("1"));
      QCOMPARE(st.Option(file, "REPORT_OPTIONS", "PDFLASTPATH"),
               fs::path(pdf).parent_path().string() + "/");
    }
  }

  // Print sends the mode's report to the run's printer: the average graph, or
  // the statistical report of the chosen type.
  void PrintSendsTheModesReport() {
    TStation st;
    st.Store("REPORT_OPTIONS", "AVGGRAPHINST", "1");
    st.Store("REPORT_OPTIONS", "STATSRPTTYPE", "1");
    st.Store("REPORT_OPTIONS", "PAGESUP", "1");
    const std::string jobs = st.Dir.File("jobs");
    fs::create_directories(jobs);
    // While printing exists, the jobs sent to the run's printer are written as files into jobs,
    // which the count below relies on.
    const grouptest::TPrintToFolder printing(jobs);
    for (const TAvgFormMode mode : {TAvgFormMode::Average, TAvgFormMode::Statistics}) {
      // Emptying the folder for each mode makes exactly one file expected per mode.
      for (const auto& entry : fs::directory_iterator(jobs)) fs::remove(entry.path());
      TBoxes boxes;
      // The form is never shown; the Print button's handler is called directly.
      TAvgGrForm d(st.Context(mode));
      d.TitleCombo()->setEditText("Printed Team");
      QVERIFY(d.PrintBtnClick());
      QVERIFY(boxes.Shown.empty());
      std::vector<std::string> written;
      for (const auto& entry : fs::directory_iterator(jobs)) written.push_back(entry.path());
      QCOMPARE(written.size(), std::size_t{1});
      QCOMPARE(testsupport::RunProgram({QPDF, "--check", written[0]}).Code, 0);
      const std::string text = testsupport::RunProgram({PDFTOTEXT, "-layout", written[0], "-"}).Out;
      // The average graph carries the typed title and "N=". The statistics report spells it "N = "
      // and never carries the title.
      if (mode == TAvgFormMode::Average) {
        QVERIFY2(text.find("Printed Team") != std::string::npos, text.c_str());
        QVERIFY2(text.find("N=") != std::string::npos, text.c_str());
      } else {
        QVERIFY2(text.find("N = ") != std::string::npos, text.c_str());
        QVERIFY2(text.find("Printed Team") == std::string::npos, text.c_str());
      }
    }
  }

  // Both languages and both modes. After the accelerator check, eight Tabs from the starting focus
  // record the focus order. In Average mode the eighth Tab wraps back to TitleCombo, where the
  // focus starts.
  void KeyboardReachesEveryControl() {
    TStation st;
    for (const char* language : {"US", "GR"}) {
      st.Switch(language);
      for (const TAvgFormMode mode : {TAvgFormMode::Average, TAvgFormMode::Statistics}) {
        TAvgGrForm d(st.Context(mode));
        Show(d);
        const QStringList faults = testsupport::DialogAcceleratorFaults(&d, language);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        QStringList order;
        for (int i = 0; i < 8; ++i) {
          QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
          order << QApplication::focusWidget()->objectName();
        }
        const QStringList expected =
            mode == TAvgFormMode::Average
                ? QStringList({"LanguageCombo", "InstrumentCombo", "IgnoreChk", "ViewBtn",
                               "PrintBtn", "PdfBtn", "CloseBtn", "TitleCombo"})
                : QStringList({"IgnoreChk", "MaleFemaleChk", "MaleChk", "FemaleChk", "DiscRadio",
                               "ViewBtn", "PrintBtn", "PdfBtn"});
        QCOMPARE(order, expected);
        // Rejecting closes this dialog before the next iteration builds another.
        d.reject();
      }
    }
  }

  // Each row gives the language code, the expected window title and the text of instrument item 1.
  void EnglishAndGermanWindows_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("values");
    QTest::newRow("English") << "US"
                             << "Group Average"
                             << "Values";
    QTest::newRow("German") << "GR"
                            << "Gruppendurchschnitt"
                            << "Werte";
  }
  void EnglishAndGermanWindows() {
    QFETCH(QString, language);
    QFETCH(QString, caption);
    QFETCH(QString, values);
    TStation st;
    st.Switch(language.toStdString().c_str());
    for (const TAvgFormMode mode : {TAvgFormMode::Average, TAvgFormMode::Statistics}) {
      TAvgGrForm d(st.Context(mode));
      Show(d);
      QCOMPARE(d.windowTitle(), caption);
      // Instrument item 1 is checked in both modes, even while the combo is hidden in statistics
      // mode.
      QCOMPARE(d.InstrumentCombo()->itemText(1), values);
      const QStringList faults = testsupport::ClippedTexts(d);
      QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
      // adjustSize gives the picture the dialog's natural size, and each mode and language gets
      // its own file.
      d.adjustSize();
      const QString name = QString("/group-ui-rptavgfm-%1-%2.png")
                               .arg(mode == TAvgFormMode::Average ? "average" : "statistics")
                               .arg(language.toLower());
      QVERIFY(d.grab().save(QString(VTA_SHOT_DIR) + name));
      d.reject();
    }
  }
};

// QTEST_MAIN creates the QApplication, and the moc include is needed because the Q_OBJECT class is
// declared in this file.
QTEST_MAIN(RptAvgFmTest)
#include "rptAvgFmTest.moc"
