// The tag windows offscreen: the editor's rules (presets, at most three
// printed lines, the distributor's company, view mode) and the tag window's
// commands over an in-memory database. Each window is also saved as a PNG
// beside the test program for a look.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "TagsTestDb.h"
#include "config/OptionsU.h"
#include "store/ui/TagEdit.h"
#include "store/ui/TagsForm.h"
#include "support/TempDir.h"

using storeui::TBoxKind;
using storeui::TEditTagForm;
using storeui::TTagsForm;

// The test class for the tag editor and the tag window. boxes_ records the kind and text of every
// message box a form would show, and answer_ is what each of those boxes returns.
class TTagsFormTest : public QObject {
  Q_OBJECT

  std::vector<std::pair<TBoxKind, QString>> boxes_;
  // Yes by default, so every confirmation a form asks for is accepted unless a test changes this;
  // init puts it back before each test.
  int answer_ = QMessageBox::Yes;

  // adjustSize runs first so the grab has the layout's natural size rather than the initial one. A
  // failed save fails the current test.
  void Shot(QWidget& w, const char* name) {
    w.adjustSize();
    QVERIFY(w.grab().save(QString(VTA_SHOT_DIR) + "/" + name + ".png"));
  }
  // Child: a missing control stops the whole program with qFatal, because QVERIFY only works
  // inside functions that return void and this one returns a pointer.
  template <typename T>
  T* Child(QWidget& w, const char* name) {
    T* child = w.findChild<T*>(name);
    if (child == nullptr) qFatal("no control %s", name);
    return child;
  }

 private slots:
  // QTest runs init before every test function. Message boxes go to the recorder, and the editor
  // hook is cleared so one set by an earlier test (TagsWindowCommands sets one) cannot reach the
  // next.
  void init() {
    boxes_.clear();
    answer_ = QMessageBox::Yes;
    storeui::SetMessageBoxForTesting([this](QWidget*, TBoxKind kind, const QString& text) {
      boxes_.emplace_back(kind, text);
      return answer_;
    });
    TTagsForm::SetEditorForTesting({});
  }

  // Create mode presets the company and phone lines. Save stays disabled while the name is empty
  // or only blank. Company, phone and email make three printed lines, and a fourth is refused.
  void EditorCreateRules() {
    TRecImage image = NewTagImage();
    TEditTagForm form(nullptr, image, TEditTagForm::TMode::Create, nullptr);
    auto* save = Child<QPushButton>(form, "SaveBtn");
    QCOMPARE(form.windowTitle(), QString("New Tag"));
    QVERIFY(Child<QCheckBox>(form, "CompanyChk")->isChecked());
    QVERIFY(Child<QCheckBox>(form, "PhoneChk")->isChecked());
    QVERIFY(!save->isEnabled());
    // Three spaces count as no name, so Save must stay disabled.
    Child<QLineEdit>(form, "NameEdit")->setText("   ");
    QVERIFY(!save->isEnabled());
    // Twenty characters ending in É; the check below expects the single byte 0xC9 for it, one byte
    // per character.
    Child<QLineEdit>(form, "NameEdit")->setText("ABCDEFGHIJKLMNOPQRS\u00c9");
    // The leading and trailing spaces must be trimmed on save, as the company check below expects.
    Child<QLineEdit>(form, "CompanyEdit")->setText(" Caf\u00e9 Nord  ");
    QVERIFY(save->isEnabled());
    // Email becomes the third printed line, after company and phone, so no box is shown.
    QTest::mouseClick(Child<QCheckBox>(form, "EmailChk"), Qt::LeftButton);
    QVERIFY(boxes_.empty());
    // Address would be a fourth printed line: one warning, and the box is unchecked again.
    QTest::mouseClick(Child<QCheckBox>(form, "AddressChk"), Qt::LeftButton);
    QCOMPARE(boxes_.size(), std::size_t{1});
    QCOMPARE(boxes_[0].first, TBoxKind::Warning);
    QVERIFY(!Child<QCheckBox>(form, "AddressChk")->isChecked());
    Shot(form, "EditTagForm-create");
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(TagText(image, TTagLine::Name), std::string("ABCDEFGHIJKLMNOPQRS\xC9"));
    QCOMPARE(TagText(image, TTagLine::Company), std::string("Caf\xE9 Nord"));
    QCOMPARE(TagFlags(image),
             uint16_t(kTagPrints | kTagPrintCompany | kTagPrintPhone | kTagPrintEmail));
    // Saving also writes the stamp; a stamp left at zero would fail this bound.
    QVERIFY(image.Stamp(TagOffset::kStamp).Day > 700000);
  }

  void EditorEnterMovesCyclically() {
    TRecImage image = NewTagImage();
    TEditTagForm form(nullptr, image, TEditTagForm::TMode::Distributor, nullptr);
    form.show();
    // Focus only takes effect in a window that is shown, so the test waits for the window to be
    // exposed before setting it.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Child<QLineEdit>(form, "EmailEdit")->setFocus();
    QTest::keyClick(Child<QLineEdit>(form, "EmailEdit"), Qt::Key_Return);
    // Name, about and slogan are hidden in distributor mode: on to the company.
    QVERIFY(Child<QLineEdit>(form, "CompanyEdit")->hasFocus());
  }

  // Distributor mode gets the current tag as its last argument, which the Copy button reads from.
  // It then saves an image and reopens it in View mode, which must leave the image untouched.
  void EditorDistributorAndView() {
    TRecImage image = NewTagImage();
    TTag current;
    // After Copy, slot 3 comes back as the company and slot 7 as the email.
    current.ID = {5, 5};
    current.Texts[3] = "Current Co";
    current.Texts[7] = "mail@current.example";
    TEditTagForm form(nullptr, image, TEditTagForm::TMode::Distributor, nullptr, nullptr, &current);
    QVERIFY(Child<QLineEdit>(form, "NameEdit")->isHidden());
    QCOMPARE(Child<QLabel>(form, "CompanyLbl")->text(), QString("Distri&butor:"));
    QTest::mouseClick(Child<QPushButton>(form, "SaveBtn"), Qt::LeftButton);
    QCOMPARE(boxes_.size(), std::size_t{1});  // the empty company is refused
    // The refused save must not write a company into the image.
    QVERIFY(IsZeroImage(image) == false && TagText(image, TTagLine::Company).empty());
    QTest::mouseClick(Child<QPushButton>(form, "CopyBtn"), Qt::LeftButton);
    QCOMPARE(Child<QLineEdit>(form, "EmailEdit")->text(), QString("mail@current.example"));
    Shot(form, "EditTagForm-distributor");
    QTest::mouseClick(Child<QPushButton>(form, "SaveBtn"), Qt::LeftButton);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(TagText(image, TTagLine::Company), std::string("Current Co"));

    // A copy of the image, so that after View it can be compared byte for byte.
    TRecImage before = image;
    TEditTagForm view(nullptr, image, TEditTagForm::TMode::View, nullptr);
    QVERIFY(Child<QLineEdit>(view, "CompanyEdit")->isReadOnly());
    QCOMPARE(Child<QPushButton>(view, "SaveBtn")->text(), QString("OK"));
    QTest::mouseClick(Child<QPushButton>(view, "SaveBtn"), Qt::LeftButton);
    QVERIFY(image.Bytes() == before.Bytes());
  }

  // Five names in mixed case. The list must sort them without regard to case and mark the current
  // one ("charlie", ids[3]) with an asterisk. Edit needs exactly one selection, while Export takes
  // several.
  void TagsWindowCommands() {
    tagstest::TFakeDb db;
    tagstest::TFakeSettings settings;
    TTagInformation info;
    TOptions options(nullptr);
    testsupport::TTempDir dir;
    std::vector<TRecID> ids;
    for (const char* name : {"Echo", "alpha", "Delta", "charlie", "Bravo"}) {
      TRecImage image = NewTagImage();
      SetTagText(image, TTagLine::Name, name);
      CreateTag(db, image, {1, 1});
      ids.push_back(image.RecID());
    }
    MakeCurrentTag(db, settings, info, ids[3]);
    storeui::TTagsFormContext context;
    context.DB = &db;
    context.Settings = &settings;
    context.Info = &info;
    context.Options = &options;
    // A fixed file in the temporary folder stands in for the file dialog, so the export runs
    // without user input.
    context.ChooseFile = [&](bool, const QString&) {
      return QString::fromStdString(dir.File("OUT.TAG"));
    };
    TTagsForm form(nullptr, context, 3);
    auto* list = Child<QListWidget>(form, "TagList");
    QStringList lines;
    for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
    QCOMPARE(lines, QStringList({"alpha", "Bravo", "charlie*", "Delta", "Echo"}));
    // No selection, so Edit is disabled. ClearCurrent is enabled because a current tag exists.
    QVERIFY(!Child<QPushButton>(form, "EditBtn")->isEnabled());
    QVERIFY(Child<QPushButton>(form, "ClearCurrentBtn")->isEnabled());
    list->item(1)->setSelected(true);
    list->item(3)->setSelected(true);
    // Two selected lines ("Bravo" and "Delta") still leave Edit disabled.
    QVERIFY(!Child<QPushButton>(form, "EditBtn")->isEnabled());
    QVERIFY(Child<QPushButton>(form, "ExportBtn")->isEnabled());
    Shot(form, "TagsForm");
    form.ExportBtnClick();
    // The two exported tags make 2048 bytes.
    QCOMPARE(dir.Read("OUT.TAG").size(), std::size_t{2048});
    QCOMPARE(boxes_.back().second, QString("2 of 5 tags were exported."));

    // Delete the current tag: confirmed, and the current tag is cleared.
    list->clearSelection();
    list->item(2)->setSelected(true);
    form.DeleteBtnClick();
    QCOMPARE(settings.current, kNoTagID);
    QCOMPARE(list->count(), 4);
    QVERIFY(!Child<QPushButton>(form, "ClearCurrentBtn")->isEnabled());

    // The lock button: a cancelled password box locks nothing, so the button
    // stays usable; a stored password locks the tags and greys it out.
    bool lockAnswer = false;
    int lockAsks = 0;
    // The hook counts its calls and answers with lockAnswer, so one form can be tried with a
    // cancelled password box and then a stored one.
    context.LockTags = [&] {
      ++lockAsks;
      return lockAnswer;
    };
    {
      // A second form built after LockTags is set. Its own scope destroys it before `form` is used
      // again.
      TTagsForm lockForm(nullptr, context, 3);
      auto* lockBtn = Child<QPushButton>(lockForm, "LockTagsBtn");
      QVERIFY(lockBtn->isEnabled());
      lockBtn->click();
      QVERIFY(lockBtn->isEnabled());
      lockAnswer = true;
      lockBtn->click();
      QVERIFY(!lockBtn->isEnabled());
      QCOMPARE(lockAsks, 2);
    }

    // Assign returns the selected tag's identity.
    list->item(0)->setSelected(true);
    // The export and delete above left a non-empty message.
    QVERIFY(boxes_.back().second.isEmpty() == false);
    // Closing without a distributor tag: a warning, then the distributor editor once.
    int editorRuns = 0;
    // Filling in a company is only done for distributor mode. The count below shows the hook is
    // never called when Assign closes the window.
    TTagsForm::SetEditorForTesting([&](QWidget*, TRecImage& image, int mode) {
      ++editorRuns;
      if (mode != static_cast<int>(TEditTagForm::TMode::Distributor)) return false;
      SetTagText(image, TTagLine::Company, "Dist Co");
      return true;
    });
    form.AssignBtnClick();
    QVERIFY(form.Assigned().has_value());
    QCOMPARE(*form.Assigned(), ids[1]);
    QCOMPARE(editorRuns, 0);  // assigning closes without the distributor question
  }

  // An empty database with no distributor tag. The first close runs the distributor editor, which
  // is cancelled, and the window stays open. The second close goes through without asking again.
  void ClosingWithoutDistributorAsksOnce() {
    tagstest::TFakeDb db;
    tagstest::TFakeSettings settings;
    TTagInformation info;
    TOptions options(nullptr);
    storeui::TTagsFormContext context;
    context.DB = &db;
    context.Settings = &settings;
    context.Info = &info;
    context.Options = &options;
    int editorRuns = 0;
    TTagsForm::SetEditorForTesting([&](QWidget*, TRecImage&, int) {
      ++editorRuns;
      return false;  // the user cancels the distributor editor
    });
    TTagsForm form(nullptr, context);
    // The second radio button; the last check shows it turns on UseAssignedTag.
    form.findChildren<QRadioButton*>().at(1)->setChecked(true);
    form.show();
    form.accept();
    QVERIFY(form.isVisible());  // asked once, stays open
    QCOMPARE(editorRuns, 1);
    form.accept();
    QVERIFY(!form.isVisible());  // a second close is not refused again
    QCOMPARE(editorRuns, 1);
    QVERIFY(options.UseAssignedTag());
  }

  // A tag line is stored in the code page and printed on one line: a
  // character the code page lacks or a control character is refused with a
  // message naming it, and the tag stays as it was.
  void EditorRefusesTextItCannotStore() {
    // `named` is the fragment the message must contain: a character the code page lacks is quoted,
    // and a control character is given as its U+ code.
    struct TCase {
      const char* edit;
      QString text;
      const char* named;
    };
    const TCase cases[] = {{"NameEdit", QString::fromUtf8("Żaneta"), "\"Ż\""},
                           {"CompanyEdit", QString::fromUtf8("Nord\x1b[31m"), "U+001B"},
                           {"EmailEdit", QString::fromUtf8("a@b.example\tx"), "U+0009"},
                           {"PhoneEdit", QString::fromUtf8("☎ 555"), "\"☎\""}};
    for (const TCase& c : cases) {
      // Cleared per case so that the count checks only this case's box.
      boxes_.clear();
      TRecImage image = NewTagImage();
      const TRecImage before = image;
      TEditTagForm form(nullptr, image, TEditTagForm::TMode::Create, nullptr);
      // A valid name, so the refusal can only come from the case's own edit.
      Child<QLineEdit>(form, "NameEdit")->setText("Valid");
      Child<QLineEdit>(form, c.edit)->setText(c.text);
      // Called directly rather than through the button, so whether the button is enabled plays no
      // part.
      form.SaveBtnClick();
      QVERIFY2(form.result() != QDialog::Accepted, c.edit);
      QCOMPARE(boxes_.size(), std::size_t{1});
      QVERIFY2(boxes_[0].second.contains(c.named), qPrintable(boxes_[0].second));
      QVERIFY(image.Bytes() == before.Bytes());
    }
  }

  // With a single tag in the list it is selected at once, so the commands
  // work without a click (the arrow keys cannot select the only line); View
  // closes with Enter.
  void SingleTagIsSelectedAndViewClosesWithEnter() {
    tagstest::TFakeDb db;
    tagstest::TFakeSettings settings;
    TTagInformation info;
    TRecImage tag = NewTagImage();
    SetTagText(tag, TTagLine::Name, "Only");
    CreateTag(db, tag, {1, 1});
    storeui::TTagsFormContext context;
    context.DB = &db;
    context.Settings = &settings;
    context.Info = &info;
    context.OnlineEdition = true;
    // The context has no Options here. A single tag must already be selected when the window
    // opens, so all four commands are enabled.
    TTagsForm form(nullptr, context);
    auto* list = Child<QListWidget>(form, "TagList");
    QCOMPARE(list->count(), 1);
    QVERIFY(list->item(0)->isSelected());
    for (const char* button : {"EditBtn", "ViewBtn", "MakeCurrentBtn", "DeleteBtn"})
      QVERIFY2(Child<QPushButton>(form, button)->isEnabled(), button);

    TRecImage image = tag;
    TEditTagForm view(nullptr, image, TEditTagForm::TMode::View, nullptr);
    view.show();
    // The view must be the active window so that focusWidget is one of its controls. Return then
    // answers the default button, which reads OK in View mode.
    QApplication::setActiveWindow(&view);
    QVERIFY(QTest::qWaitForWindowActive(&view));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(view.result(), int(QDialog::Accepted));
    QVERIFY(!view.isVisible());
  }

  // One tag and a saved distributor tag are written to a distributor disk. A second database then
  // reads that disk in through the update page, first from an empty folder, which must fail with a
  // message naming DISTDATA.DAT.
  void DistributorDiskPages() {
    tagstest::TFakeDb db;
    tagstest::TFakeSettings settings;
    TTagInformation info;
    testsupport::TTempDir dir;
    TRecImage tag = NewTagImage();
    SetTagText(tag, TTagLine::Name, "Disk tag");
    CreateTag(db, tag, {1, 1});
    TRecImage dist = NewTagImage();
    SetTagText(dist, TTagLine::Company, "Supplier");
    SaveDistributorTag(db, settings, info, dist);
    storeui::TTagsFormContext context;
    context.DB = &db;
    context.Settings = &settings;
    context.Info = &info;
    context.ChooseFolder = [&] { return QString::fromStdString(dir.Path()); };
    TTagsForm form(nullptr, context);
    Child<QListWidget>(form, "TagList")->item(0)->setSelected(true);
    form.TagDiskBtnClick();
    form.findChildren<QRadioButton*>().at(4)->setChecked(true);  // a distributor disk
    Shot(form, "TagsForm-TagDisk");
    form.WriteDiskBtnClick();
    const std::string bytes = dir.Read("DISTDATA.DAT");
    QCOMPARE(bytes.size(), std::size_t{2048});
    // The second 1024 bytes of the disk must equal the database's third record.
    QCOMPARE(bytes.substr(1024, 1024), db.records[2].ToBytes());

    // The update page takes the disk in; an empty folder is "not ready".
    tagstest::TFakeDb other;
    tagstest::TFakeSettings otherSettings;
    // The context is reused with a fresh database and fresh settings. Folder choice now returns an
    // empty folder.
    context.DB = &other;
    context.Settings = &otherSettings;
    testsupport::TTempDir empty;
    context.ChooseFolder = [&] { return QString::fromStdString(empty.Path()); };
    TTagsForm update(nullptr, context, 0, TTagsForm::TPage::UpdateDist, true);
    Shot(update, "TagsForm-UpdateDist");
    update.UpdateBtnClick();
    QCOMPARE(boxes_.back().first, TBoxKind::Error);
    QVERIFY(boxes_.back().second.contains("DISTDATA.DAT"));
    // The second attempt reads the folder typed into the drive edit, the one written above. The
    // tag on the disk becomes the current tag of the other settings.
    Child<QLineEdit>(update, "DistDriveEdit")->setText(QString::fromStdString(dir.Path()));
    update.UpdateBtnClick();
    QCOMPARE(boxes_.back().second, QString("The distributor information was updated."));
    QCOMPARE(info.Distributor.Text(TTagLine::Company), std::string("Supplier"));
    QCOMPARE(otherSettings.current, tag.RecID());
  }
};

QTEST_MAIN(TTagsFormTest)
#include "TagsFormTest.moc"
