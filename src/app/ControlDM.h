#pragma once
// TControlData: the data module of the main window. It holds every menu
// command as a QAction (objectName = the command's name, so the form language
// section "CONTROLDM" relabels it), builds the main menu on them, owns the
// singletons of the run and brings them to life in the start-up order.

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/ReportRun.h"
#include "app/Visibility.h"
#include "platform/FileLock.h"
#include "store/ui/TagsForm.h"

class TSettings;
class QMenuBar;
class QProgressDialog;
class QMdiSubWindow;
namespace store {
class TVtaDB;
}
namespace UserU {
class SecurityObject;
}
namespace configui {
class TLanguageRelay;
}
class TVtaTagDatabase;
class TOptionsTagSettings;
struct TTagInformation;

namespace app {

class TMainForm;

class TControlData : public QWidget {
  Q_OBJECT
 public:
  explicit TControlData(TMainForm& form);
  ~TControlData() override;

  // Creating the data module: settings, form language files, caption and the
  // online-service commands. Throws with the failing step's message.
  void ControlDataCreate();
  // The start-up sequence; throws with the failing step's message.
  void StartUp();
  // Frees the singletons in their order; safe to call twice.
  void ControlDataDestroy();

  void RefreshVisibility();
  QAction* Act(const char* name) const;
  QMenu* Menu(const char* actName) const;
  TSettings* Settings() { return settings_.get(); }
  store::TVtaDB* DB() { return db_; }
  UserU::SecurityObject* Security() { return security_.get(); }
  std::string Title() const;
  // The about box, login and View/Print after the start-up sequence.
  void AfterStartUp();
  // Save state at close: the options are saved when the installation folder
  // is still the one of the start (asked for while it is missing, unless the
  // program is being stopped).
  void SaveAtClose();
  // The program is being stopped by a signal: no more questions to the user.
  void StopRequested();
  // Replaces the system's URL opener (QDesktopServices::openUrl) for tests;
  // an empty function restores it.
  static void SetUrlOpenerForTesting(std::function<bool(const QUrl&)> opener);
  // Answers the folder question of Backup and Restore (empty: the platform's
  // folder dialog).
  static void SetFolderChooserForTesting(
      std::function<QString(QWidget* parent, const QString& start)> chooser);
  // The help window, while it is open.
  QWidget* HelpWindow() const { return helpWindow_; }

 private:
  QAction* Make(const char* name, const char* caption);
  void BuildMenus();
  void ApplyLanguage();
  void SetCaption();
  void NotYet();
  void Warn(const QString& text);
  void Inform(const QString& text);
  // The installation folder is still the one of the start (asks to retry
  // while it is missing); false, with the reason shown, when it is not.
  bool DiskPresent();
  // Disables every command while a long command runs.
  void SetBusy(bool busy);

  // The tag settings on the current options, and InitTags (after a login or
  // logout changed the options).
  void ReloadTags();
  // Minimises every document window but `except` (none: all of them).
  void MinimizeOtherWindows(QMdiSubWindow* except);
  // When the user may enter records: the other windows minimised, then the
  // new-report wizard.
  void NewReportActExecute();
  void OpenNewReportWizard();
  void LoginActExecute();
  void LogoutActExecute();
  void SecurityLevelActExecute();
  void SecurityActExecute();
  // What the tag windows work on: the database, settings and tag information.
  storeui::TTagsFormContext TagsFormContext() const;
  void TagsActExecute();
  void UpdateDistActExecute();
  void ReIndexDatabaseActExecute();
  // Runs `work` under the maintenance semaphore held exclusively: at every
  // level (`everyLevel`) or only under user accounts. Refused: text
  // `refusalText` of "Main" and false. The station's shared hold is taken back
  // afterwards; when it cannot be, the station stops using the database.
  bool RunUnderMaintenanceLock(bool everyLevel, int refusalText, const std::function<void()>& work);
  void ExportActExecute();
  void ImportActExecute();
  void BackupActExecute();
  void RestoreActExecute();
  // After records came in from outside: the installed programs read again,
  // the options seeded for them, the tags reloaded.
  void RefreshAfterRestore();
  // The station lost its shared hold on the maintenance semaphore: the
  // database is closed, the reason (`why`, then text 18 of "Main") shown, and
  // only Exit, Help and About stay.
  void StopUsingDatabase(const QString& why = QString());
  void FreeSecurityAndDatabase();
  // The progress box of a rebuild: no Cancel once it has started.
  std::unique_ptr<QProgressDialog> ReindexProgress();
  void PrinterSetupActExecute();
  // What the print dialog and the report windows work on in this run.
  TReportRunContext ReportRunContext();
  // Options > Report: the print dialog in settings-only mode.
  void ReportDlgActExecute();
  void AboutActExecute();
  // Opens the installed guide in the system's browser, or, when none opens
  // it, in the help window.
  void HelpActExecute();
  void ShowHelpWindow(const QUrl& guide);
  void LanguageActExecute(QAction* item);

  TMainForm& form_;
  std::map<std::string, QAction*> acts_;
  std::map<std::string, QMenu*> menus_;
  std::map<std::string, bool> wasEnabled_;
  std::unique_ptr<TSettings> settings_;
  store::TVtaDB* db_ = nullptr;  // the process-wide database while open
  std::unique_ptr<UserU::SecurityObject> security_;
  std::unique_ptr<TVtaTagDatabase> tags_;
  std::unique_ptr<TOptionsTagSettings> tagSettings_;
  std::unique_ptr<TTagInformation> tagInfo_;
  std::unique_ptr<configui::TLanguageRelay> relay_;
  bool busy_ = false;
  bool loginRunning_ = false;
  bool closing_ = false;
  bool stopping_ = false;
  QPointer<QWidget> helpWindow_;
  platform::TFileDescriptor markerHold_;  // the lock on this run's data-medium marker
};

}  // namespace app
