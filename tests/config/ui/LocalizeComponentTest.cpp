// Form language sections applied to a real Qt widget tree (offscreen), and the
// relay that tells windows of a screen-language switch.

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "config/Startup.h"
#include "config/ui/LocalizeComponent.h"
#include "platform/ErrorSink.h"
#include "support/TempDir.h"

namespace {

// The window LangDlg with a control of each kind the mapping knows.
struct TWindow {
  // Gives each child an object name that a line of the section can find. The radio buttons get no
  // names and are reached only through the <SexGroup.Items=2> block. The action and the menu are
  // parented to the dialog but kept out of the layout, and they still take their lines.
  TWindow() {
    dialog.setObjectName("LangDlg");
    dialog.setWindowTitle("Languages");
    auto* layout = new QVBoxLayout(&dialog);
    title = new QLabel("Title", &dialog);
    title->setObjectName("TitleLbl");
    ok = new QPushButton("OK", &dialog);
    ok->setObjectName("OkBtn");
    name = new QLineEdit(&dialog);
    name->setObjectName("NameEdit");
    box = new QComboBox(&dialog);
    box->setObjectName("LangBox");
    // Four combo entries against a block of two shows that entries past the block are emptied, not
    // kept.
    box->addItems({"English", "German", "Dutch", "French"});
    group = new QGroupBox("Sex", &dialog);
    group->setObjectName("SexGroup");
    auto* groupLayout = new QVBoxLayout(group);
    male = new QRadioButton("Male", group);
    female = new QRadioButton("Female", group);
    groupLayout->addWidget(male);
    groupLayout->addWidget(female);
    list = new QListWidget(&dialog);
    list->setObjectName("Pages");
    // Three list items against a header that announces four, with only one line after it, sets up
    // the short-block case.
    list->addItems({"one", "two", "three"});
    save = new QAction("Save", &dialog);
    save->setObjectName("SaveAct");
    menu = new QMenu("File", &dialog);
    menu->setObjectName("FileMenu");
    for (QWidget* w : std::vector<QWidget*>{title, ok, name, box, group, list})
      layout->addWidget(w);
  }
  QDialog dialog;
  QLabel* title;
  QPushButton* ok;
  QLineEdit* name;
  QComboBox* box;
  QGroupBox* group;
  QRadioButton* male;
  QRadioButton* female;
  QListWidget* list;
  QAction* save;
  QMenu* menu;
};

// Collects a combo box's texts in order, so one QStringList comparison checks them all.
QStringList Items(QComboBox* box) {
  QStringList out;
  for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
  return out;
}

// The same for a list widget, reading each item's text.
QStringList Items(QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

}  // namespace

class LocalizeComponentTest : public QObject {
  Q_OBJECT

 private slots:
  void appliesEveryKindOfLineByObjectName() {
    TWindow w;
    std::vector<std::string> reported;
    // Sends problem reports into reported so the test can count them.
    platform::SetBackgroundErrorSink([&](const std::string& m) { reported.push_back(m); });
    const std::vector<std::string> lines = {
        "LangDlg.Caption=Sprachen",
        "TitleLbl.Caption=\xDC"
        "berschrift",         // Windows-1252 bytes
        "okbtn.Caption=&OK",  // names without regard to case
        "OkBtn.Hint=Auswahl best\xE4tigen",
        "NameEdit.PlaceholderText=Ihr Name",
        "Missing.Caption=ignored",
        "OkBtn.NoSuchProperty=ignored",
        "SaveAct.Caption=&Speichern",
        "SaveAct.Hint=Speichert den Bericht",
        "FileMenu.Caption=&Datei",
        "<LangBox.Items=2>",
        "\"Englisch\"",
        "\"Deutsch\"",
        "<SexGroup.Items=2>",
        "'M\xE4nnlich'",
        "'Weiblich'",
        "SexGroup.Caption=Geschlecht",
        "<Pages.Items=4>",
        "\"eins\"",
    };
    // The code page 1252 object turns the single high bytes into Qt text; LANG.GR and LANGDLG are
    // only the file and section names, and they come back as the prefix of a report.
    configui::ApplyFormSection(&w.dialog, lines, platform::TCodePage::Get(1252), "LANG.GR",
                               "LANGDLG");
    // Cleared before the checks, because the sink's lambda holds a reference to reported, which
    // ends with this test.
    platform::SetBackgroundErrorSink(nullptr);

    QCOMPARE(w.dialog.windowTitle(), QString("Sprachen"));
    QCOMPARE(w.title->text(), QString::fromUtf8("\u00DCberschrift"));
    QCOMPARE(w.ok->text(), QString("&OK"));
    QCOMPARE(w.ok->toolTip(), QString::fromUtf8("Auswahl best\u00E4tigen"));
    QCOMPARE(w.name->placeholderText(), QString("Ihr Name"));
    QCOMPARE(w.save->text(), QString("&Speichern"));
    QCOMPARE(w.save->statusTip(), QString("Speichert den Bericht"));
    QCOMPARE(w.menu->title(), QString("&Datei"));
    // A block of 2 lines on a list of 4 leaves items 2 and 3 empty.
    QCOMPARE(Items(w.box), QStringList({"Englisch", "Deutsch", "", ""}));
    QCOMPARE(w.male->text(), QString::fromUtf8("M\u00E4nnlich"));
    QCOMPARE(w.female->text(), QString("Weiblich"));
    QCOMPARE(w.group->title(), QString("Geschlecht"));
    // A block announcing more lines than follow takes what is there and is reported.
    QCOMPARE(Items(w.list), QStringList({"eins", "", ""}));
    QCOMPARE(reported.size(), std::size_t{1});
    QVERIFY(reported[0].starts_with("LANG.GR, section [LANGDLG], line 17:"));
  }

  // Builds a small home with US and GR message and form files and loads the settings. It then
  // checks that a switch to GR emits languageChanged once, and that the connected slot re-reads
  // the LANGDLG section.
  void reappliesTheSectionWhenTheScreenLanguageSwitches() {
    testsupport::TTempDir dir;
    std::string loc;
    // Writes one section for each name in kLocSectionNames, each with a single entry in CRLF
    // lines, used for both languages.
    for (std::string_view name : kLocSectionNames) loc += "[" + std::string(name) + "]\r\n0=x\r\n";
    dir.Write("System/LOCDATA.US", loc);
    dir.Write("System/LOCDATA.GR", loc);
    dir.Write("System/LANGDICT.US", "US=English\r\nGR=German\r\n");
    dir.Write("System/LANG.US", "[LANGDLG]\r\n");
    dir.Write("System/LANG.GR", "[LANGDLG]\r\nTitleLbl.Caption=Titel\r\n");
    TConfigSource source;
    source.ExePath = "/opt/vantora/vantora";
    source.VantoraHome = dir.Path();
    TSettings settings(source);
    settings.LoadMessages();

    TWindow w;
    // Before any switch, LocalizeOnCreate gives false for this setup; after the switch to GR it
    // gives true.
    QVERIFY(!configui::LocalizeOnCreate(settings.Languages()));
    configui::TLanguageRelay relay(settings.Languages());
    QSignalSpy spy(&relay, &configui::TLanguageRelay::languageChanged);
    // With the dialog as the connection's context, the connection lasts only as long as the
    // dialog; the lambda localizes the window by its section name.
    QObject::connect(&relay, &configui::TLanguageRelay::languageChanged, &w.dialog, [&] {
      configui::LocalizeComponent(&w.dialog, settings.Languages(), "LANGDLG");
    });
    QVERIFY(SwitchScreenLanguage(settings.Languages(), *settings.Loc(), settings.Options(),
                                 &settings.WorkingOptions(), "GR"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(w.title->text(), QString("Titel"));
    QVERIFY(configui::LocalizeOnCreate(settings.Languages()));

    // A section the file lacks leaves the window as it is.
    w.title->setText("Kept");
    configui::LocalizeComponent(&w.dialog, settings.Languages(), "NOSUCHWINDOW");
    QCOMPARE(w.title->text(), QString("Kept"));
  }
};

QTEST_MAIN(LocalizeComponentTest)
#include "LocalizeComponentTest.moc"
