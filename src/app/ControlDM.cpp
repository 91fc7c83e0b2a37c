/*
 * Controls the main window's commands: it creates the named actions and menus, wires each action
 * to a handler, runs the start-up sequence and frees everything in a fixed order when destroyed.
 * The owned objects (settings, security, tag objects) and the database pointer are shared by all
 * handlers, which check them before use because any may be missing after a failed start or after
 * StopUsingDatabase. ControlDataCreate must run before StartUp, which dereferences the settings it
 * makes. RefreshVisibility derives the visible and enabled commands from the security level,
 * rights and options, and runs again after each login, level or report change.
 */
#include "app/ControlDM.h"

#include <QActionGroup>
#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <functional>
#include <set>
#include <stdexcept>

#include "app/DiskMarker.h"
#include "app/MainMenu.h"
#include "app/NewReport.h"
#include "app/ReportRun.h"
#include "config/MsgFormat.h"
#include "config/Startup.h"
#include "config/Version.h"
#include "config/ui/LocalizeComponent.h"
#include "config/ui/QtTranslation.h"
#include "config/ui/UiText.h"
#include "interchange/ui/BkupRestFm.h"
#include "interchange/ui/ImpExpTx.h"
#include "platform/CodePage.h"
#include "platform/ErrorSink.h"
#include "records/Progs.h"
#include "records/ScoreTEK.h"
#include "render/ui/RunPrinter.h"
#include "report/FullReport.h"
#include "report/JobFile.h"
#include "security/UserU.h"
#include "security/ui/LoginMod.h"
#include "security/ui/UsrmgrForm.h"
#include "store/DiskSame.h"
#include "store/InstallDB.h"
#include "store/TagsDB.h"
#include "store/TagsU.h"
#include "store/VtaDB.h"
#include "store/VtaIter.h"
#include "store/ui/TagsForm.h"

namespace app {

namespace {

// Converts text in the ANSI code page to a QString through UTF-8; used for texts that come from
// the settings, the database and exception messages.
QString Q(const std::string& ansi) {
  return QString::fromStdString(platform::TCodePage::Ansi().ToUtf8(ansi));
}

// Runs one step; a failure is raised again with the step's text in front.
template <typename F>
void Step(const char* prefix, F body) {
  // A failure is rethrown as a plain std::runtime_error, so its original type is lost; exceptions
  // not derived from std::exception pass through unchanged.
  try {
    body();
  } catch (const std::exception& e) {
    const std::string what = e.what();
    // A prefix test at position 0 only, so nested Steps do not stack prefixes: "disk full" inside
    // Step("Error opening the database: ") becomes "Error opening the database: disk full", and an
    // outer Step leaves that message as it is.
    if (what.rfind("Error ", 0) == 0) throw;  // already names its step
    throw std::runtime_error(std::string(prefix) + what);
  }
}

// The window's hourglass for the lifetime of the object.
struct THourglass {
  // Qt keeps a stack of override cursors, so nested hourglasses pair up, and the destructor
  // restores the cursor even when an exception leaves the scope.
  THourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~THourglass() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

// The widget stays hidden: it only owns the actions and receives their signals. Every action must
// be made before any Act call, because Act throws on an unknown name; the menus are built last
// from these names.
TControlData::TControlData(TMainForm& form) : QWidget(&form), form_(form) {
  setObjectName("ControlData");
  hide();
  Make("FileAct", "&File");
  Make("NewReportAct", "New Report");
  Make("ViewPrintAct", "&View/Print");
  Make("PrinterSetupAct", "&Printer Setup");
  Make("SecurityLevelAct", "&Security Level");
  Make("LoginAct", "&Login");
  Make("LogoutAct", "Logout");
  Make("ExitAct", "E&xit");
  Make("UtilitiesAct", "&Utilities");
  Make("BackupAct", "Backup Database");
  Make("RestoreAct", "Restore Database");
  Make("ImportWDXAct", "Import WDX Data");
  Make("HotSyncAct", "Download Data from WDX");
  Make("ReIndexDatabaseAct", "Reindex Database");
  Make("ExportAct", "Export Data");
  Make("ImportAct", "Import Data");
  Make("TagsAct", "&Tags");
  Make("UpdateDistAct", "Update Distributor");
  Make("LoginModeAct", "Login Mode");
  Make("OptionsAct", "&Options");
  Make("ReportDlgAct", "Report");
  Make("SecurityAct", "Security");
  Make("InteractiveOptAct", "Interactive Options");
  Make("ConnectionAct", "Internet Connection");
  Make("LanguageAct", "&Language");
  Make("WindowAct", "&Window");
  Make("CascadeAct", "&Cascade");
  Make("TileHorizontallyAct", "Tile &Horizontally");
  Make("HelpAct", "&Help");
  Make("HelpContentAct", "Help Contents");
  Make("SearchHelpAct", "Search for Help On");
  Make("HowToHelpAct", "How to use help");
  Make("AboutAct", "About");
  // Hidden from the start; RefreshVisibility also sets it hidden on each run.
  Act("InteractiveOptAct")->setVisible(false);

  // Each handler is reached through a lambda that drops the trigger while busy_ is set, so no
  // command can start while SetBusy(true) is in force; the slot is a pointer to a member function
  // captured by value.
  auto on = [this](const char* name, auto slot) {
    connect(Act(name), &QAction::triggered, this, [this, slot] {
      if (!busy_) (this->*slot)();
    });
  };
  // These five commands share one handler that only shows a message.
  for (const char* later :
       {"ViewPrintAct", "ImportWDXAct", "HotSyncAct", "LoginModeAct", "ConnectionAct"})
    on(later, &TControlData::NotYet);
  on("BackupAct", &TControlData::BackupActExecute);
  on("RestoreAct", &TControlData::RestoreActExecute);
  on("ExportAct", &TControlData::ExportActExecute);
  on("ImportAct", &TControlData::ImportActExecute);
  on("NewReportAct", &TControlData::NewReportActExecute);
  on("LoginAct", &TControlData::LoginActExecute);
  on("LogoutAct", &TControlData::LogoutActExecute);
  on("SecurityLevelAct", &TControlData::SecurityLevelActExecute);
  on("SecurityAct", &TControlData::SecurityActExecute);
  on("TagsAct", &TControlData::TagsActExecute);
  on("UpdateDistAct", &TControlData::UpdateDistActExecute);
  on("ReIndexDatabaseAct", &TControlData::ReIndexDatabaseActExecute);
  on("PrinterSetupAct", &TControlData::PrinterSetupActExecute);
  on("ReportDlgAct", &TControlData::ReportDlgActExecute);
  on("AboutAct", &TControlData::AboutActExecute);
  on("HelpContentAct", &TControlData::HelpActExecute);
  on("SearchHelpAct", &TControlData::HelpActExecute);
  on("HowToHelpAct", &TControlData::HelpActExecute);
  // These three connect directly to the form and the MDI area without the busy_ guard; SetBusy
  // still disables them with every other action.
  connect(Act("ExitAct"), &QAction::triggered, &form_, &QWidget::close);
  connect(Act("CascadeAct"), &QAction::triggered, form_.Mdi(), &QMdiArea::cascadeSubWindows);
  connect(Act("TileHorizontallyAct"), &QAction::triggered, form_.Mdi(), &QMdiArea::tileSubWindows);
  BuildMenus();
}

TControlData::~TControlData() {
  ControlDataDestroy();
}

// The new action is a Qt child of this widget, which owns and deletes it; acts_ maps the object
// name to it for Act and SetBusy.
QAction* TControlData::Make(const char* name, const char* caption) {
  auto* act = new QAction(QString::fromUtf8(caption), this);
  act->setObjectName(name);
  acts_[name] = act;
  return act;
}

// Throws std::logic_error rather than returning null, so a misspelt action name fails at once
// instead of crashing later.
QAction* TControlData::Act(const char* name) const {
  auto it = acts_.find(name);
  if (it == acts_.end()) throw std::logic_error(std::string("no action ") + name);
  return it->second;
}

// Returns nullptr for a name that BuildMenus never used as a menu title.
QMenu* TControlData::Menu(const char* actName) const {
  auto it = menus_.find(actName);
  return it == menus_.end() ? nullptr : it->second;
}

// Each menu takes its title from its action's caption and its object name from the action name,
// e.g. "FileAct" becomes "FileMenu". menus_ is keyed by the action name so ApplyLanguage can copy
// a translated caption back to the menu. An item starting with '-' is a separator.
void TControlData::BuildMenus() {
  QMenuBar* bar = form_.menuBar();
  auto menu = [&](const char* title, std::initializer_list<const char*> items) {
    QMenu* m = bar->addMenu(Act(title)->text());
    m->setObjectName(QString(title).replace("Act", "Menu"));
    menus_[title] = m;
    for (const char* item : items) {
      if (item[0] == '-')
        m->addSeparator();
      else
        m->addAction(Act(item));
    }
  };
  menu("FileAct", {"NewReportAct", "ViewPrintAct", "-", "PrinterSetupAct", "-", "SecurityLevelAct",
                   "LoginAct", "LogoutAct", "-", "ExitAct"});
  menu("UtilitiesAct",
       {"BackupAct", "RestoreAct", "-", "ImportWDXAct", "HotSyncAct", "-", "ReIndexDatabaseAct",
        "-", "ExportAct", "ImportAct", "-", "TagsAct", "UpdateDistAct", "-", "LoginModeAct"});
  menu("OptionsAct", {"ReportDlgAct", "SecurityAct", "InteractiveOptAct", "ConnectionAct"});
  // Left empty here; StartUp fills it with one checkable item per form language.
  menu("LanguageAct", {});
  menu("WindowAct", {"CascadeAct", "TileHorizontallyAct"});
  menu("HelpAct", {"HelpContentAct", "SearchHelpAct", "HowToHelpAct", "-", "AboutAct"});
}

// A fixed title is used until the settings exist.
std::string TControlData::Title() const {
  return settings_ ? settings_->Title() : "Vantora 7";
}

// The user name is added only at level 2 while someone is logged in, giving "<title> - <user>".
void TControlData::SetCaption() {
  std::string caption = Title();
  if (security_ && security_->LevelIs(2) && security_->IsLoggedIn())
    caption += " - " + security_->UserName();
  form_.setWindowTitle(Q(caption));
  // With an empty display name, Qt adds nothing of its own to the window title.
  QApplication::setApplicationDisplayName(QString());
}

// Does nothing before the settings exist. The actions and the form are translated from the
// "CONTROLDM" and "MAINMENU" sections; a menu does not follow its action's text, so each menu
// title is copied from the action again.
void TControlData::ApplyLanguage() {
  if (!settings_) return;
  configui::InstallQtTranslation(settings_->Loc());  // the standard buttons too
  configui::LocalizeComponent(this, settings_->Languages(), "CONTROLDM");
  configui::LocalizeComponent(&form_, settings_->Languages(), "MAINMENU");
  for (auto& [name, m] : menus_) m->setTitle(Act(name.c_str())->text());
  if (security_) {
    // Only SecurityCaption is taken from the full visibility result; it picks which text the
    // Security command shows.
    const int n = ComputeVisibility({security_->Level(), security_->IsLoggedIn(),
                                     [this](int r) { return security_->HasRight(r); }})
                      .SecurityCaption;
    Act("SecurityAct")->setText(securityui::LocText(settings_->Loc(), "Main", n));
  }
  SetCaption();
}

// Makes only the settings, with the language files and the first visible commands; the database
// and the security object wait for StartUp.
void TControlData::ControlDataCreate() {
  // 1: the settings, steps 1 to 6 (and the languages).
  TStartupHooks hooks;
  hooks.LoadPrograms = &LoadProgramList;
  hooks.SeedPrograms = &SeedProgramsOf;
  hooks.LoadCareers = &report::LoadCareerList;
  // markerHold_ keeps this run's disk marker until ControlDataDestroy resets it.
  hooks.CheckDiskIdentity = [this](TSettings& settings) {
    // Markers left by programs that died go first; this run's marker is held
    // while the program runs, so later starts see that it is alive.
    RemoveStaleDiskMarkers(settings.Config().ProgramDir());
    markerHold_ = StartHeldDiskCheck(settings.Config().ProgramDir());
  };
  // The retry prompt is installed before settings_ exists, which is why its text falls back to a
  // null locale; it returns true only when the user picks Retry.
  DiskSame::SetAskRetry([this](const std::string&) {
    return QMessageBox::warning(
               &form_, form_.windowTitle(),
               securityui::LocText(settings_ ? settings_->Loc() : nullptr, "DiskSame", 0),
               QMessageBox::Retry | QMessageBox::Cancel) == QMessageBox::Retry;
  });
  // The command line is taken from Qt rather than from main's arguments; when Qt gives none, the
  // executable path stands as the first entry, so Argv is never empty.
  TConfigSource source = TConfigSource::FromProcess(0, nullptr);
  source.Argv.clear();
  for (const QString& arg : QApplication::arguments()) source.Argv.push_back(arg.toStdString());
  if (source.Argv.empty()) source.Argv.push_back(source.ExePath);
  settings_ = std::make_unique<TSettings>(source, hooks);
  // 2: the form language files for the screen, screen and report languages.
  Step("Error loading the form language files: ", [&] {
    const std::string screen = settings_->ScreenCode();
    settings_->Languages().ImportLanguages(screen + ";" + screen + ";" + settings_->ReportCode(),
                                           false);
  });
  // 3: caption and title; the curtain's text in the screen language.
  SetCaption();
  if (configui::LocalizeOnCreate(settings_->Languages()))
    configui::LocalizeComponent(&form_, settings_->Languages(), "MAINMENU");
  // 4: the online-service commands.
  Act("ImportAct")->setVisible(settings_->Options().Import());
  Act("ExportAct")->setVisible(settings_->Options().Export());
  for (const char* wdx : {"ImportWDXAct", "HotSyncAct", "ConnectionAct"})
    Act(wdx)->setVisible(settings_->Options().AllowWdx());
}

// The steps run in order and the first failing Step ends the start with its prefixed exception;
// the hourglass is restored on the way out. Steps 3 and later use db_ from step 2.
void TControlData::StartUp() {
  THourglass hourglass;
  TSettings& s = *settings_;
  const TConfig& config = s.Config();
  // 1: message texts.
  s.LoadMessages();
  // 2: the respondent database.
  // When the database does not open cleanly its indexes are rebuilt here, as
  // long as no other station uses it; then the start goes on.
  Step("Error opening the database: ", [&] {
    // Made on the first progress callback only, so an open that needs no rebuild shows no dialog;
    // it is destroyed when the Step's lambda returns.
    std::unique_ptr<QProgressDialog> progress;
    store::TOpenHandlers handlers;
    handlers.Loc = s.Loc();
    handlers.ShowError = [this](const std::string& text) {
      configui::ShowBox(&form_, configui::TBoxKind::Error, Q(text));
    };
    handlers.ShowInfo = [this](const std::string& text) { Inform(Q(text)); };
    handlers.Progress = [&](int32_t done, int32_t total) {
      if (!progress) progress = ReindexProgress();
      progress->setMaximum(total > 0 ? total : 1);
      progress->setValue(done);
      return true;  // a half-built index must never look clean: no Cancel
    };
    // The database object is owned by the store: db_ only points at it, and store::CloseDatabase
    // in FreeSecurityAndDatabase ends it.
    db_ = &store::OpenDatabase(config.Resolve(config.FilePath(1)), s.Options().DbCodePage(),
                               store::InstallationDatabaseOptions(s), handlers);
  });
  // 3: programs and tags.
  Step("Error initializing the tags: ", [&] {
    // The tag objects are made even when the database did not open; only their initialisation
    // needs it open.
    tags_ = std::make_unique<TVtaTagDatabase>(*db_);
    tagSettings_ = std::make_unique<TOptionsTagSettings>(s.Options(), &s.WorkingOptions());
    tagInfo_ = std::make_unique<TTagInformation>();
    if (db_->IsOpen())
      InitTags(*tags_, *tagSettings_, config.Resolve(config.FilePath(12)), *tagInfo_);
  });
  // 4: the skills keys.
  Step("Error loading the skills keys: ", [&] { LoadTEKKeys(s); });
  // 5: the Language menu.
  QMenu* languageMenu = Menu("LanguageAct");
  // Cleared before filling. The items share an exclusive QActionGroup, so checking one language
  // unchecks the others.
  languageMenu->clear();
  auto* group = new QActionGroup(this);
  const TFileResList& langs = s.Languages().FormLanguages();
  for (const TFileRes& lang : langs.Items()) {
    // The language's own name, with its first letter as the accelerator.
    QString caption = Q(lang.DisplayName);
    // A literal '&' in a name, e.g. "A&B", is doubled so it shows as text; the added leading '&'
    // then marks the first letter as the accelerator.
    caption.replace("&", "&&");
    auto* item = new QAction("&" + caption, group);
    item->setObjectName("LanguageItem" + QString::fromStdString(lang.LangExt));
    // The language code kept as data is what LanguageActExecute switches to.
    item->setData(QString::fromStdString(lang.LangExt));
    item->setCheckable(true);
    item->setChecked(lang.LangExt == s.ScreenCode());
    languageMenu->addAction(item);
    connect(item, &QAction::triggered, this, [this, item] {
      if (!busy_) LanguageActExecute(item);
    });
  }
  // With one language the command is pointless; both the named action and the QMenu's own menu
  // action are hidden, since the menu bar shows the latter.
  Act("LanguageAct")->setVisible(langs.Count() > 1);
  languageMenu->menuAction()->setVisible(langs.Count() > 1);
  // 6: option seeding.
  Step("Error seeding the options: ", [&] { s.SeedOptions(); });
  // 7: the security object.
  UserU::TSecurityEnv env;
  env.Settings = &s;
  env.DB = db_;
  // The prompts get the form as their parent window.
  env.Prompts = securityui::MakePrompts(s, &form_);
  // A login or logout reopens the options from that user's folder: the tag
  // settings then read the new options, and the tags are initialised again.
  env.OnIdentityChanged = [this](const TRecID&) { ReloadTags(); };
  // A damaged SECDATA.DAT is refused here with its name: its level cannot be
  // trusted, and no weaker level is taken instead. The start then ends.
  Step("Error initializing the security: ",
       [&] { security_ = std::make_unique<UserU::SecurityObject>(std::move(env)); });
  // The "LOCKTAGS" switch locks the tags.
  if (s.LockTagsRequested())
    Step("Error initializing the security: ", [&] { security_->SecData().SetTagsLocked(true); });
  // 8, 9: visibility, then the captions of the screen language.
  relay_ = std::make_unique<configui::TLanguageRelay>(s.Languages());
  // Each later language change re-applies the captions through ApplyLanguage.
  connect(relay_.get(), &configui::TLanguageRelay::languageChanged, this,
          [this] { ApplyLanguage(); });
  RefreshVisibility();
  ApplyLanguage();
}

// The about box is shown first; at level 2 the login prompt follows, and the view/print notice
// when the options say it was showing.
void TControlData::AfterStartUp() {
  AboutActExecute();
  if (security_ && security_->LevelIs(2)) LoginActExecute();
  if (settings_ && settings_->Options().ViewPrintShowing()) NotYet();
}

void TControlData::RefreshVisibility() {
  // Returns early when the start did not get this far, leaving the commands as they were.
  if (!settings_ || !security_) return;
  TVisibilityInput in;
  in.Level = security_->Level();
  in.LoggedIn = security_->IsLoggedIn();
  in.HasRight = [this](int r) { return security_->HasRight(r); };
  in.WdxEdition = settings_->IsWdxEdition();
  in.AllowWdx = settings_->Options().AllowWdx();
  in.OptImport = settings_->Options().Import();
  in.OptExport = settings_->Options().Export();
  const TVisibility v = ComputeVisibility(in);
  // Every command that depends on level, rights or options is set on each call, so the result
  // never depends on an earlier state.
  auto set = [this](const char* name, bool visible) { Act(name)->setVisible(visible); };
  set("LoginAct", v.Login);
  Act("LoginAct")->setEnabled(v.LoginEnabled);
  set("LogoutAct", v.Logout);
  Act("LogoutAct")->setEnabled(v.LogoutEnabled);
  set("InteractiveOptAct", false);
  set("ViewPrintAct", v.ViewPrint);
  set("NewReportAct", v.NewReport);
  set("ReIndexDatabaseAct", v.ReIndex);
  set("BackupAct", v.Backup);
  set("RestoreAct", v.Restore);
  set("ImportWDXAct", v.ImportWDX);
  set("HotSyncAct", v.HotSync);
  set("ConnectionAct", v.Connection);
  set("ImportAct", v.Import);
  set("ExportAct", v.Export);
  set("SecurityLevelAct", v.SecurityLevel);
  set("LoginModeAct", v.LoginMode);
  set("TagsAct", v.Tags);
  set("UpdateDistAct", v.UpdateDist);
  set("ReportDlgAct", v.ReportDlg);
  set("SecurityAct", v.Security);
  Act("SecurityAct")->setText(securityui::LocText(settings_->Loc(), "Main", v.SecurityCaption));
  set("OptionsAct", v.OptionsMenu);
  set("UtilitiesAct", v.UtilitiesMenu);
  // The menu bar shows each QMenu's own menu action, not the named action, so both must be set.
  Menu("OptionsAct")->menuAction()->setVisible(v.OptionsMenu);
  Menu("UtilitiesAct")->menuAction()->setVisible(v.UtilitiesMenu);
  SetCaption();
}

// Calls must alternate: a second SetBusy(true) would record the already disabled states, and
// SetBusy(false) would then leave every action disabled. Menus are toggled without remembering
// their state.
void TControlData::SetBusy(bool busy) {
  busy_ = busy;
  for (auto& [name, act] : acts_) {
    if (busy) {
      wasEnabled_[name] = act->isEnabled();
      act->setEnabled(false);
    } else {
      act->setEnabled(wasEnabled_[name]);
    }
  }
  for (auto& [name, m] : menus_) m->setEnabled(!busy);
}

// The wait is told whether the disk is currently missing; any failure becomes a warning and false,
// and the calling command then does nothing.
bool TControlData::DiskPresent() {
  try {
    DiskSame::WaitForDisk(!DiskSame::DiskPresent());
    return true;
  } catch (const std::exception& e) {
    Warn(Q(e.what()));
    return false;
  }
}

void TControlData::Warn(const QString& text) {
  configui::ShowBox(&form_, configui::TBoxKind::Warning, text);
}

void TControlData::Inform(const QString& text) {
  configui::ShowBox(&form_, configui::TBoxKind::Information, text);
}

// The shared message for commands that are not available.
void TControlData::NotYet() {
  Inform(securityui::LocText(settings_ ? settings_->Loc() : nullptr, "Main", 16));
}

// A null argument minimises every MDI window.
void TControlData::MinimizeOtherWindows(QMdiSubWindow* except) {
  for (QMdiSubWindow* w : form_.Mdi()->subWindowList())
    if (w != except) w->showMinimized();
}

void TControlData::NewReportActExecute() {
  if (!security_) return;
  // Entering records is right 2; under password protection it asks for the
  // data entry password.
  if (!security_->HasRight(2)) {
    // At other levels the refusal is silent.
    if (security_->LevelIs(2)) Warn(securityui::LocText(settings_->Loc(), "Main", 6));
    return;
  }
  MinimizeOtherWindows(nullptr);
  OpenNewReportWizard();
}

void TControlData::OpenNewReportWizard() {
  // Runs only with an open database and a security object, since the wizard writes records.
  if (!security_ || !db_ || !db_->IsOpen()) return;
  TNewReportRun run;
  run.Settings = settings_.get();
  run.DB = db_;
  run.Security = security_.get();
  run.Tags = tags_.get();
  run.TagsLocked = [this] { return security_->SecData().TagsLocked(); };
  run.Warn = [this](const QString& text) { Warn(text); };
  // Printing from the wizard reports the one record it holds, through a single-record iterator, as
  // a full report.
  run.Print = [this](QWidget* parent, const TRecImage& image) {
    OpenPrintDialog(parent, ReportRunContext(), std::make_shared<store::TSingleIterator>(image),
                    report::ReportType::kFull);
  };
  wizui::TWizForm wizard(&form_, NewReportContext(run));
  // When StartNew returns false the wizard is never shown.
  if (!wizard.StartNew()) return;
  wizard.exec();
  RefreshVisibility();  // a spent count may have taken the last program away
}

void TControlData::LoginActExecute() {
  // loginRunning_ drops a second call that arrives while Login is still running.
  if (!security_ || !security_->LevelIs(2) || loginRunning_) return;
  loginRunning_ = true;
  // Any current user is logged out first, so the login always starts with nobody logged in.
  if (security_->IsLoggedIn()) security_->Logout();
  security_->Login();  // a login initialises the tags again (OnIdentityChanged)
  loginRunning_ = false;
  RefreshVisibility();
}

void TControlData::ReloadTags() {
  // Does nothing while closing_ is set, because freeing the security object logs out and would
  // call this on half-freed objects.
  if (closing_ || !settings_ || !tags_) return;
  // New tag settings are made because the options were reopened from the new user's folder.
  tagSettings_ =
      std::make_unique<TOptionsTagSettings>(settings_->Options(), &settings_->WorkingOptions());
  try {
    if (db_ && db_->IsOpen())
      InitTags(*tags_, *tagSettings_, settings_->Config().Resolve(settings_->Config().FilePath(12)),
               *tagInfo_);
  } catch (const std::exception& e) {
    // Errors become a warning rather than an exception, since this runs from the security object's
    // identity callback.
    Warn(Q(e.what()));
  }
}

void TControlData::LogoutActExecute() {
  if (!security_) return;
  security_->Logout();
  RefreshVisibility();
}

void TControlData::SecurityLevelActExecute() {
  if (!security_) return;
  // Recorded before the change, so a move to level 2 can tell whether accounts are new.
  const bool hadAccounts = security_->LevelIs(2);
  bool changed = false;
  try {
    changed = security_->ChangeLevel();
  } catch (const UserU::ESecurityError& e) {
    // The level change took the semaphore exclusively and could not take
    // this station's shared hold back.
    StopUsingDatabase(Q(e.what()));
    return;
  }
  // Nothing is refreshed when the level did not change.
  if (changed) {
    RefreshVisibility();
    if (security_->LevelIs(2)) {
      // Nobody has an account yet: who can log in is said before the box.
      if (!hadAccounts) Inform(securityui::LocText(settings_->Loc(), "Main", 19));
      LoginActExecute();
    }
  }
}

void TControlData::SecurityActExecute() {
  if (!security_) return;
  // One branch at most runs: level 1 maintains passwords, level 2 with right 7 opens the user
  // manager, otherwise a logged-in user with right 14 changes their own password after the disk
  // check.
  if (security_->LevelIs(1)) {
    security_->MaintainPasswords();
  } else if (security_->LevelIs(2) && security_->HasRight(7)) {
    securityui::TUserManagerForm manager(*security_, &form_);
    manager.exec();
  } else if (security_->LevelIs(2) && security_->IsLoggedIn() && security_->HasRight(14)) {
    if (!DiskPresent()) return;
    security_->ChangeOwnPassword();
  }
  RefreshVisibility();
}

// Dereferences settings_ and security_; callers check security_ first, and the tags form creates
// records under the current user's ID.
storeui::TTagsFormContext TControlData::TagsFormContext() const {
  storeui::TTagsFormContext c;
  c.DB = tags_.get();
  c.Settings = tagSettings_.get();
  c.Info = tagInfo_.get();
  c.Loc = settings_->Loc();
  c.Languages = &settings_->Languages();
  c.Options = &settings_->Options();
  c.WorkingOptions = &settings_->WorkingOptions();
  c.Creator = security_->CurrentID();
  c.OnlineEdition = settings_->IsWdxEdition();
  return c;
}

void TControlData::TagsActExecute() {
  if (!security_ || !db_ || !db_->IsOpen()) return;
  if (!DiskPresent()) return;
  // The checks run in order: disk present, then right 4, then the tags password; each failing step
  // ends the command silently except for errors.
  if (!security_->HasRight(4)) return;
  storeui::TTagsFormContext c = TagsFormContext();
  try {
    // While the tags are locked the tags password is asked; the box's choice
    // of keeping them locked is stored in the security data.
    if (!security_->UnlockTags()) return;
    c.TagsLocked = security_->SecData().TagsLocked();
  } catch (const std::exception& e) {
    Warn(Q(e.what()));
    return;
  }
  // The form locks the tags through this callback; a failure becomes a warning and false, so no
  // exception reaches the form.
  c.LockTags = [this] {
    try {
      return security_->LockTags();
    } catch (const std::exception& e) {
      Warn(Q(e.what()));
      return false;
    }
  };
  MinimizeOtherWindows(nullptr);
  storeui::ShowTags(&form_, c, 0);
}

// Opens the distributor update on the same context as the tags form, after the disk check.
void TControlData::UpdateDistActExecute() {
  if (!security_ || !db_ || !db_->IsOpen()) return;
  if (!DiskPresent()) return;
  storeui::TTagsFormContext c = TagsFormContext();
  storeui::ShowUpdateDistributor(&form_, c, false);
}

// Modal to the window, with a 0 to 100 range until the first callback sets the maximum; it appears
// only after 300 ms, so a short rebuild shows no dialog.
std::unique_ptr<QProgressDialog> TControlData::ReindexProgress() {
  auto progress = std::make_unique<QProgressDialog>(
      securityui::LocText(settings_ ? settings_->Loc() : nullptr, "Main", 1), QString(), 0, 100,
      &form_);
  progress->setObjectName("ReindexProgress");
  progress->setCancelButton(nullptr);  // a half-built index must never look clean
  progress->setWindowModality(Qt::WindowModal);
  progress->setMinimumDuration(300);
  return progress;
}

// With everyLevel false and no level 2, the work runs with no lock and true is returned. Otherwise
// the shared hold is raised to exclusive; a refusal shows text refusalText and skips the work.
// After the work the hold goes back to shared, and the result says whether that succeeded; when it
// did not, the database is given up.
bool TControlData::RunUnderMaintenanceLock(bool everyLevel, int refusalText,
                                           const std::function<void()>& work) {
  if (!everyLevel && !(security_ && security_->LevelIs(2))) {
    work();
    return true;
  }
  // The hold changes mode in place: the station never lets go of it, so no
  // other station's maintenance can slip in between.
  store::TSemaphore& semaphore = db_->Semaphore();
  bool exclusive = false;
  try {
    exclusive = semaphore.AcquireExclusive();  // refused: the shared hold stays
  } catch (const std::exception& e) {
    Warn(Q(e.what()));
    // Only a lost hold stops the database; an exception with the shared hold still in place only
    // warns.
    if (!semaphore.Held()) StopUsingDatabase();
    return false;
  }
  if (!exclusive) {
    Warn(securityui::LocText(settings_->Loc(), "Main", refusalText));
    return false;
  }
  work();
  bool shared = false;
  try {
    shared = semaphore.AcquireShared();
  } catch (const std::exception& e) {
    platform::ReportBackgroundError(std::string("taking the database back shared: ") + e.what());
  }
  if (!shared) StopUsingDatabase();
  return shared;
}

// Passes everyLevel true and refusal text 9. The hourglass and the progress dialog live inside the
// lambda, so both are gone before the result box appears.
void TControlData::ReIndexDatabaseActExecute() {
  if (!db_) return;
  if (!DiskPresent()) return;
  const TLoc* loc = settings_->Loc();
  QString result;
  bool failed = false;
  // The rebuild replaces the index files under every other station: it takes
  // the maintenance semaphore exclusively at every level.
  const bool ran = RunUnderMaintenanceLock(true, 9, [&] {
    SetBusy(true);
    THourglass hourglass;
    std::unique_ptr<QProgressDialog> progress = ReindexProgress();
    try {
      db_->Reindex([&](int32_t done, int32_t total) {
        progress->setMaximum(total > 0 ? total : 1);
        progress->setValue(done);
        return true;
      });
      // The rebuild counts as complete only when every record used at the rekey was rekeyed;
      // otherwise the shortfall text is shown as a warning.
      if (db_->RekeyCount() == db_->UsedAtRekey()) {
        result = securityui::LocText(loc, "App", 44);
      } else {
        result = Q(store::ReindexShortfallText(*db_, loc));
        failed = true;
      }
    } catch (const std::exception& e) {
      result = Q(e.what());
      failed = true;
    }
    // Reached after the catch as well, so the commands come back even when the rebuild throws.
    SetBusy(false);
  });
  // A refused or failed lock leaves result empty and has already warned. When the work ran but the
  // shared hold could not be taken back, ran is false yet result is set, so the outcome is still
  // shown.
  if (!ran && result.isEmpty()) return;
  if (failed)
    Warn(result);
  else
    Inform(result);
}

void TControlData::ExportActExecute() {
  if (!settings_ || !db_ || !db_->IsOpen()) return;
  if (!DiskPresent()) return;
  interchangeui::ShowExport(&form_, *settings_, *db_, security_.get());
}

namespace {

// Empty until a test installs a chooser; the backup and restore windows receive it as their folder
// chooser.
std::function<QString(QWidget*, const QString&)>& FolderChooser() {
  static std::function<QString(QWidget*, const QString&)> chooser;
  return chooser;
}

}  // namespace

void TControlData::BackupActExecute() {
  if (!settings_ || !db_ || !db_->IsOpen()) return;
  if (!DiskPresent()) return;
  // Locks only at level 2, with refusal text 7.
  RunUnderMaintenanceLock(false, 7, [this] {
    interchangeui::TBackupWindowContext c;
    c.Settings = settings_.get();
    c.DB = db_;
    c.Security = security_.get();
    c.ChooseFolder = FolderChooser();
    interchangeui::RunBackup(&form_, c);
  });
}

void TControlData::RestoreActExecute() {
  if (!settings_ || !db_ || !db_->IsOpen()) return;
  if (!DiskPresent()) return;
  bool changed = false;
  // changed is written inside the lambda, so it stays false when the lock is refused.
  RunUnderMaintenanceLock(false, 8, [this, &changed] {
    interchangeui::TBackupWindowContext c;
    c.Settings = settings_.get();
    c.DB = db_;
    c.Security = security_.get();
    c.ChooseFolder = FolderChooser();
    changed = interchangeui::RunRestore(&form_, c);
  });
  // Only a restore that reports a change reloads what the restored files hold.
  if (changed) RefreshAfterRestore();
}

void TControlData::RefreshAfterRestore() {
  THourglass hourglass;
  try {
    // The program list and the seeded options may differ after a restore; an error there is shown,
    // and the tags are reloaded either way.
    LoadProgramList(*settings_);
    settings_->SeedOptions();
  } catch (const std::exception& e) {
    Warn(Q(e.what()));
  }
  ReloadTags();
}

void TControlData::ImportActExecute() {
  if (!settings_ || !db_ || !db_->IsOpen()) return;
  if (!DiskPresent()) return;
  interchangeui::ShowImport(&form_, *settings_, *db_, security_.get());
}

void TControlData::FreeSecurityAndDatabase() {
  // The security object first (it may log out through the database), then the
  // tag objects over the database, then the database itself.
  security_.reset();
  tags_.reset();
  tagSettings_.reset();
  tagInfo_.reset();
  if (db_) {
    // db_ is cleared before the store closes the database, so every later handler's null check
    // sees no database.
    db_ = nullptr;
    store::CloseDatabase();
  }
}

void TControlData::StopUsingDatabase(const QString& why) {
  // Without its shared hold the station is invisible to other stations'
  // maintenance, which could then replace the files under it: it closes the
  // database and leaves only Exit, Help and About.
  closing_ = true;  // nothing reloads the tags from here on
  FreeSecurityAndDatabase();
  closing_ = false;
  for (auto& [name, act] : acts_) {
    static const std::set<std::string> kStillUsable = {
        "FileAct",      "ExitAct",  "HelpAct",   "HelpContentAct", "SearchHelpAct",
        "HowToHelpAct", "AboutAct", "WindowAct", "CascadeAct",     "TileHorizontallyAct",
        "LanguageAct"};
    // RefreshVisibility returns early once security_ is gone, so these states remain until the
    // program ends.
    act->setEnabled(kStillUsable.count(name) > 0);
  }
  SetCaption();
  const QString stopped = securityui::LocText(settings_ ? settings_->Loc() : nullptr, "Main", 18);
  // A given reason comes first, then a blank line and the stopped message.
  Warn(why.isEmpty() ? stopped : why + "\n\n" + stopped);
}

void TControlData::PrinterSetupActExecute() {
  // The run's one printer: what is chosen here is what the reports print on.
  if (settings_) SetupRunPrinter(&form_, *settings_);
}

TReportRunContext TControlData::ReportRunContext() {
  TReportRunContext run;
  run.Settings = settings_.get();
  // A closed database is passed as null, so the report code sees no database at all.
  run.DB = db_ != nullptr && db_->IsOpen() ? db_ : nullptr;
  run.Tags = tags_.get();
  return run;
}

void TControlData::ReportDlgActExecute() {
  if (!settings_) return;
  OpenReportOptions(&form_, ReportRunContext());
}

void TControlData::AboutActExecute() {
  if (!settings_) return;
  const bool wdx = settings_->IsWdxEdition();
  TMainProgInfo& info = settings_->MainProgInfo();
  const TVersion version(QApplication::applicationFilePath().toStdString());
  // Each text is HTML-escaped because the box shows rich text built with <b> and <br>; the version
  // is read from the executable file.
  QString text = "<b>" + Q(info.ProductName(wdx)).toHtmlEscaped() + "</b><br>" +
                 Q(info.AboutLine1(wdx)).toHtmlEscaped() + "<br>" +
                 Q(info.AboutLine2(wdx)).toHtmlEscaped() + "<br><br>" +
                 QString::fromStdString(version.FileVersion).toHtmlEscaped();
  QMessageBox box(QMessageBox::NoIcon, Q(Title()), text, QMessageBox::Ok, &form_);
  box.setObjectName("AboutBox");
  box.exec();
}

namespace {

// Empty unless a test installs one; HelpActExecute then uses QDesktopServices.
std::function<bool(const QUrl&)>& UrlOpener() {
  static std::function<bool(const QUrl&)> opener;
  return opener;
}

}  // namespace

void TControlData::SetFolderChooserForTesting(
    std::function<QString(QWidget* parent, const QString& start)> chooser) {
  // The chooser stays in place for the rest of the process, for every later backup and restore.
  FolderChooser() = std::move(chooser);
}

void TControlData::SetUrlOpenerForTesting(std::function<bool(const QUrl&)> opener) {
  UrlOpener() = std::move(opener);
}

void TControlData::HelpActExecute() {
  const TLoc* loc = settings_ ? settings_->Loc() : nullptr;
  // The guide beside the executable is the fallback; the one in the program folder wins when it
  // exists. ProgramDir is joined without a separator, so it must end with one.
  QString path = QDir(QApplication::applicationDirPath()).filePath("guide/index.html");
  if (settings_) {
    const QString installed =
        QString::fromStdString(settings_->Config().ProgramDir()) + "guide/index.html";
    if (QFile::exists(installed)) path = installed;
  }
  if (!QFile::exists(path)) {
    // The missing path is filled into the message text, so the user sees where the guide was
    // looked for.
    Warn(QString::fromStdString(
        msgformat::Fill(securityui::LocText(loc, "Main", 22).toStdString(), {path.toStdString()})));
    return;
  }
  // The system's browser first; when none answers, our own help window.
  const QUrl url = QUrl::fromLocalFile(path);
  // A false result from the opener or the desktop service leads to the built-in window.
  if (UrlOpener() ? UrlOpener()(url) : QDesktopServices::openUrl(url)) return;
  ShowHelpWindow(url);
}

void TControlData::ShowHelpWindow(const QUrl& guide) {
  // The window is made once and reused while it exists; WA_DeleteOnClose frees it when it is
  // closed.
  if (!helpWindow_) {
    auto* window = new QDialog(&form_, Qt::Window);
    window->setObjectName("HelpForm");
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(window);
    auto* browser = new QTextBrowser(window);
    browser->setObjectName("HelpBrowser");
    browser->setOpenExternalLinks(true);
    layout->addWidget(browser);
    window->resize(760, 600);
    helpWindow_ = window;
  }
  // The browser is found by its object name, so that name must match the one given when the window
  // was built.
  auto* browser = helpWindow_->findChild<QTextBrowser*>("HelpBrowser");
  // Relative links and pictures are found beside the guide.
  browser->setSource(guide);
  helpWindow_->setWindowTitle(
      securityui::LocText(settings_ ? settings_->Loc() : nullptr, "Main", 23));
  helpWindow_->show();
  helpWindow_->raise();
  helpWindow_->activateWindow();
}

void TControlData::LanguageActExecute(QAction* item) {
  // Needs a locale, since the switch works on it.
  if (!settings_ || !settings_->Loc()) return;
  const std::string code = item->data().toString().toStdString();
  try {
    // A refusal and an exception give the same warning; the steps below still run.
    if (!SwitchScreenLanguage(settings_->Languages(), *settings_->Loc(), settings_->Options(),
                              &settings_->WorkingOptions(), code))
      Warn(securityui::LocText(settings_->Loc(), "Main", 11));
  } catch (const std::exception&) {
    Warn(securityui::LocText(settings_->Loc(), "Main", 11));
  }
  // The installed programs shown are those of the new screen language.
  if (TProgList* list = RegisteredProgramList(*settings_))
    list->Filter(settings_->Options().ScreenLanguage(), settings_->Options().ProgramLabel());
  // The check marks follow the screen code the settings now report, so after a failed switch the
  // previous language stays checked.
  for (QAction* a : Menu("LanguageAct")->actions())
    a->setChecked(a->data().toString().toStdString() == settings_->ScreenCode());
  ApplyLanguage();
}

void TControlData::StopRequested() {
  // The retry prompt is cleared so no dialog is asked while stopping.
  stopping_ = true;
  DiskSame::SetAskRetry({});
}

void TControlData::SaveAtClose() {
  if (!settings_) return;
  // The options file lives in the installation folder: never written into a
  // folder that is no longer the one of the start.
  if (stopping_ ? !DiskSame::DiskPresent() : !DiskPresent()) return;
  // Cleared before saving, so the next start does not reopen view/print.
  settings_->Options().SetViewPrintShowing(false);
  try {
    settings_->Options().SaveCreatingFolder();
  } catch (const std::exception& e) {
    // While stopping, an error is reported in the background instead of in a box.
    if (stopping_)
      platform::ReportBackgroundError(std::string("Saving the options: ") + e.what());
    else
      Warn(Q(e.what()));
  }
}

void TControlData::ControlDataDestroy() {
  closing_ = true;  // freeing the security object logs out: nothing to reload then
  // The singletons in their order: the security object, the database (with
  // the tag objects over it), the form language state, then the settings
  // (message texts, languages, options, edition, constants, paths, registries;
  // the options are saved when changed) and the data-medium check.
  FreeSecurityAndDatabase();
  // The relay refers to the settings' languages, so it goes before the settings.
  relay_.reset();
  configui::RemoveQtTranslation();
  settings_.reset();
  DiskSame::EndDiskCheck();
  markerHold_.Reset();  // after the marker is gone
  // The prompt captures this object, so it is removed before the object is gone.
  DiskSame::SetAskRetry({});
}

}  // namespace app
