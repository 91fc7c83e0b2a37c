// The standards window on a copy of the demo installation, driven by the
// keyboard: the type from the opening program, the refusals of the editor
// (a name already used, an empty name, a value out of range, nothing to
// average), a typed standard saved exactly ("1.15"), deleting with its
// question and its failure, the printed standard as a PDF, and the window in
// English and German (accelerators, clipped texts, screenshots).

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/LangTable.h"
#include "config/Startup.h"
#include "config/ui/UiText.h"
#include "group/Stds.h"
#include "group/ui/GroupStation.h"
#include "group/ui/StdsForm.h"
#include "platform/CodePage.h"
#include "records/Progs.h"
#include "store/VtaDB.h"
#include "support/AcceleratorCheck.h"
#include "support/RunProgram.h"
#include "support/StationSource.h"
#include "support/TempDir.h"
#include "support/WindowCheck.h"

namespace {

namespace fs = std::filesystem;
using groupui::TStandardEditor;
using groupui::TStandardsContext;
using groupui::TStandardsForm;

// Opens the database at construction, because `Records` and `Context` use `DB` directly and not
// `Database()`.
struct TStation : grouptest::TStation {
  TStation() { Database(); }

  // The respondents of `program`.
  std::vector<TRecImage> Records(int program) {
    std::vector<TRecImage> records;
    // This query is read by a zero-based index, unlike the one-based `GoTo` of the iterators
    // above. Only respondent records of the given program are kept, in name order.
    const auto query = DB->QueryByKey(store::kKeyName);
    TRecImage image;
    for (int32_t i = 0; i < query->Count(); ++i)
      if (query->GetRecord(i, image) && image.Kind() == kKindRespondent &&
          image.ProgNo() == program)
        records.push_back(image);
    return records;
  }

  // `Program` decides the standards' type. With `selected` left empty, the editor offers only
  // typing in a standard.
  TStandardsContext Context(int32_t program, std::vector<TRecImage> selected = {}) {
    TStandardsContext c;
    c.Settings = Settings.get();
    c.DB = DB.get();
    c.Programs = RegisteredProgramList(*Settings);
    c.Program = program;
    c.Selected = std::move(selected);
    c.ReportContext = ReportInfo();
    return c;
  }
};

using grouptest::TBoxes;

// Runs `act` on the editor once it is shown modally (a button's accelerator
// clicks it a moment later).
void WithEditor(const std::function<void(TStandardEditor&)>& act, int tries = 100) {
  // The first attempt runs at once, and each retry waits 20 ms. Example: tries 100 fires at 0 ms,
  // and 99 down to 0 fire every 20 ms, so about two seconds pass before `QVERIFY` fails.
  QTimer::singleShot(tries == 100 ? 0 : 20, [act, tries] {
    // The editor is modal, so this timer fires inside its event loop while `NewBtnClick` or
    // `EditBtnClick` is still waiting.
    auto* editor = qobject_cast<TStandardEditor*>(QApplication::activeModalWidget());
    if (editor == nullptr && tries > 0) {
      WithEditor(act, tries - 1);
      return;
    }
    QVERIFY(editor != nullptr);
    // Offscreen, the keyboard reaches the editor once it is the active window.
    QApplication::setActiveWindow(editor);
    (void)QTest::qWaitForWindowActive(editor);
    // A failing check inside `act` returns from `act` only, so the cleanup below still runs.
    act(*editor);
    // A failed check must not leave the editor waiting for a user.
    if (editor->isVisible()) editor->reject();
  });
}

void TypeName(TStandardEditor& e, const QString& name) {
  e.NameEdit()->setFocus();
  // Selecting all first makes the typed text replace the current name.
  e.NameEdit()->selectAll();
  QTest::keyClicks(e.NameEdit(), name);
}

// Types `text` into the grid's cell by the keyboard.
void TypeCell(TStandardEditor& e, int row, int column, const QString& text) {
  QTableWidget* grid = e.Grid();
  grid->setFocus();
  grid->setCurrentCell(row, column);
  // F2 opens the cell's editor, which then holds the focus. Ctrl+A selects its text so that the
  // typing replaces it. The value is committed only by a later Return, Tab or focus change.
  QTest::keyClick(grid, Qt::Key_F2);
  QWidget* editor = QApplication::focusWidget();
  QVERIFY(editor != nullptr);
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor, text);
}

// Shows `w` as the active window, so Alt and a letter reach it.
void Activate(QWidget& w) {
  w.show();
  // Offscreen, the window must be exposed and then made active before Alt shortcuts reach it.
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  QApplication::setActiveWindow(&w);
  QVERIFY(QTest::qWaitForWindowActive(&w));
}

void Snap(QWidget& w, const QString& name) {
  // Resized to its preferred size before the picture is taken.
  w.adjustSize();
  QVERIFY(w.grab().save(QString(VTA_SHOT_DIR) + "/group-ui-" + name + ".png"));
}

}  // namespace

class StdsFormTest : public QObject {
  Q_OBJECT

 private slots:
  void TypeFromTheOpeningProgram();
  void NewTypedStandardRefusalsByKeyboard();
  void BuildingFromSelectedRecords();
  void DeleteAsksAndFailureKeepsTheList();
  void PrintedStandardAsPdf();
  void EnglishAndGerman();
};

void StdsFormTest::TypeFromTheOpeningProgram() {
  TStation st;
  struct Case {
    int32_t program;
    int type;
  };
  // Each case pairs an opening program with the type it must give. Program 3 gives type 0, for
  // which the list stays empty and New is disabled.
  for (const Case c : {Case{52, 2}, Case{59, 3}, Case{1, 1}, Case{73, 4}, Case{3, 0}}) {
    TStandardsForm form(st.Context(c.program));
    QCOMPARE(form.Type(), c.type);
    QCOMPARE(form.List()->count(),
             static_cast<int>(group::ListStandards(*st.DB, c.type).size()) * (c.type != 0 ? 1 : 0));
    for (const group::TStandard& s : form.Standards()) QCOMPARE(s.Type, c.type);
    QCOMPARE(form.NewButton()->isEnabled(), c.type != 0);
  }
}

void StdsFormTest::NewTypedStandardRefusalsByKeyboard() {
  TStation st;
  TBoxes boxes;
  TStandardsForm form(st.Context(52));
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QVERIFY(form.List()->count() >= 1);  // the demo's sales standard
  const QString existing = form.List()->item(0)->text();
  // Type 2 is the type of program 52 in the cases above.
  const std::size_t before = group::ListStandards(*st.DB, 2).size();

  bool checked = false;
  // Scheduled before `NewBtnClick`, which blocks in the modal editor until the editor closes.
  WithEditor([&](TStandardEditor& e) {
    // Nothing selected in the record list: only typing is offered.
    QVERIFY(!e.BuildRadio()->isEnabled());
    QVERIFY(e.TypeRadio()->isChecked());
    QCOMPARE(e.Grid()->rowCount(), 12);
    QCOMPARE(e.Grid()->columnCount(), 2);
    QCOMPARE(e.Grid()->item(0, 0)->text(), QStringLiteral("0.00"));
    QCOMPARE(e.Grid()->verticalHeaderItem(0)->text(), QStringLiteral("Finding prospects"));
    QCOMPARE(e.Grid()->horizontalHeaderItem(0)->text(), QStringLiteral("Basic style"));

    // A name already used (in another case): text 11, the name again.
    TypeName(e, existing.toUpper());
    QTest::keyClick(e.NameEdit(), Qt::Key_Return);
    QVERIFY(e.isVisible());
    QCOMPARE(boxes.Last(), QStringLiteral("A standard named \"%1\" already exists. Please choose "
                                          "another name.")
                               .arg(existing.toUpper()));
    QCOMPARE(QApplication::focusWidget(), e.NameEdit());

    // Blanks only.
    TypeName(e, QStringLiteral("   "));
    QTest::keyClick(e.NameEdit(), Qt::Key_Return);
    QVERIFY(e.isVisible());
    QCOMPARE(boxes.Last(), QStringLiteral("Please enter a name of 1 to 35 characters."));

    // A value above 10.
    TypeName(e, QStringLiteral("  Typed Team "));
    TypeCell(e, 0, 0, QStringLiteral("12"));
    // Return commits the cell. Return in the name field then tries to accept, and 12 is refused as
    // above 10.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    e.NameEdit()->setFocus();
    QTest::keyClick(e.NameEdit(), Qt::Key_Return);
    QVERIFY(e.isVisible());
    QCOMPARE(boxes.Last(), QStringLiteral("A value is out of range: 12"));

    // The validator keeps letters and signs out of a cell.
    TypeCell(e, 0, 0, QStringLiteral("-x1.159"));
    // Tab commits the cell, and only the digits and the point survive.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(e.Grid()->item(0, 0)->text(), QStringLiteral("1.159"));
    // A comma is taken as the decimal separator here, since 9,5 is stored as 950.
    TypeCell(e, 11, 1, QStringLiteral("9,5"));
    e.NameEdit()->setFocus();
    // Every check now passes, so this Return accepts and closes the editor.
    QTest::keyClick(e.NameEdit(), Qt::Key_Return);
    checked = true;
  });
  // Returns true only when a standard was saved.
  QVERIFY(form.NewBtnClick());
  QVERIFY(checked);
  const auto after = group::ListStandards(*st.DB, 2);
  QCOMPARE(after.size(), before + 1);
  const group::TStandard* typed = nullptr;
  for (const group::TStandard& s : after)
    if (s.Name == "Typed Team") typed = &s;
  QVERIFY(typed != nullptr);
  // Stored in hundredths with the rest cut off: 1.159 becomes 115 and 9,5 becomes 950.
  QCOMPARE(int(typed->Series[0][0]), 115);  // "1.159": digits beyond the second cut
  QCOMPARE(int(typed->Series[1][11]), 950);
  QCOMPARE(int(typed->Flags), int(group::kStdFlagTyped));
  QCOMPARE(typed->Program, 52);
  // The new standard becomes the current entry of the list.
  QCOMPARE(form.List()->currentItem()->text(), QStringLiteral("Typed Team"));

  // Editing: renaming to its own name is accepted; the grid shows "%1.2f".
  Activate(form);
  WithEditor([&](TStandardEditor& e) {
    QCOMPARE(e.Grid()->item(0, 0)->text(), QStringLiteral("1.15"));
    QVERIFY(!e.BuildRadio()->isVisible());
    // Renaming a standard to its own name in another case passes the duplicate check.
    TypeName(e, QStringLiteral("TYPED TEAM"));
    QTest::keyClick(e.NameEdit(), Qt::Key_Return);
  });
  // The accelerator clicks a moment later, so `QTRY_COMPARE` waits for the renamed entry.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
  QTRY_COMPARE(form.List()->currentItem()->text(), QStringLiteral("TYPED TEAM"));
}

void StdsFormTest::BuildingFromSelectedRecords() {
  TStation st;
  TBoxes boxes;
  // Records of a program without style counts: nothing to average.
  {
    // The records come from program 3 in a program 1 window. A selection makes Build the default,
    // and the grid is disabled while building.
    TStandardsForm form(st.Context(1, st.Records(3)));
    Activate(form);
    bool shown = false;
    WithEditor([&](TStandardEditor& e) {
      QVERIFY(e.BuildRadio()->isEnabled());
      QVERIFY(e.BuildRadio()->isChecked());
      QVERIFY(!e.Grid()->isEnabled());
      TypeName(e, QStringLiteral("Nobody"));
      QTest::keyClick(e.NameEdit(), Qt::Key_Return);
      QVERIFY(e.isVisible());
      // Only the start is compared, since the message goes on.
      QVERIFY(boxes.Last().startsWith(
          QStringLiteral("None of the selected records holds the values of this standard.")));
      QTest::keyClick(&e, Qt::Key_Escape);
      shown = true;
    });
    // Escape cancels, so New returns false and no standard named "Nobody" is saved.
    QVERIFY(!form.NewBtnClick());
    QVERIFY(shown);
    for (const group::TStandard& s : group::ListStandards(*st.DB, 1)) QVERIFY(s.Name != "Nobody");
  }
  // Style records with one environment record among them: that one is named.
  std::vector<TRecImage> selected = st.Records(1);
  QVERIFY(selected.size() >= 2);
  // Two program 1 records and one program 3 record; only that last one must be reported as left
  // out.
  selected.resize(2);
  const TRecImage environment = st.Records(3).at(0);
  selected.push_back(environment);
  TStandardsForm form(st.Context(1, selected));
  Activate(form);
  WithEditor([&](TStandardEditor& e) {
    TypeName(e, QStringLiteral("Two leads"));
    QTest::keyClick(e.NameEdit(), Qt::Key_Return);
  });
  QVERIFY(form.NewBtnClick());
  const QString leftOut = QStringLiteral("These records were left out: %1, %2")
                              .arg(configui::FromAnsi(environment.LastName()),
                                   configui::FromAnsi(environment.FirstName()));
  // The left-out record is named as "last name, first name", compared without the surrounding
  // blanks.
  QCOMPARE(boxes.Last().trimmed(), leftOut.trimmed());
  const group::TStandard* built = form.Current();
  QVERIFY(built != nullptr);
  QCOMPARE(QString::fromStdString(built->Name), QStringLiteral("Two leads"));
  QCOMPARE(int(built->Flags), int(group::kStdFlagBuilt));
  // Only the two used records are sources, with the first selected record first.
  QCOMPARE(built->Sources.size(), std::size_t{2});
  QCOMPARE(built->Sources[0], selected[0].RecID());
  // Every built value in the first series must be a multiple of 25.
  for (std::size_t r = 0; r < 12; ++r) QCOMPARE(built->Series[0][r] % 25, 0);
}

void StdsFormTest::DeleteAsksAndFailureKeepsTheList() {
  TStation st;
  TBoxes boxes;
  TStandardsForm form(st.Context(59));
  Activate(form);
  const int count = form.List()->count();
  QVERIFY(count >= 1);
  const QString name = form.List()->currentItem()->text();
  // No: nothing happens.
  boxes.Answer = QMessageBox::No;
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier);
  QTRY_VERIFY(!boxes.Shown.empty());
  QCOMPARE(boxes.Last(), QStringLiteral("Do you want to delete the standard \"%1\"?").arg(name));
  QCOMPARE(form.List()->count(), count);
  // The record went behind the window's back: the failure is said and the
  // list stays as it was.
  QVERIFY(group::DeleteStandard(*st.DB, form.Current()->ID));
  boxes.Answer = QMessageBox::Yes;
  QVERIFY(!form.DeleteBtnClick());
  QCOMPARE(boxes.Last(), QStringLiteral("The standard \"%1\" could not be deleted.").arg(name));
  QCOMPARE(form.List()->count(), count);
  form.Reload();
  QCOMPARE(form.List()->count(), count - 1);
  // Yes deletes.
  if (form.List()->count() > 0) {
    const TRecID id = form.Current()->ID;
    Activate(form);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier);
    QTRY_VERIFY(!group::LoadStandard(*st.DB, id));
    QCOMPARE(form.List()->count(), count - 2);
  }
  // Delete is enabled only while the list has entries.
  QCOMPARE(form.DeleteButton()->isEnabled(), form.List()->count() > 0);
}

void StdsFormTest::PrintedStandardAsPdf() {
  TStation st;
  TBoxes boxes;
  TStandardsForm form(st.Context(73));
  QVERIFY(form.List()->count() >= 1);
  const std::string pdf = st.Dir.File("standard.pdf");
  // The path is given directly, so no save dialog is shown, only the box that reports the file.
  QVERIFY(form.CreatePdf(QString::fromStdString(pdf)));
  QVERIFY(boxes.Last().startsWith(QStringLiteral("The standard was saved as")));
  QCOMPARE(testsupport::RunProgram({QPDF, "--check", pdf}).Code, 0);
  const std::string text = testsupport::RunProgram({PDFTOTEXT, "-layout", pdf, "-"}).Out;
  const std::string name = form.Current()->Name;
  QVERIFY2(text.find(name) != std::string::npos, text.c_str());
  QVERIFY2(text.find("Best answer ranked first (percent)") != std::string::npos, text.c_str());

  // The grid of a sales-situation standard: a column per category letter, "%1d".
  Activate(form);
  // Program 73's standards show a 3-by-7 grid of whole numbers, headed by category letters and
  // holding the current standard's `Skills` values.
  WithEditor([&](TStandardEditor& e) {
    QCOMPARE(e.Grid()->rowCount(), 3);
    QCOMPARE(e.Grid()->columnCount(), 7);
    QCOMPARE(e.Grid()->horizontalHeaderItem(0)->text(), QStringLiteral("P"));
    QCOMPARE(e.Grid()->item(0, 0)->text(), QString::number(form.Current()->Skills[0][0]));
    Snap(e, QStringLiteral("standard-editor-sales-US"));
    QTest::keyClick(&e, Qt::Key_Escape);
  });
  // The editor was left by Escape, so Edit returns false.
  QVERIFY(!form.EditBtnClick());
}

void StdsFormTest::EnglishAndGerman() {
  TStation st;
  TBoxes boxes;
  for (const char* language : {"US", "GR"}) {
    st.Switch(language);
    // The program 52 records are passed so that Build is enabled in both languages.
    TStandardsForm form(st.Context(52, st.Records(52)));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QStringList faults = testsupport::DialogAcceleratorFaults(&form, language);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    const QStringList clipped = testsupport::ClippedTexts(form);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join('\n')));
    // `language` is a `const char*`, so it is compared as a `std::string`.
    QCOMPARE(form.windowTitle(),
             QString(language == std::string("US") ? QStringLiteral("Standards")
                                                   : QStringLiteral("Vergleichsstandards")));
    // Unlike the other test, the file names keep the code in upper case: standards-US and
    // standards-GR.
    Snap(form, QStringLiteral("standards-") + language);
    WithEditor([&](TStandardEditor& e) {
      if (std::string(language) == "GR") {
        QCOMPARE(e.windowTitle(), QStringLiteral("Neuer Vergleichsstandard"));
        QCOMPARE(e.Grid()->horizontalHeaderItem(0)->text(), QStringLiteral("Grundstil"));
      }
      QVERIFY(e.BuildRadio()->isEnabled());
      // Choosing to type the standard enables the grid.
      e.TypeRadio()->setChecked(true);
      QVERIFY(e.Grid()->isEnabled());
      Snap(e, QStringLiteral("standard-editor-") + language);
      QTest::keyClick(&e, Qt::Key_Escape);
    });
    QVERIFY(!form.NewBtnClick());
  }
}

QTEST_MAIN(StdsFormTest)
#include "StdsFormTest.moc"
