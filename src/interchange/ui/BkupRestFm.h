#pragma once
// TBackupRestoreForm: the window of Backup Database and Restore Database. One
// window serves both commands:
//   Backup: the target folder (chosen before the window opens, checked:
//     "DbBack" 13 not there, 15 not empty), "DbBack" 24 when records are
//     marked, then the entries with their counts (the user unticks), the run
//     with progress and Cancel ("DbBack" 14 when a folder is full), "DbBack" 9.
//   Restore: the source (a folder, or the synchronised data), its entries
//     (those the user may not restore shown disabled), "DbBack" 25 under user
//     accounts, the run with progress and Cancel, the records that could not
//     be stored listed, and one summary line ("DbBack" 28) at the end.
// The last folders are kept in "GLOBAL"/"LastBackupDir" and "LastRestoreDir".
// The caller holds the maintenance lock and refreshes programs, options and
// tags after a restore. Window section "BKUPREST".

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "interchange/BkupRest.h"

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class TSettings;
namespace reportui {
class TWindowText;
}
namespace store {
class TVtaDB;
}
namespace UserU {
class SecurityObject;
}

namespace interchangeui {

struct TBackupWindowContext {
  TSettings* Settings = nullptr;  // required; not owned
  store::TVtaDB* DB = nullptr;    // required; not owned
  // The security object (levels, rights, identity); nullptr: no security,
  // every right.
  UserU::SecurityObject* Security = nullptr;
  // Chooses a folder starting at `start`; empty: cancelled. None: the
  // platform's folder dialog.
  std::function<QString(QWidget* parent, const QString& start)> ChooseFolder;
  // An OK/Cancel question (a full folder, a missing disk); true for OK.
  // None: a message box.
  std::function<bool(QWidget* parent, const QString& text)> AskOkCancel;
  // Told at every progress step of a run ("DbBack" text number, done, total),
  // after the window showed it.
  std::function<void(int text, int64_t done, int64_t total)> OnProgress;
};

// What backup and restore need of the installation: its database, folder,
// programs (every installed one), message texts and, under user accounts, the
// rights and identity of the logged-in user.
backup::TBackupEnv BackupEnvOf(TSettings& settings, store::TVtaDB& db,
                               UserU::SecurityObject* security);

class TBackupRestoreForm : public QDialog {
  Q_OBJECT

 public:
  enum class TMode { Backup, Restore };
  // Backup: `folder` has been checked and `marked` says whether only the
  // marked records go into the program entries. Restore: `folder` is the
  // folder shown at first (not read yet).
  TBackupRestoreForm(TBackupWindowContext& context, TMode mode, const QString& folder,
                     bool markedOnly, QWidget* parent = nullptr);
  ~TBackupRestoreForm() override;

  TMode Mode() const { return mode_; }
  // Whether the database was changed (records merged or marked by a restore).
  bool DatabaseChanged() const { return changed_; }
  // Whether the command ran to its end.
  bool Completed() const { return completed_; }

  // Restore: reads the folder of the edit box (or the synchronised data when
  // that source is chosen) and lists its entries; false when refused (shown).
  bool ReadSource();
  // Backup: the folder chooser, starting at the folder shown.
  void BrowseClick();
  // Runs the command with the ticked entries.
  void StartClick();

  QTreeWidget* Entries() const { return entries_; }
  QLineEdit* FolderEdit() const { return folder_; }
  QRadioButton* FolderRadio() const { return folderRadio_; }
  QRadioButton* SyncRadio() const { return syncRadio_; }
  QPushButton* StartButton() const { return start_; }
  QPushButton* CancelButton() const { return cancel_; }
  QProgressBar* Progress() const { return progress_; }
  QLabel* StepLabel() const { return step_; }
  QLabel* SummaryLabel() const { return summary_; }
  QListWidget* Failures() const { return failures_; }

  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void FillBackupEntries();
  void FillRestoreEntries();
  void ClearSource();
  void UpdateButtons();
  void SetRunning(bool running);
  bool OnProgress(int text, int64_t done, int64_t total);
  bool AskOkCancel(const QString& text);
  void RunBackup();
  void RunRestore();
  void Finish(const QString& summary);
  void RememberFolder(const char* key, const QString& folder);
  QString Text(int number, const char* english) const;

  TBackupWindowContext& c_;
  TMode mode_;
  bool markedOnly_;
  backup::TBackupEnv env_;
  std::unique_ptr<backup::TBackup> backup_;
  std::unique_ptr<backup::TRestore> restore_;
  bool sourceRead_ = false;
  bool running_ = false;
  bool cancelled_ = false;
  bool changed_ = false;
  bool completed_ = false;
  int lastStep_ = 0;

  QLineEdit* folder_ = nullptr;
  QPushButton* browse_ = nullptr;
  QPushButton* read_ = nullptr;
  QRadioButton* folderRadio_ = nullptr;
  QRadioButton* syncRadio_ = nullptr;
  QTreeWidget* entries_ = nullptr;
  QLabel* setInfo_ = nullptr;
  QLabel* step_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* failuresLabel_ = nullptr;
  QListWidget* failures_ = nullptr;
  QLabel* summary_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* cancel_ = nullptr;
  reportui::TWindowText *backupCaption_ = nullptr, *restoreCaption_ = nullptr, *entryCol_ = nullptr,
                        *countCol_ = nullptr, *noteCol_ = nullptr, *notInstalled_ = nullptr,
                        *notPermitted_ = nullptr, *closeText_ = nullptr, *setInfoText_ = nullptr,
                        *insertDisk_ = nullptr;
};

// Backup Database: asks the folder, checks it, asks about marked records and
// shows the window. True when a backup set was written.
bool RunBackup(QWidget* parent, TBackupWindowContext& context);
// Restore Database: shows the window. True when the database changed (the
// caller then reloads programs, seeds options and refreshes tags and lists).
bool RunRestore(QWidget* parent, TBackupWindowContext& context);

}  // namespace interchangeui
