// The import and export wizard offscreen, on a copy of the demo installation:
// when Next may be pressed, the replace question, the field lists, an export
// of the demo's saved format, an import refused line by line and then stored,
// the keyboard, and every page in English and German.

#include "interchange/ui/ImpExpTx.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "config/Cfg2.h"
#include "config/ImpLang.h"
#include "config/Startup.h"
#include "config/ui/UiText.h"
#include "records/Progs.h"
#include "store/VtaDB.h"
#include "support/AcceleratorCheck.h"
#include "support/StationSource.h"
#include "support/TempDir.h"
#include "support/WindowCheck.h"

namespace {

using impexp::TDirection;
using impexp::TLayout;
using interchangeui::TImportExportForm;

// Each test builds its own station from a fresh copy of the demo installation in a temporary
// folder, so stored records and saved options stay inside that copy and never reach the demo or
// another test.
struct TStation {
  testsupport::TTempDir Dir;
  std::unique_ptr<TSettings> Settings;
  std::unique_ptr<store::TVtaDB> DB;

  TStation() {
    // The whole demo tree is copied recursively, and overwrite_existing lets the copy replace
    // files of the same name already in the temporary folder instead of failing.
    std::filesystem::copy(VTA_DEMO_HOME, Dir.Path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    TStartupHooks hooks;
    hooks.LoadPrograms = LoadProgramList;
    // Settings are built before the database because the database path and code page below are
    // read from them.
    Settings = std::make_unique<TSettings>(testsupport::StationSource(Dir.Path()), hooks);
    Settings->LoadMessages();
    store::TVtaDB::TOptions options;
    // The lock semaphore file is placed inside the copy, next to its database.
    options.SemaphorePath = Dir.File("VANTORA.LOK");
    // DATABASE is resolved through the copy's configuration, so every read and write goes to the
    // copied database.
    DB = std::make_unique<store::TVtaDB>(Settings->Config().Resolve("DATABASE"),
                                         Settings->Options().DbCodePage(), options);
  }
  interchangeui::TImportExportContext Context() {
    return interchangeui::ImportExportContextOf(*Settings, *DB, nullptr);
  }
  // Counts the records reached through the key index; tests compare it before and after an import
  // to see whether anything was stored.
  int32_t Respondents() { return DB->QueryByKey(store::kKeyName)->Count(); }
  // A failing QVERIFY here returns only from this helper, so the calling test carries on unless it
  // checks again.
  void Switch(const char* language) {
    QVERIFY(SwitchScreenLanguage(Settings->Languages(), *Settings->Loc(), Settings->Options(),
                                 &Settings->WorkingOptions(), language));
  }
};

// Swaps real message boxes for a recorder while the object lives: each box's text is appended to
// Shown and the current Answer is returned, so a test can change Answer between clicks to steer
// the form.
struct TBoxes {
  std::vector<QString> Shown;
  int Answer = QMessageBox::Yes;
  TBoxes() {
    configui::SetMessageBoxForTesting([this](QWidget*, configui::TBoxKind, const QString& t) {
      Shown.push_back(t);
      return Answer;
    });
  }
  // Passing an empty function puts the normal message boxes back, so a later test is not answered
  // by a recorder from an earlier one.
  ~TBoxes() { configui::SetMessageBoxForTesting({}); }
};

std::string Slurp(const std::string& path) {
  // Binary mode keeps the file's line endings exactly as written, which the newline count and the
  // CRLF search in the export test rely on.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

QStringList Items(const QListWidget* list) {
  QStringList items;
  // Texts are collected in row order, so comparisons also check the order of the list.
  for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
  return items;
}

void Show(QDialog& d) {
  d.show();
  QApplication::setActiveWindow(&d);
  // Waiting until the dialog is active matters because the keyboard test sends keys to whichever
  // widget has focus.
  QVERIFY(QTest::qWaitForWindowActive(&d));
}

void ChooseExisting(TImportExportForm& f, const QString& name) {
  f.ExistingRadio()->setChecked(true);
  // Format names must match exactly, in the case the list shows them, such as SCORES.
  const auto found = f.FormatList()->findItems(name, Qt::MatchExactly);
  QVERIFY(!found.isEmpty());
  f.FormatList()->setCurrentItem(found.front());
}

}  // namespace

class ImpExpTxTest : public QObject {
  Q_OBJECT
 private slots:
  // Next stays disabled until the current page has every choice it needs, and Return in the name
  // field acts as Next.
  void NextWaitsForEveryChoice() {
    TStation st;
    TImportExportForm f(st.Context(), TDirection::Export);
    Show(f);
    QCOMPARE(f.windowTitle(), QStringLiteral("Export Data"));
    QCOMPARE(f.CurrentPage(), 1);
    f.NewRadio()->setChecked(true);
    QVERIFY(!f.NextButton()->isEnabled());
    QTest::keyClicks(f.NameEdit(), "mine");
    QVERIFY(f.NextButton()->isEnabled());
    QTest::keyClick(f.NameEdit(), Qt::Key_Return);
    QCOMPARE(f.CurrentPage(), 2);
    // The typed name is shown in upper case once the first page has been accepted.
    QCOMPARE(f.NameEdit()->text(), QStringLiteral("MINE"));
    QVERIFY(!f.BackButton()->isHidden() && f.BackButton()->isEnabled());
    // A new format starts with nothing chosen.
    QVERIFY(!f.NextButton()->isEnabled());
    // Page 2 needs a layout, a data source and, for the program source, a program: only the combo
    // selection enables Next, and switching to Selected afterwards keeps it enabled.
    f.LayoutRadio(TLayout::Tab)->setChecked(true);
    QVERIFY(!f.NextButton()->isEnabled());
    f.ProgramRadio()->setChecked(true);
    QVERIFY(!f.NextButton()->isEnabled());
    f.ProgramCombo()->setCurrentIndex(0);
    QVERIFY(f.NextButton()->isEnabled());
    f.SelectedRadio()->setChecked(true);
    QVERIFY(f.NextButton()->isEnabled());
    QTest::mouseClick(f.NextButton(), Qt::LeftButton);
    QCOMPARE(f.CurrentPage(), 3);
    QVERIFY(!f.NextButton()->isEnabled());
    QVERIFY(f.IncludedList()->count() == 0);
    // Without "Super" the extended fields are not offered.
    const QStringList available = Items(f.AvailableList());
    // None of these extended fields is offered when the settings lack "Super"; 21 fields remain on
    // export.
    for (const char* hidden : {"RecID", "Seeds", "LastEdited", "Status", "Creator", "TagID", "CRC"})
      QVERIFY2(!available.contains(hidden), hidden);
    QVERIFY(available.contains("ProgName"));
    QCOMPARE(available.size(), 21);
  }

  void FieldListsAddRemoveAndMove() {
    TStation st;
    TImportExportForm f(st.Context(), TDirection::Import);
    Show(f);
    QCOMPARE(f.windowTitle(), QStringLiteral("Import Data"));
    QTest::keyClicks(f.NameEdit(), "x");
    QTest::mouseClick(f.NextButton(), Qt::LeftButton);
    f.LayoutRadio(TLayout::Comma)->setChecked(true);
    f.SelectedRadio()->setChecked(true);
    QCOMPARE(f.SelectedRadio()->text(), QStringLiteral("Use Import &Data"));
    QTest::mouseClick(f.NextButton(), Qt::LeftButton);
    QCOMPARE(f.CurrentPage(), 3);
    // Import offers the flag-0 fields only.
    QCOMPARE(Items(f.AvailableList()),
             QStringList({"ProgNo", "FirstName", "LastName", "Company", "Position", "Sex", "SexNo",
                          "CompanyNo", "DeptNo", "SearchCodes", "DateTime", "ORBResponses",
                          "ORBScores", "RHOResponses", "RHOScores", "HABResponses", "HABScores"}));
    // Adding moves the item out of the available list. Row 1 is FirstName; once it is gone
    // LastName slides up into row 1; row 0 is still ProgNo. The included list therefore grows in
    // the order FirstName, LastName, ProgNo.
    for (int row : {1, 1, 0}) {  // FirstName, LastName, ProgNo
      f.AvailableList()->setCurrentRow(row);
      QTest::mouseClick(f.AddButton(), Qt::LeftButton);
    }
    QCOMPARE(Items(f.IncludedList()), QStringList({"FirstName", "LastName", "ProgNo"}));
    // The last added field stays selected at the bottom, so Down is disabled; two Up clicks bring
    // it to the top, where Up is disabled.
    QVERIFY(!f.DownButton()->isEnabled());
    QTest::mouseClick(f.UpButton(), Qt::LeftButton);
    QTest::mouseClick(f.UpButton(), Qt::LeftButton);
    QVERIFY(!f.UpButton()->isEnabled());
    QCOMPARE(Items(f.IncludedList()), QStringList({"ProgNo", "FirstName", "LastName"}));
    f.IncludedList()->setCurrentRow(1);
    QTest::mouseClick(f.RemoveButton(), Qt::LeftButton);
    QCOMPARE(Items(f.IncludedList()), QStringList({"ProgNo", "LastName"}));
    // Back in its catalogue place.
    QCOMPARE(f.AvailableList()->item(0)->text(), QStringLiteral("FirstName"));
    // The format stores catalogue numbers, not list rows, in the included order.
    QCOMPARE(f.Format().Fields.Numbers(), (std::vector<int>{2, 5}));
    QVERIFY(f.NextButton()->isEnabled());
  }

  // "scores" matches the existing SCORES format once upper-cased. Answering No keeps page 1;
  // answering Yes moves on.
  void ANameInTheListAsksBeforeReplacing() {
    TStation st;
    TBoxes boxes;
    TImportExportForm f(st.Context(), TDirection::Export);
    Show(f);
    QTest::keyClicks(f.NameEdit(), "scores");
    boxes.Answer = QMessageBox::No;
    QTest::mouseClick(f.NextButton(), Qt::LeftButton);
    QCOMPARE(boxes.Shown.size(), std::size_t{1});
    QCOMPARE(boxes.Shown[0], QStringLiteral("Replace existing format definition?"));
    QCOMPARE(f.CurrentPage(), 1);
    boxes.Answer = QMessageBox::Yes;
    QTest::mouseClick(f.NextButton(), Qt::LeftButton);
    QCOMPARE(f.CurrentPage(), 2);
    // A name a section header cannot hold is refused before anything is asked.
    QTest::mouseClick(f.BackButton(), Qt::LeftButton);
    f.NameEdit()->setText("A[1]");
    QTest::mouseClick(f.NextButton(), Qt::LeftButton);
    QCOMPARE(f.CurrentPage(), 1);
    // Three boxes in all: the No, the Yes, and the refusal of "A[1]". No replace question was
    // asked for the refused name.
    QCOMPARE(boxes.Shown.size(), std::size_t{3});
  }

  // The saved SCORES format fills every page: comma layout, program 1, six fields and scores.txt.
  // The output is then redirected into the temporary folder.
  void ExportOfTheDemoFormat() {
    TStation st;
    TImportExportForm f(st.Context(), TDirection::Export);
    Show(f);
    ChooseExisting(f, "SCORES");
    QTest::mouseClick(f.NextButton(), Qt::LeftButton);
    QVERIFY(f.LayoutRadio(TLayout::Comma)->isChecked());
    QVERIFY(f.ProgramRadio()->isChecked());
    QCOMPARE(f.ProgramCombo()->currentData().toInt(), 1);
    QTest::mouseClick(f.NextButton(), Qt::LeftButton);
    QCOMPARE(Items(f.IncludedList()),
             QStringList({"FirstName", "LastName", "Company", "Sex", "ORBScores", "ORBScores100"}));
    QTest::mouseClick(f.NextButton(), Qt::LeftButton);
    QCOMPARE(f.FileEdit()->text(), QStringLiteral("scores.txt"));
    const std::string out = st.Dir.File("out.txt");
    f.FileEdit()->setText(QString::fromStdString(out));
    QTest::mouseClick(f.NextButton(), Qt::LeftButton);
    QCOMPARE(f.CurrentPage(), 5);
    QCOMPARE(f.NextButton()->text(), QStringLiteral("&Finish"));
    QTest::mouseClick(f.NextButton(), Qt::LeftButton);
    QVERIFY(f.Done());
    // The memo reports the record count between the start and end lines, and Cancel turns into
    // Close while Next and Back are disabled.
    QCOMPARE(f.Memo()->toPlainText(), QStringLiteral("Exporting to file...\n16 records\n...Done"));
    QCOMPARE(f.CancelButton()->text(), QStringLiteral("&Close"));
    QVERIFY(!f.NextButton()->isEnabled() && !f.BackButton()->isEnabled());
    const std::string text = Slurp(out);
    // 16 records, each ending in a newline.
    QCOMPARE(std::count(text.begin(), text.end(), '\n'), 16);
    // The first record either opens the file or follows a CRLF, so the check passes with or
    // without a header line.
    QVERIFY(text.rfind("\"James\",\"Carter\",\"Bluehill Insurance\",\"M\",4,15,3,2,1,5,5,13,", 0) ==
                0 ||
            text.find("\r\n\"James\",\"Carter\"") != std::string::npos);
    // The run is kept as the last format and under its name, in the options file.
    Cfg2::TSectionedConfigFile saved(st.Dir.File("OPTIONS.INI"), 0);
    QCOMPARE(saved.ReadString("EXPORTFORMAT:LAST FORMAT", "File", ""), out);
    QCOMPARE(saved.ReadString("EXPORTFORMAT:SCORES", "File", ""), out);
  }

  void ImportListsBadLinesThenStores() {
    TStation st;
    const int32_t before = st.Respondents();
    const std::string sample = Slurp(st.Dir.File("Samples/new-respondents.txt"));
    const std::string bad = st.Dir.File("bad.txt");
    {
      // The first line is kept unchanged. In the rest, only the first ",\"F\"," becomes ",\"X\",",
      // so exactly one record carries a Sex value the import refuses.
      std::ofstream(bad, std::ios::binary)
          << sample.substr(0, sample.find('\n') + 1)
          << std::regex_replace(sample.substr(sample.find('\n') + 1), std::regex(",\"F\","),
                                ",\"X\",", std::regex_constants::format_first_only);
    }
    TImportExportForm f(st.Context(), TDirection::Import);
    Show(f);
    ChooseExisting(f, "NEW RESPONDENTS");
    // Three clicks take the wizard from page 1 to page 4, accepting the format's saved choices on
    // each page.
    for (int page = 1; page < 4; ++page) QTest::mouseClick(f.NextButton(), Qt::LeftButton);
    QCOMPARE(f.CurrentPage(), 4);
    QCOMPARE(f.FileEdit()->text(), QStringLiteral("Samples/new-respondents.txt"));
    f.FileEdit()->setText(QString::fromStdString(bad));
    // The first click leaves the file page; the second is Finish on page 5.
    QTest::mouseClick(f.NextButton(), Qt::LeftButton);
    QTest::mouseClick(f.NextButton(), Qt::LeftButton);
    QVERIFY(!f.Done());
    const QString memo = f.Memo()->toPlainText();
    QVERIFY2(memo.startsWith("Importing from file...\nLine 2 cannot be imported: Sex: "),
             qPrintable(memo));
    QVERIFY2(memo.endsWith(". Nothing was imported."), qPrintable(memo));
    QCOMPARE(memo.count('\n'), 1);  // only line 2: the others are good
    QCOMPARE(st.Respondents(), before);
    // Back to the file page, the right file, and the records are stored.
    QVERIFY(f.BackButton()->isEnabled());
    QTest::mouseClick(f.BackButton(), Qt::LeftButton);
    // The format's own name: a name without a folder is in the installation folder.
    f.FileEdit()->setText(QStringLiteral("Samples/new-respondents.txt"));
    QTest::mouseClick(f.NextButton(), Qt::LeftButton);
    QTest::mouseClick(f.NextButton(), Qt::LeftButton);
    QVERIFY(f.Done());
    QVERIFY(f.Stored());
    QCOMPARE(f.Memo()->toPlainText(), QStringLiteral("Importing from file...\n6 records\n...Done"));
    // With the untouched sample file, six records are added to the copy.
    QCOMPARE(st.Respondents(), before + 6);
  }

  // The whole export by keyboard: accelerators, Enter for Next, Escape to leave.
  void KeyboardWalk() {
    TStation st;
    TImportExportForm f(st.Context(), TDirection::Export);
    Show(f);
    // Alt+E selects the Existing choice. QTRY polls because the accelerator's effect is checked
    // after the key event is handled.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
    QTRY_VERIFY(f.ExistingRadio()->isChecked());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(f.CurrentPage(), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::AltModifier);
    QTRY_VERIFY(f.LayoutRadio(TLayout::Tab)->isChecked());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
    QTRY_COMPARE(f.CurrentPage(), 3);
    // Arriving on page 3 puts focus on the available list, so arrow keys move its selection
    // straight away.
    QCOMPARE(QApplication::focusWidget(), f.AvailableList());
    QTest::keyClick(f.AvailableList(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier);
    // Alt+D adds the selected field, raising the included count to 7.
    QTRY_COMPARE(f.IncludedList()->count(), 7);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::AltModifier);
    QTRY_COMPARE(f.CurrentPage(), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!f.isVisible());
    // Escape closes the dialog as a rejection.
    QCOMPARE(f.result(), int(QDialog::Rejected));
  }

  void BrowseUsesTheTextFilter() {
    TStation st;
    QString filter;
    bool save = false;
    auto c = st.Context();
    // Replaces the file chooser for this context, recording the filter and the save flag and
    // returning a fixed path in place of asking the user.
    c.ChooseFile = [&](QWidget*, const QString&, const QString& f, bool s) {
      filter = f;
      save = s;
      return QStringLiteral("/tmp/chosen.TXT");
    };
    TImportExportForm f(c, TDirection::Export);
    Show(f);
    ChooseExisting(f, "SCORES");
    for (int page = 1; page < 4; ++page) QTest::mouseClick(f.NextButton(), Qt::LeftButton);
    QTest::mouseClick(f.BrowseButton(), Qt::LeftButton);
    QCOMPARE(filter, QStringLiteral("Text Files (*.TXT);;All Files (*)"));
    // Export browses with a save chooser, and the returned path is written into the file field.
    QVERIFY(save);
    QCOMPARE(f.FileEdit()->text(), QStringLiteral("/tmp/chosen.TXT"));
  }

  // Each row gives a language code, the export title and the comma-layout label expected in that
  // language.
  void EveryPageInEnglishAndGerman_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("comma");
    QTest::newRow("English") << "US"
                             << "Export Data"
                             << "&Comma-Delimited";
    QTest::newRow("German") << "GR"
                            << "Daten exportieren"
                            << "&Kommagetrennt";
  }
  void EveryPageInEnglishAndGerman() {
    QFETCH(QString, language);
    QFETCH(QString, title);
    QFETCH(QString, comma);
    TStation st;
    // The language is switched before any form is built, so every form is created with that
    // language's texts.
    st.Switch(language.toStdString().c_str());
    for (TDirection direction : {TDirection::Export, TDirection::Import}) {
      TImportExportForm f(st.Context(), direction);
      Show(f);
      // The row holds only the export title, so the title is checked for the export direction
      // alone.
      if (direction == TDirection::Export) QCOMPARE(f.windowTitle(), title);
      QCOMPARE(f.LayoutRadio(TLayout::Comma)->text(), comma);
      ChooseExisting(f, direction == TDirection::Export ? "SCORES" : "NEW RESPONDENTS");
      // Screenshots are named like impexptx-export-gr-page3.png in VTA_SHOT_DIR.
      const QString stem = QString(VTA_SHOT_DIR) + "/impexptx-" +
                           (direction == TDirection::Export ? "export-" : "import-") +
                           language.toLower() + "-page";
      for (int page = 1; page <= 5; ++page) {
        QCOMPARE(f.CurrentPage(), page);
        // Every one of the five pages must show no clipped text and no accelerator faults, and a
        // screenshot of each is saved before Next moves on; page 5 is not clicked, so nothing is
        // run.
        const QStringList clipped = testsupport::ClippedTexts(f);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join('\n')));
        const QStringList keys =
            testsupport::DialogAcceleratorFaults(&f, language + " page " + QString::number(page));
        QVERIFY2(keys.isEmpty(), qPrintable(keys.join('\n')));
        QVERIFY(f.grab().save(stem + QString::number(page) + ".png"));
        if (page < 5) QTest::mouseClick(f.NextButton(), Qt::LeftButton);
      }
    }
  }
};

// QTEST_MAIN supplies main, creating the QApplication and running every private slot as a test.
QTEST_MAIN(ImpExpTxTest)
#include "ImpExpTxTest.moc"
