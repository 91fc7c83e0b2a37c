// The print dialog and the page option forms on the offscreen platform, over a
// copy of the demo installation: refused report types, the two modes, Apply's
// order and write-back, page flags, pages per sheet, the PDF group, the
// language list from the files present, fonts (size ranges, underline, the
// engine reading them back), too light colours, the standards and the dialog
// data, the option forms and their keys, the hooks' jobs, the keyboard, and
// every tab in English and German, saved as pictures (report-ui-rptdlg-*.png).

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "config/ImpLang.h"
#include "config/Startup.h"
#include "config/ui/UiText.h"
#include "records/Progs.h"
#include "render/RecordDevice.h"
#include "report/PrintSettings.h"
#include "report/RptBase.h"
#include "report/ui/PageOptForms.h"
#include "report/ui/RptDlg.h"
#include "store/VtaDB.h"
#include "support/AcceleratorCheck.h"
#include "support/StationSource.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using reportui::TPrintDialogContext;
using reportui::TPrintDialogForm;

// Section name that holds the dialog's report options (PAGESUP, TALLYSHEET, FONTn, BOXCOLOR, the
// standard keys), in both the working and the file store.
constexpr const char* kR = "REPORT_OPTIONS";

// Builds a standard's record image. The U16 at 99 is the type, which picks the standards list it
// lands in: the Context below gives types 1 and 4. The name is the 35-wide text at 13, read back
// with Text(13, 35).
TRecImage StandardImage(TRecID id, uint16_t type, const std::string& name) {
  TRecImage image;
  image.SetRecID(id);
  image.SetKind(kKindStandard);
  image.SetU16(99, type);
  image.SetText(13, 35, name);
  image.SetI16(512, 77);
  return image;
}

// A copy of the demo installation and its settings.
struct TStation {
  // Temporary directory that receives the demo copy, so every write lands in the copy.
  testsupport::TTempDir Dir;
  std::unique_ptr<TSettings> Settings;

  // Copies the whole demo tree with overwrite, then builds settings over the copy with the program
  // hooks before loading messages and seeding options. DES=2 in the seeded page list checks that
  // any flag not starting with "0" counts as selected.
  TStation() {
    fs::copy(VTA_DEMO_HOME, Dir.Path(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    TStartupHooks hooks;
    hooks.LoadPrograms = LoadProgramList;
    hooks.SeedPrograms = SeedProgramsOf;
    Settings = std::make_unique<TSettings>(testsupport::StationSource(Dir.Path()), hooks);
    Settings->LoadMessages();
    Settings->SeedOptions();
    // Program 1's page list as the station has it.
    Settings->WorkingOptions().WriteSection("ORB1PGO",
                                            {"TITLE=1", "INTRO=0", "DES=2", "ORBGRAPH=1"});
  }

  // Two selected programs, 1 and 73. In print mode the program combo therefore has two entries.
  // Three type-1/type-4 standards feed the lists. ScreenFit 90 becomes the View job's scale when
  // SCALETOSCREEN is on.
  TPrintDialogContext Context(bool settingsOnly = false) {
    TPrintDialogContext c;
    c.Settings = Settings.get();
    c.SettingsOnly = settingsOnly;
    c.Programs = {1, 73};
    c.ProgList = RegisteredProgramList(*Settings);
    c.Standards = {*report::StandardRecordOf(StandardImage({9, 2}, 1, "Managers East")),
                   *report::StandardRecordOf(StandardImage({9, 3}, 4, "Skills West")),
                   *report::StandardRecordOf(StandardImage({9, 4}, 1, "Managers West"))};
    c.ScreenFit = 90;
    return c;
  }
  std::string Option(bool file, const char* section, const char* key) {
    TOptions& o = file ? Settings->Options() : Settings->WorkingOptions();
    return o.ReadString(section, key, "<none>");
  }
  // Same choice of store as Option, returning the section's raw "KEY=value" lines in stored order.
  std::vector<std::string> Section(bool file, const char* section) {
    std::vector<std::string> lines;
    (file ? Settings->Options() : Settings->WorkingOptions()).ReadSection(section, lines);
    return lines;
  }
  // Switches the screen language in both stores, as the German run of EveryTabInBothLanguages
  // needs before building its dialog.
  void Switch(const char* language) {
    QVERIFY(SwitchScreenLanguage(Settings->Languages(), *Settings->Loc(), Settings->Options(),
                                 &Settings->WorkingOptions(), language));
  }
};

// The message boxes shown, answered with `Answer`.
struct TBoxes {
  // Every box in order, with its kind and text, so tests can count refusals and compare the
  // wording.
  std::vector<std::pair<configui::TBoxKind, QString>> Shown;
  int Answer = QMessageBox::Yes;
  TBoxes() {
    // Replaces the real message boxes for this object's lifetime; each call records the box and
    // returns whatever Answer holds at that moment, so a test can change the answer between
    // clicks.
    configui::SetMessageBoxForTesting([this](QWidget*, configui::TBoxKind kind, const QString& t) {
      Shown.emplace_back(kind, t);
      return Answer;
    });
  }
  // Installs an empty hook so the lambda capturing this cannot be called after the object is gone.
  ~TBoxes() { configui::SetMessageBoxForTesting({}); }
};

// qFatal stops the run at once with the missing name, instead of a later null dereference inside a
// test.
QPushButton* ButtonOf(QWidget& w, const char* name) {
  auto* b = w.findChild<QPushButton*>(name);
  if (b == nullptr) qFatal("no button %s", name);
  return b;
}

// Renders the dialog's page entries as Key=1/Key=0 in grid order. One string list then checks
// order and selection together; a stored "2" shows as "=1".
QStringList PageTexts(const TPrintDialogForm& d) {
  QStringList rows;
  for (const report::TPageEntry& e : d.Pages())
    rows << QString::fromStdString(e.Key) + (e.Selected ? "=1" : "=0");
  return rows;
}

// Saves the widget's grab under VTA_SHOT_DIR as report-ui-rptdlg-<name>.png and fails the test if
// the save fails.
void Snap(QWidget& w, const QString& name) {
  QVERIFY(w.grab().save(QString(VTA_SHOT_DIR) + "/report-ui-rptdlg-" + name + ".png"));
}

}  // namespace

class RptDlgTest : public QObject {
  Q_OBJECT
 private slots:
  // Types 8, 9 and 10 must make ShowPrintDialog return 0 without leaving any visible top-level
  // window behind.
  void RefusedTypesNeverOpen() {
    TStation s;
    for (int type : {8, 9, 10}) {
      TPrintDialogContext c = s.Context();
      c.ReportType = type;
      QCOMPARE(reportui::ShowPrintDialog(nullptr, c), 0);
    }
    QVERIFY(QApplication::topLevelWidgets().isEmpty() ||
            std::none_of(QApplication::topLevelWidgets().begin(),
                         QApplication::topLevelWidgets().end(),
                         [](QWidget* w) { return w->isVisible(); }));
  }

  // Print mode shows the four output buttons, opens on tab 0 and makes Print the default.
  // Settings-only mode hides them, opens on the pages tab (1), makes Close the default and
  // retitles the window.
  void ModesShowTheirButtonsAndFirstTab() {
    TStation s;
    for (bool settingsOnly : {false, true}) {
      TPrintDialogForm d(s.Context(settingsOnly));
      d.show();
      for (const char* name : {"SetupPrinterBtn", "CreatePdfBtn", "ViewBtn", "PrintBtn"})
        QCOMPARE(ButtonOf(d, name)->isVisible(), !settingsOnly);
      QCOMPARE(d.Tabs()->currentIndex(), settingsOnly ? 1 : 0);
      QCOMPARE(ButtonOf(d, "CloseBtn")->isDefault(), settingsOnly);
      QCOMPARE(ButtonOf(d, "PrintBtn")->isDefault(), !settingsOnly);
      QCOMPARE(d.windowTitle(), settingsOnly ? QString("Report Options") : QString("Print Report"));
      // Settings-only: every installed program; else the selection's.
      QCOMPARE(d.ProgramCombo()->count(),
               settingsOnly ? RegisteredProgramList(*s.Settings)->Count() : 2);
    }
  }

  // Stored flags: selected unless they start with "0"; Apply writes 1 and 0 in
  // the grid's order, moves included.
  void PageFlagsAndWriteBack() {
    // TBoxes is present so that any box Apply raised would be recorded; the test expects none.
    TStation s;
    TBoxes boxes;
    TPrintDialogForm d(s.Context());
    QCOMPARE(PageTexts(d), QStringList({"TITLE=1", "INTRO=0", "DES=1", "ORBGRAPH=1"}));
    QCOMPARE(d.PageList()->item(2)->checkState(), Qt::Checked);
    QCOMPARE(d.PageList()->item(2)->text(), QString("Descriptors"));
    // A click toggles; Move Page Up swaps with the neighbour above.
    const QRect introRect = d.PageList()->visualItemRect(d.PageList()->item(1));
    d.show();
    QTest::mouseClick(d.PageList()->viewport(), Qt::LeftButton, {}, introRect.center());
    // Row 3 is ORBGRAPH; Move Up swaps it with DES above it, giving TITLE, INTRO, ORBGRAPH, DES.
    d.PageList()->setCurrentRow(3);
    ButtonOf(d, "MoveUpBtn")->click();
    QCOMPARE(PageTexts(d), QStringList({"TITLE=1", "INTRO=1", "ORBGRAPH=1", "DES=1"}));
    QVERIFY(d.Apply());
    // Apply writes only the working page list, in the grid's new order, and turns DES's stored 2
    // into 1.
    QCOMPARE(s.Section(false, "ORB1PGO"),
             (std::vector<std::string>{"TITLE=1", "INTRO=1", "ORBGRAPH=1", "DES=1"}));
    QVERIFY(boxes.Shown.empty());
    // The titles follow the report language; order and flags stay.
    d.LanguageCombo()->setCurrentIndex(d.LanguageCombo()->findText("Deutsch"));
    QCOMPARE(PageTexts(d), QStringList({"TITLE=1", "INTRO=1", "ORBGRAPH=1", "DES=1"}));
    QCOMPARE(d.PageList()->item(0)->text(), QString("Titelseite"));
    QCOMPARE(d.PageList()->item(3)->text(), QString("(untitled page)"));  // none in German
  }

  // No page: Report 43, the dialog stays, only the page list is stored.
  void ApplyWithoutPagesStoresOnlyThePageList() {
    // Both stores start with LANG Print "0", and the working store with PAGESUP "4", so any write
    // by the refused Close would show.
    TStation s;
    TBoxes boxes;
    s.Settings->Options().WriteString("LANG", "Print", "0");
    s.Settings->WorkingOptions().WriteString("LANG", "Print", "0");
    s.Settings->WorkingOptions().WriteString(kR, "PAGESUP", "4");
    // Taken before the dialog exists, to prove later that the file's page list is never touched
    // here.
    const std::vector<std::string> seeded = s.Section(true, "ORB1PGO");
    TPrintDialogForm d(s.Context());
    d.show();
    // Index 1 of pages-per-sheet is stored as "2" by the successful Close below.
    d.PagesUpCombo()->setCurrentIndex(1);
    d.LanguageCombo()->setCurrentIndex(d.LanguageCombo()->count() - 1);  // German
    ButtonOf(d, "DeselectAllBtn")->click();
    // With every page deselected, Close shows the one box and keeps the dialog open. The all-zero
    // page list is still written to the working store, but neither the language nor PAGESUP
    // reaches either store.
    ButtonOf(d, "CloseBtn")->click();
    QVERIFY(d.isVisible());
    QCOMPARE(boxes.Shown.size(), size_t{1});
    QCOMPARE(boxes.Shown[0].second, QString("Please select at least one page to print."));
    QCOMPARE(s.Section(false, "ORB1PGO"),
             (std::vector<std::string>{"TITLE=0", "INTRO=0", "DES=0", "ORBGRAPH=0"}));
    for (bool file : {false, true}) {
      QCOMPARE(s.Option(file, "LANG", "Print"), std::string("0"));
      QCOMPARE(s.Option(file, kR, "PAGESUP"), std::string(file ? "<none>" : "4"));
    }
    QCOMPARE(s.Section(true, "ORB1PGO"), seeded);
    // With a page the language and the settings go into both stores.
    ButtonOf(d, "SelectAllBtn")->click();
    // With pages selected the same Close succeeds and hides the dialog. The German choice is
    // stored as "4" and PAGESUP as "2" in both stores.
    ButtonOf(d, "CloseBtn")->click();
    QVERIFY(!d.isVisible());
    for (bool file : {false, true}) {
      QCOMPARE(s.Option(file, "LANG", "Print"), std::string("4"));
      QCOMPARE(s.Option(file, kR, "PAGESUP"), std::string("2"));
    }
  }

  void PagesUpOfThreeShowsOneUp() {
    // A stored PAGESUP of 3 has no matching entry, so the combo falls back to index 0 ("Print 1
    // Up"). Apply then writes "1" to both stores, replacing the 3.
    TStation s;
    s.Settings->WorkingOptions().WriteString(kR, "PAGESUP", "3");
    TPrintDialogForm d(s.Context());
    QCOMPARE(d.PagesUpCombo()->currentIndex(), 0);
    QCOMPARE(d.PagesUpCombo()->currentText(), QString("Print 1 Up"));
    QVERIFY(d.Apply());
    QCOMPARE(s.Option(true, kR, "PAGESUP"), std::string("1"));
    QCOMPARE(s.Option(false, kR, "PAGESUP"), std::string("1"));
  }

  // Off: the PDF group and Create PDF go, the options group takes the place.
  void AllowPdfOffHidesThePdfGroup() {
    // The PDF group's x is remembered from the allowed pass; with PDF off the options group must
    // move to that same x.
    TStation s;
    int pdfLeft = -1;
    for (bool allow : {true, false}) {
      s.Settings->WorkingOptions().WriteBool("GLOBAL", "ALLOWPDF", allow);
      TPrintDialogForm d(s.Context());
      d.show();
      QCOMPARE(d.PdfGroup()->isVisible(), allow);
      QCOMPARE(ButtonOf(d, "CreatePdfBtn")->isVisible(), allow);
      if (allow) {
        pdfLeft = d.PdfGroup()->x();
        QVERIFY(d.OptionsGroup()->x() > pdfLeft);
      } else {
        QCOMPARE(d.OptionsGroup()->x(), pdfLeft);
      }
    }
  }

  void TallyBoxOnlyForFullReports() {
    // TALLYSHEET starts true for every type. Only type 1 enables the box; for types 5 and 12 Apply
    // stores "0". The working value is reset at the end of each pass so each type starts from
    // true.
    TStation s;
    s.Settings->WorkingOptions().WriteBool(kR, "TALLYSHEET", true);
    for (int type : {1, 5, 12}) {
      TPrintDialogContext c = s.Context();
      c.ReportType = type;
      TPrintDialogForm d(c);
      QCOMPARE(d.TallyBox()->isEnabled(), type == 1);
      QVERIFY(d.Apply());
      QCOMPARE(s.Option(true, kR, "TALLYSHEET"), std::string(type == 1 ? "1" : "0"));
      s.Settings->WorkingOptions().WriteBool(kR, "TALLYSHEET", true);
    }
  }

  // Files "Rpt*.<code>" in any case; 2, 13, 14 under Report 39-41; 12 with ALLOWIE.
  void LanguageListFromTheFiles() {
    TStation s;
    // Language files in mixed case are added under Text/. NOTES.NL lacks the Rpt prefix, so no
    // entry appears for it.
    for (const char* name : {"rptorb1.sv", "RptOrb1.No", "RPTORB1.dk", "NOTES.NL"})
      std::ofstream(s.Dir.File(std::string("Text/") + name)) << "x";
    for (bool ie : {false, true}) {
      s.Settings->WorkingOptions().WriteBool("GLOBAL", "ALLOWIE", ie);
      // A stored print language of 13 must come back selected as Norwegian in both passes.
      s.Settings->WorkingOptions().WriteString("LANG", "Print", "13");
      TPrintDialogForm d(s.Context());
      QStringList names;
      for (int i = 0; i < d.LanguageCombo()->count(); ++i) names << d.LanguageCombo()->itemText(i);
      QStringList want = {"English", "Swedish", "Deutsch", "Norwegian", "Danish"};
      // ALLOWIE adds one entry at index 1, whose text is not compared; the other entries keep
      // their order behind it.
      if (ie) want.insert(1, "English (UK)");
      QCOMPARE(names.size(), want.size());
      for (int i = 0; i < want.size(); ++i)
        if (i != 1 || !ie) QCOMPARE(names[i], want[i]);
      QCOMPARE(d.LanguageCombo()->currentText(), QString("Norwegian"));
    }
  }

  // A size outside the slot's range is refused (91) and the chooser opens
  // again; style and underline survive into the engine's fonts.
  void FontsRangeUnderlineAndEngine() {
    // The font chooser is replaced. Its first answer is 30 pt, outside slot 1's 14 to 28, and its
    // second is 16 pt, which is accepted; both are italic and underlined.
    TStation s;
    TBoxes boxes;
    TPrintDialogContext c = s.Context();
    std::vector<QFont> asked;
    c.ChooseFont = [&](QWidget*, const QFont& initial) -> std::optional<QFont> {
      asked.push_back(initial);
      QFont f(QStringLiteral("Times New Roman"));
      f.setPointSize(asked.size() == 1 ? 30 : 16);
      f.setItalic(true);
      f.setUnderline(true);
      return f;
    };
    TPrintDialogForm d(c);
    // List row 0 is font slot 1; rows are 0-based and FontSetting numbers are 1-based.
    d.FontList()->setCurrentRow(0);
    // One click must call the chooser twice: once with the installed default (20 pt bold), then
    // again after the refusal, seeded with the refused 30 pt font.
    ButtonOf(d, "ChangeFontBtn")->click();
    QCOMPARE(asked.size(), size_t{2});
    QCOMPARE(asked[0].pointSize(), 20);  // the installed default
    QVERIFY(asked[0].bold());
    QCOMPARE(asked[1].pointSize(), 30);  // reopened with the refused choice
    QCOMPARE(boxes.Shown.size(), size_t{1});
    QCOMPARE(boxes.Shown[0].second, QString("The size must be 14 to 28 points."));
    // The stored setting is the quoted face, the size, the styles joined with "+", and the colour
    // number.
    QCOMPARE(d.FontSetting(1),
             std::string("\"Times New Roman\",16,Regular+Italic+Underline,8388608"));
    QVERIFY(d.Apply());
    QCOMPARE(s.Option(true, kR, "FONT1"), d.FontSetting(1));
    QCOMPARE(s.Option(false, kR, "FONT1"), d.FontSetting(1));

    // The report engine reads FONT1 back from the working options into a recording device. Italic
    // plus underline arrive as the style "IU", with size and colour unchanged.
    report::TConfigInfo context;
    context.ProgramDir = s.Settings->Config().ProgramDir();
    render::TRecordDevice device;
    device.BeginDoc(false, 100, false, " ", 0);
    report::TQorReportBase engine(0, context, s.Settings->WorkingOptions());
    engine.SetDevice(device);
    engine.InitFonts();
    QCOMPARE(QString::fromStdString(device.Fonts[1].Name.str()), QString("Times New Roman"));
    QCOMPARE(device.Fonts[1].Size, 16);
    QCOMPARE(QString::fromStdString(device.Fonts[1].Style.str()), QString("IU"));
    QCOMPARE(device.Fonts[1].Color, 8388608u);
  }

  // Red, green and blue over 700: refused with 44, the old colour stays.
  void TooLightFontColourRefused() {
    TStation s;
    TBoxes boxes;
    TPrintDialogContext c = s.Context();
    // Colour sum 255+255+191 = 701 is over 700, so it is refused with one box and font slot 4
    // keeps its old setting.
    QColor answer(255, 255, 191);
    c.ChooseColor = [&](QWidget*, const QColor&) -> std::optional<QColor> { return answer; };
    TPrintDialogForm d(c);
    d.FontList()->setCurrentRow(3);
    const std::string before = d.FontSetting(4);
    ButtonOf(d, "FontColorBtn")->click();
    QCOMPARE(boxes.Shown.size(), size_t{1});
    QCOMPARE(boxes.Shown[0].second,
             QString("This color is too light to print well. Please choose a darker color."));
    QCOMPARE(d.FontSetting(4), before);
    // 255+255+190 = 700 is accepted, and no new box appears. The colour is stored as red +
    // green*256 + blue*65536: 255 + 65280 + 12451840 = 12517375.
    answer = QColor(255, 255, 190);  // 700: dark enough
    ButtonOf(d, "FontColorBtn")->click();
    QCOMPARE(boxes.Shown.size(), size_t{1});
    QCOMPARE(d.FontSetting(4), std::string("\"Times New Roman\",11,Regular,12517375"));
    // Box and shade colours, and the colour dialog's custom colours.
    QColorDialog::setCustomColor(0, QColor(0x11, 0x22, 0x33));
    answer = QColor(0, 0, 255);
    ButtonOf(d, "BoxColorBtn")->click();
    QVERIFY(d.Apply());
    // Pure blue packs to 255*65536 = 16711680 in the options file.
    QCOMPARE(s.Option(true, kR, "BOXCOLOR"), std::string("16711680"));
    QCOMPARE(s.Option(false, "CUSTOMCOLORS", "ColorA"), std::string("332211"));
  }

  // Lists offered for the installed programs; stored key numbers preselect;
  // the chosen records fill the dialog data.
  void StandardsStoredAndPreselected() {
    TStation s;
    // The SN/RN pair 9 and 4 matches record id {9, 4}, so the type-1 list must open on "Managers
    // West".
    s.Settings->WorkingOptions().WriteString(kR, "BFIMANSTDSN", "9");
    s.Settings->WorkingOptions().WriteString(kR, "BFIMANSTDRN", "4");
    {
      TPrintDialogForm d(s.Context());
      QVERIFY(d.StandardCombo(1) != nullptr);
      // The sales (52) and executive (59) style reports are installed; no
      // standard of theirs is given here.
      QCOMPARE(d.StandardCombo(2)->count(), 1);
      QCOMPARE(d.StandardCombo(3)->count(), 1);
      QCOMPARE(d.StandardCombo(1)->count(), 3);
      QCOMPARE(d.StandardCombo(1)->currentText(), QString("Managers West"));
      QCOMPARE(d.StandardCombo(4)->itemText(1), QString("DAD (built-in norms)"));
      QCOMPARE(d.StandardCombo(4)->currentIndex(), 0);
      // Picks the built-in norms in list 4. Job(1) must then carry kind and type in the dialog
      // data, leave bytes 1024 to 3071 zero, and place list 4's record image at bytes 3072 to
      // 4095.
      d.StandardCombo(4)->setCurrentIndex(1);
      const report::TFullReportJob job = d.Job(1);
      QCOMPARE(int(job.DialogData[12]), int(kKindStandard));
      QCOMPARE(int(job.DialogData[8]), 4);
      for (size_t i = 1024; i < 3072; ++i) QCOMPARE(int(job.DialogData[i]), 0);
      TRecImage dad;
      // The 1024 bytes at 3072 are copied into an image so its name and type fields can be read as
      // a record.
      std::copy_n(job.DialogData.begin() + 3072, 1024, dad.Bytes().begin());
      QCOMPARE(QString::fromStdString(dad.Text(13, 35)), QString("DAD"));
      QCOMPARE(int(dad.U16(99)), 4);
      QVERIFY(d.Apply());
    }
    for (bool file : {false, true}) {
      // Both stores get the keys for the built-in choice, and the untouched list-1 keys keep their
      // record number 4.
      QCOMPARE(s.Option(file, kR, "TEKSTDSN"), std::string("1"));
      QCOMPARE(s.Option(file, kR, "TEKSTDRN"), std::string("1"));
      QCOMPARE(s.Option(file, kR, "BFIMANSTDRN"), std::string("4"));
    }
    // A fresh dialog reads the stored keys back and preselects index 1 in list 4. Choosing "none"
    // in list 1 stores "0" as its SN.
    TPrintDialogForm again(s.Context());
    QCOMPARE(again.StandardCombo(4)->currentIndex(), 1);
    again.StandardCombo(1)->setCurrentIndex(0);
    QVERIFY(again.Apply());
    QCOMPARE(s.Option(true, kR, "BFIMANSTDSN"), std::string("0"));
  }

  // The standards of the demo database, as the main window hands them over:
  // one in each list, after "none" (and the built-in norms of the skills list).
  void DemoStandardsListed() {
    TStation s;
    store::TVtaDB::TOptions options;
    // The database's semaphore file lives in the temporary copy, next to the copied data.
    options.SemaphorePath = s.Dir.File(store::kSemaphoreFileName);
    store::TVtaDB db(s.Settings->Config().Resolve("DATABASE"), s.Settings->Options().DbCodePage(),
                     options);
    TPrintDialogContext c = s.Context();
    // The demo database's stored standards replace the Context's made-up ones.
    c.Standards = report::StoredStandardRecords(db);
    TPrintDialogForm d(c);
    const std::vector<std::pair<int, QString>> listed{{1, "Regional Sales Leads"},
                                                      {2, "Sales Benchmark"},
                                                      {3, "Executive Benchmark"},
                                                      {4, "Experienced Sales Team"}};
    // Each list has its standard last, after "none". List 4 has one entry more, the built-in
    // norms.
    for (const auto& [type, name] : listed) {
      QComboBox* combo = d.StandardCombo(type);
      QVERIFY(combo != nullptr);
      QCOMPARE(combo->count(), type == 4 ? 3 : 2);
      QCOMPARE(combo->itemText(combo->count() - 1), name);
    }
  }

  // Each form shows its keys (constants-file defaults where missing) and
  // writes them into both stores on OK.
  void OptionFormsShowAndWriteTheirKeys() {
    TStation s;
    // Every page option form is opened in turn for language "GR".
    for (const reportui::TOptionFormSpec& spec : reportui::PageOptionForms()) {
      // All keys are blanked so the form shows the constants-file defaults. A first check field is
      // then set explicitly false, so it shows unchecked whatever its default is.
      for (const reportui::TOptionField& f : spec.Fields)
        s.Settings->WorkingOptions().WriteString(spec.Section, f.Key, "");
      TOptions& w = s.Settings->WorkingOptions();
      const reportui::TOptionField& first = spec.Fields.front();
      if (first.Kind == reportui::TOptionKind::Check) w.WriteBool(spec.Section, first.Key, false);
      reportui::TPageOptionsForm form(spec, *s.Settings, "GR");
      // Every colour button gets red 1, green 2, blue 3, which is stored as 1 + 2*256 + 3*65536.
      form.ChooseColor = [](QWidget*, QColor) -> std::optional<QColor> { return QColor(1, 2, 3); };
      for (const reportui::TOptionField& f : spec.Fields) {
        QWidget* control = form.Control(f.Key);
        QVERIFY2(control != nullptr, f.Key);
        QCOMPARE(control->objectName(), QString(f.Control));
        switch (f.Kind) {
          case reportui::TOptionKind::Check: {
            auto* box = static_cast<QCheckBox*>(control);
            const bool shown = &f == &first ? false : s.Settings->Konst().GetBool(f.Konst);
            QCOMPARE(box->isChecked(), shown);
            // Each check box is flipped from what it showed, so OK must store the opposite of the
            // shown value.
            box->setChecked(!shown);
            break;
          }
          case reportui::TOptionKind::Color:
            static_cast<QPushButton*>(control)->click();
            break;
          case reportui::TOptionKind::Choice:
            static_cast<QComboBox*>(control)->setCurrentIndex(1);
            break;
          case reportui::TOptionKind::Inches:
            // 2.25 inches is stored in thousandths, as "2250".
            static_cast<QDoubleSpinBox*>(control)->setValue(2.25);
            break;
        }
      }
      // Forms with disc letters store the DISC text under GLOBAL in a key suffixed with the form's
      // language, here DISC_OverrideGR.
      if (spec.DiscLetters) static_cast<QLineEdit*>(form.Control("DISC"))->setText("DIST");
      // OK writes every field into both stores, which the loop over file and working below checks.
      form.accept();
      for (bool file : {false, true}) {
        for (const reportui::TOptionField& f : spec.Fields) {
          const std::string v = s.Option(file, spec.Section, f.Key);
          switch (f.Kind) {
            case reportui::TOptionKind::Check: {
              const bool was = &f == &first ? false : s.Settings->Konst().GetBool(f.Konst);
              QCOMPARE(v, std::string(was ? "0" : "1"));
              break;
            }
            case reportui::TOptionKind::Color:
              QCOMPARE(v, std::to_string(1 + 2 * 256 + 3 * 65536));
              break;
            case reportui::TOptionKind::Choice:
              QCOMPARE(v, std::string("1"));
              break;
            case reportui::TOptionKind::Inches:
              QCOMPARE(v, std::string("2250"));
              break;
          }
        }
        if (spec.DiscLetters)
          QCOMPARE(s.Option(file, "GLOBAL", "DISC_OverrideGR"), std::string("DIST"));
      }
    }
    QCOMPARE(reportui::OptionFormOf("wheel48")->WindowSection, "WHEELOPT");
    QCOMPARE(reportui::OptionFormOf("RHOTITLE")->WindowSection, "TITLEOPT");
    QVERIFY(reportui::OptionFormOf("INTRO") == nullptr);
    // For "UK" the key gets no suffix, unlike "GR" above.
    QCOMPARE(reportui::DiscLettersKey("UK"), std::string("DISC_Override"));
  }

  // Configure Page opens the row's form; a page without one says so.
  void ConfigurePage() {
    TStation s;
    TBoxes boxes;
    TPrintDialogForm d(s.Context());
    d.show();
    // INTRO has no option form, so Configure shows one box and opens nothing.
    d.PageList()->setCurrentRow(1);  // INTRO
    ButtonOf(d, "ConfigureBtn")->click();
    QCOMPARE(boxes.Shown.size(), size_t{1});
    QCOMPARE(boxes.Shown[0].second, QString("This page has no options to configure."));
    d.PageList()->setCurrentRow(2);  // DES
    QString opened;
    // The form opens modally, so a zero timer runs inside its event loop. It records the form's
    // name and title, then rejects it so the click returns. If no modal widget is found, opened
    // stays empty and the comparison fails.
    QTimer::singleShot(0, [&] {
      QWidget* form = QApplication::activeModalWidget();
      if (form == nullptr) return;
      opened = form->objectName() + ":" + form->windowTitle();
      static_cast<QDialog*>(form)->reject();
    });
    ButtonOf(d, "ConfigureBtn")->click();
    QCOMPARE(opened, QString("DESOPT:Descriptor Page Options"));
  }

  // The hooks get the job of their output kind after Apply.
  void OutputButtonsHandTheJob() {
    TStation s;
    // With SCALETOSCREEN on, only View carries the Context's ScreenFit of 90; Print and Create PDF
    // carry 0. PDFLETTER off must give paper size 1 in every job.
    s.Settings->WorkingOptions().WriteBool(kR, "SCALETOSCREEN", true);
    s.Settings->WorkingOptions().WriteBool(kR, "PDFLETTER", false);
    struct TCall {
      QString Button;
      int32_t Kind;
      int32_t Scale;
    };
    for (const TCall& call :
         {TCall{"ViewBtn", 0, 90}, TCall{"PrintBtn", 1, 0}, TCall{"CreatePdfBtn", 1, 0}}) {
      TPrintDialogContext c = s.Context();
      c.ReportType = 12;
      std::vector<report::TFullReportJob> jobs;
      // One recorder is installed for all three hooks, so jobs.size() of 1 proves exactly one hook
      // ran per click. Which one ran is told apart by OutputKind.
      auto record = [&](QWidget*, report::TFullReportJob& job) { jobs.push_back(job); };
      c.View = record;
      c.Print = record;
      c.CreatePdf = record;
      TPrintDialogForm d(c);
      d.show();
      ButtonOf(d, call.Button.toLatin1().constData())->click();
      QCOMPARE(jobs.size(), size_t{1});
      QCOMPARE(jobs[0].OutputKind, call.Kind);
      QCOMPARE(jobs[0].Type, 12);
      QCOMPARE(jobs[0].Scale, call.Scale);
      QCOMPARE(int(jobs[0].PaperSize), 1);
      QVERIFY(jobs[0].Programs != nullptr);
      // Each output button applies, hands the job, and leaves the dialog hidden.
      QVERIFY(!d.isVisible());
    }
  }

  // Restore Defaults (46): Yes the current program from the installed list.
  void RestoreDefaultPages() {
    TStation s;
    TBoxes boxes;
    TPrintDialogForm d(s.Context());
    // TBoxes answers Yes by default. The three-way box is shown once, and the page list becomes
    // the installed defaults, starting with TITLE. The options file's list ends up with the same
    // number of rows as the dialog shows.
    ButtonOf(d, "RestorePagesBtn")->click();
    QCOMPARE(boxes.Shown.size(), size_t{1});
    QCOMPARE(boxes.Shown[0].first, configui::TBoxKind::YesNoCancel);
    QVERIFY(d.Pages().size() > 4);
    QCOMPARE(QString::fromStdString(d.Pages().front().Key), QString("TITLE"));
    QCOMPARE(s.Section(true, "ORB1PGO").size(), d.Pages().size());
  }

  // Make Permanent: Apply, then (45) the page list into the options file too;
  // "No" leaves the file's list as it was.
  void MakePagesPermanent() {
    TStation s;
    TBoxes boxes;
    const std::vector<std::string> seeded = s.Section(true, "ORB1PGO");
    TPrintDialogForm d(s.Context());
    // "No" must leave the file's page list as seeded. The click still applies first, so LANG Print
    // matches in both stores.
    boxes.Answer = QMessageBox::No;
    ButtonOf(d, "PermanentPagesBtn")->click();
    QCOMPARE(s.Section(true, "ORB1PGO"), seeded);
    QCOMPARE(s.Option(true, "LANG", "Print"), s.Option(false, "LANG", "Print"));
    boxes.Answer = QMessageBox::Yes;
    // "Yes" copies the applied list into the options file, with DES's 2 written as 1. That makes
    // two boxes in all.
    ButtonOf(d, "PermanentPagesBtn")->click();
    QCOMPARE(s.Section(true, "ORB1PGO"),
             (std::vector<std::string>{"TITLE=1", "INTRO=0", "DES=1", "ORBGRAPH=1"}));
    QCOMPARE(boxes.Shown.size(), size_t{2});
    QCOMPARE(boxes.Shown[1].second, QString("Do you want to keep these settings permanently?"));
  }

  // Restore Defaults, "No": every program's list from the installed defaults;
  // Cancel changes nothing.
  void RestoreAllProgramsOrNone() {
    TStation s;
    TBoxes boxes;
    // TEK73PGO belongs to the second selected program and is given a marker list, so the
    // all-programs reset can be seen.
    s.Settings->WorkingOptions().WriteSection("TEK73PGO", {"X=1"});
    TPrintDialogForm d(s.Context());
    // Cancel keeps the dialog's list exactly as loaded.
    boxes.Answer = QMessageBox::Cancel;
    ButtonOf(d, "RestorePagesBtn")->click();
    QCOMPARE(PageTexts(d), QStringList({"TITLE=1", "INTRO=0", "DES=1", "ORBGRAPH=1"}));
    // "No" resets the lists of all programs: the current list grows past four rows and TEK73PGO
    // loses its marker list for a non-empty default.
    boxes.Answer = QMessageBox::No;
    ButtonOf(d, "RestorePagesBtn")->click();
    QVERIFY(d.Pages().size() > 4);
    QVERIFY(s.Section(false, "TEK73PGO") != std::vector<std::string>{"X=1"});
    QVERIFY(!s.Section(false, "TEK73PGO").empty());
  }

  // Escape closes as Close does: applied, or held open without a page.
  void EscapeAppliesLikeClose() {
    TStation s;
    TBoxes boxes;
    // Settings-only mode. Escape runs the same check as Close: with no page selected it shows the
    // box and stays visible; with pages selected it closes.
    TPrintDialogForm d(s.Context(true));
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    ButtonOf(d, "DeselectAllBtn")->click();
    QTest::keyClick(&d, Qt::Key_Escape);
    QVERIFY(d.isVisible());
    QCOMPARE(boxes.Shown.size(), size_t{1});
    ButtonOf(d, "SelectAllBtn")->click();
    QTest::keyClick(&d, Qt::Key_Escape);
    QVERIFY(!d.isVisible());
  }

  void EveryTabInBothLanguages() {
    TStation s;
    // US is shown first. The switch to GR happens once and stays in effect for the rest of the
    // test.
    for (const QString language : {"US", "GR"}) {
      if (language == "GR") s.Switch("GR");
      TPrintDialogForm d(s.Context());
      // Sized to its hint so each picture shows the dialog's natural layout.
      d.resize(d.sizeHint());
      d.show();
      QVERIFY(QTest::qWaitForWindowExposed(&d));
      const char* names[3] = {"print", "pages", "fonts"};
      for (int tab = 0; tab < 3; ++tab) {
        // Each of the three tabs (print, pages, fonts) is made current and drawn before the
        // accelerator check and the snapshot.
        d.Tabs()->setCurrentIndex(tab);
        QApplication::processEvents();
        const QStringList faults =
            testsupport::DialogAcceleratorFaults(&d, language + " tab " + QString::number(tab));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
        Snap(d, QString(names[tab]) + "-" + language.toLower());
      }
      if (language == "GR") {
        // The German pages tab keeps its own accelerator marker in the text.
        QCOMPARE(d.Tabs()->tabText(1), QString("Seiteneinstellun&gen"));
        QCOMPARE(d.FontList()->item(0)->text(), QString("Überschrift - Titel 1"));
      }
      // Every option form is built in the loop's language and checked for accelerator faults; each
      // is saved as its window section plus the language.
      for (const reportui::TOptionFormSpec& spec : reportui::PageOptionForms()) {
        reportui::TPageOptionsForm form(spec, *s.Settings, language.toStdString());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QStringList faults = testsupport::DialogAcceleratorFaults(&form, spec.WindowSection);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
        Snap(form, QString(spec.WindowSection).toLower() + "-" + language.toLower());
      }
    }
  }
};

// Creates the application and runs every private slot above in declaration order.
QTEST_MAIN(RptDlgTest)
#include "RptDlgTest.moc"
