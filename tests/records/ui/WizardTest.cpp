// The new-report wizard on the offscreen platform, over a copy of the demo
// installation and its real database: whole questionnaires typed by keyboard
// only and saved, the stored image compared with what vantora-cli record new
// builds from the same answers; every program's route forward and back; edit
// mode under the three-item limit; a save refused while a second process
// holds the database, and the retry; the single-program start; "enter
// another"; the name page's checks; user-account rights; the language button.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "config/Startup.h"
#include "config/ui/LangDlg.h"
#include "config/ui/UiText.h"
#include "records/Progs.h"
#include "records/VtaProxy.h"
#include "records/WizFlow.h"
#include "records/ui/WizAxio.h"
#include "records/ui/Wizard.h"
#include "store/InstallDB.h"
#include "store/VtaDB.h"
#include "support/AcceleratorCheck.h"
#include "support/ChildProcess.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

using wizui::TWizForm;

namespace {

// A copy of the demo installation with its settings, texts and database.
struct TInstallation {
  testsupport::TTempDir Dir;
  std::unique_ptr<TSettings> Settings;
  std::unique_ptr<store::TVtaDB> DB;

  // `damage` changes the copy before the program reads it.
  explicit TInstallation(const std::function<void(const std::string& home)>& damage = {}) {
    std::filesystem::copy(VTA_DEMO_HOME, Dir.Path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    if (damage) damage(Dir.Path());
    TStartupHooks hooks;
    hooks.LoadPrograms = &LoadProgramList;
    hooks.SeedPrograms = &SeedProgramsOf;
    TConfigSource source = TConfigSource::FromProcess(0, nullptr);
    source.Argv = {source.ExePath};
    source.VantoraHome = Dir.Path();
    Settings = std::make_unique<TSettings>(source, hooks);
    Settings->Languages().ImportLanguages("US;US;US", false);
    Settings->LoadMessages();
    const TConfig& config = Settings->Config();
    DB = std::make_unique<store::TVtaDB>(config.Resolve(config.FilePath(1)),
                                         Settings->Options().DbCodePage(),
                                         store::InstallationDatabaseOptions(*Settings));
  }
  ~TInstallation() {
    DB.reset();
    Settings.reset();
  }
};

// Message boxes answered by the test: every text is kept; questions are
// answered Yes.
struct TBoxes {
  QStringList Seen;
  std::vector<configui::TBoxKind> Kinds;  // of each box in Seen
  int Answer = QMessageBox::Yes;          // to every question
  TBoxes() {
    configui::SetMessageBoxForTesting(
        [this](QWidget*, configui::TBoxKind kind, const QString& text) {
          Seen << text;
          Kinds.push_back(kind);
          return kind == configui::TBoxKind::YesNo || kind == configui::TBoxKind::YesNoCancel ||
                         kind == configui::TBoxKind::YesNoDefaultNo
                     ? Answer
                     : int(QMessageBox::Ok);
        });
  }
  ~TBoxes() { configui::SetMessageBoxForTesting({}); }
  bool Has(const QString& part) const {
    for (const QString& s : Seen)
      if (s.contains(part)) return true;
    return false;
  }
};

constexpr TRecID kUser{0x0A0B0C0Du, 0x11};
constexpr TRecID kTagA{0x100u, 1};
constexpr TRecID kTagB{0x200u, 2};

wizui::TWizContext Context(TInstallation& inst, IVtaRecordStore* store = nullptr) {
  wizui::TWizContext c;
  c.Settings = inst.Settings.get();
  c.Store = store ? store : inst.DB.get();
  c.TagsInUse = true;
  c.MayChooseTag = true;
  c.TagChoices = [] {
    return std::vector<wizui::TTagChoice>{{"Consultant", kTagA}, {"Second office", kTagB}};
  };
  c.LoggedInUser = kUser;
  return c;
}

// Keys to whatever has the keyboard focus, as a person would type them.
// They go through the window system, so shortcuts and accelerators work as
// they do for a person.
void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* w = QApplication::focusWidget();
  QVERIFY2(w, "nothing has the focus");
  QTest::keyClick(w->window()->windowHandle(), static_cast<Qt::Key>(key), modifiers);
}

void Type(const QString& text) {
  for (QChar c : text) {
    QWidget* w = QApplication::focusWidget();
    QVERIFY2(w, "nothing has the focus");
    QTest::keyClick(w->window()->windowHandle(), c.toLatin1());
  }
}

// An accelerator (Alt + key): a button's click is animated, so it lands
// after the release.
void Accel(int key) {
  Key(key, Qt::AltModifier);
  QTest::qWait(150);
}

void Show(TWizForm& wiz) {
  wiz.show();
  QApplication::setActiveWindow(&wiz);
  QVERIFY(QTest::qWaitForWindowActive(&wiz));
}

void Snap(QWidget& w, const char* name) {
  QString dir = qEnvironmentVariable("VTA_SCREENSHOT_DIR");
  if (dir.isEmpty()) dir = QStringLiteral(VTA_SHOT_DIR);
  QApplication::processEvents();
  QVERIFY(w.grab().save(QDir(dir).filePath(name)));
}

// Answers every page of the wizard's route with valid entries and goes on
// until page `until`; `onEveryPage` (if given) runs on every page shown,
// frames pages on every item.
void WalkTo(TWizForm& wiz, TBoxes& boxes, int until,
            const std::function<void(TWizForm&)>& onEveryPage = {}) {
  for (int guard = 0; guard < 60 && wiz.CurrentPage() != until; ++guard) {
    const int page = wiz.CurrentPage();
    if (onEveryPage) onEveryPage(wiz);
    if (page == WizPage::kNameGender) {
      if (wiz.Shared()->FirstName()->isEnabled()) wiz.Shared()->FirstName()->setText("Ann");
      wiz.findChild<QLineEdit*>("PositionEdit")->setText("Lead");
      if (auto* role = wiz.findChild<QComboBox*>("RoleCB"); role->isVisible())
        role->setCurrentIndex(0);
      if (auto* school = wiz.findChild<QAbstractButton*>("HighSchoolChk"); school->isVisible())
        school->setChecked(true);
      if (wiz.Shared()->NameGenderEnabled())
        wiz.findChild<QAbstractButton*>("FemaleRB")->setChecked(true);
    } else if (page == WizPage::kHABReportTypes) {
      wiz.FormOf(page)->findChild<QAbstractButton*>("PersonRB")->setChecked(true);
    } else if (WizPage::IsFrames(page)) {
      TInstrumentBlock& block = *wiz.Block();
      std::vector<TScoreBase*> holders;
      if (page == WizPage::kEnvPresentFrames)
        holders = {block.HAB()};
      else if (page == WizPage::kEnvIdealFrames)
        holders = {block.HABIdeal()};
      else if (page == WizPage::kRHOFrames)
        holders = {block.RHO()};
      else if (page == WizPage::kORBFrames || page == WizPage::kORB4Frames)
        holders = {block.ORBAny()};
      else if (page == WizPage::kHABFrames)
        holders = {block.HAB()};
      else if (page == WizPage::kTEKFrames)
        holders = {block.TEK()};
      else if (page == WizPage::kGAM1Frames)
        holders = {block.GAM1()};
      else if (page == WizPage::kAxioFrames)
        holders = {block.AXIO()};
      QVERIFY(holders.front());
      TScoreBase& h = *holders.front();
      for (int item = 1; item <= h.ItemCount(); ++item) {
        if (page == WizPage::kORBFrames) {
          h.SetAnswer(item, 1, 1);
          h.SetAnswer(item, 2, 2);
        } else {
          for (int p = 1; p <= h.PositionCount(); ++p)
            h.SetAnswer(item, p,
                        page == WizPage::kAxioFrames ? AxioKey::ReferenceRank(item, p) : p);
        }
      }
      QVERIFY2(h.AllComplete(), qPrintable(QString("page %1").arg(page)));
      for (int i = 0; i <= h.ItemCount() && wiz.CurrentPage() == page; ++i) {
        if (onEveryPage && i > 0) onEveryPage(wiz);
        wiz.NextBtnClick();
      }
      QVERIFY2(wiz.CurrentPage() != page, qPrintable(QString("stuck on page %1").arg(page)));
      continue;
    }
    wiz.NextBtnClick();
    QVERIFY2(wiz.CurrentPage() != page || page == WizPage::kPrintSave,
             qPrintable(QString("page %1 refused: %2").arg(page).arg(boxes.Seen.join("|"))));
  }
  if (onEveryPage) onEveryPage(wiz);
}

// ORB answers as (most, least) word numbers, cycling through twelve pairs.
std::vector<std::pair<int, int>> OrbPairs() {
  const std::pair<int, int> pairs[] = {{1, 4}, {2, 3}, {3, 1}, {4, 2}, {1, 2}, {2, 1},
                                       {3, 4}, {4, 3}, {1, 3}, {2, 4}, {3, 2}, {4, 1}};
  std::vector<std::pair<int, int>> answers;
  for (int i = 0; i < 24; ++i) answers.push_back(pairs[i % 12]);
  return answers;
}

std::string OrbCliText() {
  std::string text;
  for (const auto& [m, l] : OrbPairs())
    text += (text.empty() ? "" : " ") + std::to_string(m) + "," + std::to_string(l);
  return text;
}

// RHO: 12 items of six ranks, each a rotation of 1..6.
std::vector<std::vector<int>> RhoRanks() {
  std::vector<std::vector<int>> items;
  for (int i = 0; i < 12; ++i) {
    std::vector<int> ranks;
    for (int p = 0; p < 6; ++p) ranks.push_back((p + i) % 6 + 1);
    items.push_back(ranks);
  }
  return items;
}

std::string RhoCliText() {
  std::string text;
  for (const std::vector<int>& ranks : RhoRanks()) {
    if (!text.empty()) text += ' ';
    for (std::size_t p = 0; p < ranks.size(); ++p)
      text += (p ? "," : "") + std::to_string(ranks[p]);
  }
  return text;
}

// The image vantora-cli record new builds for the same respondent.
TRecImage CliImage(TInstallation& inst, const std::vector<std::string>& args) {
  std::vector<std::string> argv{std::string(VTA_BIN_DIR) + "/src/app/cli/vantora-cli", "record",
                                "new"};
  argv.insert(argv.end(), args.begin(), args.end());
  const std::string out = inst.Dir.File("cli.img");
  argv.insert(argv.end(), {"-o", out});
  const testsupport::TProgramRun run =
      testsupport::RunProgram(argv, {{"VANTORA_HOME", inst.Dir.Path()}});
  if (run.Code != 0) qWarning("vantora-cli: %s", run.Err.c_str());
  const std::optional<TRecImage> image = TRecImage::FromBytes(inst.Dir.Read("cli.img"));
  return image ? *image : TRecImage();
}

// The name page typed by keyboard: names, classification, codes, male,
// included in statistics.
void TypeNamePage() {
  Type("Ann");
  Key(Qt::Key_Tab);
  Type("Lee");
  Key(Qt::Key_Tab);
  Type("Acme");
  Key(Qt::Key_Tab);
  Type("Lead");
  Key(Qt::Key_Tab);
  Type("12");
  Key(Qt::Key_Tab);
  Type("34");
  Key(Qt::Key_Tab);
  Type("AB");
  Accel(Qt::Key_M);
  Accel(Qt::Key_I);
}

const std::vector<std::string> kCliNames = {
    "--first",    "Ann",  "--last",       "Lee", "--company", "Acme",
    "--position", "Lead", "--company-no", "12",  "--dept-no", "34",
    "--codes",    "AB",   "--sex",        "M",   "--include"};

// What every saved record must hold, and the bytes that must equal the CLI's.
void CheckSaved(TInstallation& inst, TWizForm& wiz, int16_t progNo, const TRecImage& cli) {
  QVERIFY(wiz.LastSavedPosition());
  TRecImage stored;
  QVERIFY(inst.DB->GetRecord(*wiz.LastSavedPosition(), stored));
  QCOMPARE(stored.Kind(), kKindRespondent);
  QCOMPARE(stored.ProgNo(), progNo);
  QVERIFY(stored.RecID() != TRecID{});
  QCOMPARE(stored.BlockType(), cli.BlockType());
  QVERIFY(stored.BlockType() != 0);
  for (int i = 0; i < kSeedCount; ++i)
    QVERIFY2(stored.Seed(i) != 0, qPrintable(QString::number(i)));
  QVERIFY(stored.TestStatus(kStatusResponded));
  QVERIFY(stored.TestStatus(kStatusIncludeInStatistics));
  QCOMPARE(stored.Status(), cli.Status());
  QCOMPARE(stored.FirstName(), std::string("Ann"));
  QCOMPARE(stored.LastName(), std::string("Lee"));
  QCOMPARE(stored.Sex(), uint8_t{1});
  QCOMPARE(stored.CompanyNo(), int16_t{12});
  QCOMPARE(stored.DeptNo(), int16_t{34});
  QVERIFY(stored.Creator() == kUser);
  QVERIFY(stored.TagID() == kTagB);
  QVERIFY(stored.DateTime().Day > 693594);
  // Names, classification and codes, and the whole block: byte for byte.
  for (std::size_t at = RecOffset::kKind; at < RecOffset::kSeeds; ++at)
    QVERIFY2(stored.U8(at) == cli.U8(at), qPrintable(QString("byte %1").arg(at)));
  for (std::size_t at = RecOffset::kBlock; at < kRecImageSize; ++at)
    QVERIFY2(stored.U8(at) == cli.U8(at), qPrintable(QString("block byte %1").arg(at)));
}

// Page 4 by keyboard: the second tag, Save Only, Enter.
void SaveByKeyboard(TWizForm& wiz) {
  QCOMPARE(wiz.CurrentPage(), WizPage::kPrintSave);
  Accel(Qt::Key_T);
  QVERIFY(qobject_cast<QComboBox*>(QApplication::focusWidget()));
  Key(Qt::Key_Down);
  Key(Qt::Key_Return);
}

// No radio button of the current frames page is chosen and no rank box holds a value.
bool ShowsNoAnswer(QWidget* form) {
  for (QRadioButton* r : form->findChildren<QRadioButton*>())
    if (r->isVisible() && r->isChecked()) return false;
  for (QLineEdit* e : form->findChildren<QLineEdit*>())
    if (e->isVisible() && !e->text().isEmpty()) return false;
  return true;
}

// From page 1 (program 1 selected) to page 4: respond, the name page and
// the 24 items by keyboard.
void EnterORB(TWizForm& wiz, bool snap = false) {
  QCOMPARE(wiz.CurrentPage(), WizPage::kReportType);
  QCOMPARE(wiz.Shared()->SelectedProgram(), int16_t{1});
  if (snap) Snap(wiz, "wizard-report-type.png");
  Key(Qt::Key_Return);
  QCOMPARE(wiz.CurrentPage(), WizPage::kHowToEnter);
  Key(Qt::Key_Return);
  QCOMPARE(wiz.CurrentPage(), WizPage::kORBIntro);
  Key(Qt::Key_Return);
  QCOMPARE(wiz.CurrentPage(), WizPage::kNameGender);
  TypeNamePage();
  if (snap) Snap(wiz, "wizard-name.png");
  Key(Qt::Key_Return);
  QCOMPARE(wiz.CurrentPage(), WizPage::kORBRespGuide);
  Key(Qt::Key_Return);
  QCOMPARE(wiz.CurrentPage(), WizPage::kORBInstructions);
  Key(Qt::Key_Return);
  QCOMPARE(wiz.CurrentPage(), WizPage::kORBFrames);
  const std::vector<std::pair<int, int>> answers = OrbPairs();
  for (std::size_t i = 0; i < answers.size(); ++i) {
    QCOMPARE(wiz.FormOf(WizPage::kORBFrames)->CurrentItem(), int(i + 1));
    Key(Qt::Key_0 + answers[i].first);
    Key(Qt::Key_0 + answers[i].second);
    if (snap && i == 2) Snap(wiz, "wizard-orb-frames.png");
    Key(Qt::Key_Return);
  }
}

}  // namespace

class WizardTest : public QObject {
  Q_OBJECT
 private slots:
  void WholeORBByKeyboardThenEditAndEnterAnother();
  void WholeRHOByKeyboard();
  void ORBScoresByKeyboard();
  void SaveFailsWhileAnotherProcessHoldsTheDatabase();
  void SingleProgramSkipsReportType();
  void ClassificationOutOfRangeIsRefused();
  void NamePageAsksRoleAndEducation();
  void AccountsRefuseThenCloseWhenNoProgramIsLeft();
  void LanguageButtonReloadsItems();
  void GermanTexts();
  void AxioWarningsWalkForwardAndBack();
  void EditGoesOnToTheNextQuestionnaire();
  void EveryProgramWalksItsRouteAndSaves_data();
  void EveryProgramWalksItsRouteAndSaves();
  void TextTheRecordCannotHoldIsRefusedNotStoredAsQuestionMarks();
  void JobOnlyConfirmationShowsCompanyAndPosition();
  void LanguagesDialogOffersOnlyWhatItAppliesAndQuestionnaireFollowsTheScreen();
  void EveryPageHasOneAcceleratorPerControl_data();
  void EveryPageHasOneAcceleratorPerControl();
  void CancelQuestionDefaultsToKeepingTheAnswers();
  void DamagedSalesKeyIsNamedAndNothingIsEntered();
  void EveryPageFitsALaptopScreen_data();
  void EveryPageFitsALaptopScreen();
};

namespace {

// Program 1 from page 1 to the name page, by keyboard.
void ToNamePage(TWizForm& wiz) {
  QCOMPARE(wiz.CurrentPage(), WizPage::kReportType);
  Key(Qt::Key_Return);
  Key(Qt::Key_Return);
  Key(Qt::Key_Return);
  QCOMPARE(wiz.CurrentPage(), WizPage::kNameGender);
}

// From the name page (filled) through the ORB items to page 4, by keyboard.
void NamePageToSave(TWizForm& wiz) {
  Key(Qt::Key_Return);
  QCOMPARE(wiz.CurrentPage(), WizPage::kORBRespGuide);
  Key(Qt::Key_Return);
  Key(Qt::Key_Return);
  QCOMPARE(wiz.CurrentPage(), WizPage::kORBFrames);
  for (const auto& [most, least] : OrbPairs()) {
    Key(Qt::Key_0 + most);
    Key(Qt::Key_0 + least);
    Key(Qt::Key_Return);
  }
  QCOMPARE(wiz.CurrentPage(), WizPage::kPrintSave);
}

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string hex;
  for (const char byte : bytes) {
    const auto c = static_cast<unsigned char>(byte);
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

// `text` in Windows-1252 by Python's codec, as hex.
std::string PythonCp1252Hex(const QString& text) {
  const testsupport::TProgramRun run = testsupport::RunProgram(
      {"/usr/bin/python3", "-c", "import sys; sys.stdout.write(sys.argv[1].encode('cp1252').hex())",
       text.toStdString()});
  return run.Out;
}

}  // namespace

// A name the code page cannot hold used to be accepted and stored with '?'
// in place of the character; a pasted line break or escape was stored as is.
// Each such text is refused with its character named and the focus on its
// box; a text the code page holds is stored as its code-page bytes, and the
// box limits the length to the field's capacity in code-page characters.
void WizardTest::TextTheRecordCannotHoldIsRefusedNotStoredAsQuestionMarks() {
  for (const char* language : {"US", "GR"}) {
    TInstallation inst;
    TBoxes boxes;
    inst.Settings->Languages().ImportLanguages(std::string(language) + ";" + language + ";US",
                                               false);
    inst.Settings->LoadMessages(language);
    inst.Settings->Options().WriteInteger("REPORT_OPTIONS", "LASTSAMP_NO", 1);
    TWizForm wiz(nullptr, Context(inst));
    QVERIFY(wiz.StartNew());
    Show(wiz);
    ToNamePage(wiz);
    const bool us = std::string(language) == "US";
    struct TCase {
      const char* box;
      QString text;
      QString named;  // what the refusal must show
    };
    const TCase cases[] = {
        {"LastNameEdit", QString::fromUtf8("Größe-Żak"), QString::fromUtf8("Ż")},
        {"FirstNameEdit", QStringLiteral("Li\nne"), QStringLiteral("U+000A")},
        {"CompanyEdit", QStringLiteral("Tab\there"), QStringLiteral("U+0009")},
        {"PositionEdit", QStringLiteral("\x1b[31mRed"), QStringLiteral("U+001B")},
        {"CodesEdit", QString::fromUtf8("A€😀"), QString::fromUtf8("😀")},
        {"FirstNameEdit", QString::fromUtf8("Ἀννα"), QString::fromUtf8("Ἀ")},
    };
    for (const TCase& c : cases) {
      for (QLineEdit* e : wiz.findChildren<QLineEdit*>()) e->clear();
      wiz.Shared()->FirstName()->setText("Anna");
      wiz.findChild<QAbstractButton*>("FemaleRB")->setChecked(true);
      auto* box = wiz.findChild<QLineEdit*>(c.box);
      box->setText(c.text);  // as pasted
      QVERIFY2(box->text() == c.text, c.box);
      boxes.Seen.clear();
      wiz.Shared()->FirstName()->setFocus();
      Key(Qt::Key_Return);
      QCOMPARE(wiz.CurrentPage(), WizPage::kNameGender);
      QCOMPARE(boxes.Seen.size(), qsizetype(1));
      QVERIFY2(boxes.Seen[0].contains(c.named), qPrintable(boxes.Seen[0]));
      QVERIFY2(boxes.Seen[0].contains(us ? "cannot be stored" : "nicht gespeichert"),
               qPrintable(boxes.Seen[0]));
      QCOMPARE(QApplication::focusWidget(), box);
    }
    // The repro's name and what the code page holds: stored as its bytes.
    for (QLineEdit* e : wiz.findChildren<QLineEdit*>()) e->clear();
    wiz.Shared()->FirstName()->setFocus();
    for (QChar c : QString::fromUtf8("ÄÖÜäöüßéèêçñåøÆ€")) {  // typed, one key each
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(wiz.Shared()->FirstName(), &press);
    }
    QCOMPARE(wiz.Shared()->FirstName()->text(), QString::fromUtf8("ÄÖÜäöüßéèêçñåøÆ"));  // 15
    wiz.findChild<QLineEdit*>("LastNameEdit")->setText(QString::fromUtf8("Größe"));
    wiz.findChild<QAbstractButton*>("FemaleRB")->setChecked(true);
    boxes.Seen.clear();
    NamePageToSave(wiz);
    Key(Qt::Key_Return);
    QCOMPARE(wiz.CurrentPage(), WizPage::kDoMore);
    TRecImage stored;
    QVERIFY(inst.DB->GetRecord(*wiz.LastSavedPosition(), stored));
    QCOMPARE(Hex(stored.LastName()), PythonCp1252Hex(QString::fromUtf8("Größe")));
    QCOMPARE(Hex(stored.FirstName()), PythonCp1252Hex(QString::fromUtf8("ÄÖÜäöüßéèêçñåøÆ")));
    QCOMPARE(stored.FirstName().size(), RecCapacity::kFirstName);
  }
}

// The confirmation of a work-environment questionnaire that describes a job
// asked to check "name and gender" and showed neither: it now names the
// company and the position, and the page's heading asks for what is asked.
void WizardTest::JobOnlyConfirmationShowsCompanyAndPosition() {
  for (const char* language : {"US", "GR"}) {
    TInstallation inst;
    TBoxes boxes;
    inst.Settings->Languages().ImportLanguages(std::string(language) + ";" + language + ";US",
                                               false);
    inst.Settings->LoadMessages(language);
    inst.Settings->Options().WriteInteger("REPORT_OPTIONS", "LASTSAMP_NO", 3);
    inst.Settings->Options().SetVerifyNameGender(true);
    const bool us = std::string(language) == "US";
    for (const char* kind : {"JobRB", "PersonRB"}) {
      TWizForm wiz(nullptr, Context(inst));
      QVERIFY(wiz.StartNew());
      Show(wiz);
      for (int guard = 0; guard < 5 && wiz.CurrentPage() != WizPage::kHABReportTypes; ++guard)
        wiz.NextBtnClick();
      QCOMPARE(wiz.CurrentPage(), WizPage::kHABReportTypes);
      wiz.FormOf(WizPage::kHABReportTypes)->findChild<QAbstractButton*>(kind)->setChecked(true);
      for (int guard = 0; guard < 5 && wiz.CurrentPage() != WizPage::kNameGender; ++guard)
        wiz.NextBtnClick();
      QCOMPARE(wiz.CurrentPage(), WizPage::kNameGender);
      const bool job = std::string(kind) == "JobRB";
      QVERIFY(!wiz.findChild<QLabel*>("NameGenderLbl")->isVisible());
      auto* heading = wiz.findChild<QLabel*>("NamePathLbl");
      QVERIFY(heading->isVisible());
      QVERIFY2(!heading->text().contains(us ? "gender" : "Geschlecht"),
               qPrintable(heading->text()));
      QVERIFY2(heading->text().contains(us ? "position" : "Position"), qPrintable(heading->text()));
      QCOMPARE(heading->text().contains(us ? "name" : "Name"), !job);
      if (!job) wiz.Shared()->FirstName()->setText("Jo");
      wiz.findChild<QLineEdit*>("CompanyEdit")->setText("Northwind");
      wiz.findChild<QLineEdit*>("PositionEdit")->setText("Account Manager");
      boxes.Seen.clear();
      wiz.NextBtnClick();
      QVERIFY(wiz.CurrentPage() != WizPage::kNameGender);
      QCOMPARE(boxes.Seen.size(), qsizetype(1));
      const QString& asked = boxes.Seen[0];
      QVERIFY2(!asked.contains(us ? "gender" : "Geschlecht"), qPrintable(asked));
      if (job) {
        QVERIFY2(asked.contains(QStringLiteral("Northwind\nAccount Manager")), qPrintable(asked));
        QVERIFY2(asked.contains(us ? "company and the position" : "Firma und Position"),
                 qPrintable(asked));
      } else {
        QVERIFY2(asked.endsWith(QStringLiteral("\n\nJo")), qPrintable(asked));
      }
    }
  }
}

void WizardTest::WholeORBByKeyboardThenEditAndEnterAnother() {
  TInstallation inst;
  TBoxes boxes;
  inst.Settings->Options().WriteInteger("REPORT_OPTIONS", "LASTSAMP_NO", 1);
  TWizForm wiz(nullptr, Context(inst));
  QVERIFY(wiz.StartNew());
  Show(wiz);
  EnterORB(wiz, true);
  if (QTest::currentTestFailed()) return;
  QVERIFY2(boxes.Has("Ann Lee"), qPrintable(boxes.Seen.join("|")));  // the confirmation
  SaveByKeyboard(wiz);
  QCOMPARE(wiz.CurrentPage(), WizPage::kDoMore);
  const TRecImage cli = CliImage(inst, [] {
    std::vector<std::string> a{"--program", "1"};
    a.insert(a.end(), kCliNames.begin(), kCliNames.end());
    a.insert(a.end(), {"--answers", OrbCliText()});
    return a;
  }());
  CheckSaved(inst, wiz, 1, cli);
  const int32_t position = *wiz.LastSavedPosition();
  TRecImage saved;
  QVERIFY(inst.DB->GetRecord(position, saved));  // as the list window would load it

  // Enter another: the next respondent starts from cleared holders.
  Key(Qt::Key_Return);
  QCOMPARE(wiz.CurrentPage(), WizPage::kReportType);
  Key(Qt::Key_Return);
  Key(Qt::Key_Return);
  Key(Qt::Key_Return);
  QCOMPARE(wiz.CurrentPage(), WizPage::kNameGender);
  QVERIFY(wiz.Shared()->FirstName()->text().isEmpty());
  Type("Bo");
  Accel(Qt::Key_E);
  Key(Qt::Key_Return);
  Key(Qt::Key_Return);
  Key(Qt::Key_Return);
  QCOMPARE(wiz.CurrentPage(), WizPage::kORBFrames);
  QCOMPARE(wiz.Block()->ORB()->GetAnswer(1, 1), 0);
  QVERIFY(ShowsNoAnswer(wiz.FormOf(WizPage::kORBFrames)));
  wiz.CancelButton()->click();  // asks (text 62), answered Yes
  QVERIFY(boxes.Has("cancel this report"));
  QVERIFY(!wiz.isVisible());

  // Edit mode: three items change, a fourth is refused with text 36.
  TWizForm edit(nullptr, Context(inst));
  // An old LastEdited, so the saved edit must show a later one.
  TRecImage base = saved;
  base.SetLastEdited({700000, 0});
  QVERIFY(edit.StartEdit(base, position));
  Show(edit);
  QCOMPARE(edit.CurrentPage(), WizPage::kORBFrames);
  QCOMPARE(edit.FormOf(WizPage::kORBFrames)->CurrentItem(), 1);
  QVERIFY(!edit.DoneButton()->isEnabled());
  // Items 1..3 (1,4) (2,3) (3,1) become (2,3) (1,4) (2,4); item 4 (4,2) cannot change.
  for (const auto& [most, least] : {std::pair{2, 3}, std::pair{1, 4}, std::pair{2, 4}}) {
    Key(Qt::Key_0 + most);
    Key(Qt::Key_0 + least);
    Key(Qt::Key_Return);
  }
  QVERIFY(edit.DoneButton()->isEnabled());
  boxes.Seen.clear();
  Key(Qt::Key_1);  // item 4: most becomes 1: a fourth changed item
  QVERIFY2(boxes.Has("at most three items"), qPrintable(boxes.Seen.join("|")));
  QCOMPARE(edit.Block()->ORB()->GetAnswer(4, 1), 4);
  edit.DoneButton()->click();  // asks (text 54), answered Yes
  QVERIFY(boxes.Has("save the changed answers"));
  TRecImage stored;
  int32_t at = 0;
  QVERIFY(inst.DB->LoadByID(at, stored, saved.RecID()));
  QCOMPARE(at, position);
  QVERIFY(stored.RecID() == saved.RecID());
  QVERIFY(stored.TestStatus(kStatusAnswersEdited));
  QVERIFY(IsLater(stored.LastEdited(), base.LastEdited()));
  QCOMPARE(stored.FirstName(), std::string("Ann"));
  TInstrumentBlock back(1);
  QVERIFY(back.Read(stored));
  QCOMPARE(back.ORB()->GetAnswer(1, 1), 2);
  QCOMPARE(back.ORB()->GetAnswer(3, 2), 4);
  QCOMPARE(back.ORB()->GetAnswer(4, 1), 4);
}

void WizardTest::WholeRHOByKeyboard() {
  TInstallation inst;
  TBoxes boxes;
  inst.Settings->Options().WriteInteger("REPORT_OPTIONS", "LASTSAMP_NO", 243);
  TWizForm wiz(nullptr, Context(inst));
  QVERIFY(wiz.StartNew());
  Show(wiz);
  QCOMPARE(wiz.Shared()->SelectedProgram(), int16_t{243});
  Key(Qt::Key_Return);
  QCOMPARE(wiz.CurrentPage(), WizPage::kHowToEnter);
  Key(Qt::Key_Return);
  QCOMPARE(wiz.CurrentPage(), WizPage::kRHOIntro);
  Key(Qt::Key_Return);
  QCOMPARE(wiz.CurrentPage(), WizPage::kNameGender);
  TypeNamePage();
  Key(Qt::Key_Return);
  QCOMPARE(wiz.CurrentPage(), WizPage::kRHOInstructions);
  Key(Qt::Key_Return);
  QCOMPARE(wiz.CurrentPage(), WizPage::kRHOFrames);
  for (const std::vector<int>& ranks : RhoRanks()) {
    for (int r : ranks) Key(Qt::Key_0 + r);
    Key(Qt::Key_Return);
  }
  SaveByKeyboard(wiz);
  QCOMPARE(wiz.CurrentPage(), WizPage::kDoMore);
  const TRecImage cli = CliImage(inst, [] {
    std::vector<std::string> a{"--program", "243"};
    a.insert(a.end(), kCliNames.begin(), kCliNames.end());
    a.insert(a.end(), {"--answers", RhoCliText()});
    return a;
  }());
  CheckSaved(inst, wiz, 243, cli);
  Key(Qt::Key_Escape);  // page 5: Escape closes like Close
  QVERIFY(!wiz.isVisible());
}

// "Enter Scores": the eight counts typed box by box, stored as the CLI stores
// them, without answers and without Status bit 2.
void WizardTest::ORBScoresByKeyboard() {
  TInstallation inst;
  TBoxes boxes;
  inst.Settings->Options().WriteInteger("REPORT_OPTIONS", "LASTSAMP_NO", 1);
  TWizForm wiz(nullptr, Context(inst));
  QVERIFY(wiz.StartNew());
  Show(wiz);
  Key(Qt::Key_Return);
  QCOMPARE(wiz.CurrentPage(), WizPage::kHowToEnter);
  Key(Qt::Key_Down);  // "Enter Scores"
  Key(Qt::Key_Return);
  QCOMPARE(wiz.CurrentPage(), WizPage::kNameGender);
  TypeNamePage();
  Key(Qt::Key_Return);
  QCOMPARE(wiz.CurrentPage(), WizPage::kORBScores);
  const char* counts[] = {"8", "6", "5", "5", "3", "7", "9", "5"};
  for (const char* c : counts) {
    Type(c);
    Key(Qt::Key_Tab);
  }
  Key(Qt::Key_Return);
  QVERIFY2(wiz.CurrentPage() == WizPage::kPrintSave, qPrintable(boxes.Seen.join("|")));
  SaveByKeyboard(wiz);
  QCOMPARE(wiz.CurrentPage(), WizPage::kDoMore);
  std::vector<std::string> a{"--program", "1"};
  a.insert(a.end(), kCliNames.begin(), kCliNames.end());
  a.insert(a.end(), {"--scores", "8,6,5,5,3,7,9,5"});
  const TRecImage cli = CliImage(inst, a);
  TRecImage stored;
  QVERIFY(inst.DB->GetRecord(*wiz.LastSavedPosition(), stored));
  QVERIFY(!stored.TestStatus(kStatusResponded));
  QCOMPARE(stored.Status(), cli.Status());
  for (std::size_t at = RecOffset::kBlock; at < kRecImageSize; ++at)
    QVERIFY2(stored.U8(at) == cli.U8(at), qPrintable(QString("block byte %1").arg(at)));
  QCOMPARE(int(stored.U8(BlockOffset::kORBScores)), 8);
  // Such a record has no item answers to correct.
  TWizForm edit(nullptr, Context(inst));
  QVERIFY(!edit.StartEdit(stored, *wiz.LastSavedPosition()));
  QVERIFY(boxes.Has("entered as scores"));
}

// A second process holds the database's dialog file locked longer than a
// write waits: the save fails with the store's error, the wizard stays on
// page 4, and once the other process lets go Next saves.
void WizardTest::SaveFailsWhileAnotherProcessHoldsTheDatabase() {
  TInstallation inst;
  TBoxes boxes;
  inst.Settings->Options().WriteInteger("REPORT_OPTIONS", "LASTSAMP_NO", 1);
  TWizForm wiz(nullptr, Context(inst));
  QVERIFY(wiz.StartNew());
  Show(wiz);
  EnterORB(wiz);
  if (QTest::currentTestFailed()) return;
  QString dialogFile;
  for (const auto& entry : std::filesystem::directory_iterator(inst.Dir.Path()))
    if (entry.path().extension() == ".DIA") dialogFile = QString::fromStdString(entry.path());
  QVERIFY2(!dialogFile.isEmpty(), "the database has no dialog file");
  testsupport::TChildProcess holder({"/usr/bin/python3", "-c", R"(
import fcntl, os, struct, sys
fd = os.open(sys.argv[1], os.O_RDWR)
# An exclusive open-file-description lock on the first byte the writers lock.
fcntl.fcntl(fd, fcntl.F_OFD_SETLK, struct.pack('hhqqi4x', fcntl.F_WRLCK, 0, 3, 1, 0))
print('held', flush=True)
sys.stdin.readline()
)",
                                     dialogFile.toStdString()});
  QCOMPARE(holder.ReadLine(), std::optional<std::string>("held"));
  boxes.Seen.clear();
  Key(Qt::Key_Return);
  QCOMPARE(wiz.CurrentPage(), WizPage::kPrintSave);
  QCOMPARE(boxes.Seen.size(), qsizetype(1));
  const QStringList lines = boxes.Seen.front().split('\n');
  QCOMPARE(lines.size(), 2);
  QCOMPARE(lines[0], QString("The new record could not be saved."));
  const QString number = lines[1].section(' ', 0, 0);
  QVERIFY2(number.toInt() > 0, qPrintable(lines[1]));
  QCOMPARE(lines[1].section(' ', 1), configui::FromAnsi(inst.DB->ErrorText(number.toInt())));
  QVERIFY(wiz.NextButton()->isEnabled());
  QVERIFY(!wiz.LastSavedPosition());
  holder.CloseInput();
  QCOMPARE(holder.Wait(), 0);
  Key(Qt::Key_Return);
  QCOMPARE(wiz.CurrentPage(), WizPage::kDoMore);
  QVERIFY(wiz.LastSavedPosition());
}

void WizardTest::SingleProgramSkipsReportType() {
  TInstallation inst;
  TBoxes boxes;
  RegisteredProgramList(*inst.Settings)->Restrict({1});
  TWizForm wiz(nullptr, Context(inst));
  QVERIFY(wiz.StartNew());
  Show(wiz);
  QCOMPARE(wiz.CurrentPage(), WizPage::kHowToEnter);
  QVERIFY(!wiz.BackButton()->isEnabled());
  wiz.BackBtnClick();
  QCOMPARE(wiz.CurrentPage(), WizPage::kHowToEnter);
  // Before the name page Cancel closes without asking.
  boxes.Seen.clear();
  wiz.CancelButton()->click();
  QVERIFY(boxes.Seen.isEmpty());
  QVERIFY(!wiz.isVisible());
  // No program left for the user: the wizard does not open (text 0).
  wizui::TWizContext none = Context(inst);
  none.MayCreate = [](int16_t) { return false; };
  none.AnyProgramAllowed = [] { return false; };
  TWizForm refused(nullptr, none);
  QVERIFY(!refused.StartNew());
  QVERIFY(boxes.Has("may not create records for any report program"));
}

void WizardTest::ClassificationOutOfRangeIsRefused() {
  TInstallation inst;
  TBoxes boxes;
  inst.Settings->Options().WriteInteger("REPORT_OPTIONS", "LASTSAMP_NO", 1);
  TWizForm wiz(nullptr, Context(inst));
  QVERIFY(wiz.StartNew());
  Show(wiz);
  QListWidget* list = wiz.Shared()->ProgramList();
  const QRect row = list->visualItemRect(list->currentItem());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());  // as Next
  QCOMPARE(wiz.CurrentPage(), WizPage::kHowToEnter);
  Key(Qt::Key_Return);
  Key(Qt::Key_Return);
  QCOMPARE(wiz.CurrentPage(), WizPage::kNameGender);
  Key(Qt::Key_Return);  // nothing typed: the first name is asked for
  QVERIFY(boxes.Has("Please enter the first name."));
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(wiz.Shared()->FirstName()));
  Type("Ann");
  Key(Qt::Key_Return);  // no gender
  QVERIFY(boxes.Has("Please choose the respondent's gender."));
  Accel(Qt::Key_M);
  wiz.Shared()->CompanyNo()->setText("40000");
  boxes.Seen.clear();
  wiz.NextButton()->click();
  QCOMPARE(wiz.CurrentPage(), WizPage::kNameGender);
  QVERIFY2(boxes.Has("from -32768 to 32767"), qPrintable(boxes.Seen.join("|")));
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(wiz.Shared()->CompanyNo()));
  wiz.Shared()->CompanyNo()->setText("-32768");
  wiz.NextButton()->click();
  QCOMPARE(wiz.CurrentPage(), WizPage::kORBRespGuide);
}

void WizardTest::NamePageAsksRoleAndEducation() {
  TInstallation inst;
  TBoxes boxes;
  // Path 7: the role.
  inst.Settings->Options().WriteInteger("REPORT_OPTIONS", "LASTSAMP_NO", 25);
  {
    TWizForm wiz(nullptr, Context(inst));
    QVERIFY(wiz.StartNew());
    Show(wiz);
    QCOMPARE(wiz.Shared()->SelectedProgram(), int16_t{25});
    Key(Qt::Key_Return);
    Key(Qt::Key_Return);
    Key(Qt::Key_Return);
    QCOMPARE(wiz.CurrentPage(), WizPage::kNameGender);
    Type("Ann");
    Accel(Qt::Key_M);
    Key(Qt::Key_Return);
    QVERIFY2(boxes.Has("Please choose the respondent's role."), qPrintable(boxes.Seen.join("|")));
    QCOMPARE(wiz.CurrentPage(), WizPage::kNameGender);
    Accel(Qt::Key_R);
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    QCOMPARE(wiz.CurrentPage(), WizPage::kORBRespGuide);
  }
  // Path 5: the questionnaires to include, then the education.
  inst.Settings->Options().WriteInteger("REPORT_OPTIONS", "LASTSAMP_NO", 11);
  {
    TWizForm wiz(nullptr, Context(inst));
    QVERIFY(wiz.StartNew());
    Show(wiz);
    QCOMPARE(wiz.Shared()->SelectedProgram(), int16_t{11});
    Key(Qt::Key_Return);
    QCOMPARE(wiz.CurrentPage(), WizPage::kSelectInsts);
    Accel(Qt::Key_W);  // the present environment is left out
    Key(Qt::Key_Return);
    QCOMPARE(wiz.CurrentPage(), WizPage::kEnvHowToEnter);
    Key(Qt::Key_Return);
    QCOMPARE(wiz.CurrentPage(), WizPage::kORBIntro);
    Key(Qt::Key_Return);
    QCOMPARE(wiz.CurrentPage(), WizPage::kNameGender);
    Type("Ann");
    Accel(Qt::Key_E);
    boxes.Seen.clear();
    Key(Qt::Key_Return);
    QVERIFY2(boxes.Has("Please tick at least one education level."),
             qPrintable(boxes.Seen.join("|")));
    Accel(Qt::Key_H);
    Accel(Qt::Key_U);
    Key(Qt::Key_Return);
    QCOMPARE(wiz.CurrentPage(), WizPage::kORBRespGuide);
    QCOMPARE(int(wiz.Block()->EducationCode), 13);
    QVERIFY(!wiz.Block()->HABPresentSelected);
    QVERIFY(wiz.Block()->HABIdealSelected);
  }
  // Path 4 about a job: no names and no gender, but the position.
  inst.Settings->Options().WriteInteger("REPORT_OPTIONS", "LASTSAMP_NO", 3);
  {
    TWizForm wiz(nullptr, Context(inst));
    QVERIFY(wiz.StartNew());
    Show(wiz);
    Key(Qt::Key_Return);
    QCOMPARE(wiz.CurrentPage(), WizPage::kHABReportTypes);
    wiz.FormOf(WizPage::kHABReportTypes)->findChild<QAbstractButton*>("JobRB")->click();
    Key(Qt::Key_Return);
    QCOMPARE(wiz.CurrentPage(), WizPage::kHABHowToEnter);
    Key(Qt::Key_Return);
    QCOMPARE(wiz.CurrentPage(), WizPage::kNameGender);
    QVERIFY(!wiz.Shared()->FirstName()->isEnabled());
    QVERIFY(!wiz.Shared()->NameGenderEnabled());
    boxes.Seen.clear();
    Key(Qt::Key_Return);
    QVERIFY2(boxes.Has("Please enter the position."), qPrintable(boxes.Seen.join("|")));
    Accel(Qt::Key_P);
    Type("Clerk");
    Key(Qt::Key_Return);
    QCOMPARE(wiz.CurrentPage(), WizPage::kHABInstructions);
    QCOMPARE(wiz.Block()->HABSubject, kHABSubjectJob);
  }
}

void WizardTest::AccountsRefuseThenCloseWhenNoProgramIsLeft() {
  TInstallation inst;
  TBoxes boxes;
  inst.Settings->Options().WriteInteger("REPORT_OPTIONS", "LASTSAMP_NO", 1);
  bool allowed = true;
  int spent = 0;
  wizui::TWizContext c = Context(inst);
  c.MayCreate = [&](int16_t progNo) { return allowed && progNo == 1; };
  c.AnyProgramAllowed = [&] { return allowed; };
  c.AfterInsert = [&](int16_t progNo, int32_t) {
    QCOMPARE(progNo, int16_t{1});
    ++spent;
    allowed = false;  // the last permission was spent
  };
  TWizForm wiz(nullptr, c);
  QVERIFY(wiz.StartNew());
  Show(wiz);
  QCOMPARE(wiz.Shared()->ProgramList()->count(), 1);  // only what the user may create
  QCOMPARE(wiz.CurrentPage(), WizPage::kHowToEnter);  // ... so page 1 is skipped
  Key(Qt::Key_Return);
  Key(Qt::Key_Return);
  TypeNamePage();
  Key(Qt::Key_Return);
  Key(Qt::Key_Return);
  Key(Qt::Key_Return);
  for (const auto& [most, least] : OrbPairs()) {
    Key(Qt::Key_0 + most);
    Key(Qt::Key_0 + least);
    if (wiz.FormOf(WizPage::kORBFrames)->CurrentItem() < 24) Key(Qt::Key_Return);
  }
  // Done from an earlier item: it jumps to the end and goes on like Next.
  QVERIFY(wiz.DoneButton()->isEnabled());
  wiz.BackBtnClick();
  wiz.BackBtnClick();
  QCOMPARE(wiz.FormOf(WizPage::kORBFrames)->CurrentItem(), 22);
  Accel(Qt::Key_D);
  QCOMPARE(wiz.CurrentPage(), WizPage::kPrintSave);
  wiz.BackBtnClick();  // back on the complete questionnaire: Done is there again
  QCOMPARE(wiz.CurrentPage(), WizPage::kORBFrames);
  QVERIFY(wiz.DoneButton()->isEnabled());
  Accel(Qt::Key_D);
  QCOMPARE(wiz.CurrentPage(), WizPage::kPrintSave);
  allowed = false;  // the right went away meanwhile: nothing is saved (text 1)
  Key(Qt::Key_Return);
  QVERIFY(boxes.Has("may not create records of this report program"));
  QCOMPARE(wiz.CurrentPage(), WizPage::kPrintSave);
  QVERIFY(!wiz.LastSavedPosition());
  allowed = true;
  Key(Qt::Key_Down);  // "Save and Print": without a print window it says so
  Key(Qt::Key_Return);
  QCOMPARE(spent, 1);
  QVERIFY(boxes.Has("not yet available in this version"));
  QVERIFY(inst.Settings->Options().SaveAndPrint());
  QVERIFY(!wiz.isVisible());  // no program left: the wizard closed
  TRecImage stored;
  QVERIFY(inst.DB->GetRecord(*wiz.LastSavedPosition(), stored));
  QVERIFY(stored.Creator() == kUser);
}

void WizardTest::LanguageButtonReloadsItems() {
  TInstallation inst;
  TBoxes boxes;
  // The dialog: the ORB items exist in two languages, the GM2 items in none.
  {
    configui::TLangDlg dialog(nullptr, inst.Settings->Languages(), "ORB", "GR");
    QVERIFY(dialog.InstrumentShown());
    QCOMPARE(dialog.InstrumentList()->count(), 2);
    QCOMPARE(dialog.InstrumentCode(), std::string("GR"));
    QCOMPARE(dialog.ProgramCode(), std::string("US"));
    configui::TLangDlg none(nullptr, inst.Settings->Languages(), "GM2", "US");  // no item files
    QVERIFY(!none.InstrumentShown());
    QCOMPARE(none.InstrumentCode(), std::string());
    configui::TLangDlg unknown(nullptr, inst.Settings->Languages(), "ORB", "XX");
    QCOMPARE(unknown.InstrumentList()->currentIndex(), 0);  // no preset: the first
  }
  inst.Settings->Options().WriteInteger("REPORT_OPTIONS", "LASTSAMP_NO", 1);
  TWizForm wiz(nullptr, Context(inst));
  std::string family;
  TWizForm::SetLanguageChooserForTesting([&](QWidget*, const std::string& f, const std::string&) {
    family = f;
    return std::string("GR");
  });
  QVERIFY(wiz.StartNew());
  Show(wiz);
  Key(Qt::Key_Return);
  Key(Qt::Key_Return);
  Key(Qt::Key_Return);
  Type("Ann");
  Accel(Qt::Key_E);  // a woman
  Key(Qt::Key_Return);
  Key(Qt::Key_Return);
  Key(Qt::Key_Return);
  QCOMPARE(wiz.CurrentPage(), WizPage::kORBFrames);
  auto shows = [&](const QString& word) {
    for (QLabel* l : wiz.FormOf(WizPage::kORBFrames)->findChildren<QLabel*>())
      if (l->isVisible() && l->text().contains(word)) return true;
    return false;
  };
  QVERIFY(shows("Gentle"));
  Accel(Qt::Key_G);  // Language...
  TWizForm::SetLanguageChooserForTesting({});
  QCOMPARE(family, std::string("ORB"));
  QVERIFY(shows("Sanft"));
  QCOMPARE(inst.Settings->Options().PrintLanguage(), 4);
  QCOMPARE(inst.Settings->ReportCode(), std::string("GR"));
}

void WizardTest::GermanTexts() {
  TInstallation inst;
  TBoxes boxes;
  inst.Settings->Languages().ImportLanguages("GR;GR;GR", false);
  inst.Settings->LoadMessages("GR");
  TWizForm wiz(nullptr, Context(inst));
  QVERIFY(wiz.StartNew());
  Show(wiz);
  QCOMPARE(wiz.windowTitle(), QString("Neuer Bericht"));
  QCOMPARE(wiz.CancelButton()->text(), QString("Abbre&chen"));
  Key(Qt::Key_Down);
  Key(Qt::Key_Return);
  QCOMPARE(wiz.CurrentPage(), WizPage::kHowToEnter);
  QCOMPARE(inst.Settings->Options().ReadInteger("REPORT_OPTIONS", "LASTSAMP_NO", 0), 25);
  QCOMPARE(wiz.NextButton()->text(), QString("&Weiter >"));
  QCOMPARE(wiz.findChild<QRadioButton*>("RespondRB")->text(), QString("Fragebogen &beantworten"));
  Key(Qt::Key_Return);
  Key(Qt::Key_Return);
  QCOMPARE(wiz.CurrentPage(), WizPage::kNameGender);
  QCOMPARE(wiz.findChild<QLabel*>("RoleLbl")->text(), QString("&Rolle:"));
  QCOMPARE(wiz.findChild<QComboBox*>("RoleCB")->itemText(1), QString("Junger Erwachsener"));
  Snap(wiz, "wizard-name-gr.png");
  configui::TLangDlg dialog(&wiz, inst.Settings->Languages(), "RHO", "GR");
  QCOMPARE(dialog.windowTitle(), QString("Sprachen"));
  QCOMPARE(dialog.findChild<QLabel*>("InstrumentLangLbl")->text(), QString("&Fragebogensprache:"));
  QCOMPARE(dialog.ProgramCode(), std::string("GR"));
  QCOMPARE(dialog.InstrumentCode(), std::string("GR"));
}

void WizardTest::AxioWarningsWalkForwardAndBack() {
  TInstallation inst;
  TBoxes boxes;
  inst.Settings->Options().WriteInteger("REPORT_OPTIONS", "LASTSAMP_NO", 724);
  TWizForm wiz(nullptr, Context(inst));
  QVERIFY(wiz.StartNew());
  Show(wiz);
  QCOMPARE(wiz.Shared()->SelectedProgram(), int16_t{724});
  Key(Qt::Key_Return);
  QCOMPARE(wiz.CurrentPage(), WizPage::kNameGender);  // always answered: no page 2
  Type("Ann");
  Accel(Qt::Key_E);
  Key(Qt::Key_Return);
  QCOMPARE(wiz.CurrentPage(), WizPage::kAxioInstructions);
  Key(Qt::Key_Return);
  QCOMPARE(wiz.CurrentPage(), WizPage::kAxioFrames);
  // Profiles 1 and 3 as the reference ranks them, 2 and 4 upside down.
  TScoreAxioInst& axio = *wiz.Block()->AXIO();
  for (int p = 1; p <= kAxioProfiles; ++p)
    for (int s = 1; s <= kAxioStatements; ++s) {
      const int ref = AxioKey::ReferenceRank(p, s);
      QVERIFY(axio.SetAnswer(p, s, p % 2 ? ref : kAxioStatements + 1 - ref));
    }
  QVERIFY(!axio.ProfileConsistent(2) && !axio.ProfileConsistent(4));
  QVERIFY(axio.ProfileConsistent(1) && axio.ProfileConsistent(3));
  auto* pages = static_cast<wizui::TAxioPages*>(wiz.FormOf(WizPage::kAxioWarning));
  for (int p = 1; p <= kAxioProfiles; ++p) wiz.NextBtnClick();
  QCOMPARE(wiz.CurrentPage(), WizPage::kAxioWarning);
  QCOMPARE(pages->WarningProfile(), 2);
  wiz.NextBtnClick();
  QCOMPARE(wiz.CurrentPage(), WizPage::kAxioWarning);
  QCOMPARE(pages->WarningProfile(), 4);
  wiz.BackBtnClick();
  QCOMPARE(pages->WarningProfile(), 2);
  wiz.BackBtnClick();
  QCOMPARE(wiz.CurrentPage(), WizPage::kAxioFrames);
  QCOMPARE(wiz.FormOf(WizPage::kAxioFrames)->CurrentItem(), kAxioProfiles);
  wiz.NextBtnClick();
  QCOMPARE(pages->WarningProfile(), 2);
  wiz.NextBtnClick();
  wiz.NextBtnClick();
  QCOMPARE(wiz.CurrentPage(), WizPage::kPrintSave);
  wiz.BackBtnClick();  // back from page 4: the last warning
  QCOMPARE(wiz.CurrentPage(), WizPage::kAxioWarning);
  QCOMPARE(pages->WarningProfile(), 4);
}

void WizardTest::EveryProgramWalksItsRouteAndSaves_data() {
  QTest::addColumn<int>("program");
  for (int p : {1, 25, 723, 511, 243, 69, 120, 3, 11, 73, 174, 724, 731})
    QTest::newRow(qPrintable(QString("program %1").arg(p))) << p;
}

// Every program of the demo catalogue, answered: the pages the wizard shows
// are the route's, every pages form takes its holder's answers, and the
// record is stored.
void WizardTest::EveryProgramWalksItsRouteAndSaves() {
  QFETCH(int, program);
  TInstallation inst;
  TBoxes boxes;
  inst.Settings->Options().WriteInteger("REPORT_OPTIONS", "LASTSAMP_NO", program);
  inst.Settings->Options().SetVerifyNameGender(false);
  TWizForm wiz(nullptr, Context(inst));
  QVERIFY(wiz.StartNew());
  Show(wiz);
  QCOMPARE(int(wiz.Shared()->SelectedProgram()), program);
  const int set = RegisteredProgramList(*inst.Settings)->InstrumentSetOf(int16_t(program));
  TWizRoute route;
  route.Path = InstrumentSetInfo(set)->EntryPath;
  route.HABPresent = route.HABIdeal = true;
  const std::vector<int> expected = PageSequence(route, WizPage::kReportType);
  auto forward = [&](int until) { WalkTo(wiz, boxes, until); };
  forward(WizPage::kPrintSave);
  QCOMPARE(wiz.CurrentPage(), WizPage::kPrintSave);
  // Back walks the same pages backwards to page 1 (frames pages item by item).
  std::vector<int> backwards{wiz.CurrentPage()};
  for (int guard = 0; guard < 500 && wiz.CurrentPage() != WizPage::kReportType; ++guard) {
    wiz.BackBtnClick();
    if (wiz.CurrentPage() != backwards.back()) backwards.push_back(wiz.CurrentPage());
  }
  std::vector<int> reversed(expected.rbegin() + 1, expected.rend());  // without page 5
  QCOMPARE(backwards, reversed);
  forward(WizPage::kDoMore);
  QCOMPARE(wiz.CurrentPage(), WizPage::kDoMore);
  const std::vector<int> shown = wiz.History().Pages();
  QCOMPARE(shown, expected);
  TRecImage stored;
  QVERIFY(inst.DB->GetRecord(*wiz.LastSavedPosition(), stored));
  QCOMPARE(int(stored.ProgNo()), program);
  QVERIFY(stored.TestStatus(kStatusResponded));
  TInstrumentBlock back(set);
  QVERIFY(back.Read(stored));
  for (TScoreBase* h : back.Holders())
    if (h != back.HABIdeal() || back.HABIdealSelected) QVERIFY(h->AllComplete());

  // Edit mode over the stored record: Next walks the frames pages of the
  // path's questionnaires, item by item, and stops after the last.
  TWizRoute editRoute = route;
  editRoute.HABPresent = back.HABPresentSelected;
  editRoute.HABIdeal = back.HABIdealSelected;
  std::vector<int> frames;
  for (int p = FirstFramesPage(editRoute); p != 0; p = EditNextFramesPage(p, editRoute))
    frames.push_back(p);
  TWizForm edit(nullptr, Context(inst));
  QVERIFY(edit.StartEdit(stored, *wiz.LastSavedPosition()));
  Show(edit);
  std::vector<int> visited{edit.CurrentPage()};
  for (int guard = 0; guard < 200; ++guard) {
    edit.NextBtnClick();
    if (edit.CurrentPage() != visited.back()) visited.push_back(edit.CurrentPage());
  }
  QCOMPARE(visited, frames);
  QVERIFY(!edit.DoneButton()->isEnabled());  // nothing was changed
  QVERIFY2(boxes.Seen.isEmpty(), qPrintable(boxes.Seen.join("|")));
}

// Edit mode over an ORB and RHO record: Next after the last ORB item goes on
// to the RHO frames, Next after the last RHO item does nothing, Back returns.
void WizardTest::EditGoesOnToTheNextQuestionnaire() {
  TInstallation inst;
  TBoxes boxes;
  TInstrumentBlock block(6);
  for (int item = 1; item <= block.ORB()->ItemCount(); ++item) {
    block.ORB()->SetAnswer(item, 1, 1);
    block.ORB()->SetAnswer(item, 2, 2);
  }
  for (int item = 1; item <= block.RHO()->ItemCount(); ++item)
    for (int p = 1; p <= block.RHO()->PositionCount(); ++p) block.RHO()->SetAnswer(item, p, p);
  TWizRespondent who;
  who.FirstName = "Eve";
  std::optional<TRecImage> image = ComposeNewRecord(69, block, true, who, {}, std::nullopt);
  QVERIFY(image);
  int32_t position = 0;
  QVERIFY(inst.DB->InsertImage(position, *image));
  TWizForm wiz(nullptr, Context(inst));
  QVERIFY(wiz.StartEdit(*image, position));
  Show(wiz);
  QCOMPARE(wiz.CurrentPage(), WizPage::kORBFrames);
  for (int i = 0; i < 24; ++i) Key(Qt::Key_Return);
  QCOMPARE(wiz.CurrentPage(), WizPage::kRHOFrames);
  QCOMPARE(wiz.FormOf(WizPage::kRHOFrames)->CurrentItem(), 1);
  for (int i = 0; i < 20; ++i) Key(Qt::Key_Return);
  QCOMPARE(wiz.CurrentPage(), WizPage::kRHOFrames);  // the last questionnaire: nothing
  QCOMPARE(wiz.FormOf(WizPage::kRHOFrames)->CurrentItem(), 12);
  for (int i = 0; i < 12; ++i) wiz.BackBtnClick();
  QCOMPARE(wiz.CurrentPage(), WizPage::kORBFrames);
  QCOMPARE(wiz.FormOf(WizPage::kORBFrames)->CurrentItem(), 24);
  QVERIFY(!wiz.DoneButton()->isEnabled());  // nothing changed yet
  QVERIFY(boxes.Seen.isEmpty());
}

// The Languages dialog offered a program and a wizard language and threw
// both choices away, and showed a wizard language the wizard did not speak;
// after the screen was switched to German the questionnaire still opened in
// English. The dialog now offers only the questionnaire language, starting
// from the one shown, shows the screen language as it is with a note where
// to change it, and the questionnaire opens in the screen language.
void WizardTest::LanguagesDialogOffersOnlyWhatItAppliesAndQuestionnaireFollowsTheScreen() {
  TInstallation inst;
  TBoxes boxes;
  inst.Settings->Languages().ImportLanguages("GR;GR;US", false);
  inst.Settings->LoadMessages("GR");
  QCOMPARE(inst.Settings->ReportCode(), std::string("US"));
  {
    configui::TLangDlg dialog(nullptr, inst.Settings->Languages(), "ORB", "GR",
                              inst.Settings->Loc());
    QVERIFY(!dialog.findChild<QComboBox*>("WizardLangCB"));
    QVERIFY(!dialog.findChild<QComboBox*>("ProgramLangCB"));
    QCOMPARE(dialog.findChildren<QComboBox*>().size(), qsizetype(1));  // the questionnaire's
    QCOMPARE(dialog.findChild<QLabel*>("ProgramLangValueLbl")->text(), QString("Deutsch"));
    QVERIFY(dialog.findChild<QLabel*>("ScreenLangNoteLbl")->text().contains("Hauptfensters"));
    QVERIFY(dialog.findChild<QLabel*>("PrintLangNoteLbl")->text().contains("gedruckten"));
    QCOMPARE(dialog.InstrumentCode(), std::string("GR"));
    QCOMPARE(dialog.ProgramCode(), std::string("GR"));
  }
  inst.Settings->Options().WriteInteger("REPORT_OPTIONS", "LASTSAMP_NO", 1);
  TWizForm wiz(nullptr, Context(inst));
  std::string family, shown;
  TWizForm::SetLanguageChooserForTesting(
      [&](QWidget*, const std::string& f, const std::string& current) {
        family = f;
        shown = current;
        return std::string();  // cancelled
      });
  QVERIFY(wiz.StartNew());
  Show(wiz);
  WalkTo(wiz, boxes, WizPage::kORBFrames);
  auto shows = [&](const QString& word) {
    for (QLabel* l : wiz.FormOf(WizPage::kORBFrames)->findChildren<QLabel*>())
      if (l->isVisible() && l->text().contains(word)) return true;
    return false;
  };
  QVERIFY(shows("Sanft"));  // German items, the screen's language
  wiz.LanguageBtnClick();
  TWizForm::SetLanguageChooserForTesting({});
  QCOMPARE(family, std::string("ORB"));
  QCOMPARE(shown, std::string("GR"));
  QVERIFY(shows("Sanft"));
  QCOMPARE(inst.Settings->ReportCode(), std::string("US"));  // nothing chosen: unchanged
}

namespace {

// The accelerator letter of a caption ("Lan&guage..." -> 'g'), or 0. A sign
// (the underscore of a placeholder) is no accelerator anyone finds.
QChar AcceleratorOf(const QString& caption) {
  const QChar key = testsupport::Accelerator(caption);
  return key.isLetterOrNumber() ? key : QChar();
}

// Every control of `window` on show and its accelerator: buttons with a
// caption (disabled ones too: Done and Language come on while the page
// stays) and the labels that name a box. Each control must have one, and no
// two the same; the faults are returned as text. Stricter than the shared
// dialog check for the wizard's own buttons; the boxes of the questionnaire
// pages have no labels, as the page's keys move between them.
QStringList AcceleratorFaults(QWidget& window) {
  QStringList faults;
  QMap<QChar, QString> owners;
  auto take = [&](QWidget* control, const QString& caption) {
    const QString who = control->objectName() + " \"" + caption + "\"";
    const QChar key = AcceleratorOf(caption);
    if (key.isNull()) {
      faults << "no accelerator: " + who;
    } else if (owners.contains(key)) {
      faults << QString("Alt+%1 twice: %2 and %3").arg(key).arg(owners[key], who);
    } else {
      owners[key] = who;
    }
  };
  for (QWidget* w : window.findChildren<QWidget*>()) {
    if (!w->isVisibleTo(&window)) continue;
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      if (!button->text().isEmpty()) take(button, button->text());
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
      if (label->buddy() && label->buddy()->isVisibleTo(&window)) take(label, label->text());
    }
  }
  return faults;
}

}  // namespace

void WizardTest::EveryPageHasOneAcceleratorPerControl_data() {
  QTest::addColumn<QString>("language");
  QTest::addColumn<int>("program");
  for (const char* language : {"US", "GR"})
    for (int p : {1, 25, 723, 511, 243, 69, 120, 3, 11, 73, 174, 724, 731})
      QTest::newRow(qPrintable(QString("%1 program %2").arg(language).arg(p)))
          << QString(language) << p;
}

// German page 18 gave Alt+S to both kinds and the language button, and the
// sales categories Alt+B to two lists; the English page 18 had the
// underscore as an accelerator. Every page of every program, with the
// wizard's own buttons, and the Languages dialog, in English and German:
// every control has an accelerator and no two share one.
void WizardTest::EveryPageHasOneAcceleratorPerControl() {
  QFETCH(QString, language);
  QFETCH(int, program);
  TInstallation inst;
  TBoxes boxes;
  const std::string code = language.toStdString();
  inst.Settings->Languages().ImportLanguages(code + ";" + code + ";" + code, false);
  inst.Settings->LoadMessages(code);
  inst.Settings->Options().WriteInteger("REPORT_OPTIONS", "LASTSAMP_NO", program);
  inst.Settings->Options().SetVerifyNameGender(false);
  TWizForm wiz(nullptr, Context(inst));
  QVERIFY(wiz.StartNew());
  Show(wiz);
  QStringList faults;
  std::set<int> seen;
  auto check = [&](TWizForm& w) {
    if (!seen.insert(w.CurrentPage()).second) return;
    for (const QString& fault : AcceleratorFaults(w))
      faults << QString("page %1: %2").arg(w.CurrentPage()).arg(fault);
  };
  WalkTo(wiz, boxes, WizPage::kPrintSave, check);
  wiz.NextBtnClick();
  QCOMPARE(wiz.CurrentPage(), WizPage::kDoMore);
  check(wiz);
  // The Languages dialog, with and without the questionnaire list.
  for (const char* family : {"ORB", "GM2"}) {
    configui::TLangDlg dialog(&wiz, inst.Settings->Languages(), family, code, inst.Settings->Loc());
    for (const QString& fault : AcceleratorFaults(dialog))
      faults << QString("Languages dialog (%1): %2").arg(family).arg(fault);
    faults << testsupport::DialogAcceleratorFaults(&dialog,
                                                   QString("Languages dialog (%1)").arg(family));
  }
  QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
}

// The question before the answers entered are thrown away had "Yes" as its
// default, so Escape and a reflex Enter lost a whole questionnaire. It is
// asked with "No" as the default; No keeps the wizard on its page.
void WizardTest::CancelQuestionDefaultsToKeepingTheAnswers() {
  TInstallation inst;
  TBoxes boxes;
  inst.Settings->Options().WriteInteger("REPORT_OPTIONS", "LASTSAMP_NO", 1);
  TWizForm wiz(nullptr, Context(inst));
  QVERIFY(wiz.StartNew());
  Show(wiz);
  ToNamePage(wiz);
  Type("Ann");
  Accel(Qt::Key_E);
  Key(Qt::Key_Return);
  QCOMPARE(wiz.CurrentPage(), WizPage::kORBRespGuide);
  boxes.Seen.clear();
  boxes.Kinds.clear();
  boxes.Answer = QMessageBox::No;
  Key(Qt::Key_Escape);
  QCOMPARE(boxes.Seen.size(), qsizetype(1));
  QVERIFY(boxes.Has("cancel this report"));
  QVERIFY(boxes.Kinds.at(0) == configui::TBoxKind::YesNoDefaultNo);
  QVERIFY(wiz.isVisible());
  QCOMPARE(wiz.CurrentPage(), WizPage::kORBRespGuide);
  boxes.Answer = QMessageBox::Yes;
  wiz.CancelButton()->click();
  QVERIFY(boxes.Kinds.at(1) == configui::TBoxKind::YesNoDefaultNo);
  QVERIFY(!wiz.isVisible());
}

// With a damaged sales-situation key the wizard let the questionnaire be
// answered and saved a record whose results were all 0. Choosing such a
// program now names the key file and its problems and goes no further.
void WizardTest::DamagedSalesKeyIsNamedAndNothingIsEntered() {
  TInstallation inst([](const std::string& home) {
    const std::filesystem::path key = std::filesystem::path(home) / "System" / "TEKKEY.DAT";
    QVERIFY(std::filesystem::file_size(key) > 256);
    std::filesystem::resize_file(key, 256);  // the repro: the first 256 bytes
  });
  TBoxes boxes;
  inst.Settings->Options().WriteInteger("REPORT_OPTIONS", "LASTSAMP_NO", 73);
  TWizForm wiz(nullptr, Context(inst));
  QVERIFY(wiz.StartNew());
  Show(wiz);
  QCOMPARE(int(wiz.Shared()->SelectedProgram()), 73);
  Key(Qt::Key_Return);
  QCOMPARE(wiz.CurrentPage(), WizPage::kReportType);
  QCOMPARE(boxes.Seen.size(), qsizetype(1));
  const QString said = boxes.Seen[0];
  QVERIFY2(said.contains("System/TEKKEY.DAT"), qPrintable(said));
  QVERIFY2(said.contains("program 73 is damaged ("), qPrintable(said));
  QVERIFY2(said.contains("cannot be entered"), qPrintable(said));
  QVERIFY(boxes.Kinds[0] == configui::TBoxKind::Error);
  QVERIFY(wiz.Block() == nullptr);
  // Another program is still entered as usual.
  wiz.Shared()->ProgramList()->setCurrentRow(0);
  const int16_t other = wiz.Shared()->SelectedProgram();
  QVERIFY(other != 73);
  Key(Qt::Key_Return);
  QVERIFY(wiz.CurrentPage() != WizPage::kReportType);
  QVERIFY(!wiz.LastSavedPosition());
}

void WizardTest::EveryPageFitsALaptopScreen_data() {
  EveryProgramWalksItsRouteAndSaves_data();
}

// The wizard used to grow with its longest page (the selling attitude's
// frames page: 1285 px) and never shrink, leaving Back, Next and Cancel off
// a 768 px screen. On a 1366x768 screen every page of every program keeps the
// window and all its buttons on the screen, and after the long frames page
// the window is as small again as on a short page.
void WizardTest::EveryPageFitsALaptopScreen() {
  QFETCH(int, program);
  TInstallation inst;
  TBoxes boxes;
  inst.Settings->Options().WriteInteger("REPORT_OPTIONS", "LASTSAMP_NO", program);
  inst.Settings->Options().SetVerifyNameGender(false);
  TWizForm wiz(nullptr, Context(inst));
  QVERIFY(wiz.StartNew());
  Show(wiz);
  const QRect avail = wiz.screen()->availableGeometry();
  QCOMPARE(avail.size(), QSize(1366, 768));
  const int shortHeight = wiz.height();
  int tallest = 0;
  std::vector<int> pages;
  auto onScreen = [&](TWizForm& w) {
    QApplication::processEvents();
    pages.push_back(w.CurrentPage());
    const QString where = QString("page %1").arg(w.CurrentPage());
    QVERIFY2(avail.contains(w.frameGeometry()), qPrintable(where));
    for (const char* name : {"BackBtn", "NextBtn", "DoneBtn", "CancelBtn", "LanguageBtn"}) {
      auto* b = w.findChild<QPushButton*>(name);
      QVERIFY2(b->isVisible(), name);
      const QRect r(b->mapToGlobal(QPoint(0, 0)), b->size());
      QVERIFY2(avail.contains(r), qPrintable(where + " " + name));
    }
    // The page is never cut off at the side (it scrolls only up and down).
    auto* scroll = w.findChild<QScrollArea*>("WizScroll");
    QVERIFY2(scroll->viewport()->width() >= scroll->widget()->minimumSizeHint().width(),
             qPrintable(where));
    if (w.CurrentPage() == WizPage::kAxioFrames && w.height() > tallest)
      Snap(w, "wizard-axio-frames-1366x768.png");
    tallest = std::max(tallest, w.height());
    if (w.CurrentPage() == WizPage::kPrintSave) QCOMPARE(w.height(), shortHeight);
  };
  WalkTo(wiz, boxes, WizPage::kPrintSave, onScreen);
  QCOMPARE(wiz.CurrentPage(), WizPage::kPrintSave);
  if (program == 724) {
    QVERIFY(std::find(pages.begin(), pages.end(), WizPage::kAxioFrames) != pages.end());
    QVERIFY2(tallest > shortHeight, "the long frames page is given more room");
  }
}

// The tests run on a laptop-sized screen: 1366x768 (the offscreen platform's
// own default is smaller than any screen the program is used on).
int main(int argc, char** argv) {
  QTemporaryDir dir;
  const QString config = dir.filePath("screen.json");
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly)) return 2;
  file.write(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1366,
                 "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
  file.close();
  if (qEnvironmentVariable("QT_QPA_PLATFORM", "offscreen").startsWith("offscreen"))
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
  QApplication app(argc, argv);
  app.setAttribute(Qt::AA_Use96Dpi, true);
  WizardTest test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}
#include "WizardTest.moc"
