// The window program on the offscreen platform: the visibility table, the
// start-up of the main window over the demo installation, a language switch
// relabelling the menu, start-up failures, and two real processes for the
// single-instance rule.

#include <sys/stat.h>
#include <unistd.h>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#include <deque>
#include <functional>

#include "app/ControlDM.h"
#include "app/MainMenu.h"
#include "app/Visibility.h"
#include "config/Startup.h"
#include "config/ui/UiText.h"
#include "interchange/ui/BkupRestFm.h"
#include "records/Progs.h"
#include "records/WizFlow.h"
#include "records/ui/WizShare.h"
#include "records/ui/Wizard.h"
#include "security/UserU.h"
#include "security/Usrmgr.h"
#include "security/ui/LoginMod.h"
#include "security/ui/UsrmgrForm.h"
#include "store/DiskSame.h"
#include "store/InstallDB.h"
#include "store/Semaphor.h"
#include "store/TagsDB.h"
#include "store/TagsU.h"
#include "store/VtaDB.h"
#include "store/ui/TagEdit.h"
#include "store/ui/TagsForm.h"
#include "support/AcceleratorCheck.h"

using app::ComputeVisibility;
using app::TVisibilityInput;

namespace {

// Answers the windows as a person would: message boxes (through the shared
// seam, or a QMessageBox that opens) are recorded in Seen and closed; other
// modal windows get the next step queued for their objectName, and a window
// nobody expected is recorded as "unexpected:<name>" and closed.
class TAutoClose {
 public:
  QStringList Seen;
  std::deque<std::pair<QString, std::function<void(QDialog*)>>> Steps;
  TAutoClose() {
    configui::SetMessageBoxForTesting(
        [this](QWidget*, configui::TBoxKind kind, const QString& text) {
          Seen << text;
          return kind == configui::TBoxKind::YesNo || kind == configui::TBoxKind::YesNoCancel
                     ? int(QMessageBox::Yes)
                     : int(QMessageBox::Ok);
        });
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) return;
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        Seen << box->text();
        modal->close();
        return;
      }
      auto* dialog = qobject_cast<QDialog*>(modal);
      if (dialog && dialog == working_) return;  // a step is typing into it
      if (dialog && !Steps.empty() && Steps.front().first == modal->objectName()) {
        auto step = Steps.front().second;
        Steps.pop_front();
        Seen << modal->objectName();
        working_ = dialog;
        step(dialog);
        working_ = nullptr;
        return;
      }
      Seen << "unexpected:" + modal->objectName();
      if (dialog)
        dialog->reject();
      else
        modal->close();
    });
    timer_.start(20);
  }
  ~TAutoClose() { configui::SetMessageBoxForTesting({}); }
  void Then(const QString& window, std::function<void(QDialog*)> step) {
    Steps.emplace_back(window, std::move(step));
  }
  QString All() const { return Seen.join("|"); }

 private:
  QDialog* working_ = nullptr;

 public:
 private:
  QTimer timer_;
};

// Fills the login box and presses OK.
std::function<void(QDialog*)> LoginAs(const QString& name, const QString& password) {
  return [name, password](QDialog* d) {
    auto* form = qobject_cast<securityui::TLoginForm*>(d);
    QVERIFY(form);
    form->NameEdit()->setText(name);
    form->PasswordEdit()->setText(password);
    form->accept();
  };
}
void Cancel(QDialog* d) {
  d->reject();
}

bool CopyTree(const QString& from, const QString& to) {
  return QProcess::execute("cp", {"-R", from + "/.", to}) == 0;
}

// A copy of the demo installation that the program under test uses
// (VANTORA_HOME) for as long as the object lives, also when a check fails
// half-way, so no later test starts on a removed folder.
class TDemoHome {
 public:
  TDemoHome() : copied_(CopyTree(VTA_DEMO_HOME, dir_.path())) {
    qputenv("VANTORA_HOME", dir_.path().toUtf8());
  }
  ~TDemoHome() { qunsetenv("VANTORA_HOME"); }
  TDemoHome(const TDemoHome&) = delete;
  TDemoHome& operator=(const TDemoHome&) = delete;
  bool Copied() const { return copied_; }
  QString path() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
  bool copied_;
};

// The main window with `menu` open, as one picture, written to
// $VTA_SCREENSHOT_DIR (or the temporary folder) as `name`.
void Snap(QMainWindow& w, QMenu* menu, const QString& name) {
  w.resize(900, 560);
  QApplication::processEvents();
  QAction* title = menu->menuAction();
  const QRect at = w.menuBar()->actionGeometry(title);
  menu->popup(w.menuBar()->mapToGlobal(at.bottomLeft()));
  QApplication::processEvents();
  QPixmap picture = w.grab();
  QPainter painter(&picture);
  painter.drawPixmap(w.mapFromGlobal(menu->pos()), menu->grab());
  painter.end();
  menu->hide();
  const QString dir = qEnvironmentVariable("VTA_SCREENSHOT_DIR", QDir::tempPath());
  QVERIFY(picture.save(QDir(dir).filePath(name)));
}

QStringList MenuTitles(QMainWindow& w) {
  QStringList titles;
  for (QAction* a : w.menuBar()->actions())
    if (a->isVisible()) titles << a->text();
  return titles;
}

// Writes the installation's SECDATA.DAT with vantora-cli from its readable
// source, as the demo build does.
bool WriteSecData(const QString& home, const QString& source) {
  QTemporaryDir dir;
  const QString text = dir.filePath("SECDATA.txt");
  QFile file(text);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(source.toUtf8());
  file.close();
  return QProcess::execute(VTA_CLI, {"security", "secdata", text, home + "/System/SECDATA.DAT"}) ==
         0;
}

// Adds a user to the installation named by $VANTORA_HOME through the user
// manager's own routine (record, folder, options file).
void AddUser(const std::string& name, const std::string& password, uint32_t rights,
             const UserU::TPermissionTable& permissions = {}) {
  TStartupHooks hooks;
  hooks.LoadPrograms = &LoadProgramList;
  TSettings settings(TConfigSource::FromProcess(0, nullptr), hooks);
  settings.LoadMessages();
  store::TVtaDB db(settings.Config().Resolve(settings.Config().FilePath(1)),
                   settings.Options().DbCodePage(), store::InstallationDatabaseOptions(settings));
  QVERIFY(db.IsOpen());
  UserU::TSecurityEnv env;
  env.Settings = &settings;
  env.DB = &db;
  UserU::SecurityObject security(std::move(env));
  TRecImage user = UserU::NewUserRecord(nullptr);
  UserU::SetLoginName(user, name);
  UserU::SetPassword(user, password);
  UserU::SetRights(user, rights | UserU::kBitMayLogin);
  UserU::SetPermissions(user, permissions);
  Usrmgr::CreateUser(security, user);
}

// Starts the main window on $VANTORA_HOME and waits for its start-up (about
// box, first login) to finish.
bool StartForm(app::TMainForm& form) {
  form.FormCreate();
  bool done = false;
  QObject::connect(&form, &app::TMainForm::startupDone, [&] { done = true; });
  form.show();
  return QTest::qWaitFor([&] { return done || form.StartupFailed(); }, 20000) &&
         !form.StartupFailed();
}

QStringList Visible(app::TControlData& cd, std::initializer_list<const char*> names) {
  QStringList shown;
  for (const char* name : names)
    if (cd.Act(name)->isVisible()) shown << name;
  return shown;
}

}  // namespace

class ShellTest : public QObject {
  Q_OBJECT
 private slots:
  void VisibilityTable_data();
  void VisibilityTable();
  void StartsAndSwitchesLanguage();
  void EveryCommandAndControlHasItsOwnAccelerator();
  void GermanQuestionsAnswerJaOrNein();
  void HelpShowsTheGuideWithoutABrowser();
  void UserAccountsSayWhoCanLogIn();
  void MissingSystemFolderFailsWithStepMessage();
  void DatabaseHeldExclusivelyFailsAndLeavesNoLock();
  void UnusableDatabaseFailsWithStepMessage();
  void DamagedSecurityDataStopsTheStart();
  void DamagedIndexIsRebuiltAtStartUp();
  void ReindexWaitsForOtherStations();
  void ReindexCountsShownWhateverTheTextsPlaceholders();
  void ReindexNeverLetsGoOfTheStationsHold();
  void SecondStartEndsAndCallsFirstForward();
  void LeftoverInstanceLockDoesNotStopTheStart();
  void LoginUnderUserAccounts();
  void NewReportAsksForTheDataEntryPassword();
  void TagsAskForTheTagsPassword();
  void StopSignalClosesInOrder();
  void MarkersOfDeadProgramsGoAtTheNextStart();
  void NewReportEntersARespondentEndToEnd();
  void NewReportUnderAccountsSpendsTheUsersCount();
  void ExportAndImportOpenTheirWizards();
  void BackupThenRestoreBringsBackADeletedRecord();
};

// The kinds of lock the kernel lists in /proc/locks on `path` (READ, WRITE).
QStringList KernelLocksOn(const QString& path) {
  struct stat st {};
  if (::stat(path.toLocal8Bit().constData(), &st) != 0) return {};
  QFile locks("/proc/locks");
  if (!locks.open(QIODevice::ReadOnly)) return {"unreadable"};
  QStringList kinds;
  const QString inode = ":" + QString::number(st.st_ino);
  for (const QByteArray& line : locks.readAll().split('\n')) {
    const QStringList f = QString::fromLatin1(line).simplified().split(' ');
    // "1: OFDLCK ADVISORY READ -1 08:01:1234 0 EOF"
    if (f.size() >= 6 && f[5].endsWith(inode)) kinds << f[3];
  }
  return kinds;
}

// The data-medium markers in `folder`.
QStringList Markers(const QString& folder) {
  return QDir(folder).entryList({"D*.DSK"}, QDir::Files | QDir::System);
}

void ShellTest::VisibilityTable_data() {
  QTest::addColumn<int>("level");
  QTest::addColumn<bool>("loggedIn");
  QTest::addColumn<uint>("rights");  // bit n = right n
  QTest::addColumn<bool>("wdx");
  QTest::addColumn<bool>("allowWdx");
  // expected: ViewPrint NewReport ReIndex Backup Restore WDX(3) SecurityLevel
  // LoginMode Tags ReportDlg Security Options Utilities Login Logout-enabled
  QTest::addColumn<QString>("expected");
  QTest::addColumn<int>("caption");
  const uint all = 0xFFFFFFFEu;
  QTest::newRow("off, all rights") << 0 << false << all << false << true << "VNRBSWLTDxOU-" << 13;
  QTest::newRow("off, no WDX") << 0 << false << all << false << false << "VNRBS-LTDxOU-" << 13;
  QTest::newRow("off, online edition")
      << 0 << false << all << true << true << "V-RBSW-TDxOU-" << 13;
  QTest::newRow("passwords") << 1 << false << all << false << true << "VNRBSWLTDXOU-" << 13;
  QTest::newRow("accounts, nobody") << 2 << false << 0u << false << true << "----------x--Ll" << 13;
  QTest::newRow("accounts, viewer")
      << 2 << true << (1u << 3) << false << true << "V-RB------x-ULL" << 13;
  QTest::newRow("accounts, admin") << 2 << true << all << false << true << "VNRBSWSLTDXOULL" << 14;
  QTest::newRow("accounts, admin, no WDX")
      << 2 << true << all << false << false << "VNRBS-SLTDXOULL" << 14;
  QTest::newRow("accounts, own password only")
      << 2 << true << (1u << 14) << false << true << "----------XO-LL" << 13;
}

void ShellTest::VisibilityTable() {
  QFETCH(int, level);
  QFETCH(bool, loggedIn);
  QFETCH(uint, rights);
  QFETCH(bool, wdx);
  QFETCH(bool, allowWdx);
  QFETCH(QString, expected);
  QFETCH(int, caption);
  TVisibilityInput in;
  in.Level = level;
  in.LoggedIn = loggedIn;
  in.HasRight = [rights](int n) { return (rights >> n) & 1u; };
  in.WdxEdition = wdx;
  in.AllowWdx = allowWdx;
  in.OptImport = false;
  in.OptExport = false;
  const app::TVisibility v = ComputeVisibility(in);
  QCOMPARE(v.ImportWDX, v.HotSync);
  QCOMPARE(v.ImportWDX, v.Connection);
  QCOMPARE(v.UpdateDist, v.Tags);
  QVERIFY(!v.InteractiveOpt);
  QString got;
  got += v.ViewPrint ? 'V' : '-';
  got += v.NewReport ? 'N' : '-';
  got += v.ReIndex ? 'R' : '-';
  got += v.Backup ? 'B' : '-';
  got += v.Restore ? 'S' : '-';
  got += v.ImportWDX ? 'W' : '-';
  if (level == 2) got += v.SecurityLevel ? 'S' : '-';
  got += v.LoginMode ? 'L' : '-';
  got += v.Tags ? 'T' : '-';
  got += v.ReportDlg ? 'D' : '-';
  got += v.Security ? 'X' : 'x';
  got += v.OptionsMenu ? 'O' : '-';
  got += v.UtilitiesMenu ? 'U' : '-';
  if (level == 2)
    got += QString(v.Login ? "L" : "-") + (v.LogoutEnabled ? "L" : "l");
  else
    got += v.Login ? 'L' : '-';
  QCOMPARE(got, expected);
  QCOMPARE(v.SecurityCaption, caption);
  if (level == 0) QVERIFY(!v.Security);
}

void ShellTest::StartsAndSwitchesLanguage() {
  TDemoHome home;
  QVERIFY(home.Copied());
  TAutoClose closer;
  {
    app::TMainForm form;
    form.FormCreate();
    bool done = false;
    QObject::connect(&form, &app::TMainForm::startupDone, [&] { done = true; });
    form.show();
    QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
    QVERIFY(!form.StartupFailed());
    QTRY_VERIFY(!form.Curtain()->isVisible());
    const QStringList us = MenuTitles(form);
    QVERIFY2(us.contains("&File") && us.contains("&Help") && us.contains("&Language"),
             qPrintable(us.join(",")));
    app::TControlData& cd = form.ControlData();
    QVERIFY(!DiskSame::MarkerFile().empty());           // the data-medium check runs
    if (QPrinterInfo::availablePrinters().isEmpty()) {  // says so instead of failing
      closer.Seen.clear();
      cd.Act("PrinterSetupAct")->trigger();
      QVERIFY2(closer.Seen.join("|").contains("No printer is installed"),
               qPrintable(closer.Seen.join("|")));
    }
    closer.Seen.clear();
    cd.Act("HotSyncAct")->trigger();  // its work has not landed: the honest interim
    QVERIFY2(closer.Seen.join("|").contains("not yet available in this version"),
             qPrintable(closer.Seen.join("|")));
    // Options > Report: the print dialog holding only the settings.
    closer.Seen.clear();
    bool settingsOnly = false;
    closer.Steps.push_back({"PrintDialogForm", [&](QDialog* dialog) {
                              auto* view = dialog->findChild<QPushButton*>("ViewBtn");
                              settingsOnly = view != nullptr && view->isHidden();
                              dialog->reject();
                            }});
    cd.Act("ReportDlgAct")->trigger();
    QVERIFY2(closer.Seen.join("|") == "PrintDialogForm", qPrintable(closer.Seen.join("|")));
    QVERIFY(settingsOnly);
    Snap(form, cd.Menu("FileAct"), "vantora-main-us.png");
    // The online-service commands follow GLOBAL/ALLOWWDX at every refresh.
    TOptions& options = cd.Settings()->Options();
    QVERIFY(cd.Act("HotSyncAct")->isVisible() == options.AllowWdx());
    options.WriteBool("GLOBAL", "ALLOWWDX", false);
    cd.RefreshVisibility();
    for (const char* wdx : {"ImportWDXAct", "HotSyncAct", "ConnectionAct"})
      QVERIFY2(!cd.Act(wdx)->isVisible(), wdx);
    options.WriteBool("GLOBAL", "ALLOWWDX", true);
    cd.RefreshVisibility();
    QVERIFY(cd.Act("HotSyncAct")->isVisible());  // no security: right 2 is not asked
    QMenu* language = cd.Menu("LanguageAct");
    QAction* german = nullptr;
    for (QAction* a : language->actions())
      if (a->data().toString() == "GR") german = a;
    QVERIFY(german);
    german->trigger();
    const QStringList gr = MenuTitles(form);
    QVERIFY2(gr.contains("&Datei") && gr.contains("&Hilfe"), qPrintable(gr.join(",")));
    QCOMPARE(cd.Act("ExitAct")->text(), QString("&Beenden"));
    QCOMPARE(cd.Settings()->ScreenCode(), std::string("GR"));
    QCOMPARE(RegisteredProgramList(*cd.Settings())->Language(),
             cd.Settings()->Options().ScreenLanguage());
    Snap(form, cd.Menu("UtilitiesAct"), "vantora-main-gr.png");
    form.close();
    cd.ControlDataDestroy();
  }
}

// Switches the screen language through the Language menu.
void SwitchTo(app::TControlData& cd, const QString& code) {
  for (QAction* a : cd.Menu("LanguageAct")->actions())
    if (a->data().toString() == code) a->trigger();
  QCOMPARE(QString::fromStdString(cd.Settings()->ScreenCode()), code);
}

// Every menu command and every control of the shell's, security and tag
// windows can be reached with Alt and a letter of its own, in English and
// in German.
void ShellTest::EveryCommandAndControlHasItsOwnAccelerator() {
  TDemoHome home;
  QVERIFY(home.Copied());
  TAutoClose closer;
  app::TMainForm form;
  QVERIFY(StartForm(form));
  app::TControlData& cd = form.ControlData();
  TSettings& s = *cd.Settings();
  TVtaTagDatabase tags(*cd.DB());
  TOptionsTagSettings tagSettings(s.Options(), &s.WorkingOptions());
  TTagInformation info;
  QStringList faults;
  for (const QString language : {"US", "GR"}) {
    SwitchTo(cd, language);
    faults << testsupport::MenuBarAcceleratorFaults(form.menuBar(), language);
    {
      securityui::TLoginForm login(s);
      securityui::TPasswordForm prompt(s, 1);
      securityui::TNewPasswordForm fresh(s, 20);
      securityui::TLevelForm level(s, 1, "Security Level");
      securityui::TPasswordsForm which(s);
      securityui::TTagsPasswordForm tagsPassword(s);
      securityui::TUserManagerForm manager(*cd.Security());
      securityui::TUserEditForm user(s, UserU::NewUserRecord(nullptr), {}, true);
      securityui::TGroupEditForm group(s, UserU::NewGroupRecord());
      for (QWidget* w : std::initializer_list<QWidget*>{&login, &prompt, &fresh, &level, &which,
                                                        &tagsPassword, &manager, &user, &group})
        faults << testsupport::DialogAcceleratorFaults(w, language + " " + w->objectName());
    }
    TTag current;
    current.ID = {5, 5};
    for (auto mode :
         {storeui::TEditTagForm::TMode::Create, storeui::TEditTagForm::TMode::Edit,
          storeui::TEditTagForm::TMode::View, storeui::TEditTagForm::TMode::Distributor}) {
      TRecImage image = NewTagImage();
      storeui::TEditTagForm editor(nullptr, image, mode, s.Loc(), &s.Languages(), &current);
      faults << testsupport::DialogAcceleratorFaults(&editor,
                                                     language + " " + editor.windowTitle());
    }
    storeui::TTagsFormContext context;
    context.DB = &tags;
    context.Settings = &tagSettings;
    context.Info = &info;
    context.Loc = s.Loc();
    context.Languages = &s.Languages();
    context.OnlineEdition = true;  // closing asks for nothing
    for (auto page : {storeui::TTagsForm::TPage::Menu, storeui::TTagsForm::TPage::TagDisk,
                      storeui::TTagsForm::TPage::UpdateDist}) {
      storeui::TTagsForm window(nullptr, context, 1, page, true);
      faults << testsupport::DialogAcceleratorFaults(
          &window, language + " TagsForm page " + QString::number(int(page)));
    }
  }
  QVERIFY2(faults.isEmpty(), qPrintable("\n" + faults.join("\n")));
  QVERIFY2(!closer.All().contains("unexpected"), qPrintable(closer.All()));
  form.close();
  cd.ControlDataDestroy();
}

// In German a question's standard buttons read "Ja" and "Nein" (Qt's own
// texts are translated with the screen language, and switched with it).
void ShellTest::GermanQuestionsAnswerJaOrNein() {
  TDemoHome home;
  QVERIFY(home.Copied());
  TAutoClose closer;
  app::TMainForm form;
  QVERIFY(StartForm(form));
  app::TControlData& cd = form.ControlData();
  auto buttons = [] {
    QMessageBox box(QMessageBox::Question, "Vantora 7", "?", QMessageBox::Yes | QMessageBox::No);
    return QStringList({box.button(QMessageBox::Yes)->text(), box.button(QMessageBox::No)->text()});
  };
  QCOMPARE(buttons(), QStringList({"&Yes", "&No"}));
  SwitchTo(cd, "GR");
  QCOMPARE(buttons(), QStringList({"&Ja", "&Nein"}));
  SwitchTo(cd, "US");
  QCOMPARE(buttons(), QStringList({"&Yes", "&No"}));
  form.close();
  cd.ControlDataDestroy();
}

// Help opens the installed guide; with no browser to open it, in the
// program's own help window, never "not yet available".
void ShellTest::HelpShowsTheGuideWithoutABrowser() {
  TDemoHome home;
  QVERIFY(home.Copied());
  QVERIFY(QDir(home.path()).mkdir("guide"));  // installed beside the data, as a package does
  QVERIFY(CopyTree(VTA_GUIDE_DIR, home.path() + "/guide"));
  TAutoClose closer;
  app::TMainForm form;
  QVERIFY(StartForm(form));
  app::TControlData& cd = form.ControlData();
  QList<QUrl> asked;
  app::TControlData::SetUrlOpenerForTesting([&](const QUrl& url) {
    asked << url;
    return false;  // no browser answers
  });
  const auto restore = qScopeGuard([] { app::TControlData::SetUrlOpenerForTesting({}); });
  for (const char* command : {"HelpContentAct", "SearchHelpAct", "HowToHelpAct"}) {
    closer.Seen.clear();
    cd.Act(command)->trigger();
    QVERIFY2(closer.All().isEmpty(), qPrintable(closer.All()));
    QVERIFY(cd.HelpWindow() && cd.HelpWindow()->isVisible());
    auto* browser = cd.HelpWindow()->findChild<QTextBrowser*>("HelpBrowser");
    QVERIFY(browser);
    QVERIFY2(browser->source().toLocalFile().endsWith("guide/index.html"),
             qPrintable(browser->source().toString()));
    QVERIFY(QFile::exists(browser->source().toLocalFile()));
    QVERIFY(browser->toPlainText().contains("Vantora 7 - User Guide"));
    QCOMPARE(asked.last(), browser->source());  // the browser was asked first
  }
  QCOMPARE(cd.HelpWindow()->windowTitle(), QString("Vantora 7 Help"));
  form.close();
  cd.ControlDataDestroy();
}

// Moving to user accounts says who can log in (nobody has an account yet):
// the built-in ADMIN with the security settings password; that login works.
void ShellTest::UserAccountsSayWhoCanLogIn() {
  TDemoHome home;
  QVERIFY(home.Copied());
  QVERIFY(WriteSecData(home.path(), "level=1\npassword3=boss\ntagslocked=false\n"));
  TAutoClose closer;
  app::TMainForm form;
  QVERIFY(StartForm(form));
  app::TControlData& cd = form.ControlData();
  closer.Seen.clear();
  closer.Then("PasswordForm", [](QDialog* d) {
    qobject_cast<securityui::TPasswordForm*>(d)->PasswordEdit()->setText("boss");
    d->accept();
  });
  closer.Then("LevelForm", [](QDialog* d) {
    qobject_cast<securityui::TLevelForm*>(d)->Button(2)->setChecked(true);
    d->accept();
  });
  closer.Then("LoginForm", LoginAs("ADMIN", "boss"));
  cd.Act("SecurityLevelAct")->trigger();
  QVERIFY2(
      closer.All().contains(QRegularExpression(
          "LevelForm\\|[^|]*Log in as ADMIN with the security settings password[^|]*\\|LoginForm")),
      qPrintable(closer.All()));
  QCOMPARE(cd.Security()->UserName(), std::string("ADMIN"));
  form.close();
  cd.ControlDataDestroy();
}

void ShellTest::MissingSystemFolderFailsWithStepMessage() {
  QTemporaryDir home;
  qputenv("VANTORA_HOME", (home.path() + "/nowhere").toUtf8());
  const auto unset = qScopeGuard([] { qunsetenv("VANTORA_HOME"); });
  app::TMainForm form;
  QString message;
  try {
    form.FormCreate();
  } catch (const std::exception& e) {
    message = QString::fromUtf8(e.what());
  }
  QVERIFY2(message.startsWith("Error initializing ConfigU: "), qPrintable(message));
}

void ShellTest::DatabaseHeldExclusivelyFailsAndLeavesNoLock() {
  TDemoHome home;
  QVERIFY(home.Copied());
  const std::string lockPath = (home.path() + "/" + store::kSemaphoreFileName).toStdString();
  store::TSemaphore other(lockPath);  // another station, maintaining the database
  QVERIFY(other.AcquireExclusive());
  TAutoClose closer;
  {
    app::TMainForm form;
    form.FormCreate();
    form.show();  // the start-up sequence runs at the first activation
    QTRY_VERIFY_WITH_TIMEOUT(form.StartupFailed(), 20000);
    QTRY_VERIFY(!closer.Seen.isEmpty());
    QVERIFY2(closer.Seen.front().contains("another station", Qt::CaseInsensitive),
             qPrintable(closer.Seen.front()));
    QVERIFY(!form.ControlData().Settings());  // freed at once
  }
  other.Release();
  store::TSemaphore after(lockPath);
  QVERIFY(after.AcquireExclusive());  // nothing of the failed start holds it
  after.Release();
}

void ShellTest::UnusableDatabaseFailsWithStepMessage() {
  TDemoHome home;
  QVERIFY(home.Copied());
  // The data file cannot be opened as a file (this runs as root too, where
  // permissions would not stop a write).
  QVERIFY(QFile::remove(home.path() + "/DATABASE.DAT"));
  QVERIFY(QDir(home.path()).mkdir("DATABASE.DAT"));
  QString message;
  TAutoClose closer;
  {
    app::TMainForm form;
    form.FormCreate();
    try {
      form.ControlData().StartUp();
    } catch (const std::exception& e) {
      message = QString::fromUtf8(e.what());
    }
    form.ControlData().ControlDataDestroy();
  }
  // Told first, then a rebuild was tried and could not open it either.
  QVERIFY2(closer.All().startsWith("Database error "), qPrintable(closer.All()));
  QVERIFY2(message.startsWith("Error initializing VtaDB:"), qPrintable(message));
  QVERIFY(QDir(home.path()).entryList({"D*.DSK"}, QDir::Files).isEmpty());  // marker gone
  store::TSemaphore after((home.path() + "/" + store::kSemaphoreFileName).toStdString());
  QVERIFY(after.AcquireExclusive());
  after.Release();
}

// A SECDATA.DAT edited by hand (here: its level line deleted, which would
// read as the weaker password protection) no longer matches its integrity
// value: the start is refused with a message naming the file, and nothing of
// the failed start holds the database.
void ShellTest::DamagedSecurityDataStopsTheStart() {
  TDemoHome home;
  QVERIFY(home.Copied());
  QVERIFY(WriteSecData(home.path(), "level=2\npassword3=boss\ntagslocked=false\n"));
  const QString secData = home.path() + "/System/SECDATA.DAT";
  {
    QFile file(secData);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray content = file.readAll();
    file.close();
    const qsizetype at = content.indexOf("K31=");
    QVERIFY(at >= 0);
    content.remove(at, content.indexOf('\n', at) + 1 - at);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), qint64(content.size()));
  }
  TAutoClose closer;
  {
    app::TMainForm form;
    QVERIFY(!StartForm(form));
    QVERIFY2(closer.All().contains("SECDATA.DAT is damaged"), qPrintable(closer.All()));
    QVERIFY2(!closer.All().contains("LoginForm") && !closer.All().contains("PasswordForm"),
             qPrintable(closer.All()));
    QVERIFY(!form.ControlData().Settings());  // freed at once: the program ends
  }
  QCOMPARE(KernelLocksOn(home.path() + "/" + store::kSemaphoreFileName), QStringList());
  QCOMPARE(Markers(home.path()), QStringList());
}

// A database whose index is damaged is told and rebuilt at start-up when no
// other station uses it; the start then goes on, holding the semaphore shared
// so other stations can start. With another station running the start ends
// with the text that says so, and leaves no lock.
void ShellTest::DamagedIndexIsRebuiltAtStartUp() {
  TDemoHome home;
  QVERIFY(home.Copied());
  auto damage = [&] {
    QFile index(home.path() + "/DATABASE.IX");
    QVERIFY(index.open(QIODevice::ReadWrite));
    QVERIFY(index.write(QByteArray(512, '\xA5')) == 512);
  };
  damage();
  const std::string lockPath = (home.path() + "/" + store::kSemaphoreFileName).toStdString();
  TAutoClose closer;
  {
    app::TMainForm form;
    QVERIFY(StartForm(form));
    QVERIFY2(closer.All().contains(QRegularExpression(
                 "^Database error \\d+: .*\\|The database indexes were rebuilt successfully\\.")),
             qPrintable(closer.All()));
    store::TVtaDB& db = *form.ControlData().DB();
    QVERIFY(db.IsOpen());
    QCOMPARE(db.RekeyCount(), db.UsedAtRekey());
    QVERIFY(db.Semaphore().Held() && !db.Semaphore().HeldExclusive());
    store::TSemaphore other(lockPath);
    QVERIFY(other.AcquireShared());  // another station can start beside it
    other.Release();
    form.close();
    form.ControlData().ControlDataDestroy();
  }
  damage();
  store::TSemaphore other(lockPath);  // another station runs
  QVERIFY(other.AcquireShared());
  closer.Seen.clear();
  {
    app::TMainForm form;
    QVERIFY(!StartForm(form));
    QVERIFY2(closer.All().contains("cannot be repaired now, because another station is using it"),
             qPrintable(closer.All()));
  }
  other.Release();
  store::TSemaphore after(lockPath);
  QVERIFY(after.AcquireExclusive());  // nothing of the failed start holds it
  after.Release();
}

void ShellTest::ReindexWaitsForOtherStations() {
  TDemoHome home;
  QVERIFY(home.Copied());
  TAutoClose closer;
  {
    app::TMainForm form;
    form.FormCreate();
    bool done = false;
    QObject::connect(&form, &app::TMainForm::startupDone, [&] { done = true; });
    form.show();
    QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
    app::TControlData& cd = form.ControlData();
    store::TVtaDB& db = *cd.DB();
    QVERIFY(db.Semaphore().Held());
    // Another station runs: refused with its text, the shared hold kept.
    store::TSemaphore other((home.path() + "/" + store::kSemaphoreFileName).toStdString());
    QVERIFY(other.AcquireShared());
    closer.Seen.clear();
    cd.Act("ReIndexDatabaseAct")->trigger();
    QVERIFY2(closer.Seen.join("|").contains("cannot be reindexed while another station"),
             qPrintable(closer.Seen.join("|")));
    QVERIFY(db.Semaphore().Held() && !db.Semaphore().HeldExclusive());
    // Alone: the rebuild runs and says every record was indexed.
    other.Release();
    closer.Seen.clear();
    cd.Act("ReIndexDatabaseAct")->trigger();
    QVERIFY2(closer.Seen.join("|").contains("Every record was indexed"),
             qPrintable(closer.Seen.join("|")));
    QVERIFY(db.IsOpen());
    QVERIFY(db.Semaphore().Held() && !db.Semaphore().HeldExclusive());
    QVERIFY(cd.Act("ReIndexDatabaseAct")->isEnabled());  // the busy state is lifted
    form.close();
    cd.ControlDataDestroy();
  }
}

// How many locks on `path` wait for another holder (/proc/locks "->" lines).
int WaitingLocksOn(const QString& path) {
  struct stat st {};
  if (::stat(path.toLocal8Bit().constData(), &st) != 0) return 0;
  QFile locks("/proc/locks");
  if (!locks.open(QIODevice::ReadOnly)) return 0;
  int waiting = 0;
  const QString inode = ":" + QString::number(st.st_ino);
  for (const QByteArray& line : locks.readAll().split('\n')) {
    const QStringList f = QString::fromLatin1(line).simplified().split(' ');
    // "1: -> OFDLCK ADVISORY WRITE -1 08:01:1234 0 EOF"
    if (f.size() >= 7 && f[1] == "->" && f[6].endsWith(inode)) ++waiting;
  }
  return waiting;
}

// Replaces `from` by `to` in an installed file (bytes, as installed).
bool EditInstalled(const QString& path, const QByteArray& from, const QByteArray& to) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  QByteArray content = file.readAll();
  file.close();
  if (!content.contains(from)) return false;
  content.replace(from, to);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return file.write(content) == content.size();
}

// A translated or edited text may hold other placeholders than the program
// fills ("%s" for a count): Reindex still shows its counts and never crashes.
// Two records with one identity make the rebuild index one record fewer than
// it finds, which is what shows that text.
void ShellTest::ReindexCountsShownWhateverTheTextsPlaceholders() {
  TDemoHome home;
  QVERIFY(home.Copied());
  {
    QFile data(home.path() + "/DATABASE.DAT");
    QVERIFY(data.open(QIODevice::ReadWrite));
    QVERIFY(data.seek(1028));
    const QByteArray firstID = data.read(8);
    QVERIFY(data.seek(2052));  // the second record gets the first one's identity
    QCOMPARE(data.write(firstID), qint64{8});
  }
  QVERIFY(EditInstalled(home.path() + "/System/LOCDATA.US", "18=Only %d of %d records",
                        "18=Only %s of %s records"));
  TAutoClose closer;
  {
    app::TMainForm form;
    QVERIFY(StartForm(form));
    app::TControlData& cd = form.ControlData();
    closer.Seen.clear();
    cd.Act("ReIndexDatabaseAct")->trigger();
    QVERIFY2(
        closer.All().contains(QRegularExpression("^Only \\d+ of \\d+ records could be indexed")),
        qPrintable(closer.All()));
    QVERIFY(cd.DB()->RekeyCount() + 1 == cd.DB()->UsedAtRekey());
    form.close();
    cd.ControlDataDestroy();
  }
}

// Whether a second real process gets VANTORA.LOK exclusively at once.
bool OtherProcessGetsExclusive(const QString& path) {
  const char* script =
      "import fcntl,os,struct,sys\n"
      "fd=os.open(sys.argv[1],os.O_RDWR)\n"
      "try:\n"
      "  fcntl.fcntl(fd,fcntl.F_OFD_SETLK,struct.pack('hhqqi',fcntl.F_WRLCK,0,0,0,0))\n"
      "except OSError:\n"
      "  sys.exit(1)\n"
      "sys.exit(0)\n";
  return QProcess::execute("python3", {"-c", script, path}) == 0;
}

// The rebuild takes the maintenance semaphore exclusively and gives it back
// as the station's shared hold without ever letting go: another station's
// maintenance that waits for the semaphore does not slip in between, and
// afterwards the station is still seen as a user of the database.
void ShellTest::ReindexNeverLetsGoOfTheStationsHold() {
  TDemoHome home;
  QVERIFY(home.Copied());
  const QString semaphore = home.path() + "/" + store::kSemaphoreFileName;
  TAutoClose closer;
  {
    app::TMainForm form;
    QVERIFY(StartForm(form));
    app::TControlData& cd = form.ControlData();
    QVERIFY(!OtherProcessGetsExclusive(semaphore));
    // Another station's maintenance waits for the semaphore (blocked in the
    // kernel, seen as a waiting lock in /proc/locks).
    QProcess waiter;
    waiter.start("python3",
                 {"-c",
                  "import fcntl,os,struct,sys\n"
                  "fd=os.open(sys.argv[1],os.O_RDWR)\n"
                  "fcntl.fcntl(fd,fcntl.F_OFD_SETLKW,struct.pack('hhqqi',fcntl.F_WRLCK,0,0,0,0))\n"
                  "print('got it',flush=True)\n"
                  "sys.stdin.read()\n",
                  semaphore});
    QVERIFY(waiter.waitForStarted());
    const auto stopWaiter = qScopeGuard([&] {
      waiter.kill();
      waiter.waitForFinished();
    });
    QTRY_VERIFY_WITH_TIMEOUT(WaitingLocksOn(semaphore) > 0, 20000);
    closer.Seen.clear();
    cd.Act("ReIndexDatabaseAct")->trigger();
    QVERIFY2(closer.All().contains("Every record was indexed"), qPrintable(closer.All()));
    QVERIFY(cd.DB() && cd.DB()->IsOpen());
    QVERIFY(cd.DB()->Semaphore().Held() && !cd.DB()->Semaphore().HeldExclusive());
    QCOMPARE(KernelLocksOn(semaphore), QStringList({"READ"}));  // ours; the waiter still waits
    QVERIFY(!waiter.readAllStandardOutput().contains("got it"));
    QVERIFY(!OtherProcessGetsExclusive(semaphore));
    form.close();
    cd.ControlDataDestroy();
  }
}

void ShellTest::SecondStartEndsAndCallsFirstForward() {
  QTemporaryDir home;
  QVERIFY(CopyTree(VTA_DEMO_HOME, home.path()));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("VANTORA_HOME", home.path());
  env.insert("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir tmp;  // the instance lock and socket of this run only
  env.insert("XDG_RUNTIME_DIR", tmp.path());
  env.insert("TMPDIR", tmp.path());
  QProcess first;
  first.setProcessEnvironment(env);
  first.start(VTA_VANTORA);
  QVERIFY(first.waitForStarted());
  // It holds the instance lock and listens (a socket beside the lock).
  QTRY_COMPARE_WITH_TIMEOUT(
      QDir(tmp.path()).entryList({"VANTORA-*"}, QDir::System | QDir::Files).size(), 2, 20000);
  QCOMPARE(first.state(), QProcess::Running);
  QProcess second;
  second.setProcessEnvironment(env);
  QElapsedTimer clock;
  clock.start();
  second.start(VTA_VANTORA);
  QVERIFY(second.waitForFinished(8000));
  QVERIFY(clock.elapsed() < 8000);
  QCOMPARE(second.exitCode(), 0);
  QByteArray said;
  QTRY_VERIFY_WITH_TIMEOUT((said += first.readAllStandardError()).contains("asked to come forward"),
                           8000);
  first.terminate();  // SIGTERM: it closes in order
  QVERIFY(first.waitForFinished(20000));
  QCOMPARE(first.exitCode(), 0);
}

// An instance lock file that names no holder (empty, as a crash between its
// creation and its first write leaves it, or junk) is taken over: the
// program starts and runs instead of ending without a word.
void ShellTest::LeftoverInstanceLockDoesNotStopTheStart() {
  for (const QByteArray& content : {QByteArray(), QByteArray("junk\n")}) {
    QTemporaryDir home;
    QVERIFY(CopyTree(VTA_DEMO_HOME, home.path()));
    QTemporaryDir run;  // the user's runtime folder, as private as the real one
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VANTORA_HOME", home.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", run.path());
    env.insert("TMPDIR", run.path());
    const QString lock = run.path() + "/VANTORA-" + QString::number(::getuid()) + ".lock";
    {
      QFile planted(lock);
      QVERIFY(planted.open(QIODevice::WriteOnly));
      QCOMPARE(planted.write(content), qint64(content.size()));
    }
    QProcess vantora;
    vantora.setProcessEnvironment(env);
    vantora.start(VTA_VANTORA);
    QVERIFY(vantora.waitForStarted());
    // It runs: it holds the database's semaphore, late in its start-up.
    const QString semaphore = home.path() + "/" + store::kSemaphoreFileName;
    QTRY_VERIFY_WITH_TIMEOUT(
        vantora.state() != QProcess::Running || KernelLocksOn(semaphore).contains("READ"), 20000);
    QVERIFY2(vantora.state() == QProcess::Running,
             qPrintable("ended with " + QString::number(vantora.exitCode()) + ": " +
                        vantora.readAllStandardError()));
    vantora.terminate();
    QVERIFY(vantora.waitForFinished(20000));
    QCOMPARE(vantora.exitCode(), 0);
    QVERIFY(!QFile::exists(lock));  // released in order
  }
}

// Under user accounts the first activation asks for a login: a wrong password
// is refused with its text, Cancel leaves nobody logged in (and only Login to
// do); a login shows what the user's rights allow and names the user in the
// caption; the administrator's Security command opens the user manager.
void ShellTest::LoginUnderUserAccounts() {
  TDemoHome home;
  QVERIFY(home.Copied());
  QVERIFY(WriteSecData(home.path(), "level=2\npassword3=boss\ntagslocked=false\n"));
  AddUser("viewer", "look", 4);  // right 1: view and print all records
  TAutoClose closer;
  closer.Then("LoginForm", LoginAs("viewer", "wrong"));
  closer.Then("LoginForm", Cancel);
  {
    app::TMainForm form;
    QVERIFY(StartForm(form));
    app::TControlData& cd = form.ControlData();
    QVERIFY2(closer.All().contains("LoginForm|The password is not correct.|LoginForm"),
             qPrintable(closer.All()));
    QVERIFY(!cd.Security()->IsLoggedIn());
    const std::initializer_list<const char*> rightsActs = {
        "ViewPrintAct", "NewReportAct", "ReIndexDatabaseAct", "BackupAct",
        "TagsAct",      "SecurityAct",  "ReportDlgAct",       "SecurityLevelAct"};
    QCOMPARE(Visible(cd, rightsActs), QStringList());
    QVERIFY(cd.Act("LoginAct")->isVisible() && cd.Act("LoginAct")->isEnabled());
    QVERIFY(cd.Act("LogoutAct")->isVisible() && !cd.Act("LogoutAct")->isEnabled());
    QVERIFY(!form.windowTitle().contains(" - "));

    closer.Then("LoginForm", LoginAs("viewer", "look"));
    cd.Act("LoginAct")->trigger();
    QVERIFY(cd.Security()->IsLoggedIn());
    QVERIFY2(form.windowTitle().endsWith(" - viewer"), qPrintable(form.windowTitle()));
    QCOMPARE(Visible(cd, rightsActs),
             QStringList({"ViewPrintAct", "ReIndexDatabaseAct", "BackupAct"}));
    QVERIFY(cd.Act("LogoutAct")->isEnabled());
    QVERIFY(!cd.Menu("OptionsAct")->menuAction()->isVisible());
    Snap(form, cd.Menu("FileAct"), "vantora-login-viewer.png");
    closer.Seen.clear();
    cd.Act("NewReportAct")->trigger();  // hidden for this user; refused when asked anyway
    QCOMPARE(closer.All(), QString("You do not have the right to use this command. Please ask "
                                   "your administrator."));

    cd.Act("LogoutAct")->trigger();
    QVERIFY(!cd.Security()->IsLoggedIn());
    QCOMPARE(Visible(cd, rightsActs), QStringList());

    closer.Then("LoginForm", LoginAs("ADMIN", "boss"));
    cd.Act("LoginAct")->trigger();
    QCOMPARE(cd.Security()->UserName(), std::string("ADMIN"));
    QCOMPARE(Visible(cd, rightsActs).size(), int(rightsActs.size()));
    QCOMPARE(cd.Act("SecurityAct")->text(), QString("&User Manager..."));
    closer.Seen.clear();
    int offered = 0;
    closer.Then("WizForm", [&](QDialog* d) {
      auto* wizard = qobject_cast<wizui::TWizForm*>(d);
      QVERIFY(wizard);
      QCOMPARE(wizard->CurrentPage(), 1);
      offered = wizard->Shared()->ProgramList()->count();
      d->reject();  // before the name page Cancel closes at once
    });
    cd.Act("NewReportAct")->trigger();  // right 2: the wizard
    QCOMPARE(closer.All(), QString("WizForm"));
    QVERIFY(offered > 1);
    QStringList users;
    closer.Then("UserManagerForm", [&](QDialog* d) {
      auto* manager = qobject_cast<securityui::TUserManagerForm*>(d);
      QVERIFY(manager);
      for (int i = 0; i < manager->UsersList()->count(); ++i)
        users << manager->UsersList()->item(i)->text();
      d->reject();
    });
    cd.Act("SecurityAct")->trigger();
    QVERIFY2(users.join(",").contains("viewer"),
             qPrintable(closer.All() + " / " + users.join(",")));
    QVERIFY2(!closer.All().contains("unexpected"), qPrintable(closer.All()));
    form.close();
    cd.ControlDataDestroy();
  }
}

// Under password protection New Report asks for the data entry password: a
// wrong entry is refused with its text, Cancel or three wrong entries refuse
// the command, the right one reaches the wizard.
void ShellTest::NewReportAsksForTheDataEntryPassword() {
  TDemoHome home;
  QVERIFY(home.Copied());
  QVERIFY(WriteSecData(home.path(), "level=1\npassword1=enter\npassword3=boss\n"));
  auto password = [](const QString& text) {
    return [text](QDialog* d) {
      auto* form = qobject_cast<securityui::TPasswordForm*>(d);
      QVERIFY(form);
      form->PasswordEdit()->setText(text);
      form->accept();
    };
  };
  const QString wrong = "The password is not correct.";
  const QString wizard = "WizForm";
  TAutoClose closer;
  {
    app::TMainForm form;
    QVERIFY(StartForm(form));
    app::TControlData& cd = form.ControlData();
    QVERIFY(cd.Act("NewReportAct")->isVisible());
    closer.Seen.clear();
    closer.Then("PasswordForm", password("nope"));
    closer.Then("PasswordForm", Cancel);
    cd.Act("NewReportAct")->trigger();
    QCOMPARE(closer.All(), "PasswordForm|" + wrong + "|PasswordForm");
    closer.Seen.clear();
    for (int i = 0; i < 3; ++i) closer.Then("PasswordForm", password("guess"));
    cd.Act("NewReportAct")->trigger();
    QCOMPARE(closer.Seen.count(wrong), 3);
    QVERIFY2(!closer.Seen.contains(wizard), qPrintable(closer.All()));
    QVERIFY(closer.Steps.empty());
    closer.Seen.clear();
    closer.Then("PasswordForm", password("enter"));
    closer.Then("WizForm", [](QDialog* d) { d->reject(); });
    cd.Act("NewReportAct")->trigger();
    QCOMPARE(closer.All(), "PasswordForm|" + wizard);
    form.close();
    cd.ControlDataDestroy();
  }
}

// While the tags are locked, Tags asks for the tags password (the security
// settings password until the tags get one of their own): a wrong entry is
// refused, the right one opens the tag window and the box's choice is stored;
// the window's lock button gives the tags a password of their own.
void ShellTest::TagsAskForTheTagsPassword() {
  TDemoHome home;
  QVERIFY(home.Copied());
  QVERIFY(WriteSecData(home.path(), "level=0\npassword3=boss\ntagslocked=true\n"));
  const std::string secData = (home.path() + "/System/SECDATA.DAT").toStdString();
  auto enter = [](const QString& text, bool keep) {
    return [text, keep](QDialog* d) {
      auto* form = qobject_cast<securityui::TTagsPasswordForm*>(d);
      QVERIFY(form);
      QVERIFY(form->KeepLockedBox()->isChecked());  // starts ticked
      form->PasswordEdit()->setText(text);
      form->KeepLockedBox()->setChecked(keep);
      const QString dir = qEnvironmentVariable("VTA_SCREENSHOT_DIR", QDir::tempPath());
      form->grab().save(QDir(dir).filePath("vantora-tags-password.png"));
      form->accept();
    };
  };
  bool lockEnabled = true;
  auto tagWindow = [&](bool pressLock) {
    return [&lockEnabled, pressLock](QDialog* d) {
      auto* lock = d->findChild<QPushButton*>("LockTagsBtn");
      QVERIFY(lock);
      lockEnabled = lock->isEnabled();
      if (pressLock)  // after this step: the new password box opens from the window
        QMetaObject::invokeMethod(lock, &QPushButton::click, Qt::QueuedConnection);
      else
        d->accept();
    };
  };
  const QString wrong = "The password is not correct.";
  TAutoClose closer;
  {
    app::TMainForm form;
    QVERIFY(StartForm(form));
    app::TControlData& cd = form.ControlData();
    closer.Seen.clear();
    closer.Then("TagsPasswordForm", enter("nope", true));
    closer.Then("TagsPasswordForm", enter("boss", false));
    closer.Then("TagsForm", tagWindow(true));
    closer.Then("NewPasswordForm", [](QDialog* d) {
      auto* box = qobject_cast<securityui::TNewPasswordForm*>(d);
      QVERIFY(box);
      box->NewEdit()->setText("tagpw");
      box->AgainEdit()->setText("tagpw");
      box->accept();
    });
    closer.Then("TagsForm", tagWindow(false));
    cd.Act("TagsAct")->trigger();
    QTRY_VERIFY(closer.Steps.empty());
    QCOMPARE(closer.All(),
             "TagsPasswordForm|" + wrong + "|TagsPasswordForm|TagsForm|NewPasswordForm|TagsForm");
    QVERIFY(!lockEnabled);  // locked again from the window
    {
      UserU::TSecData stored(secData);
      QVERIFY(stored.TagsLocked());
      QCOMPARE(stored.TagsPassword(), std::optional<std::string>("tagpw"));
      QVERIFY(stored.IntegrityValid());
    }
    // Now their own password opens them; password 3 no longer does.
    closer.Seen.clear();
    closer.Then("TagsPasswordForm", enter("boss", true));
    closer.Then("TagsPasswordForm", enter("tagpw", true));
    closer.Then("TagsForm", tagWindow(false));
    cd.Act("TagsAct")->trigger();
    QCOMPARE(closer.All(), "TagsPasswordForm|" + wrong + "|TagsPasswordForm|TagsForm");
    QVERIFY(!lockEnabled);
    QVERIFY(UserU::TSecData(secData).TagsLocked());
    // Cancel ends the command without the window.
    closer.Seen.clear();
    closer.Then("TagsPasswordForm", Cancel);
    cd.Act("TagsAct")->trigger();
    QCOMPARE(closer.All(), QString("TagsPasswordForm"));
    form.close();
    cd.ControlDataDestroy();
  }
}

// A real vantora, stopped by SIGTERM while its about box is open, closes in
// order: exit code 0, the data-medium marker deleted, no lock of the kernel
// left on the database's semaphore, the instance lock gone; LOCKTAGS on its
// command line locked the tags.
void ShellTest::StopSignalClosesInOrder() {
  QTemporaryDir home;
  QTemporaryDir tmp;  // the instance lock and socket of this run only
  QVERIFY(CopyTree(VTA_DEMO_HOME, home.path()));
  QVERIFY(WriteSecData(home.path(), "level=0\ntagslocked=false\n"));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("VANTORA_HOME", home.path());
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_RUNTIME_DIR", tmp.path());
  env.insert("TMPDIR", tmp.path());
  const QString semaphore = home.path() + "/" + store::kSemaphoreFileName;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    QProcess vantora;
    vantora.setProcessEnvironment(env);
    vantora.start(VTA_VANTORA, {"-locktags"});
    QVERIFY(vantora.waitForStarted());
    // Running: its marker is there and it holds the semaphore shared.
    QTRY_VERIFY_WITH_TIMEOUT(!QDir(home.path()).entryList({"D*.DSK"}, QDir::Files).isEmpty() &&
                                 KernelLocksOn(semaphore).contains("READ"),
                             20000);
    QVERIFY(!QDir(tmp.path()).entryList({"VANTORA*.lock"}, QDir::Files).isEmpty());
    QVERIFY(::kill(static_cast<pid_t>(vantora.processId()), signal) == 0);
    QVERIFY(vantora.waitForFinished(20000));
    const QByteArray said = vantora.readAllStandardError();
    QCOMPARE(vantora.exitStatus(), QProcess::NormalExit);
    QVERIFY2(vantora.exitCode() == 0, said.constData());
    QVERIFY2(said.contains("signal " + QByteArray::number(signal) + ", closing"), said.constData());
    QCOMPARE(QDir(home.path()).entryList({"D*.DSK"}, QDir::Files), QStringList());
    QCOMPARE(KernelLocksOn(semaphore), QStringList());
    QCOMPARE(QDir(tmp.path()).entryList({"VANTORA*.lock"}, QDir::Files), QStringList());
  }
  QVERIFY(UserU::TSecData((home.path() + "/System/SECDATA.DAT").toStdString()).TagsLocked());
}

// A program killed outright leaves its data-medium marker behind. The next
// start removes it, since no running program holds it; the marker of a
// program that still runs (a real second process) is kept, before and after.
void ShellTest::MarkersOfDeadProgramsGoAtTheNextStart() {
  TDemoHome home;
  QVERIFY(home.Copied());
  QTemporaryDir run;  // the instance lock and socket of these runs only
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_RUNTIME_DIR", run.path());
  env.insert("TMPDIR", run.path());
  const QString semaphore = home.path() + "/" + store::kSemaphoreFileName;
  auto start = [&](QProcess& p) {
    p.setProcessEnvironment(env);
    p.start(VTA_VANTORA);
    QVERIFY(p.waitForStarted());
  };
  QProcess crashed;
  start(crashed);
  QTRY_VERIFY_WITH_TIMEOUT(Markers(home.path()).size() == 1 && KernelLocksOn(semaphore).size() == 1,
                           20000);
  const QStringList dead = Markers(home.path());
  QVERIFY(::kill(static_cast<pid_t>(crashed.processId()), SIGKILL) == 0);
  QVERIFY(crashed.waitForFinished(20000));
  QCOMPARE(Markers(home.path()), dead);  // left behind
  // One more, as an older crash leaves it: four bytes, nobody holding it.
  {
    QFile planted(home.path() + "/D4242.DSK");
    QVERIFY(planted.open(QIODevice::WriteOnly));
    QCOMPARE(planted.write(QByteArray("\x92\x10\0\0", 4)), qint64{4});
  }
  QProcess live;
  start(live);
  const auto stopLive = qScopeGuard([&] {
    live.terminate();
    live.waitForFinished(20000);
  });
  QTRY_VERIFY_WITH_TIMEOUT(KernelLocksOn(semaphore).size() == 1 &&
                               Markers(home.path()).size() == 1 &&
                               !Markers(home.path()).contains(dead.front()),
                           20000);
  const QStringList liveMarker = Markers(home.path());
  QVERIFY(!liveMarker.contains("D4242.DSK"));
  TAutoClose closer;
  {
    app::TMainForm form;
    QVERIFY(StartForm(form));
    const QStringList both = Markers(home.path());
    QCOMPARE(both.size(), 2);  // the live program's and ours
    QVERIFY(both.contains(liveMarker.front()));
    form.close();
    form.ControlData().ControlDataDestroy();
  }
  QCOMPARE(Markers(home.path()), liveMarker);
  QCOMPARE(live.state(), QProcess::Running);
}

// Keys to whatever has the keyboard focus, through the window system.
void KeyToFocus(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* w = QApplication::focusWidget();
  QVERIFY2(w, "nothing has the focus");
  QTest::keyClick(w->window()->windowHandle(), static_cast<Qt::Key>(key), modifiers);
}

// Drives the wizard by keyboard from where it opened to the save: Enter up to
// the name page, "Robin" (male), Enter up to the first group, 24 groups
// answered, Enter on the save page. Every page shown is added to `pages`,
// the one after the save too (0 when the wizard closed itself).
void EnterRobinByKeyboard(wizui::TWizForm* wiz, QList<int>& pages) {
  QApplication::setActiveWindow(wiz);
  QVERIFY(QTest::qWaitForWindowActive(wiz));
  while (wiz->CurrentPage() != WizPage::kNameGender && pages.size() < 10) {
    pages << wiz->CurrentPage();
    KeyToFocus(Qt::Key_Return);
  }
  pages << wiz->CurrentPage();
  QTest::keyClicks(QApplication::focusWidget(), "Robin");
  KeyToFocus(Qt::Key_M, Qt::AltModifier);
  QTest::qWait(150);  // the accelerator's click lands after the release
  KeyToFocus(Qt::Key_Return);
  while (wiz->CurrentPage() != WizPage::kORBFrames && pages.size() < 20) {
    pages << wiz->CurrentPage();
    KeyToFocus(Qt::Key_Return);
  }
  pages << wiz->CurrentPage();
  for (int item = 0; item < 24; ++item) {
    KeyToFocus(Qt::Key_0 + 1 + item % 4);
    KeyToFocus(Qt::Key_0 + 1 + (item + 1) % 4);
    KeyToFocus(Qt::Key_Return);
  }
  pages << wiz->CurrentPage();
  KeyToFocus(Qt::Key_Return);  // Save Only
  pages << (wiz->isVisible() ? wiz->CurrentPage() : 0);
}

// The stored respondents named Robin of program 1.
QList<TRecImage> Robins(store::TVtaDB& db) {
  QList<TRecImage> found;
  const std::unique_ptr<store::TVtaQuery> names = db.QueryByKey(store::kKeyName);
  for (int32_t i = 0; i < names->Count(); ++i) {
    TRecImage image;
    if (db.GetRecord(names->Ref(i), image) && image.Kind() == kKindRespondent &&
        image.FirstName() == "Robin" && image.ProgNo() == 1)
      found << image;
  }
  return found;
}

// What a new user does first: New Report, the behavioural-style report,
// the name, 24 items by keyboard, Save; the database holds one more
// respondent with that name.
void ShellTest::NewReportEntersARespondentEndToEnd() {
  TDemoHome home;
  QVERIFY(home.Copied());
  TAutoClose closer;
  {
    app::TMainForm form;
    QVERIFY(StartForm(form));
    app::TControlData& cd = form.ControlData();
    const int32_t before = cd.DB()->QueryByKey(store::kKeyName)->Count();
    QList<int> pages;
    closer.Then("WizForm", [&](QDialog* d) {
      auto* wiz = qobject_cast<wizui::TWizForm*>(d);
      QVERIFY(wiz);
      auto list = wiz->Shared()->ProgramList();
      for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == "Behavioral Style Report") list->setCurrentRow(i);
      list->setFocus();
      EnterRobinByKeyboard(wiz, pages);
      d->reject();  // Close on the last page
    });
    cd.Act("NewReportAct")->trigger();
    QCOMPARE(pages, QList<int>({1, 2, 6, 3, 7, 8, 9, 4, 5}));
    QVERIFY2(!closer.All().contains("unexpected"), qPrintable(closer.All()));
    QCOMPARE(cd.DB()->QueryByKey(store::kKeyName)->Count(), before + 1);
    const QList<TRecImage> robins = Robins(*cd.DB());
    QCOMPARE(robins.size(), 1);
    QCOMPARE(robins.front().Sex(), uint8_t{1});
    form.close();
    cd.ControlDataDestroy();
  }
}

// Under user accounts New Report offers only what the user's permission table
// allows: one record of program 1 left, so the wizard opens on that program,
// the saved record names the user as its creator, the count is spent and
// stored, the wizard closes by itself, and New Report then refuses (Wizard 0).
void ShellTest::NewReportUnderAccountsSpendsTheUsersCount() {
  TDemoHome home;
  QVERIFY(home.Copied());
  QVERIFY(WriteSecData(home.path(), "level=2\npassword3=boss\ntagslocked=false\n"));
  AddUser("clerk", "type", UserU::RightBit(2), {{1, 1}});
  TAutoClose closer;
  closer.Then("LoginForm", LoginAs("clerk", "type"));
  {
    app::TMainForm form;
    QVERIFY(StartForm(form));
    app::TControlData& cd = form.ControlData();
    QCOMPARE(cd.Security()->UserName(), std::string("clerk"));
    QList<int> pages;
    closer.Then("WizForm", [&](QDialog* d) {
      auto* wiz = qobject_cast<wizui::TWizForm*>(d);
      QVERIFY(wiz);
      EnterRobinByKeyboard(wiz, pages);
    });
    cd.Act("NewReportAct")->trigger();
    // A single program skips the report-type page; no program is left after
    // the save, so there is no page 5.
    QCOMPARE(pages, QList<int>({2, 6, 3, 7, 8, 9, 4, 0}));
    const QList<TRecImage> robins = Robins(*cd.DB());
    QCOMPARE(robins.size(), 1);
    QVERIFY(robins.front().Creator() == cd.Security()->CurrentID());
    const UserU::TPermissionTable left = UserU::Permissions(cd.Security()->UserRecord());
    QCOMPARE(left.size(), std::size_t{1});
    QCOMPARE(left.front().second, 0);
    TRecImage stored;  // the spent count is in the database, not only in memory
    int32_t at = 0;
    QVERIFY(cd.DB()->LoadByID(at, stored, cd.Security()->CurrentID()));
    QCOMPARE(UserU::Permissions(stored), left);
    closer.Seen.clear();
    cd.Act("NewReportAct")->trigger();
    QVERIFY2(closer.All().contains("may not create records for any report program"),
             qPrintable(closer.All()));
    QVERIFY2(!closer.All().contains("unexpected"), qPrintable(closer.All()));
    form.close();
    cd.ControlDataDestroy();
  }
}

// Utilities > Export Data and Import Data open the wizard in their direction
// (the demo's options switch both commands on).
void ShellTest::ExportAndImportOpenTheirWizards() {
  TDemoHome home;
  QVERIFY(home.Copied());
  TAutoClose closer;
  app::TMainForm form;
  QVERIFY(StartForm(form));
  app::TControlData& cd = form.ControlData();
  for (const auto& [act, title] :
       {std::pair{"ExportAct", "Export Data"}, std::pair{"ImportAct", "Import Data"}}) {
    QVERIFY(cd.Act(act)->isVisible());
    closer.Seen.clear();
    QString shown;
    closer.Then("ImportExportForm", [&shown](QDialog* d) {
      shown = d->windowTitle();
      d->reject();
    });
    cd.Act(act)->trigger();
    QTRY_VERIFY(closer.Steps.empty());
    QCOMPARE(shown, QString(title));
    QCOMPARE(closer.All(), QString("ImportExportForm"));
  }
  form.close();
  cd.ControlDataDestroy();
}

// Utilities > Backup Database into an empty folder, a record deleted, then
// Restore Database from that folder: the record is back, and the installed
// programs are read again afterwards.
void ShellTest::BackupThenRestoreBringsBackADeletedRecord() {
  TDemoHome home;
  QVERIFY(home.Copied());
  QTemporaryDir target;
  app::TControlData::SetFolderChooserForTesting(
      [&target](QWidget*, const QString&) { return target.path(); });
  auto reset = qScopeGuard([] { app::TControlData::SetFolderChooserForTesting({}); });
  TAutoClose closer;
  app::TMainForm form;
  QVERIFY(StartForm(form));
  app::TControlData& cd = form.ControlData();
  store::TVtaDB& db = *cd.DB();

  bool completed = false;
  closer.Then("BackupRestoreForm", [&completed](QDialog* d) {
    auto* window = qobject_cast<interchangeui::TBackupRestoreForm*>(d);
    QVERIFY(window);
    window->StartClick();
    completed = window->Completed();
    d->accept();
  });
  cd.Act("BackupAct")->trigger();
  QTRY_VERIFY(closer.Steps.empty());
  QVERIFY2(completed, qPrintable(closer.All()));
  QVERIFY(QFile::exists(target.filePath("Backup1")) && QFile::exists(target.filePath("BkVta.b1")));

  std::unique_ptr<store::TVtaQuery> all = db.QueryByKey(store::kKeyName);
  QVERIFY(all->Count() > 0);
  TRecImage image;
  int32_t position = all->Ref(0);
  QVERIFY(db.GetRecord(position, image));
  const TRecID id = image.RecID();
  QVERIFY(db.Delete(position));
  const TProgList* before = RegisteredProgramList(*cd.Settings());

  bool changed = false;
  closer.Then("BackupRestoreForm", [&](QDialog* d) {
    auto* window = qobject_cast<interchangeui::TBackupRestoreForm*>(d);
    QVERIFY(window);
    window->FolderEdit()->setText(target.path());
    QVERIFY(window->ReadSource());
    window->StartClick();
    changed = window->DatabaseChanged();
    d->accept();
  });
  cd.Act("RestoreAct")->trigger();
  QTRY_VERIFY(closer.Steps.empty());
  QVERIFY2(changed, qPrintable(closer.All()));
  QVERIFY(db.LoadByID(position, image, id));
  QVERIFY(RegisteredProgramList(*cd.Settings()) != before);
  form.close();
  cd.ControlDataDestroy();
}

QTEST_MAIN(ShellTest)
#include "ShellTest.moc"
