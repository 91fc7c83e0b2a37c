// The needs-assessment dialog on the offscreen platform, over a copy of the
// demo installation: the standard list and the stored choice, the titles, the
// job the controls make, the settings in both option stores, Create PDF (its
// refusals, the save-file question, failure and the finished file checked with
// qpdf and pdftotext), View, Print and E-mail (the preview's pages, the
// printed job and the mailed file against the PDF), the keyboard, and the
// English and German windows, which are also saved as pictures
// (report-ui-*.png in the test's build folder).

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "config/CfgUtil.h"
#include "config/ImpLang.h"
#include "config/LangTable.h"
#include "config/Startup.h"
#include "config/ui/UiText.h"
#include "platform/CodePage.h"
#include "records/Progs.h"
#include "records/VtaRec.h"
#include "render/RecordDevice.h"
#include "render/ui/PrPreview.h"
#include "render/ui/PrintJob.h"
#include "render/ui/RunPrinter.h"
#include "report/ui/NeedsRun.h"
#include "report/ui/TekNADlg.h"
#include "store/VtaDB.h"
#include "store/VtaIter.h"
#include "support/AcceleratorCheck.h"
#include "support/RunProgram.h"
#include "support/StationSource.h"
#include "support/TempDir.h"
#include "support/WindowCheck.h"

namespace {

namespace fs = std::filesystem;
using reportui::TNeedsDialogContext;
using reportui::TTEKNADialog;

// Builds a standard whose three rows hold consecutive values: row r, column c gets base + 10*r +
// c, so with base 40, row 1 column 2 holds 52. Each stored standard in Context() has its own base
// (50, 40, 60). That lets JobDescribesTheControls tell from the values alone which standard
// reached the job. The name plays no part in that comparison.
report::TSkillStandard StandardOf(const std::string& name, int16_t base) {
  report::TSkillStandard s;
  s.Name = name;
  // Only three rows are filled, and the column count comes from each row's own size, so the helper
  // follows whatever width Values has.
  for (std::size_t r = 0; r < 3; ++r)
    for (std::size_t c = 0; c < s.Values[r].size(); ++c)
      s.Values[r][c] = static_cast<int16_t>(base + 10 * static_cast<int>(r) + static_cast<int>(c));
  return s;
}

// A copy of the demo installation with its settings and database, and two
// stored standards.
struct TStation {
  // Members are destroyed in reverse order of declaration. The iterator goes first, then the
  // database it was queried from, then the settings, and the temporary folder they all read from
  // is removed last.
  testsupport::TTempDir Dir;
  std::unique_ptr<TSettings> Settings;
  std::unique_ptr<store::TVtaDB> DB;
  std::unique_ptr<store::TVtaIterator> Iterator;

  // Every station starts from a fresh recursive copy of the demo installation. Options,
  // DEFAULTS.INI and database writes made by one test therefore never reach another test or the
  // demo itself.
  TStation() {
    fs::copy(VTA_DEMO_HOME, Dir.Path(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    TStartupHooks hooks;
    hooks.LoadPrograms = LoadProgramList;
    // The settings are read from the copy through the test support's station source, not from
    // VTA_DEMO_HOME, with the program list loaded by the hook set just above.
    Settings = std::make_unique<TSettings>(testsupport::StationSource(Dir.Path()), hooks);
    Settings->LoadMessages();
  }

  // The respondents of the database, in name order.
  store::TRecIterator* Selection() {
    // The database is opened lazily on the first call, and later calls return the same iterator.
    // Until then DB is null, which is why tests that use st.DB directly call Selection() first.
    if (!Iterator) {
      store::TVtaDB::TOptions options;
      // The lock file is made inside the temporary copy, with the rest of the station's files.
      options.SemaphorePath = Dir.File("VANTORA.LOK");
      // The database path is the copy's DATABASE entry resolved through the configuration, opened
      // with the database code page the options give.
      DB = std::make_unique<store::TVtaDB>(Settings->Config().Resolve("DATABASE"),
                                           Settings->Options().DbCodePage(), options);
      // This iterator is what tests hand to the dialog as its selection of respondents.
      Iterator = std::make_unique<store::TVtaIterator>(DB->QueryByKey(store::kKeyName));
    }
    return Iterator.get();
  }

  // Builds a fresh context for program 73 on each call, with three stored standards keyed by
  // number pairs. Their order here is their order after the built-in entry in the dialog's list:
  // (9, 2) is index 1, (7, 3) index 2 and (4294967295, 7) index 3. The last key is the largest
  // 32-bit unsigned value, for the stored-choice cases. No iterator is set here; tests that need
  // respondents take one from Selection().
  TNeedsDialogContext Context() {
    TNeedsDialogContext c;
    c.Settings = Settings.get();
    c.ReportContext.ProgramDir = Settings->Config().ProgramDir();
    // The report side treats the database as ANSI, which is why JobDescribesTheControls expects a
    // typed ü as the single byte 0xFC in the job's title.
    c.ReportContext.DbCodePage = &platform::TCodePage::Ansi();
    c.ReportContext.Konst = &Settings->Konst();
    c.Program = 73;
    c.Programs = RegisteredProgramList(*Settings);
    c.Standards = {{{9, 2}, StandardOf("Account Managers", 50)},
                   {{7, 3}, StandardOf("Western Region", 40)},
                   {{4294967295u, 7}, StandardOf("Far Installation", 60)}};
    return c;
  }

  // Writes only to the working options, where the dialog finds them when it is built. The options
  // file is left untouched, so tests can tell what the dialog itself wrote there.
  void Store(const char* key, const std::string& value) {
    Settings->WorkingOptions().WriteString("REPORT_OPTIONS", key, value);
  }
  std::string Option(bool file, const char* key) {
    TOptions& o = file ? Settings->Options() : Settings->WorkingOptions();
    return o.ReadString("REPORT_OPTIONS", key, "<none>");
  }
  // QVERIFY inside a helper returns from the helper only: a failed switch is still recorded, but
  // the calling test carries on.
  void Switch(const char* language) {
    QVERIFY(SwitchScreenLanguage(Settings->Languages(), *Settings->Loc(), Settings->Options(),
                                 &Settings->WorkingOptions(), language));
  }
};

// The message boxes shown, answered with OK.
struct TBoxes {
  // One entry per box, in the order shown, with its kind and text.
  std::vector<std::pair<configui::TBoxKind, QString>> Shown;
  TBoxes() {
    // While the object lives, every message box goes to this recorder and is answered OK at once,
    // so no test blocks on a modal box. Only the latest hook is installed, and the destructor
    // clears it outright. A TBoxes that ends while another is alive therefore leaves the other
    // unhooked. Tests call SavedPages, which has its own, before making theirs or after their last
    // expected box.
    configui::SetMessageBoxForTesting([this](QWidget*, configui::TBoxKind kind, const QString& t) {
      Shown.emplace_back(kind, t);
      return int(QMessageBox::Ok);
    });
  }
  ~TBoxes() { configui::SetMessageBoxForTesting({}); }
};

// The save-file questions asked, each answered with `Answer`.
struct TChooser {
  // Returned for every question asked. Tests that leave it at its default empty value expect no
  // file and nothing remembered, as for a cancelled question.
  QString Answer;
  struct TAsked {
    QString Caption, Suggested, Filter;
  };
  std::vector<TAsked> Asked;
  // The hook holds this chooser by pointer, so the chooser must outlive every dialog built from
  // the context. Each test attaches it before constructing the dialog.
  void Attach(TNeedsDialogContext& c) {
    c.ChooseSaveFile = [this](QWidget*, const QString& caption, const QString& suggested,
                              const QString& filter) {
      Asked.push_back({caption, suggested, filter});
      return Answer;
    };
  }
};

// adjustSize first, so the picture shows the dialog at its natural size rather than the size the
// window system gave it. A failed save fails the test.
void Snap(QWidget& w, const QString& name) {
  w.adjustSize();
  QVERIFY(w.grab().save(QString(VTA_SHOT_DIR) + "/report-ui-" + name + ".png"));
}

// Runs pdfinfo and reads the number after "Pages:", skipping its six characters. atoi passes over
// the padding spaces, so "Pages:          3" gives 3. Returns -1 when pdfinfo printed no such
// line.
int PdfPages(const std::string& pdf) {
  const testsupport::TProgramRun info = testsupport::RunProgram({PDFINFO, pdf});
  const std::size_t at = info.Out.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(info.Out.c_str() + at + 6);
}

// Reads the whole file as bytes. A file that cannot be opened gives an empty string, and then the
// single --attach check in EmailAttachesTheReport fails.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The PDF the dialog saves for its present choices, and its page count.
int SavedPages(TStation& st, TTEKNADialog& d) {
  TBoxes boxes;
  const std::string pdf = st.Dir.File("saved.pdf");
  if (!d.CreatePdf(QString::fromStdString(pdf))) return -1;
  return PdfPages(pdf);
}

// Puts `folder` first on PATH for one test.
class TPathFirst {
 public:
  // Remembers the old PATH, if any, so the destructor can restore it. When PATH was unset,
  // "/usr/bin:/bin" follows the folder so ordinary tools stay reachable.
  explicit TPathFirst(const std::string& folder) {
    if (const char* old = std::getenv("PATH")) old_ = old;
    ::setenv("PATH", (folder + ":" + old_.value_or("/usr/bin:/bin")).c_str(), 1);
  }
  // Restores PATH exactly: the old value, or no PATH at all if there was none before.
  ~TPathFirst() {
    if (old_) {
      ::setenv("PATH", old_->c_str(), 1);
    } else {
      ::unsetenv("PATH");
    }
  }
  // Not copyable, so exactly one object restores the variable.
  TPathFirst(const TPathFirst&) = delete;
  TPathFirst& operator=(const TPathFirst&) = delete;

 private:
  std::optional<std::string> old_;
};

}  // namespace

// Each slot builds its own TStation, so no slot sees another's options, files or database.
class TekNADlgTest : public QObject {
  Q_OBJECT
 private slots:
  // The built-in standard first, then the stored ones as given; the stored key
  // numbers choose the entry, anything unknown the built-in one.
  void StandardListAndStoredChoice_data() {
    QTest::addColumn<QString>("sn");
    QTest::addColumn<QString>("rn");
    QTest::addColumn<int>("index");
    struct TCase {
      const char* Name;
      const char* SN;
      const char* RN;
      int Index;
    };
    // Each pair is read as a stored standard key. "9","2" names the first given standard, index 1.
    // "9","3" matches no pair and falls back to the built-in entry at 0. "-1" and "4294967295"
    // name the same 32-bit value and both reach index 3. "8589934591" needs 33 bits and falls back
    // to 0.
    const TCase cases[] = {
        {"built-in (1, 1)", "1", "1", 0},
        {"second given", "7", "3", 2},
        {"first given", "9", "2", 1},
        {"none stored", "0", "0", 0},
        {"a standard no longer there", "9", "3", 0},
        {"not a number", "x", "2", 0},
        {"large, written unsigned", "4294967295", "7", 3},
        {"large, written signed", "-1", "7", 3},
        {"beyond 32 bits", "8589934591", "7", 0},
    };
    for (const TCase& c : cases) QTest::newRow(c.Name) << QString(c.SN) << QString(c.RN) << c.Index;
  }
  void StandardListAndStoredChoice() {
    QFETCH(QString, sn);
    QFETCH(QString, rn);
    QFETCH(int, index);
    TStation st;
    // Both keys go into the working options before the dialog is built, which is when it reads the
    // stored choice.
    st.Store("TEKNASTDSN", sn.toStdString());
    st.Store("TEKNASTDRN", rn.toStdString());
    TTEKNADialog d(st.Context());
    QComboBox* list = d.StandardCombo();
    // Four entries: the built-in standard, then the three from Context() in the order given there.
    QCOMPARE(list->count(), 4);
    QCOMPARE(list->itemText(0), QString("DAD (built-in norms)"));
    QCOMPARE(list->itemText(1), QString("Account Managers"));
    QCOMPARE(list->itemText(2), QString("Western Region"));
    QCOMPARE(list->itemText(3), QString("Far Installation"));
    QCOMPARE(list->currentIndex(), index);
  }

  // Checks the job against the controls twice: as the dialog opens, and after one control of each
  // kind has been changed.
  void JobDescribesTheControls() {
    TStation st;
    TNeedsDialogContext c = st.Context();
    // A program other than Context()'s 73, so the assertion below shows the job takes the
    // context's program.
    c.Program = 174;
    c.Iterator = st.Selection();
    TTEKNADialog d(c);
    report::TNeedsAssessmentJob job = d.Job();
    QCOMPARE(job.Texts, &st.Settings->Loc()->Report());
    QCOMPARE(job.Program, 174);
    // As opened, the job uses the built-in standard with its own norms, all three tables and paper
    // size 0.
    QCOMPARE(job.Standard.Name, std::string("DAD"));
    QVERIFY(job.Standard.OwnNorms);
    QVERIFY(job.Tables == (std::array<bool, 3>{true, true, true}));
    QCOMPARE(job.Iterator, c.Iterator);
    QCOMPARE(job.Programs, c.Programs);
    QCOMPARE(job.PaperSize, uint8_t{0});

    d.StandardCombo()->setCurrentIndex(2);
    // Surrounding spaces and a non-ASCII letter show both the trimming and the conversion to the
    // report's code page.
    d.TitleCombo()->setEditText("  Bühl Team Review  ");
    d.TableBox(1)->setChecked(false);
    d.A4Radio()->setChecked(true);
    // Job() is called again and reads the controls as they now stand.
    job = d.Job();
    QCOMPARE(job.Standard.Name, std::string("Western Region"));
    QVERIFY(!job.Standard.OwnNorms);
    // Values from base 40 belong to "Western Region", index 2; the empty name here does not affect
    // the comparison.
    QCOMPARE(job.Standard.Values, StandardOf("", 40).Values);
    QCOMPARE(job.Title, std::string("B\xFChl Team Review"));  // ANSI, trimmed
    QVERIFY(job.Tables == (std::array<bool, 3>{true, false, true}));
    // Choosing A4 turns paper size 0 into 1.
    QCOMPARE(job.PaperSize, uint8_t{1});
  }

  // The working options' titles come first; without them those of DEFAULTS.INI.
  void TitlesFromTheOptionsElseTheDefaults() {
    TStation st;
    {
      // Scoped so this config-file object is gone before any dialog reads DEFAULTS.INI. The empty
      // TITLE2 entry must not become an item, which leaves two titles.
      CfgUtil::TMemSectionedConfigFile defaults(st.Dir.File("System/DEFAULTS.INI"), 1);
      defaults.WriteSection("TEKNATITLES", {"TITLE1=Spring Intake", "TITLE2=", "TITLE3=Autumn"});
    }
    {
      TTEKNADialog d(st.Context());
      QCOMPARE(d.TitleCombo()->count(), 2);
      QCOMPARE(d.TitleCombo()->itemText(0), QString("Spring Intake"));
      QCOMPARE(d.TitleCombo()->itemText(1), QString("Autumn"));
    }
    // Entries with and without a key are both taken: "Own Title" as it is, the blank "  " dropped,
    // and "TITLE2=Next" shown as "Next". The defaults still hold their titles, yet none appear
    // once the working options have some.
    st.Settings->WorkingOptions().WriteSection("TEKNATITLES", {"Own Title", "  ", "TITLE2=Next"});
    TTEKNADialog d(st.Context());
    QCOMPARE(d.TitleCombo()->count(), 2);
    QCOMPARE(d.TitleCombo()->itemText(0), QString("Own Title"));
    QCOMPARE(d.TitleCombo()->itemText(1), QString("Next"));
    // The first title becomes the current text, and the box stays editable for titles typed by
    // hand.
    QCOMPARE(d.TitleCombo()->currentText(), QString("Own Title"));
    QVERIFY(d.TitleCombo()->isEditable());

    // A temporary config-file object that erases the section and is gone at the end of the
    // statement. With the section removed from both places, the list is empty and so is the job's
    // title.
    CfgUtil::TMemSectionedConfigFile(st.Dir.File("System/DEFAULTS.INI"), 1)
        .EraseSection("TEKNATITLES");
    st.Settings->WorkingOptions().EraseSection("TEKNATITLES");
    TTEKNADialog none(st.Context());
    QCOMPARE(none.TitleCombo()->count(), 0);
    QCOMPARE(none.Job().Title, std::string());
  }

  // Closing stores the choices in the options file and the working options;
  // a new dialog shows them again.
  void ChoicesAreStoredInBothAndShownAgain() {
    TStation st;
    {
      TTEKNADialog d(st.Context());
      // Index 1 is the first given standard, key (9, 2), so those are the numbers that must be
      // stored.
      d.StandardCombo()->setCurrentIndex(1);
      d.TableBox(0)->setChecked(false);
      d.TableBox(2)->setChecked(false);
      d.A4Radio()->setChecked(true);
      // reject() closes without a button and is enough to store the choices.
      d.reject();
    }
    for (bool file : {true, false}) {
      QCOMPARE(st.Option(file, "TEKNASTDSN"), std::string("9"));
      QCOMPARE(st.Option(file, "TEKNASTDRN"), std::string("2"));
      // TEKNAPRI and TEKNAPRISEC are read from the working options on both passes. The first table
      // was unticked and the second left ticked.
      QVERIFY(!st.Settings->WorkingOptions().ReadBool("REPORT_OPTIONS", "TEKNAPRI", true));
      QVERIFY(st.Settings->WorkingOptions().ReadBool("REPORT_OPTIONS", "TEKNAPRISEC", false));
      // TEKNANOT follows the third table box, and PDFLETTER turns false once A4 is chosen.
      QVERIFY(!(file ? st.Settings->Options() : st.Settings->WorkingOptions())
                   .ReadBool("REPORT_OPTIONS", "TEKNANOT", true));
      QVERIFY(!(file ? st.Settings->Options() : st.Settings->WorkingOptions())
                   .ReadBool("REPORT_OPTIONS", "PDFLETTER", true));
    }
    {
      // A new dialog reads back exactly the standard, boxes and paper stored above.
      TTEKNADialog d(st.Context());
      QCOMPARE(d.StandardCombo()->currentIndex(), 1);
      QVERIFY(!d.TableBox(0)->isChecked());
      QVERIFY(d.TableBox(1)->isChecked());
      QVERIFY(!d.TableBox(2)->isChecked());
      QVERIFY(d.A4Radio()->isChecked());
      // Choosing the built-in entry stores the key (1, 1) in both stores.
      d.StandardCombo()->setCurrentIndex(0);
      d.reject();
    }
    for (bool file : {true, false}) {
      QCOMPARE(st.Option(file, "TEKNASTDSN"), std::string("1"));
      QCOMPARE(st.Option(file, "TEKNASTDRN"), std::string("1"));
    }
    {
      TTEKNADialog d(st.Context());
      // Index 3 is the large key. It is written unsigned, as 4294967295, and a new dialog finds it
      // again at index 3.
      d.StandardCombo()->setCurrentIndex(3);
      d.reject();
    }
    QCOMPARE(st.Option(true, "TEKNASTDSN"), std::string("4294967295"));
    QCOMPARE(TTEKNADialog(st.Context()).StandardCombo()->currentIndex(), 3);
    // Mailing is not offered yet: the user's choice of it is left alone.
    QCOMPARE(st.Option(true, "PDFSAVE"), std::string("<none>"));
  }

  // Create PDF asks for nothing while the choices cannot make a report.
  void CreatePdfRefusesWhatCannotBePrinted_data() {
    QTest::addColumn<bool>("tables");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    // Each row pairs a refused input with a piece of the expected warning: the fixed text for no
    // table, the offending character for the Ω title, and the code "U+0009" for the tab.
    QTest::newRow("no table") << false << "Team"
                              << "Please choose at least one table to print.";
    QTest::newRow("title outside the code page")
        << true << QString::fromUtf8("Team \u03A9") << QString::fromUtf8("\u03A9");
    QTest::newRow("title with a tab") << true << "Team\tA"
                                      << "U+0009";
  }
  void CreatePdfRefusesWhatCannotBePrinted() {
    QFETCH(bool, tables);
    QFETCH(QString, title);
    QFETCH(QString, message);
    TStation st;
    TNeedsDialogContext c = st.Context();
    TChooser chooser;
    chooser.Answer = st.Dir.File("never.pdf").c_str();
    chooser.Attach(c);
    TBoxes boxes;
    TTEKNADialog d(c);
    // All three boxes take the row's value, so the first row has none ticked and the others have
    // all three.
    for (int t = 0; t < 3; ++t) d.TableBox(t)->setChecked(tables);
    d.TitleCombo()->setEditText(title);
    d.CreatePdfBtnClick();
    // Exactly one warning, no save question, no file and no standard key in the options file. The
    // refusal comes before the choices are stored, unlike a cancelled question.
    QCOMPARE(boxes.Shown.size(), std::size_t{1});
    QCOMPARE(boxes.Shown[0].first, configui::TBoxKind::Warning);
    QVERIFY2(boxes.Shown[0].second.contains(message), qPrintable(boxes.Shown[0].second));
    QVERIFY(chooser.Asked.empty());
    QVERIFY(!st.Dir.Exists("never.pdf"));
    QCOMPARE(st.Option(true, "TEKNASTDSN"), std::string("<none>"));
  }

  // The save-file question starts in the last folder (else the home folder)
  // with the default name; cancelling it does nothing more.
  void SaveQuestionStartsInTheLastFolder() {
    TStation st;
    TNeedsDialogContext c = st.Context();
    TChooser chooser;
    chooser.Attach(c);
    TBoxes boxes;
    TTEKNADialog d(c);
    // With no PDFLASTPATH stored, the first question starts in the home folder.
    d.CreatePdfBtnClick();
    // A stored folder that exists is where the second question starts.
    st.Store("PDFLASTPATH", st.Dir.Path());
    d.CreatePdfBtnClick();
    // The stored folder does not exist, so the third question falls back to the home folder.
    st.Store("PDFLASTPATH", st.Dir.File("gone"));
    d.CreatePdfBtnClick();
    // Three questions, one per click, each answered with the chooser's empty default. No box is
    // shown and no folder is remembered in the options file.
    QCOMPARE(chooser.Asked.size(), std::size_t{3});
    QCOMPARE(chooser.Asked[0].Suggested, QDir::home().filePath("Needs Assessment.pdf"));
    QCOMPARE(chooser.Asked[1].Suggested,
             QDir(QString::fromStdString(st.Dir.Path())).filePath("Needs Assessment.pdf"));
    QCOMPARE(chooser.Asked[2].Suggested, QDir::home().filePath("Needs Assessment.pdf"));
    QCOMPARE(chooser.Asked[0].Caption, QString("Save the Needs Assessment Report"));
    QCOMPARE(chooser.Asked[0].Filter, QString("PDF files (*.pdf)"));
    QVERIFY(boxes.Shown.empty());
    QCOMPARE(st.Option(true, "PDFLASTPATH"), std::string("<none>"));
    // The choices were stored before the question.
    QCOMPARE(st.Option(true, "TEKNASTDSN"), std::string("1"));
  }

  // What cannot be made is an error box naming why; no folder is remembered.
  void FailureIsReportedAndNothingRemembered_data() {
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("why");
    // The missing-folder row gives no reason to match, since every text ends with an empty string.
    // The other two rows need the text for a selection in which no record can produce the report.
    QTest::newRow("folder missing") << "all"
                                    << "no-such-folder"
                                    << "";
    QTest::newRow("empty selection") << "empty"
                                     << "."
                                     << "None of the selected records can produce this report.";
    QTest::newRow("no selection") << "none"
                                  << "."
                                  << "None of the selected records can produce this report.";
  }
  void FailureIsReportedAndNothingRemembered() {
    QFETCH(QString, selection);
    QFETCH(QString, folder);
    QFETCH(QString, why);
    TStation st;
    TNeedsDialogContext c = st.Context();
    // Selection() must come first: it opens st.DB, which the query below is built on. The cast
    // holds because Selection() returns the station's TVtaIterator.
    store::TVtaIterator* all = static_cast<store::TVtaIterator*>(st.Selection());
    store::TVtaIterator empty(std::make_unique<store::TVtaQuery>(*st.DB));
    // The row picks the station's full selection, the iterator over the bare query, or no iterator
    // at all.
    c.Iterator = selection == "all" ? all : selection == "empty" ? &empty : nullptr;
    TBoxes boxes;
    TTEKNADialog d(c);
    const std::string target = st.Dir.File(folder.toStdString() + "/report.pdf");
    // CreatePdf is called directly with the path, skipping the save question; false means the
    // report was not made.
    QVERIFY(!d.CreatePdf(QString::fromStdString(target)));
    QCOMPARE(boxes.Shown.size(), std::size_t{1});
    QCOMPARE(boxes.Shown[0].first, configui::TBoxKind::Error);
    const QString prefix = "The PDF file could not be created: ";
    // The text must have the prefix, something after it and, where the row gives one, end with the
    // reason.
    QVERIFY2(boxes.Shown[0].second.startsWith(prefix) &&
                 boxes.Shown[0].second.size() > prefix.size() &&
                 boxes.Shown[0].second.endsWith(why),
             qPrintable(boxes.Shown[0].second));
    QVERIFY(!fs::exists(target));
    // A failed create leaves the working options without a remembered folder.
    QCOMPARE(st.Option(false, "PDFLASTPATH"), std::string("<none>"));
  }

  // The whole road: the chosen file is written (".pdf" added) on the chosen
  // paper, with the title, the standard and the family's respondents, and
  // passes qpdf; the folder is remembered in both stores.
  void CreatePdfWritesTheReport_data() {
    QTest::addColumn<bool>("a4");
    QTest::addColumn<int>("standard");
    QTest::addColumn<QString>("standardRow");
    QTest::addColumn<QString>("pageSize");
    // Page sizes are in points, as pdfinfo prints them: 612 x 792 for US Letter and 595 x 842 for
    // A4. Each row also names a line its standard puts in the text.
    QTest::newRow("letter, built-in") << false << 0 << "Experienced Salespeople"
                                      << "612 x 792";
    QTest::newRow("A4, stored") << true << 2 << "Western Region"
                                << "595 x 842";
  }
  void CreatePdfWritesTheReport() {
    QFETCH(bool, a4);
    QFETCH(int, standard);
    QFETCH(QString, standardRow);
    QFETCH(QString, pageSize);
    TStation st;
    TNeedsDialogContext c = st.Context();
    c.Iterator = st.Selection();
    // A respondent of the program, who must have a row.
    std::string lastName;
    TRecImage image;
    // Walks the records from position 1 until one belongs to program 73's needs family, stopping
    // there or when GoTo returns false. That respondent's last name must later appear in the PDF
    // text.
    for (int32_t n = 1; lastName.empty() && c.Iterator->GoTo(n); ++n) {
      if (c.Iterator->GetRecord(image) && report::InNeedsFamily(image, 73, *c.Programs))
        lastName = image.LastName();
    }
    QVERIFY(!lastName.empty());
    TChooser chooser;
    const std::string folder = st.Dir.File("out");
    fs::create_directories(folder);
    // The answer has no suffix. The dialog must add ".pdf", giving team.pdf.
    chooser.Answer = QString::fromStdString(folder + "/team");
    chooser.Attach(c);
    TBoxes boxes;
    TTEKNADialog d(c);
    d.TitleCombo()->setEditText("Northern Sales Team");
    d.StandardCombo()->setCurrentIndex(standard);
    (a4 ? d.A4Radio() : d.LetterRadio())->setChecked(true);
    // Leaving out the third table still makes a report.
    d.TableBox(2)->setChecked(false);
    d.CreatePdfBtnClick();
    QCOMPARE(boxes.Shown.size(), std::size_t{1});
    QVERIFY2(boxes.Shown[0].first == configui::TBoxKind::Information,
             qPrintable(boxes.Shown[0].second));
    const std::string pdf = folder + "/team.pdf";
    // One information box naming the full path of the written file.
    QCOMPARE(boxes.Shown[0].second, QString::fromStdString("The report was saved as " + pdf + "."));
    // qpdf --check must exit with 0; otherwise its output becomes the failure message.
    const testsupport::TProgramRun check = testsupport::RunProgram({QPDF, "--check", pdf});
    QVERIFY2(check.Code == 0, (check.Out + check.Err).c_str());
    const testsupport::TProgramRun info = testsupport::RunProgram({PDFINFO, pdf});
    QVERIFY2(info.Out.find("Page size:       " + pageSize.toStdString()) != std::string::npos,
             info.Out.c_str());
    const testsupport::TProgramRun text = testsupport::RunProgram({PDFTOTEXT, pdf, "-"});
    QCOMPARE(text.Code, 0);
    // The title, the standard's row and the respondent's last name must all be in pdftotext's
    // output, which is printed whole on failure.
    for (const std::string& word :
         {std::string("Northern Sales Team"), standardRow.toStdString(), lastName})
      QVERIFY2(text.Out.find(word) != std::string::npos, (word + " in\n" + text.Out).c_str());
    // On success the chosen folder is remembered in both stores, unlike the failure cases.
    for (bool file : {true, false}) QCOMPARE(st.Option(file, "PDFLASTPATH"), folder);
    // Kept beside the pictures for a look.
    fs::copy_file(
        pdf, std::string(VTA_SHOT_DIR) + "/report-ui-teknadlg-" + (a4 ? "a4" : "letter") + ".pdf",
        fs::copy_options::overwrite_existing);
  }

  // Without a chooser of its own the platform's file dialog asks: in the last
  // folder, for PDF files, adding ".pdf" to a name typed without it.
  void PlatformFileDialogAddsTheSuffix() {
    TStation st;
    // An existing folder, so the platform dialog's starting directory can be compared with it.
    st.Store("PDFLASTPATH", st.Dir.Path());
    // No chooser is attached, so the dialog falls back to the platform's file dialog.
    TNeedsDialogContext c = st.Context();
    c.Iterator = st.Selection();
    TBoxes boxes;
    TTEKNADialog d(c);
    QString directory, filter;
    // The zero-delay timer fires once the file dialog's modal loop runs, so the lambda finds it as
    // the active modal widget. A failed QVERIFY in here leaves directory empty, and the comparison
    // below fails as well.
    QTimer::singleShot(0, [&] {
      auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      QVERIFY(chooser);
      directory = chooser->directory().absolutePath();
      filter = chooser->selectedNameFilter();
      chooser->selectFile("by-dialog");
      static_cast<QDialog*>(chooser)->accept();  // the file dialog's own accept, as OK runs it
    });
    // Returns only after the file dialog has been accepted and the PDF written.
    d.CreatePdfBtnClick();
    QCOMPARE(directory, QString::fromStdString(st.Dir.Path()));
    QCOMPARE(filter, QString("PDF files (*.pdf)"));
    // The name was typed without a suffix, and ".pdf" was added.
    QVERIFY(st.Dir.Exists("by-dialog.pdf"));
    QCOMPARE(boxes.Shown.size(), std::size_t{1});
    QCOMPARE(boxes.Shown[0].first, configui::TBoxKind::Information);
  }

  // The context the main window makes: the database's skills standards (type
  // 4 only, by name), the programs, the report language of the options.
  void ContextFromTheDatabase() {
    TStation st;
    st.Selection();  // opens the database
    // Builds a standard record with key {5, serial}, a name, a type and the value 61. Only type 4
    // must reach the dialog, so "Features" is left out.
    auto standard = [](uint32_t serial, const std::string& name, uint16_t type) {
      TRecImage image;
      image.SetKind(kKindStandard);
      image.SetRecID({5, serial});
      image.SetText(13, 35, name);
      image.SetU16(99, type);
      image.SetStamp(RecOffset::kStandardCreated, TStamp{739000, 3600});
      image.SetI16(512, 61);
      return image;
    };
    int32_t position = 0;
    for (const TRecImage& image : {standard(1, "Zeta Branch", 4), standard(2, "Features", 2),
                                   standard(3, "Alpha Branch", 4)})
      QVERIFY2(st.DB->Insert(position, image), st.DB->LastErrorText().c_str());
    // The print language set in the options file must arrive as the context's Language.
    st.Settings->Options().SetPrintLanguage(LanguageIndex("GR"));
    const TNeedsDialogContext c = reportui::NeedsDialogContextOf(
        *st.Settings, *st.DB, st.Context().ReportContext, 174, st.Iterator.get());
    QCOMPARE(c.Program, 174);
    QCOMPARE(c.Language, LanguageIndex("GR"));
    QCOMPARE(c.Iterator, st.Iterator.get());
    QCOMPARE(c.Programs, RegisteredProgramList(*st.Settings));
    // A context made from the database brings no chooser, so the platform dialog would ask.
    QVERIFY(!c.ChooseSaveFile);
    TTEKNADialog d(c);
    // The demo database brings its own sales-situation standard.
    QCOMPARE(d.StandardCombo()->count(), 4);
    // Name order puts the demo's own standard between the two inserted ones, and "Features" (type
    // 2) is absent.
    QCOMPARE(d.StandardCombo()->itemText(1), QString("Alpha Branch"));
    QCOMPARE(d.StandardCombo()->itemText(2), QString("Experienced Sales Team"));
    QCOMPARE(d.StandardCombo()->itemText(3), QString("Zeta Branch"));
    d.StandardCombo()->setCurrentIndex(1);
    // The 61 written into the record is what the job's first value shows.
    QCOMPARE(d.Job().Standard.Values[0][0], int16_t{61});
    d.reject();
    // Alpha Branch was inserted with key {5, 3}, and those are the numbers stored on closing.
    QCOMPARE(st.Option(true, "TEKNASTDSN"), std::string("5"));
    QCOMPARE(st.Option(true, "TEKNASTDRN"), std::string("3"));
  }

  // From the main window's call the preview takes clicks while the dialog is
  // open, and stays when it closes.
  void PreviewWorksBesideTheOpenDialog() {
    TStation st;
    // No printer for the run. The guard resets this even when a check fails.
    render::SetRunPrinter(nullptr);
    const auto reset = qScopeGuard([] { render::ResetRunPrinter(); });
    TNeedsDialogContext c = st.Context();
    c.Iterator = st.Selection();
    // A shown main window to parent the dialog and, afterwards, the preview.
    QWidget main;
    main.resize(300, 200);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QPointer<renderui::TPrPreviewScr> preview;
    int pageAfterClick = -1;
    // Runs inside the dialog's modal loop, which ShowNeedsAssessmentDialog below starts.
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<TTEKNADialog*>(QApplication::activeModalWidget());
      // Without an active dialog the lambda returns early, preview stays null, and the checks
      // below fail.
      if (d == nullptr) return;
      d->ViewButton()->click();
      preview = d->findChild<renderui::TPrPreviewScr*>();
      if (preview && QTest::qWaitForWindowExposed(preview)) {
        auto* next = preview->findChild<QPushButton*>("NextBtn");
        // A click as the window system delivers it, which a blocked window drops.
        QTest::mouseClick(preview->windowHandle(), Qt::LeftButton, {},
                          next->mapTo(preview, next->rect().center()));
        // The click must move the preview to page index 1, which shows the preview took input
        // while the modal dialog was open.
        pageAfterClick = preview->PageIndex();
      }
      // Closing the dialog returns control from ShowNeedsAssessmentDialog.
      d->findChild<QPushButton*>("CloseBtn")->click();
    });
    reportui::ShowNeedsAssessmentDialog(&main, c);
    QVERIFY(preview);
    QCOMPARE(pageAfterClick, 1);
    // With the dialog gone, the preview belongs to the main window and is still shown.
    QCOMPARE(preview->parentWidget(), &main);
    QVERIFY(preview->isVisible());
    preview->close();
    // QTRY_VERIFY waits for the deferred deletion that closing the preview brings.
    QTRY_VERIFY(preview.isNull());
  }

  // The main window's call: the dialog shows modally and returns when closed.
  void ShowRunsTheDialogModally() {
    TStation st;
    bool seen = false;
    // Fires once the dialog's modal loop is running, finds the dialog, and closes it with its
    // Close button.
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<TTEKNADialog*>(QApplication::activeModalWidget());
      seen = d != nullptr;
      if (d) d->findChild<QPushButton*>("CloseBtn")->click();
    });
    reportui::ShowNeedsAssessmentDialog(nullptr, st.Context());
    QVERIFY(seen);
    // Closing with Close stored the choices in the options file, here the built-in key.
    QCOMPARE(st.Option(true, "TEKNASTDSN"), std::string("1"));
  }

  void KeyboardReachesEveryControl() {
    TStation st;
    // Both languages run on one station. The third table box's setting is put back at the end of
    // each pass.
    for (const char* language : {"US", "GR"}) {
      st.Switch(language);
      TNeedsDialogContext c = st.Context();
      TChooser chooser;
      chooser.Attach(c);
      TTEKNADialog d(c);
      d.show();
      QApplication::setActiveWindow(&d);
      QVERIFY(QTest::qWaitForWindowActive(&d));
      // The shared accelerator check for this language must find nothing.
      const QStringList faults = testsupport::DialogAcceleratorFaults(&d, language);
      QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));

      // Tab walks the controls in reading order.
      QCOMPARE(QApplication::focusWidget(), d.StandardCombo());
      QStringList order;
      // Ten Tab presses from the standard list. Each radio group gives one stop, at its checked
      // button, which is why A4Radio and MailRadio are not in the list.
      for (int i = 0; i < 10; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
      }
      QCOMPARE(order,
               QStringList({"TitleCombo", "PrimaryChk", "SecondaryChk", "LeastChk", "SaveRadio",
                            "LetterRadio", "ViewBtn", "PrintBtn", "CreatePdfBtn", "CloseBtn"}));

      // Enter in the title makes the PDF (the question is answered with Cancel).
      d.TitleCombo()->setFocus();
      QTest::keyClick(d.TitleCombo()->lineEdit(), Qt::Key_Return);
      // One question and a dialog still open: Return in the title runs Create PDF and does not
      // close the dialog.
      QCOMPARE(chooser.Asked.size(), std::size_t{1});
      QVERIFY(d.isVisible());

      // An accelerator ticks its box; Escape closes and stores.
      QTest::keyClick(&d, language[0] == 'U' ? Qt::Key_L : Qt::Key_A, Qt::AltModifier);
      QTRY_VERIFY(!d.TableBox(2)->isChecked());
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
      QVERIFY(!d.isVisible());
      QVERIFY(!st.Settings->Options().ReadBool("REPORT_OPTIONS", "TEKNANOT", true));
      // Both stores are reset so the next language's pass starts with the third table ticked
      // again.
      st.Settings->Options().WriteBool("REPORT_OPTIONS", "TEKNANOT", true);
      st.Settings->WorkingOptions().WriteBool("REPORT_OPTIONS", "TEKNANOT", true);
    }
  }

  // View: a preview window with the PDF's pages, the dialog's child while the
  // dialog lives and its parent's after; closing it deletes it.
  void ViewShowsThePdfsPages() {
    TStation st;
    render::SetRunPrinter(nullptr);
    const auto reset = qScopeGuard([] { render::ResetRunPrinter(); });
    TNeedsDialogContext c = st.Context();
    c.Iterator = st.Selection();
    QWidget main;
    // Made on the heap with a parent, because the test deletes it midway to see that the preview
    // survives.
    auto* d = new TTEKNADialog(c, &main);
    d->TitleCombo()->setEditText("Northern Sales Team");
    // The saved PDF's page count, taken before this test's own TBoxes is made.
    const int pages = SavedPages(st, *d);
    QVERIFY(pages > 0);
    TBoxes boxes;
    // View returns the preview it opened.
    QPointer<renderui::TPrPreviewScr> preview = d->ViewBtnClick();
    QVERIFY(preview);
    QVERIFY(boxes.Shown.empty());
    QCOMPARE(preview->parentWidget(), d);
    QVERIFY(preview->isWindow() && preview->isVisible());
    QCOMPARE(preview->PageCount(), pages);
    QCOMPARE(st.Option(true, "TEKNASTDSN"), std::string("1"));  // the choices were stored
    preview->resize(760, 900);
    preview->GoToPage(0);
    // Events are processed so the resize and the page change are drawn before the grab.
    QCoreApplication::processEvents();
    QVERIFY(preview->grab().save(QString(VTA_SHOT_DIR) + "/report-ui-teknadlg-preview.png"));
    // Deleting the dialog hands the preview to the dialog's parent instead of destroying it.
    delete d;
    QVERIFY(preview);
    QCOMPARE(preview->parentWidget(), &main);
    QVERIFY(preview->isWindow() && preview->isVisible());
    QCOMPARE(preview->PageCount(), pages);
    preview->close();
    QTRY_VERIFY(preview.isNull());
  }

  // The run renders its one document once; stopped while it draws, it fails
  // without an error to show, and has nothing further either way.
  void RunRendersOnce_data() {
    QTest::addColumn<bool>("cancel");
    QTest::newRow("drawn") << false;
    QTest::newRow("cancelled in the first table") << true;
  }
  void RunRendersOnce() {
    QFETCH(bool, cancel);
    TStation st;
    TNeedsDialogContext c = st.Context();
    c.Iterator = st.Selection();
    TTEKNADialog d(c);
    // A report and a run built by hand from the dialog's job, so the run can be watched without
    // the dialog's buttons.
    report::TTEKNAReport rpt(0, c.ReportContext, st.Settings->WorkingOptions());
    reportui::TNeedsRun run(rpt, d.Job());
    render::TRecordDevice device;
    // The run's output is needs.ops in the station folder, which the check below looks for.
    device.OutputDir = st.Dir.Path() + "/";
    device.OutputName = "needs.ops";
    run.SetDevice(&device);
    report::TReportCallbacks callbacks;
    // In the cancel row, the first section callback cancels the run it belongs to. The lambda
    // holds the run by reference, and the run outlives every call.
    if (cancel) callbacks.Section = [&](int32_t, int32_t) { run.Cancel(); };
    run.SetCallbacks(callbacks);
    QVERIFY(run.HasNext());
    QVERIFY(!run.HasPrevious());
    // Drawing succeeds unless cancelled. A cancelled draw fails with an empty error text and
    // leaves no output file.
    QCOMPARE(run.RenderNext(), !cancel);
    if (cancel) QCOMPARE(run.ErrorText(), std::string());
    QCOMPARE(fs::exists(st.Dir.File("needs.ops")), !cancel);
    // There is only one document: after one attempt, whatever its result, nothing is next and both
    // directions return false.
    QVERIFY(!run.HasNext());
    QVERIFY(!run.RenderNext());
    QVERIFY(!run.RenderPrevious());
  }

  // Print: the printing window sends the document to the run's printer (a
  // PDF file a job here), as many pages a sheet as "PAGESUP" says, as many
  // times as the printer's copy count says; without a
  // printer it says Main 17 and prints nothing.
  void PrintSendsTheDocument_data() {
    QTest::addColumn<int>("pagesUp");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("printer");
    QTest::newRow("one a sheet") << 1 << 1 << true;
    QTest::newRow("two a sheet") << 2 << 1 << true;
    QTest::newRow("two copies, as the printer's dialog left it") << 1 << 2 << true;
    QTest::newRow("no printer") << 1 << 1 << false;
  }
  void PrintSendsTheDocument() {
    QFETCH(int, pagesUp);
    QFETCH(int, copies);
    QFETCH(bool, printer);
    TStation st;
    // PAGESUP goes into the working options as the number of pages per sheet.
    st.Store("PAGESUP", std::to_string(pagesUp));
    const std::string jobs = st.Dir.File("jobs");
    fs::create_directories(jobs);
    // The run's printer writes PDF at 300 dpi on Letter paper with the row's copy count.
    QPrinter pdfPrinter(QPrinter::HighResolution);
    pdfPrinter.setOutputFormat(QPrinter::PdfFormat);
    pdfPrinter.setResolution(300);
    pdfPrinter.setPageSize(QPageSize(QPageSize::Letter));
    pdfPrinter.setCopyCount(copies);
    render::SetRunPrinter(printer ? &pdfPrinter : nullptr);
    // Jobs are written as files into the jobs folder. The guard undoes both settings when the test
    // ends, also on failure.
    renderui::TPrintJob::SendJobsToFolderForTesting(QString::fromStdString(jobs));
    const auto reset = qScopeGuard([] {
      renderui::TPrintJob::SendJobsToFolderForTesting({});
      render::ResetRunPrinter();
    });
    TNeedsDialogContext c = st.Context();
    c.Iterator = st.Selection();
    TTEKNADialog d(c);
    // The saved PDF's page count, taken before this test's TBoxes is made.
    const int pages = SavedPages(st, d);
    QVERIFY(pages > 0);
    TBoxes boxes;
    // PrintBtnClick reports whether a job went out, which must match whether a printer is set.
    QCOMPARE(d.PrintBtnClick(), printer);
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(jobs)) written.push_back(entry.path());
    if (!printer) {
      QVERIFY(written.empty());
      QCOMPARE(boxes.Shown.size(), std::size_t{1});
      QCOMPARE(boxes.Shown[0].second, renderui::NoPrinterText(st.Settings->Loc()));
      return;
    }
    QVERIFY2(boxes.Shown.empty(), boxes.Shown.empty() ? "" : qPrintable(boxes.Shown[0].second));
    QCOMPARE(written.size(), std::size_t{1});
    // Sheets = copies × ceil(pages ÷ pagesUp). With 5 pages two to a sheet, (5 + 2 − 1) / 2 = 3
    // sheets, and 2 copies give 6.
    QCOMPARE(PdfPages(written[0]), copies * ((pages + pagesUp - 1) / pagesUp));
    QCOMPARE(pdfPrinter.copyCount(), copies);  // the printer's choice is left as it was
    // The document's words are on the sheets: its first line, as the saved file has it.
    std::istringstream saved(
        testsupport::RunProgram({PDFTOTEXT, st.Dir.File("saved.pdf"), "-"}).Out);
    std::string first;
    // Skips blank lines until the first line with text.
    while (first.empty() && std::getline(saved, first)) {
    }
    QVERIFY(!first.empty());
    const std::string printed = testsupport::RunProgram({PDFTOTEXT, written[0], "-"}).Out;
    QVERIFY2(printed.find(first) != std::string::npos, (first + " in\n" + printed).c_str());
  }

  // E-mail: the file goes to the mail program as needs-assessment.pdf, one
  // --attach of a clean PDF; the choice is kept in both stores.
  void EmailAttachesTheReport() {
    TStation st;
    // PDFSAVE 1 shows as the save choice, as the assertion below requires; choosing mail writes 0.
    st.Store("PDFSAVE", "1");
    const std::string bin = st.Dir.File("bin");
    const std::string copies = st.Dir.File("copies");
    fs::create_directories(bin);
    fs::create_directories(copies);
    {
      // A script named xdg-email that starts a fresh argument record on each run and writes every
      // argument on its own line. It copies the argument after --attach into the copies folder, so
      // the attachment is checked as it was when the mail program ran.
      std::ofstream script(bin + "/xdg-email");
      script << "#!/bin/sh\n"
             << ": > '" << st.Dir.File("xdg-email.argv") << "'\n"
             << "take=\n"
             << "for a in \"$@\"; do\n"
             << "  printf '%s\\n' \"$a\" >> '" << st.Dir.File("xdg-email.argv") << "'\n"
             << "  if [ -n \"$take\" ]; then /bin/cp \"$a\" '" << copies << "/'; fi\n"
             << "  take=; [ \"$a\" = --attach ] && take=1\n"
             << "done\n"
             << "exit 0\n";
    }
    // The script must be executable to run when found through PATH.
    fs::permissions(bin + "/xdg-email", fs::perms::owner_all);
    // Lives until the test ends, so the dialog's mail step finds this script first on PATH.
    const TPathFirst path(bin);
    TNeedsDialogContext c = st.Context();
    c.Iterator = st.Selection();
    TChooser chooser;
    chooser.Attach(c);
    TBoxes boxes;
    TTEKNADialog d(c);
    // The stored PDFSAVE of 1 shows as Save, and mail is offered.
    QVERIFY(d.SaveRadio()->isChecked());
    QVERIFY(d.MailRadio()->isEnabled());
    d.MailRadio()->setChecked(true);
    d.A4Radio()->setChecked(true);
    d.CreatePdfBtnClick();
    QVERIFY(chooser.Asked.empty());  // nothing to choose: the file is attached
    for (const auto& [kind, text] : boxes.Shown)
      QVERIFY2(kind != configui::TBoxKind::Error, qPrintable(text));
    std::vector<std::string> argv;
    std::istringstream lines(ReadAll(st.Dir.File("xdg-email.argv")));
    for (std::string line; std::getline(lines, line);) argv.push_back(line);
    // Exactly one --attach, followed by an absolute path whose file name is needs-assessment.pdf.
    QCOMPARE(std::count(argv.begin(), argv.end(), std::string("--attach")), 1L);
    const auto attach = std::find(argv.begin(), argv.end(), std::string("--attach"));
    QVERIFY(attach + 1 != argv.end());
    QCOMPARE(fs::path(attach[1]).filename().string(), std::string("needs-assessment.pdf"));
    QVERIFY(fs::path(attach[1]).is_absolute());
    const std::string copy = copies + "/needs-assessment.pdf";
    const testsupport::TProgramRun check = testsupport::RunProgram({QPDF, "--check", copy});
    QVERIFY2(check.Code == 0, (check.Out + check.Err).c_str());
    const testsupport::TProgramRun info = testsupport::RunProgram({PDFINFO, copy});
    // The A4 choice reaches the mailed file.
    QVERIFY2(info.Out.find("595 x 842") != std::string::npos, info.Out.c_str());
    for (bool file : {true, false}) {
      QCOMPARE(st.Option(file, "PDFSAVE"), std::string("0"));
      QCOMPARE(st.Option(file, "PDFLETTER"), std::string("0"));
    }
    // Shown again as chosen.
    TTEKNADialog again(c);
    QVERIFY(again.MailRadio()->isChecked());
    QVERIFY(again.A4Radio()->isChecked());
    // The same document as Save to disk makes (which keeps its own choice).
    const int pages = SavedPages(st, d);
    QCOMPARE(PdfPages(copy), pages);
    // -layout keeps each line's placement on the page, so equal outputs show the mailed copy and
    // saved.pdf are the same document, not just the same words.
    QCOMPARE(testsupport::RunProgram({PDFTOTEXT, "-layout", copy, "-"}).Out,
             testsupport::RunProgram({PDFTOTEXT, "-layout", st.Dir.File("saved.pdf"), "-"}).Out);
  }

  // Nobody of the program in the selection: the run says so (Report 36) and
  // the count, nothing reaches the mail program, and the choice is kept.
  void EmailOfNothingIsToldNotSent() {
    TStation st;
    const std::string bin = st.Dir.File("bin");
    fs::create_directories(bin);
    {
      std::ofstream script(bin + "/xdg-email");
      // This script only creates the file "called", so that file's absence shows the script never
      // ran.
      script << "#!/bin/sh\n: > '" << st.Dir.File("called") << "'\n";
    }
    fs::permissions(bin + "/xdg-email", fs::perms::owner_all);
    const TPathFirst path(bin);
    // No iterator is set, so the run has no respondent of the program.
    TNeedsDialogContext c = st.Context();
    TBoxes boxes;
    TTEKNADialog d(c);
    d.MailRadio()->setChecked(true);
    d.CreatePdfBtnClick();
    QVERIFY(!fs::exists(st.Dir.File("called")));
    QCOMPARE(boxes.Shown.size(), std::size_t{1});
    QVERIFY(boxes.Shown[0].first == configui::TBoxKind::Error);
    const QString none = QString::fromStdString(st.Settings->Loc()->Report().Text(36));
    // The text must be non-empty, since every string starts with an empty one.
    QVERIFY2(!none.isEmpty() && boxes.Shown[0].second.startsWith(none),
             qPrintable(boxes.Shown[0].second));
    // The mail choice is still stored in both stores, although nothing was sent.
    for (bool file : {true, false}) QCOMPARE(st.Option(file, "PDFSAVE"), std::string("0"));
  }

  // Without PDF output the group and Create PDF are left out and Close is the default.
  void NoPdfWithoutAllowPdf() {
    TStation st;
    // ALLOWPDF is written to the working options' GLOBAL section before the dialog is built.
    st.Settings->WorkingOptions().WriteBool("GLOBAL", "ALLOWPDF", false);
    TNeedsDialogContext c = st.Context();
    TChooser chooser;
    chooser.Attach(c);
    TTEKNADialog d(c);
    d.show();
    // Visibility can only be judged once the dialog is shown.
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QVERIFY(!d.findChild<QGroupBox*>("PdfGrp")->isVisible());
    QVERIFY(!d.CreatePdfButton()->isVisible());
    QVERIFY(d.findChild<QPushButton*>("CloseBtn")->isDefault());
    // Calling the slot directly still asks nothing.
    d.CreatePdfBtnClick();
    QVERIFY(chooser.Asked.empty());
    d.reject();
    // With PDF output off, closing writes no paper choice to the options file.
    QCOMPARE(st.Option(true, "PDFLETTER"), std::string("<none>"));
  }

  // Both languages: the window's texts, nothing cut off, a picture of each.
  void EnglishAndGermanWindows_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("builtIn");
    QTest::addColumn<QString>("noTable");
    QTest::addColumn<QString>("suggested");
    // Each row gives a language's caption, built-in standard name, no-table warning and suggested
    // file name.
    QTest::newRow("US") << QString("US") << QString("Needs Assessment Report")
                        << QString("DAD (built-in norms)")
                        << QString("Please choose at least one table to print.")
                        << QString("Needs Assessment.pdf");
    QTest::newRow("GR") << QString("GR") << QString("Bedarfsanalyse")
                        << QString("DAD (eingebaute Normen)")
                        << QString("Bitte wählen Sie mindestens eine Tabelle zum Drucken aus.")
                        << QString("Bedarfsanalyse.pdf");
  }
  void EnglishAndGermanWindows() {
    QFETCH(QString, language);
    QFETCH(QString, caption);
    QFETCH(QString, builtIn);
    QFETCH(QString, noTable);
    QFETCH(QString, suggested);
    TStation st;
    // The language is switched before the dialog is built, and the texts compared below come from
    // it.
    st.Switch(language.toStdString().c_str());
    TNeedsDialogContext c = st.Context();
    TChooser chooser;
    chooser.Attach(c);
    TBoxes boxes;
    TTEKNADialog d(c);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QCOMPARE(d.windowTitle(), caption);
    QCOMPARE(d.StandardCombo()->itemText(0), builtIn);
    // The label shows program 73's registered name, converted from ANSI to UTF-8.
    QCOMPARE(d.findChild<QLabel*>("ProgramName")->text(),
             QString::fromStdString(platform::TCodePage::Ansi().ToUtf8(
                 RegisteredProgramList(*st.Settings)->Find(73)->Name)));
    // No text may be cut off in either language.
    const QStringList faults = testsupport::ClippedTexts(d);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    Snap(d, "teknadlg-" + language.toLower());

    // The messages and the suggested file name come from the section too.
    d.CreatePdfBtnClick();
    // The earlier click, with every table ticked, reached the question. With none ticked, the next
    // click only warns, giving one question and one box in all.
    for (int t = 0; t < 3; ++t) d.TableBox(t)->setChecked(false);
    d.CreatePdfBtnClick();
    QCOMPARE(chooser.Asked.size(), std::size_t{1});
    QCOMPARE(QFileInfo(chooser.Asked[0].Suggested).fileName(), suggested);
    QCOMPARE(boxes.Shown.size(), std::size_t{1});
    QCOMPARE(boxes.Shown[0].second, noTable);
  }
};

// QTEST_MAIN makes the QApplication the widgets need and runs every private slot in order, each
// _data slot feeding the test of the same name.
QTEST_MAIN(TekNADlgTest)
#include "TekNADlgTest.moc"
