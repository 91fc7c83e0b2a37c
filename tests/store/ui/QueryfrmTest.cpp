// The search windows offscreen, driven by keyboard where a user would type:
// where new items go, what Delete refuses and asks, the lock of items
// disabled through their group, the value reset of a field change, Save As's
// refusals and its replace question, Stop keeping the marks set so far, a
// German date read back in English, and the range editors' starts, limits
// and sets. Every window is saved as a PNG in English and German.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "config/ImpLang.h"
#include "config/OptionsU.h"
#include "config/Startup.h"
#include "config/ui/UiText.h"
#include "platform/CodePage.h"
#include "platform/DateTime.h"
#include "records/VtaRec.h"
#include "render/ui/GraphBx2.h"
#include "render/ui/Wheel.h"
#include "store/BitArray.h"
#include "store/QueryDefs.h"
#include "store/ui/Qeditfrm.h"
#include "store/ui/Qlistfrm.h"
#include "store/ui/Qrangpfm.h"
#include "store/ui/Qrangsfm.h"
#include "store/ui/Qrangwfm.h"
#include "store/ui/Queryfrm.h"
#include "support/AcceleratorCheck.h"
#include "support/TempDir.h"
#include "support/WindowCheck.h"

using configui::TBoxKind;
using storeui::TSearchEditForm;

namespace {

// An installation holding the demo's language files (as the build installs
// them: Windows-1252, CR LF) and an options file of its own.
struct TLangHome {
  explicit TLangHome(const char* code) {
    for (const char* name :
         {"LOCDATA.US", "LOCDATA.GR", "LANG.US", "LANG.GR", "LANGDICT.US", "LANGDICT.GR"}) {
      std::ifstream in(std::string(VTA_SOURCE_DIR) + "/demo/System/" + name, std::ios::binary);
      std::stringstream utf8;
      utf8 << in.rdbuf();
      std::string text;
      std::istringstream lines(utf8.str());
      for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        text += platform::TCodePage::Get(1252).FromUtf8(line) + "\r\n";
      }
      Dir.Write(std::string("System/") + name, text);
    }
    TConfigSource source;
    source.ExePath = Dir.Path() + "/vantora";
    source.VantoraHome = Dir.Path();
    Settings = std::make_unique<TSettings>(source);
    const std::string c = code;
    Settings->Languages().ImportLanguages(c + ";" + c + ";" + c, false);
    Settings->LoadMessages(c);
  }
  void Switch(const char* code) {
    QVERIFY(SwitchScreenLanguage(Settings->Languages(), *Settings->Loc(), Settings->Options(),
                                 &Settings->WorkingOptions(), code));
  }
  testsupport::TTempDir Dir;
  std::unique_ptr<TSettings> Settings;
};

int32_t Ordinal(int y, int m, int d) {
  return platform::DayOrdinal(y, m, d);
}

}  // namespace

class TQueryfrmTest : public QObject {
  Q_OBJECT

  std::vector<std::pair<TBoxKind, QString>> boxes_;
  std::deque<int> answers_;  // message box answers; Yes when none is queued
  std::deque<std::function<int(QDialog&)>> dialogs_;
  QStringList faults_;

  void Shot(QWidget& w, const QString& name) {
    QVERIFY(w.grab().save(QString(VTA_SHOT_DIR) + "/" + name + ".png"));
  }
  template <typename T>
  T* Child(QObject& w, const char* name) {
    T* child = w.findChild<T*>(name);
    if (child == nullptr) qFatal("no control %s", name);
    return child;
  }
  static void ShowActive(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
  }
  // Every caption fits and every control is reached by a unique accelerator.
  // The wheel's 64 position boxes are reached through their wheel's label
  // and by typing, not one by one.
  void CheckWindow(QWidget& w, const QString& where) {
    QStringList faults = testsupport::ClippedTexts(w);
    for (const QString& f : testsupport::DialogAcceleratorFaults(&w, where)) {
      if (QRegularExpression(": Position\\d+ \"\\d+\" has no accelerator$").match(f).hasMatch())
        continue;
      faults << f;
    }
    if (auto* bar = w.findChild<QMenuBar*>())
      faults << testsupport::MenuBarAcceleratorFaults(bar, where);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
  }
  // A search window over `home`'s options and `marks`.
  storeui::TSearchFormContext Context(TLangHome& home, store::TMemBitArray& marks) {
    storeui::TSearchFormContext c(home.Settings->Options(), marks);
    c.Loc = home.Settings->Loc();
    c.Languages = &home.Settings->Languages();
    return c;
  }
  // The outline as "level:line" rows.
  static QStringList Outline(const TSearchEditForm& form) {
    QStringList rows;
    const store::TQueryTree& tree = form.Tree();
    for (int i = 0; i < tree.Count(); ++i) {
      const store::TCondition& c = tree.Item(i).Condition;
      rows << QString("%1:%2")
                  .arg(tree.Item(i).Level)
                  .arg(c.IsGroup()
                           ? QString("G%1").arg(c.Operator)
                           : QString("F%1 %2").arg(c.Field).arg(QString::fromStdString(c.Value)));
    }
    return rows;
  }
  // Answers the next item editor: types `value` into its text box and OK.
  void QueueTextEditor(const QString& value) {
    dialogs_.push_back([value](QDialog& d) {
      d.show();
      auto* edit = d.findChild<QLineEdit*>("ValueEdit");
      if (edit != nullptr && edit->isVisible()) {
        edit->setFocus();
        QTest::keyClicks(edit, value);
      }
      QTest::keyClick(&d, Qt::Key_Return);
      return d.result();
    });
  }
  void QueueAccept() {
    dialogs_.push_back([](QDialog& d) {
      d.show();
      QTest::keyClick(&d, Qt::Key_Return);
      return d.result();
    });
  }
  void QueueCancel() {
    dialogs_.push_back([](QDialog& d) {
      d.show();
      QTest::keyClick(&d, Qt::Key_Escape);
      return d.result();
    });
  }
  // Types into the focused control (a table opens its cell editor at the
  // first key), then Enter.
  static void TypeInto(QWidget* start, const QString& keys) {
    for (const QChar c : keys) {
      QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : start;
      QTest::keyClick(target, c.toLatin1());
    }
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : start,
                    Qt::Key_Return);
    QCoreApplication::processEvents();  // the cell editor commits queued
  }
  void Key(QWidget& w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &w;
    QTest::keyClick(target, static_cast<Qt::Key>(key), mods);
  }

 private slots:
  void init() {
    boxes_.clear();
    answers_.clear();
    dialogs_.clear();
    configui::SetMessageBoxForTesting([this](QWidget*, TBoxKind kind, const QString& text) {
      boxes_.emplace_back(kind, text);
      if (answers_.empty()) return int(QMessageBox::Yes);
      const int a = answers_.front();
      answers_.pop_front();
      return a;
    });
    storeui::SetDialogHookForTesting([this](QDialog& d) {
      if (dialogs_.empty()) {
        faults_ << "unexpected dialog " + d.objectName();
        return int(QDialog::Rejected);
      }
      auto answer = std::move(dialogs_.front());
      dialogs_.pop_front();
      return answer(d);
    });
  }
  void cleanup() {
    configui::SetMessageBoxForTesting({});
    storeui::SetDialogHookForTesting({});
    QVERIFY2(faults_.isEmpty(), qPrintable(faults_.join("\n")));
    QVERIFY2(dialogs_.empty(), "a dialog answer was left over");
  }

  // Insert adds a condition to the current group before its subgroups, Ctrl+Insert
  // a group with its first condition; cancelling the editor takes the item back.
  void NewItemsArePlacedByTheRules() {
    TLangHome home("US");
    store::TMemBitArray marks;
    TSearchEditForm form(nullptr, Context(home, marks));
    ShowActive(form);
    QCOMPARE(form.windowTitle(), QString("Search: *"));
    QCOMPARE(Outline(form), QStringList({"1:G13", "2:F0 "}));
    form.SetCurrent(0);
    QueueAccept();  // the group's operator
    QueueTextEditor("SALES");
    Key(form, Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(Outline(form), QStringList({"1:G13", "2:F0 ", "2:G13", "3:F0 SALES"}));
    form.SetCurrent(0);
    QueueTextEditor("Ann");
    Key(form, Qt::Key_Insert);
    QCOMPARE(Outline(form), QStringList({"1:G13", "2:F0 ", "2:F0 Ann", "2:G13", "3:F0 SALES"}));
    QCOMPARE(form.Current(), 2);
    // On a condition of the subgroup: into that subgroup, at its end.
    form.SetCurrent(4);
    QueueTextEditor("Bo");
    Key(form, Qt::Key_Insert);
    QCOMPARE(Outline(form).last(), QString("3:F0 Bo"));
    // Cancel takes the new condition back, and a group whose first condition
    // is cancelled goes too.
    const QStringList before = Outline(form);
    form.SetCurrent(0);
    QueueCancel();
    Key(form, Qt::Key_Insert);
    QueueAccept();
    QueueCancel();
    Key(form, Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(Outline(form), before);
    // New Group is not offered on a condition.
    form.SetCurrent(1);
    QVERIFY(!Child<QPushButton>(form, "NewGroupBtn")->isEnabled());
    QVERIFY(form.Tree().Changed());
    // Drag and drop keeps the rules: the root stays, a condition moves.
    QVERIFY(!form.MoveItem(0, 3));
    QVERIFY(form.MoveItem(2, 3));
    QCOMPARE(Outline(form),
             QStringList({"1:G13", "2:F0 ", "2:G13", "3:F0 SALES", "3:F0 Bo", "3:F0 Ann"}));
    answers_.push_back(QMessageBox::No);  // do not save the changes
    form.close();
  }

  void DeleteRefusesAndAsks() {
    TLangHome home("US");
    store::TMemBitArray marks;
    TSearchEditForm form(nullptr, Context(home, marks));
    ShowActive(form);
    form.SetCurrent(0);
    Key(form, Qt::Key_Delete);
    form.SetCurrent(1);
    Key(form, Qt::Key_Delete);
    QCOMPARE(boxes_.size(), std::size_t{2});
    QCOMPARE(boxes_[0].second, QString("The top group cannot be deleted."));
    QCOMPARE(boxes_[0].first, TBoxKind::Information);
    QVERIFY(boxes_[1].second.startsWith("This is the only item of its group"));
    QCOMPARE(form.Tree().Count(), 2);
    // A group with items asks first; No keeps it.
    form.SetCurrent(0);
    QueueAccept();
    QueueTextEditor("X");
    Key(form, Qt::Key_Insert, Qt::ControlModifier);
    form.SetCurrent(2);
    answers_ = {QMessageBox::No};
    Key(form, Qt::Key_Delete);
    QCOMPARE(boxes_.back().first, TBoxKind::YesNo);
    QVERIFY(boxes_.back().second.startsWith("This group contains conditions."));
    QCOMPARE(form.Tree().Count(), 4);
    answers_ = {QMessageBox::Yes};
    Key(form, Qt::Key_Delete);
    QCOMPARE(Outline(form), QStringList({"1:G13", "2:F0 "}));
    answers_.push_back(QMessageBox::No);
    form.close();
  }

  // Ctrl+D disables a group; its items show dimmed and cannot be toggled
  // themselves until the group is enabled again.
  void ItemsDisabledThroughTheirGroupAreLocked() {
    TLangHome home("US");
    store::TMemBitArray marks;
    TSearchEditForm form(nullptr, Context(home, marks));
    ShowActive(form);
    form.SetCurrent(0);
    QueueAccept();
    QueueTextEditor("X");
    Key(form, Qt::Key_Insert, Qt::ControlModifier);
    auto* toggle = Child<QPushButton>(form, "ToggleBtn");
    auto* toggleAct = Child<QAction>(form, "ToggleAct");
    form.SetCurrent(2);
    QCOMPARE(QString(toggle->text()).remove('&'), QString("Disable"));
    Key(form, Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(form.Tree().Item(2).Condition.Disabled, store::kDisabledByUser);
    QCOMPARE(form.Tree().Item(3).Condition.Disabled, store::kDisabledByGroup);
    QCOMPARE(QString(toggle->text()).remove('&'), QString("Enable"));
    auto* outline = Child<QTreeWidget>(form, "Outline");
    const QColor dimmed = form.palette().color(QPalette::Disabled, QPalette::Text);
    form.SetCurrent(3);
    QCOMPARE(outline->currentItem()->foreground(0).color(), dimmed);
    QVERIFY(!toggle->isEnabled());
    QVERIFY(!toggleAct->isEnabled());
    Key(form, Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(form.Tree().Item(3).Condition.Disabled, store::kDisabledByGroup);
    // The editor says the item is left out.
    dialogs_.push_back([this](QDialog& d) {
      d.show();
      if (!Child<QLabel>(d, "DisabledLbl")->isVisible()) faults_ << "no disabled note";
      return int(QDialog::Rejected);
    });
    Key(form, Qt::Key_F2);
    form.SetCurrent(2);
    Key(form, Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(form.Tree().Item(3).Condition.Disabled, 0);
    form.SetCurrent(3);
    QVERIFY(toggle->isEnabled());
    answers_.push_back(QMessageBox::No);
    form.close();
  }

  // Choosing another field by keyboard resets the value and takes the
  // field's first offered operator.
  void FieldChangeResetsValueAndOperator_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("op");
    const QString today = QString::fromStdString(store::StoredDateText(Ordinal(
        QDate::currentDate().year(), QDate::currentDate().month(), QDate::currentDate().day())));
    QTest::newRow("text") << 2 << "" << 7;
    QTest::newRow("sex") << 4 << "0" << 0;
    QTest::newRow("integer") << 5 << "0" << 0;
    QTest::newRow("codes") << 7 << "" << 9;
    QTest::newRow("date") << 8 << today << 0;
    QTest::newRow("counts") << 9 << "" << 6;
    QTest::newRow("totals") << 10 << "" << 6;
    QTest::newRow("wheel") << 11 << "" << 6;
  }
  void FieldChangeResetsValueAndOperator() {
    QFETCH(int, field);
    QFETCH(QString, value);
    QFETCH(int, op);
    TLangHome home("US");
    store::TCondition start;
    start.FromText(":A000:F001:T010:V003SMI");
    storeui::TQEditForm form(nullptr, start, home.Settings->Loc(), &home.Settings->Languages());
    ShowActive(form);
    auto* combo = Child<QComboBox>(form, "FieldCombo");
    combo->setFocus();
    for (int i = 1; i < field; ++i) QTest::keyClick(combo, Qt::Key_Down);
    if (field < 1) QTest::keyClick(combo, Qt::Key_Up);
    QCOMPARE(combo->currentIndex(), field);
    QCOMPARE(Child<QComboBox>(form, "OperatorCombo")->currentData().toInt(), op);
    QTest::keyClick(&form, Qt::Key_Return);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    const store::TCondition& c = form.Condition();
    QCOMPARE(c.Field, field);
    QCOMPARE(c.Operator, op);
    if (field >= 9) {
      // A range left as its editor starts is stored so.
      const store::TRange begin = field == 9    ? storeui::TRangeForm::Starting()
                                  : field == 10 ? storeui::TRangePForm::Starting()
                                                : storeui::TRangeWForm::Starting();
      QVERIFY(c.Range == begin);
      QCOMPARE(QString::fromStdString(c.Value), QString::fromStdString(begin.ToText()));
    } else {
      QCOMPARE(QString::fromStdString(c.Value), value);
    }
  }

  void TextValuesAreTrimmedAndOperatorsOffered() {
    TLangHome home("US");
    store::TCondition start = store::TCondition::OnField(store::kFieldCompany);
    storeui::TQEditForm form(nullptr, start, home.Settings->Loc(), &home.Settings->Languages());
    ShowActive(form);
    auto* ops = Child<QComboBox>(form, "OperatorCombo");
    QStringList offered;
    for (int i = 0; i < ops->count(); ++i) offered << ops->itemText(i);
    QCOMPARE(offered, QStringList({"is exactly", "is not", "contains", "does not contain",
                                   "begins with", "ends with"}));
    auto* edit = Child<QLineEdit>(form, "ValueEdit");
    edit->setFocus();
    QTest::keyClicks(edit, "  North wind ");
    ops->setFocus();
    QTest::keyClick(ops, Qt::Key_Down);
    QTest::keyClick(ops, Qt::Key_Down);
    QTest::keyClick(&form, Qt::Key_Return);
    QCOMPARE(form.Condition().Value, std::string("North wind"));
    QCOMPARE(form.Condition().Operator, store::kOpContains);
  }

  // Save As: empty, "*", a control character and 29 characters are refused
  // with their text; an existing name asks before it is replaced.
  void SaveAsRefusesAndAsks() {
    TLangHome home("US");
    store::TMemBitArray marks;
    TSearchEditForm form(nullptr, Context(home, marks));
    ShowActive(form);
    const auto typed = [this](const QString& name) {
      dialogs_.push_back([name](QDialog& d) {
        d.show();
        auto* edit = d.findChild<QLineEdit*>();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, name);
        QTest::keyClick(edit, Qt::Key_Return);
        return d.result();
      });
    };
    typed("");
    typed("*");
    dialogs_.push_back([](QDialog& d) {
      static_cast<QInputDialog&>(d).setTextValue("A\tB");
      return int(QDialog::Accepted);
    });
    typed(QString(29, 'n'));
    typed("north wind");
    QVERIFY(form.SaveDefinitionAs());
    QCOMPARE(boxes_.size(), std::size_t{4});
    QCOMPARE(boxes_[0].second,
             QString("The name \"\" cannot be used. Please choose another name."));
    QCOMPARE(boxes_[1].second,
             QString("The name \"*\" cannot be used. Please choose another name."));
    QVERIFY(boxes_[2].second.startsWith("The name \"A\tB\""));
    QVERIFY(boxes_[3].second.contains(QString(29, 'N')));
    for (const auto& box : boxes_) QCOMPARE(box.first, TBoxKind::Warning);
    QCOMPARE(form.Section(), std::string("qryNORTH WIND"));
    QCOMPARE(form.windowTitle(), QString("Search: NORTH WIND"));
    store::TQueryDefinitions defs(home.Settings->Options());
    QCOMPARE(defs.Names(), std::vector<std::string>{"NORTH WIND"});
    // 28 characters are taken.
    typed(QString(28, 'z'));
    QVERIFY(form.SaveDefinitionAs());
    QCOMPARE(form.Section(), "qry" + std::string(28, 'Z'));
    // The same name again: No ends the command, Yes replaces.
    boxes_.clear();
    typed("North Wind");
    answers_ = {QMessageBox::No};
    QVERIFY(!form.SaveDefinitionAs());
    QCOMPARE(boxes_.size(), std::size_t{1});
    QCOMPARE(boxes_[0].second,
             QString("A search named \"NORTH WIND\" already exists. Do you want to replace it?"));
    QCOMPARE(form.Section(), "qry" + std::string(28, 'Z'));
    typed("North Wind");
    QVERIFY(form.SaveDefinitionAs());
    QCOMPARE(form.Section(), std::string("qryNORTH WIND"));
    QCOMPARE(defs.Names().size(), std::size_t{2});
    form.close();
  }

  // New, Open (the list, by keyboard), Delete (asked first) and what closing
  // leaves in the options file: the current definition and the preferences.
  void DefinitionCommands() {
    TLangHome home("US");
    TOptions& options = home.Settings->Options();
    store::TMemBitArray marks;
    {
      TSearchEditForm form(nullptr, Context(home, marks));
      ShowActive(form);
      dialogs_.push_back([](QDialog& d) {
        static_cast<QInputDialog&>(d).setTextValue("alpha");
        return int(QDialog::Accepted);
      });
      QVERIFY(form.SaveDefinitionAs());
      form.SetCurrent(0);
      QueueTextEditor("Lee");
      Key(form, Qt::Key_Insert);
      // New offers to save the change ("Automatically save search" is on: it
      // saves without asking) and opens the scratch definition.
      form.NewDefinition();
      QVERIFY(boxes_.empty());
      QCOMPARE(form.windowTitle(), QString("Search: *"));
      QVERIFY(!Child<QAction>(form, "DeleteDefAct")->isEnabled());
      // Open: the list starts on nothing current; Down and Enter take ALPHA.
      dialogs_.push_back([](QDialog& d) {
        d.show();
        auto* list = d.findChild<QListWidget*>("NamesList");
        list->setCurrentRow(-1);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        return d.result();
      });
      form.OpenDefinition();
      QCOMPARE(form.Section(), std::string("qryALPHA"));
      QCOMPARE(Outline(form).last(), QString("2:F0 Lee"));
      // Preferences by keyboard: Alt+O opens the menu, "c" the second item.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
      QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
      QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_C);
      QTRY_VERIFY(!Child<QAction>(form, "CloseAfterAct")->isChecked());
      form.close();
    }
    QCOMPARE(options.CurrentQuery(), std::string("qryALPHA"));
    QVERIFY(!options.SearchFlag("CloseAfterSearch"));
    QVERIFY(options.SearchFlag("AutoSaveQuery"));
    {
      TSearchEditForm form(nullptr, Context(home, marks));
      QCOMPARE(form.Section(), std::string("qryALPHA"));
      QVERIFY(!Child<QAction>(form, "CloseAfterAct")->isChecked());
      answers_ = {QMessageBox::No};
      form.DeleteDefinition();
      QCOMPARE(form.Section(), std::string("qryALPHA"));
      form.DeleteDefinition();
      QCOMPARE(boxes_.back().second, QString("Do you want to delete this saved search?"));
      QCOMPARE(form.Section(), std::string("qry*"));
      QVERIFY(store::TQueryDefinitions(options).Names().empty());
      form.close();
    }
    QCOMPARE(options.CurrentQuery(), std::string("qry*"));
  }

  // Stop (its accelerator, pressed while record 15 is read) ends the pass at
  // its next look; the marks set so far stay, the others are untouched.
  void StopKeepsTheMarksSetSoFar() {
    TLangHome home("US");
    store::TMemBitArray marks;
    marks.SetSize(100);
    marks.Set(60, true);
    std::vector<bool> busy;
    int refreshed = 0;
    storeui::TSearchFormContext c = Context(home, marks);
    std::vector<int32_t> positions;
    for (int32_t p = 0; p < 100; ++p) positions.push_back(p);
    c.Positions = [&] { return positions; };
    c.SetBusy = [&](bool b) { busy.push_back(b); };
    c.Refresh = [&] { ++refreshed; };
    TSearchEditForm* form = nullptr;
    QString stopCaption;
    bool closeEnabled = true;
    bool progressShown = false;
    int read = 0;
    c.ReadRecord = [&](int32_t position, TRecImage& image) {
      image = TRecImage();
      ++read;
      if (position == 15) {
        auto* search = Child<QPushButton>(*form, "SearchBtn");
        stopCaption = search->text();
        closeEnabled = Child<QPushButton>(*form, "CloseBtn")->isEnabled();
        progressShown = Child<QProgressBar>(*form, "Progress")->isVisible();
        const QChar key = testsupport::Accelerator(stopCaption);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key.toUpper().unicode()),
                        Qt::AltModifier);
        // The click lands when the pass next lets the window run.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
      }
      return position != 7;  // an unreadable record keeps its mark
    };
    form = new TSearchEditForm(nullptr, c);
    QPointer<TSearchEditForm> guard(form);
    const auto cleanup = qScopeGuard([&] { delete guard.data(); });
    ShowActive(*form);
    positions.resize(50);  // the list changed before the search: it takes this one
    Child<QPushButton>(*form, "SearchBtn")->setFocus();
    // A button's accelerator clicks it a moment later, as the screen shows it
    // pressed.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    QTRY_COMPARE(refreshed, 1);
    QCOMPARE(QString(stopCaption).remove('&'), QString("Cancel"));
    QVERIFY(!closeEnabled);
    QVERIFY(progressShown);
    QCOMPARE(boxes_.size(), std::size_t{1});  // the clear warning, answered Yes
    QVERIFY(boxes_[0].second.startsWith("Searching clears"));
    QCOMPARE(read, 20);
    for (int32_t p = 0; p < 100; ++p) QCOMPARE(marks.Get(p), (p < 20 && p != 7) || p == 60);
    QCOMPARE(busy, std::vector<bool>({true, false}));
    QCOMPARE(refreshed, 1);
    // "Close window after search" is on by default: the window went.
    QTRY_VERIFY(guard.isNull());
  }

  // A date typed in German is stored as YYYY-MM-DD and shown in the English
  // format after the switch.
  void GermanDateReadBackInEnglish() {
    TLangHome home("GR");
    store::TCondition start = store::TCondition::OnField(store::kFieldCreated);
    store::TCondition typed;
    {
      storeui::TQEditForm form(nullptr, start, home.Settings->Loc(), &home.Settings->Languages());
      ShowActive(form);
      auto* date = Child<QDateEdit>(form, "DateEdit");
      QCOMPARE(date->displayFormat(), QString("d'.'M'.'yyyy"));
      const QChar key = testsupport::Accelerator(Child<QLabel>(form, "ValueLbl")->text());
      QTest::keyClick(QApplication::focusWidget(), Qt::Key(key.toUpper().unicode()),
                      Qt::AltModifier);
      QVERIFY(date->hasFocus());
      QTest::keyClicks(date, "24.12.2025");
      QCOMPARE(date->text(), QString("24.12.2025"));
      Shot(form, "QEditForm-date-GR");
      QTest::keyClick(&form, Qt::Key_Return);
      QCOMPARE(form.result(), int(QDialog::Accepted));
      typed = form.Condition();
    }
    QCOMPARE(typed.Value, std::string("2025-12-24"));
    home.Switch("US");
    storeui::TQEditForm form(nullptr, typed, home.Settings->Loc(), &home.Settings->Languages());
    QCOMPARE(Child<QDateEdit>(form, "DateEdit")->text(), QString("12-24-2025"));
    QCOMPARE(Child<QDateEdit>(form, "DateEdit")->date(), QDate(2025, 12, 24));
  }

  // The open search window follows a switch of the screen language: menus,
  // buttons, caption and the outline's lines.
  void SearchWindowFollowsALanguageSwitch() {
    TLangHome home("GR");
    store::TMemBitArray marks;
    TSearchEditForm form(nullptr, Context(home, marks));
    auto* outline = Child<QTreeWidget>(form, "Outline");
    QCOMPARE(Child<QMenu>(form, "FileMenu")->title(), QString("&Datei"));
    QCOMPARE(form.windowTitle(), QString("Suche: *"));
    QCOMPARE(outline->topLevelItem(0)->child(0)->text(0).trimmed(), QString("Vorname ist genau"));
    home.Switch("US");
    QCOMPARE(Child<QMenu>(form, "FileMenu")->title(), QString("&File"));
    QCOMPARE(form.windowTitle(), QString("Search: *"));
    QCOMPARE(outline->topLevelItem(0)->text(0),
             QString("Group: all conditions must match (see below)"));
    QCOMPARE(QString(Child<QPushButton>(form, "SearchBtn")->text()).remove('&'), QString("Search"));
    QCOMPARE(Child<QPushButton>(form, "NewCondBtn")->toolTip(),
             QString("Adds a condition to the selected group"));
    // Without hints the tooltips go; without edit buttons the buttons do,
    // and their commands stay in the Item menu.
    Child<QAction>(form, "SearchHintsAct")->trigger();
    QVERIFY(Child<QPushButton>(form, "NewCondBtn")->toolTip().isEmpty());
    Child<QAction>(form, "EditButtonsAct")->trigger();
    QVERIFY(Child<QWidget>(form, "EditButtons")->isHidden());
    QVERIFY(Child<QAction>(form, "NewCondAct")->isEnabled());
    form.close();
  }

  void CountsRangeStartsAtTheGraphLimits() {
    TLangHome home("US");
    store::TRange fresh(1);
    fresh.SetLow(1, -1);
    storeui::TRangeForm form(nullptr, fresh, home.Settings->Loc(), &home.Settings->Languages());
    ShowActive(form);
    const int limits[2][4] = {{20, 17, 19, 15}, {21, 19, 19, 16}};
    for (int g = 0; g < 2; ++g)
      for (int f = 0; f < 4; ++f) {
        QCOMPARE(form.Table(g)->Value(f, 0), 0);
        QCOMPARE(form.Table(g)->Value(f, 1), limits[g][f]);
        QCOMPARE(form.Graph(g)->Score(f + 1), limits[g][f]);
      }
    // Typed entries keep to the limits: "25" in graph I's high D takes the
    // "2" only; the graph follows.
    storeui::TRangeTable* table = form.Table(0);
    table->setFocus();
    table->setCurrentCell(0, 1);
    TypeInto(table, "25");
    QCOMPARE(table->Value(0, 1), 2);
    QCOMPARE(form.Graph(0)->Score(1), 2);
    table->setCurrentCell(1, 0);
    TypeInto(table, "9");
    QCOMPARE(table->Value(1, 0), 9);
    QCOMPARE(form.Graph(0)->Score(6), 9);
    QCOMPARE(form.Range().High(1), 2);
    QCOMPARE(form.Range().Low(2), 9);
    // Reset graph I by its accelerator; graph II keeps its values.
    form.Table(1)->SetValue(2, 1, 4);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);
    QTest::qWait(300);
    QCOMPARE(form.Range().High(1), 20);
    QCOMPARE(form.Range().Low(2), 0);
    QCOMPARE(form.Range().High(7), 4);
    // An edited range shows as stored.
    storeui::TRangeForm again(nullptr, form.Range(), nullptr, nullptr);
    QVERIFY(again.Range() == form.Range());
  }

  void TotalsRangeStartsAt10To75() {
    TLangHome home("US");
    store::TRange fresh(2);
    fresh.SetLow(1, -1);
    storeui::TRangePForm form(nullptr, fresh, home.Settings->Loc(), &home.Settings->Languages());
    ShowActive(form);
    QVERIFY(form.Range() == storeui::TRangePForm::Starting());
    QCOMPARE(form.Range().Low(3), 10);
    QCOMPARE(form.Range().High(6), 75);
    storeui::TRangeTable* table = form.Table();
    table->setFocus();
    const auto type = [&](int row, int column, const char* keys) {
      table->setCurrentCell(row, column);
      TypeInto(table, keys);
      return table->Value(row, column);
    };
    // "73" is refused at its "3", and "7" alone is below 10: the stored 75 stays.
    QCOMPARE(type(0, 1, "73"), 75);
    QCOMPARE(type(1, 1, "72"), 72);
    QCOMPARE(type(2, 0, "9"), 10);
    QCOMPARE(type(3, 0, "44"), 44);
    QCOMPARE(form.Graph()->Score(2), 72);
    QCOMPARE(form.Graph()->Score(6 + 4), 44);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);
    QTest::qWait(300);
    QVERIFY(form.Range() == storeui::TRangePForm::Starting());
  }

  void WheelRangeSets() {
    TLangHome home("US");
    store::TRange fresh(3);
    fresh.SetLow(1, -1);
    storeui::TRangeWForm form(nullptr, fresh, home.Settings->Loc(), &home.Settings->Languages());
    ShowActive(form);
    QCOMPARE(form.Adapted()->Positions().size(), std::size_t{60});
    QCOMPARE(form.Natural()->Positions().size(), std::size_t{60});
    QVERIFY(!form.Adapted()->IsChanged());
    QVERIFY(form.Range() == storeui::TRangeWForm::Starting());
    // NONE and 9 typed on the natural wheel (Alt+N).
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
    QVERIFY(form.Natural()->isAncestorOf(QApplication::focusWidget()));
    for (const char* typed : {"NONE", "9"}) {
      QTest::keyClicks(QApplication::focusWidget(), typed);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      QCoreApplication::processEvents();
    }
    QCOMPARE(form.Natural()->Positions(), std::set<int>({9}));
    QCOMPARE(form.Adapted()->Positions().size(), std::size_t{60});
    store::TRange r = form.Range();
    QCOMPARE(r.Natural(), std::vector<int>({9}));
    QCOMPARE(r.Adapted().size(), std::size_t{60});
    // A stored range: natural 1 and 2, adapted 60 ("AB~|").
    store::TRange stored(3);
    stored.FromText("AB~|");
    storeui::TRangeWForm shown(nullptr, stored, nullptr, nullptr);
    QCOMPARE(shown.Natural()->Positions(), std::set<int>({1, 2}));
    QCOMPARE(shown.Adapted()->Positions(), std::set<int>({60}));
    QCOMPARE(shown.Range().ToText(), std::string("AB~|"));
  }

  void OneSearchWindowAtATime() {
    TLangHome home("US");
    store::TMemBitArray marks;
    TSearchEditForm* first = storeui::ShowSearchEdit(nullptr, Context(home, marks));
    TSearchEditForm* second = storeui::ShowSearchEdit(nullptr, Context(home, marks));
    QCOMPARE(first, second);
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Every window in English and German: captions fit, accelerators are
  // unique; pictures for a look.
  void WindowsInBothLanguages_data() {
    QTest::addColumn<QString>("code");
    QTest::newRow("US") << "US";
    QTest::newRow("GR") << "GR";
  }
  void WindowsInBothLanguages() {
    QFETCH(QString, code);
    TLangHome home(code.toLatin1().constData());
    const TLoc* loc = home.Settings->Loc();
    const TLanguages* languages = &home.Settings->Languages();
    store::TMemBitArray marks;
    {
      TSearchEditForm form(nullptr, Context(home, marks));
      ShowActive(form);
      form.SetCurrent(0);
      QueueAccept();
      QueueTextEditor("Sales");
      form.NewGroup();
      form.SetCurrent(0);
      QueueTextEditor("Northwind");
      form.NewCondition();
      form.SetCurrent(2);
      form.ToggleDisabled();
      CheckWindow(form, "SearchEditForm " + code);
      Shot(form, "SearchEditForm-" + code);
      // A disabled group: its condition is dimmed and cannot be toggled.
      form.SetCurrent(3);
      form.ToggleDisabled();
      form.SetCurrent(4);
      QVERIFY(!Child<QPushButton>(form, "ToggleBtn")->isEnabled());
      Shot(form, "SearchEditForm-locked-" + code);
      answers_.push_back(QMessageBox::No);
      form.close();
    }
    const struct {
      const char* name;
      const char* line;
    } editors[] = {{"group", ":A000:G014"},
                   {"text", ":A000:F002:T009:V009Northwind"},
                   {"date", ":A001:F008:T004:V0102025-03-01"},
                   {"sex", ":A000:F004:T000:V0011"},
                   {"range", ":A000:F009:T006:V000"}};
    for (const auto& e : editors) {
      store::TCondition c;
      c.FromText(e.line);
      storeui::TQEditForm form(nullptr, c, loc, languages);
      ShowActive(form);
      CheckWindow(form, QString("QEditForm ") + e.name + " " + code);
      Shot(form, QString("QEditForm-") + e.name + "-" + code);
    }
    {
      storeui::TRangeForm form(nullptr, storeui::TRangeForm::Starting(), loc, languages);
      ShowActive(form);
      CheckWindow(form, "RangeForm " + code);
      Shot(form, "RangeForm-" + code);
    }
    {
      storeui::TRangePForm form(nullptr, storeui::TRangePForm::Starting(), loc, languages);
      ShowActive(form);
      CheckWindow(form, "RangePForm " + code);
      Shot(form, "RangePForm-" + code);
    }
    {
      store::TRange r(3);
      r.FromText("AB~|");
      storeui::TRangeWForm form(nullptr, r, loc, languages);
      ShowActive(form);
      CheckWindow(form, "RangeWForm " + code);
      Shot(form, "RangeWForm-" + code);
    }
    {
      storeui::TQueryListForm form(nullptr, {"HIGH D", "NORTHWIND", "SALES ROLES"}, "NORTHWIND",
                                   loc, languages);
      ShowActive(form);
      QCOMPARE(form.Chosen(), std::string("NORTHWIND"));
      CheckWindow(form, "QueryListForm " + code);
      Shot(form, "QueryListForm-" + code);
    }
  }
};

QTEST_MAIN(TQueryfrmTest)
#include "QueryfrmTest.moc"
