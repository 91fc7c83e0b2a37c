/*
 * Provides the backup and restore dialog and the two commands that open it. RunBackup picks and
 * checks a target folder, asks about marked records and opens the form in backup mode, where the
 * entry list is filled at once. RunRestore opens the form in restore mode, where ReadSource must
 * first open a folder or the synchronised data and fill the list. StartClick copies the tick
 * states, by row index, into the TBackup or TRestore object and runs it. Its Progress events go
 * through OnProgress, which pumps the event loop so that Cancel, Esc or closing can set cancelled_
 * and stop the run. running_, completed_ and sourceRead_ together decide what UpdateButtons
 * enables.
 */
#include "interchange/ui/BkupRestFm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <initializer_list>
#include <set>
#include <utility>
#include <vector>

#include "config/MsgFormat.h"
#include "config/Startup.h"
#include "config/ui/LocalizeComponent.h"
#include "config/ui/UiText.h"
#include "report/ui/TekNADlg.h"
#include "security/UserU.h"
#include "store/BitArray.h"
#include "store/VtaDB.h"

namespace interchangeui {

namespace {

using configui::FromAnsi;
using configui::LocText;
using configui::ShowBox;
using configui::TBoxKind;
using configui::ToAnsi;
using reportui::TWindowText;

constexpr const char* kGlobal = "GLOBAL";
constexpr const char* kLastBackupDir = "LastBackupDir";
constexpr const char* kLastRestoreDir = "LastRestoreDir";
// The progress bar runs from 0 to this count, so done/total is shown in thousandths.
constexpr int kProgressSteps = 1000;

// Column indexes of the entry list; the note column exists only in restore mode.
enum TColumn { kEntryColumn = 0, kCountColumn = 1, kNoteColumn = 2 };

// The folder of the database file: the installation folder, where the work
// folders and "sync" live.
QString FromPath(const std::string& path) {
  return QString::fromStdString(path);
}

std::string ToPath(const QString& path) {
  return path.toStdString();
}

// Adds a button whose text is read as UTF-8 and gives it a fixed object name, apart from its shown
// text.
QPushButton* AddButton(QDialogButtonBox* box, const char* name, const char* text,
                       QDialogButtonBox::ButtonRole role) {
  auto* b = box->addButton(QString::fromUtf8(text), role);
  b->setObjectName(name);
  return b;
}

}  // namespace

// Starts from the installation's backup environment. When a security object is given, it adds the
// current user and the callbacks that restrict entries. The lambdas keep the raw security pointer,
// so that object must outlive the environment and everything built from it.
backup::TBackupEnv BackupEnvOf(TSettings& settings, store::TVtaDB& db,
                               UserU::SecurityObject* security) {
  backup::TBackupEnv env = backup::InstallationBackupEnv(settings, db);
  if (security != nullptr) {
    env.CurrentID = security->CurrentID();
    env.BuiltInAdmin = env.CurrentID == UserU::kBuiltInAdminID;
    env.UserAccounts = security->LevelIs(2);
    // The rights limit only under user accounts; the password levels guard
    // the commands themselves, and asking a password per entry would be absurd.
    if (env.UserAccounts)
      env.HasRight = [security](int right) { return security->HasRight(right); };
    // Unlike HasRight, the user-folder callback is set whenever there is a security object.
    env.UserFolder = [security](const TRecID& id) { return security->UserFolder(id); };
  }
  return env;
}

TBackupRestoreForm::TBackupRestoreForm(TBackupWindowContext& context, TMode mode,
                                       const QString& folder, bool markedOnly, QWidget* parent)
    : QDialog(parent),
      c_(context),
      mode_(mode),
      markedOnly_(markedOnly),
      env_(BackupEnvOf(*context.Settings, *context.DB, context.Security)) {
  const bool isBackup = mode == TMode::Backup;
  setObjectName("BackupRestoreForm");
  // These texts are created here, and the captions, headers and messages are read from them only
  // after LocalizeComponent has been applied below.
  backupCaption_ = new TWindowText(this, "BackupCaptionTxt", "Backup Database");
  restoreCaption_ = new TWindowText(this, "RestoreCaptionTxt", "Restore Database");
  entryCol_ = new TWindowText(this, "EntryColTxt", "Entry");
  countCol_ = new TWindowText(this, "CountColTxt", "Records");
  noteCol_ = new TWindowText(this, "NoteColTxt", "Note");
  notInstalled_ = new TWindowText(this, "NotInstalledTxt", "program not installed");
  notPermitted_ = new TWindowText(this, "NotPermittedTxt", "not permitted");
  closeText_ = new TWindowText(this, "CloseTxt", "&Close");
  setInfoText_ = new TWindowText(this, "SetInfoTxt", "Backup of %s, format %s");
  // %d is the disk number and %s the drive or folder; RunRestore fills them through FormatText.
  insertDisk_ =
      new TWindowText(this, "InsertDiskTxt", "\nPlease insert VTA backup\ndisk %d into drive %s:");

  auto* outer = new QVBoxLayout(this);
  // The source choice and the Read button are created only in restore mode. Code shared by both
  // modes tests read_, folderRadio_ and syncRadio_ for null before using them.
  if (!isBackup) {
    auto* source = new QGroupBox(QStringLiteral("Restore from"), this);
    source->setObjectName("SourceGrp");
    auto* sourceLayout = new QHBoxLayout(source);
    folderRadio_ = new QRadioButton(QStringLiteral("a f&older"), source);
    folderRadio_->setObjectName("FolderRadio");
    syncRadio_ = new QRadioButton(QStringLiteral("s&ynchronised data"), source);
    syncRadio_->setObjectName("SyncRadio");
    folderRadio_->setChecked(true);
    sourceLayout->addWidget(folderRadio_);
    sourceLayout->addWidget(syncRadio_);
    sourceLayout->addStretch();
    outer->addWidget(source);
  }
  auto* folderRow = new QHBoxLayout;
  auto* folderLabel =
      new QLabel(isBackup ? QStringLiteral("Back up &to:") : QStringLiteral("&Folder:"), this);
  folderLabel->setObjectName(isBackup ? "TargetLbl" : "FolderLbl");
  folder_ = new QLineEdit(folder, this);
  folder_->setObjectName("FolderEdit");
  folder_->setMinimumWidth(280);
  folderLabel->setBuddy(folder_);
  browse_ = new QPushButton(QStringLiteral("Bro&wse..."), this);
  browse_->setObjectName("BrowseBtn");
  browse_->setAutoDefault(false);
  folderRow->addWidget(folderLabel);
  folderRow->addWidget(folder_, 1);
  folderRow->addWidget(browse_);
  if (!isBackup) {
    read_ = new QPushButton(QStringLiteral("Rea&d"), this);
    read_->setObjectName("ReadBtn");
    read_->setAutoDefault(false);
    folderRow->addWidget(read_);
  }
  outer->addLayout(folderRow);

  auto* listLabel = new QLabel(
      isBackup ? QStringLiteral("&Entries to back up:") : QStringLiteral("&Entries to restore:"),
      this);
  listLabel->setObjectName(isBackup ? "BackupListLbl" : "RestoreListLbl");
  outer->addWidget(listLabel);
  entries_ = new QTreeWidget(this);
  entries_->setObjectName("EntryList");
  entries_->setRootIsDecorated(false);
  // Backup lists name and record count; restore adds the note column for entries that cannot be
  // restored.
  entries_->setColumnCount(isBackup ? 2 : 3);
  entries_->setMinimumHeight(260);
  entries_->setAllColumnsShowFocus(true);
  listLabel->setBuddy(entries_);
  outer->addWidget(entries_, 1);
  setInfo_ = new QLabel(this);
  setInfo_->setObjectName("SetInfoLbl");
  setInfo_->setVisible(false);
  outer->addWidget(setInfo_);

  auto* progressRow = new QHBoxLayout;
  step_ = new QLabel(this);
  step_->setObjectName("StepLbl");
  progress_ = new QProgressBar(this);
  progress_->setObjectName("ProgressBar");
  progress_->setRange(0, kProgressSteps);
  progress_->setValue(0);
  progressRow->addWidget(step_, 1);
  progressRow->addWidget(progress_, 1);
  // Shown while a command runs; the window keeps their room so it does not jump.
  for (QWidget* w : std::initializer_list<QWidget*>{step_, progress_}) {
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
    w->setVisible(false);
  }
  outer->addLayout(progressRow);

  failuresLabel_ = new QLabel(QStringLiteral("Records &not stored:"), this);
  failuresLabel_->setObjectName("FailuresLbl");
  failures_ = new QListWidget(this);
  failures_->setObjectName("FailureList");
  failures_->setMaximumHeight(110);
  failuresLabel_->setBuddy(failures_);
  failuresLabel_->setVisible(false);
  failures_->setVisible(false);
  outer->addWidget(failuresLabel_);
  outer->addWidget(failures_);
  summary_ = new QLabel(this);
  summary_->setObjectName("SummaryLbl");
  summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  summary_->setVisible(false);
  outer->addWidget(summary_);

  buttons_ = new QDialogButtonBox(this);
  start_ = isBackup ? AddButton(buttons_, "BackupBtn", "&Back Up", QDialogButtonBox::AcceptRole)
                    : AddButton(buttons_, "RestoreBtn", "&Restore", QDialogButtonBox::AcceptRole);
  cancel_ = AddButton(buttons_, "CancelBtn", "Cancel", QDialogButtonBox::RejectRole);
  outer->addWidget(buttons_);

  connect(start_, &QPushButton::clicked, this, [this] { StartClick(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
  connect(browse_, &QPushButton::clicked, this, [this] { BrowseClick(); });
  connect(entries_, &QTreeWidget::itemChanged, this, [this] { UpdateButtons(); });
  if (!isBackup) {
    connect(read_, &QPushButton::clicked, this, [this] { ReadSource(); });
    // Editing the path by hand discards the list read from the old path, so Start stays off until
    // the folder is read again.
    connect(folder_, &QLineEdit::textEdited, this, [this] { ClearSource(); });
    // Choosing the synchronised data disables the folder controls and reads that data at once;
    // switching back to the folder only clears the list.
    connect(syncRadio_, &QRadioButton::toggled, this, [this](bool on) {
      folder_->setEnabled(!on);
      browse_->setEnabled(!on);
      read_->setEnabled(!on);
      ClearSource();
      if (on) ReadSource();
    });
  } else {
    // The folder was checked before the window opened; another one is
    // chosen with the folder chooser, which checks it too.
    folder_->setReadOnly(true);
  }

  configui::LocalizeComponent(this, c_.Settings->Languages(), "BKUPREST");
  setWindowTitle((isBackup ? backupCaption_ : restoreCaption_)->Text());
  entries_->setHeaderLabels(
      isBackup ? QStringList{entryCol_->Text(), countCol_->Text()}
               : QStringList{entryCol_->Text(), countCol_->Text(), noteCol_->Text()});
  entries_->header()->setStretchLastSection(false);
  entries_->header()->setSectionResizeMode(kEntryColumn, QHeaderView::Stretch);
  entries_->header()->setSectionResizeMode(kCountColumn, QHeaderView::ResizeToContents);
  if (!isBackup)
    entries_->header()->setSectionResizeMode(kNoteColumn, QHeaderView::ResizeToContents);
  // The layout keeps the window at least as large as its contents need.
  entries_->setMinimumWidth(420);

  // Backup entries come from the database and are listed now; restore entries exist only after a
  // source has been read.
  if (isBackup) {
    backup_ = std::make_unique<backup::TBackup>(env_);
    FillBackupEntries();
    entries_->setFocus();
  } else {
    restore_ = std::make_unique<backup::TRestore>(env_);
    folder_->setFocus();
  }
  UpdateButtons();
}

TBackupRestoreForm::~TBackupRestoreForm() = default;

// Looks up the message number in the DbBack section, passing the English text along.
QString TBackupRestoreForm::Text(int number, const char* english) const {
  return LocText(c_.Settings->Loc(), "DbBack", number, english);
}

// Lists TBackup's entries in order; RunBackup relies on row i matching entry i.
void TBackupRestoreForm::FillBackupEntries() {
  std::set<int32_t> marked;
  // With markedOnly, every set bit position of the database's marked array is collected and handed
  // to BuildEntries; otherwise null is passed.
  if (markedOnly_) {
    const store::TMemBitArray& bits = c_.DB->Marked();
    for (int32_t p = 0; p < bits.Size(); ++p)
      if (bits.Get(p)) marked.insert(p);
  }
  const std::vector<backup::TBkUpInfo>& entries =
      backup_->BuildEntries(markedOnly_ ? &marked : nullptr);
  // Blocks itemChanged while rows are added and ticked, so UpdateButtons does not run once per
  // row; the callers run it afterwards.
  const QSignalBlocker quiet(entries_);
  entries_->clear();
  for (const backup::TBkUpInfo& entry : entries) {
    auto* item = new QTreeWidgetItem(entries_);
    item->setText(kEntryColumn, FromAnsi(entry.Name));
    item->setText(kCountColumn, QString::number(entry.Positions.size()));
    item->setTextAlignment(kCountColumn, Qt::AlignRight | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(kEntryColumn, entry.Selected ? Qt::Checked : Qt::Unchecked);
  }
  if (entries_->topLevelItemCount() > 0) entries_->setCurrentItem(entries_->topLevelItem(0));
}

// Lists the items of the opened set, with row i matching item i for Select in RunRestore, and
// shows the set's date and tag.
void TBackupRestoreForm::FillRestoreEntries() {
  const backup::TBackupInfo& info = restore_->Info();
  const QSignalBlocker quiet(entries_);
  entries_->clear();
  QTreeWidgetItem* first = nullptr;
  for (std::size_t i = 0; i < info.Items.size(); ++i) {
    const backup::TRecordInfo& source = info.Items[i];
    auto* item = new QTreeWidgetItem(entries_);
    item->setText(kEntryColumn, FromAnsi(source.Name));
    item->setText(kCountColumn, QString::number(source.Count));
    item->setTextAlignment(kCountColumn, Qt::AlignRight | Qt::AlignVCenter);
    const bool may = restore_->MaySelect(i);
    // Items flagged NotRestorable get the "not installed" note; the other refused items get "not
    // permitted".
    if (!may)
      item->setText(kNoteColumn, (source.NotRestorable ? notInstalled_ : notPermitted_)->Text());
    // What may not be restored is shown, greyed and unticked.
    item->setFlags(may ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable
                       : Qt::ItemIsUserCheckable);
    item->setCheckState(kEntryColumn, source.Selected ? Qt::Checked : Qt::Unchecked);
    // The current row becomes the first selectable one, if there is any.
    if (may && first == nullptr) first = item;
  }
  if (first != nullptr) entries_->setCurrentItem(first);
  QString date = FromAnsi(info.Date);
  // A set without a date shows its folder instead.
  if (date.isEmpty()) date = FromPath(info.Folder);
  setInfo_->setText(
      FromAnsi(backup::FormatText(ToAnsi(setInfoText_->Text()), {ToAnsi(date), info.Tag})));
  setInfo_->setVisible(true);
}

// Forgets the read source. It acts only in restore mode and never during a run, so edits or radio
// toggles during a run leave the list alone.
void TBackupRestoreForm::ClearSource() {
  if (mode_ != TMode::Restore || running_) return;
  sourceRead_ = false;
  entries_->clear();
  setInfo_->setVisible(false);
  summary_->setVisible(false);
  UpdateButtons();
}

void TBackupRestoreForm::UpdateButtons() {
  bool any = false;
  for (int i = 0; i < entries_->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = entries_->topLevelItem(i);
    // Only rows that are both enabled and ticked count, so refused restore rows never enable
    // Start.
    any = any ||
          ((item->flags() & Qt::ItemIsEnabled) && item->checkState(kEntryColumn) == Qt::Checked);
  }
  // Backup needs no source; restore needs a successful ReadSource. Start also stays off during a
  // run and after a completed one.
  const bool ready = mode_ == TMode::Backup || sourceRead_;
  start_->setEnabled(!running_ && !completed_ && ready && any);
  // Enter reads the source until there is one, then starts.
  if (read_ != nullptr) {
    read_->setDefault(!ready);
    start_->setDefault(ready);
  } else {
    start_->setDefault(true);
  }
}

// Returns true only when the source was opened and listed. The old list is cleared first, so a
// failed read leaves an empty list and Start disabled.
bool TBackupRestoreForm::ReadSource() {
  if (mode_ != TMode::Restore || running_) return false;
  ClearSource();
  // A new source allows a new run after a completed one.
  completed_ = false;
  failures_->clear();
  failures_->setVisible(false);
  failuresLabel_->setVisible(false);
  const bool sync = syncRadio_->isChecked();
  const QString folder = folder_->text().trimmed();
  // An empty folder gets message 6 without trying to open anything.
  if (!sync && folder.isEmpty()) {
    ShowBox(this, TBoxKind::Warning,
            Text(6, "No backup was found there. Please check the drive or folder you chose."));
    return false;
  }
  try {
    if (sync)
      restore_->OpenSync();
    else
      restore_->Open(ToPath(folder));
  } catch (const backup::EBackupError& e) {
    // Not recognised: "DbBack" 6, or "No data found" for the synchronised data.
    ShowBox(this, TBoxKind::Warning, FromAnsi(e.what()));
    UpdateButtons();
    return false;
  }
  sourceRead_ = true;
  FillRestoreEntries();
  UpdateButtons();
  entries_->setFocus();
  return true;
}

void TBackupRestoreForm::BrowseClick() {
  if (running_) return;
  const QString start = folder_->text();
  // The context's ChooseFolder, when set, replaces the standard folder dialog.
  const QString chosen = c_.ChooseFolder
                             ? c_.ChooseFolder(this, start)
                             : QFileDialog::getExistingDirectory(this, windowTitle(), start);
  if (chosen.isEmpty()) return;
  if (mode_ == TMode::Backup) {
    try {
      // TBackup checks a backup target before it replaces the folder shown.
      backup_->CheckTarget(ToPath(chosen));
    } catch (const backup::EBackupError& e) {
      // "DbBack" 13 or 15: the folder shown stays.
      ShowBox(this, TBoxKind::Error, FromAnsi(e.what()));
      return;
    }
    folder_->setText(chosen);
    return;
  }
  folder_->setText(chosen);
  // Checking the folder radio unchecks the sync radio, whose toggled handler clears the list; the
  // chosen folder is then read at once.
  folderRadio_->setChecked(true);
  ReadSource();
}

// Switches the controls between idle and running. cancelled_ is cleared on both switches, so a
// cancel request never carries over into the next run.
void TBackupRestoreForm::SetRunning(bool running) {
  running_ = running;
  cancelled_ = false;
  entries_->setEnabled(!running);
  // The folder controls stay off after a run while the synchronised data is chosen.
  folder_->setEnabled(!running && (syncRadio_ == nullptr || !syncRadio_->isChecked()));
  browse_->setEnabled(folder_->isEnabled());
  if (read_ != nullptr) read_->setEnabled(folder_->isEnabled());
  if (folderRadio_ != nullptr) folderRadio_->setEnabled(!running);
  if (syncRadio_ != nullptr) syncRadio_->setEnabled(!running);
  step_->setVisible(running);
  progress_->setVisible(running);
  if (!running) {
    // The hidden step label and bar are reset, so the next run starts from zero.
    step_->clear();
    progress_->setValue(0);
  }
  UpdateButtons();
  // Cancel stays usable while the command runs: it stops it.
  if (running) cancel_->setFocus();
}

// Progress callback of both runs. It shows the step text and the bar, passes the progress on to
// the context, and returns false once a cancel was asked for. lastStep_ keeps the step number for
// RunRestore's error handling.
bool TBackupRestoreForm::OnProgress(int text, int64_t done, int64_t total) {
  lastStep_ = text;
  static constexpr const char* kEnglish[] = {
      "", "Backing up the database...", "", "Preparing the backup data...", "Restoring records..."};
  // English texts exist for steps 1, 3, 4, 20 and 21; other numbers pass an empty text.
  const char* english = text >= 0 && text < 5 ? kEnglish[text] : "";
  if (text == 20) english = "Reading the backup...";
  if (text == 21) english = "Compressing the backup data...";
  const QString shown = Text(text, english).trimmed();
  if (step_->text() != shown) step_->setText(shown);
  // Scaled to kProgressSteps with done clamped to total: 250 of 1000 gives 250, 1500 of 1000 gives
  // 1000, and a total of 0 keeps the bar at 0.
  const int value =
      total > 0 ? static_cast<int>(std::min<int64_t>(done, total) * kProgressSteps / total) : 0;
  progress_->setValue(value);
  // Events are processed before and after the context callback, so a Cancel click reaches reject
  // and sets cancelled_ before the return value is read.
  QCoreApplication::processEvents();
  if (c_.OnProgress) c_.OnProgress(text, done, total);
  QCoreApplication::processEvents();
  return !cancelled_;
}

// True only for OK; the context's AskOkCancel, when set, replaces the message box.
bool TBackupRestoreForm::AskOkCancel(const QString& text) {
  if (c_.AskOkCancel) return c_.AskOkCancel(this, text);
  return QMessageBox::question(this, windowTitle(), text, QMessageBox::Ok | QMessageBox::Cancel,
                               QMessageBox::Ok) == QMessageBox::Ok;
}

void TBackupRestoreForm::StartClick() {
  // Repeats UpdateButtons' conditions, so a call during a run, after completion or without a ready
  // selection does nothing.
  if (running_ || completed_ || !start_->isEnabled()) return;
  if (mode_ == TMode::Backup)
    RunBackup();
  else
    RunRestore();
}

// Stores the folder in both option sets under GLOBAL and then saves the options file.
void TBackupRestoreForm::RememberFolder(const char* key, const QString& folder) {
  // The options file holds ANSI text: a folder it cannot hold is not kept
  // rather than kept wrong.
  if (configui::FirstUnstorableCharacter(folder)) return;
  const std::string value = ToAnsi(folder);
  c_.Settings->Options().WriteString(kGlobal, key, value);
  c_.Settings->WorkingOptions().WriteString(kGlobal, key, value);
  try {
    c_.Settings->Options().Save();
  } catch (const std::exception&) {
    // Saved again when the program ends; the backup itself succeeded.
  }
}

// Copies the ticks into TBackup's entries by row index and runs the backup with progress and
// next-disk events. On success it remembers the folder and closes the dialog as accepted.
void TBackupRestoreForm::RunBackup() {
  std::vector<backup::TBkUpInfo>& entries = backup_->Entries();
  for (int i = 0; i < entries_->topLevelItemCount(); ++i)
    entries[static_cast<std::size_t>(i)].Selected =
        entries_->topLevelItem(i)->checkState(kEntryColumn) == Qt::Checked;
  const QString folder = folder_->text();
  backup::TBackupEvents events;
  events.Progress = [this](int text, int64_t done, int64_t total) {
    return OnProgress(text, done, total);
  };
  // Asked when the target is full; OK goes on with the folder or disk named in the message.
  events.AskNextDisk = [this](int, const std::string& where) {
    return AskOkCancel(FromAnsi(msgformat::Fill(
        ToAnsi(Text(14,
                    "The folder %s is full. Please make room there or put in the next "
                    "disk, then click OK to go on with the backup.")),
        {ToAnsi(FromPath(where))})));
  };
  SetRunning(true);
  try {
    backup_->Run(ToPath(folder), events);
  } catch (const backup::EBackupError& e) {
    // The controls are restored before the message box, so the form is idle behind it. A
    // cancellation is reported as information and any other failure as an error.
    SetRunning(false);
    const QString why = e.Kind == backup::EBackupError::TKind::Cancelled
                            ? Text(23, "The backup was cancelled.")
                            : FromAnsi(e.what());
    ShowBox(
        this,
        e.Kind == backup::EBackupError::TKind::Cancelled ? TBoxKind::Information : TBoxKind::Error,
        why);
    return;
  } catch (const std::exception& e) {
    SetRunning(false);
    ShowBox(this, TBoxKind::Error, FromAnsi(e.what()));
    return;
  }
  SetRunning(false);
  // Set before accept, so Start cannot run this form again.
  completed_ = true;
  RememberFolder(kLastBackupDir, folder);
  ShowBox(this, TBoxKind::Information, Text(9, "The backup is complete."));
  accept();
}

// Applies the ticks to TRestore by row index, asks about ownership under user accounts, runs the
// restore and lists failed records as they come in.
void TBackupRestoreForm::RunRestore() {
  for (int i = 0; i < entries_->topLevelItemCount(); ++i)
    restore_->Select(static_cast<std::size_t>(i),
                     entries_->topLevelItem(i)->checkState(kEntryColumn) == Qt::Checked);
  bool own = false;
  if (env_.UserAccounts) {
    const int answer =
        ShowBox(this, TBoxKind::YesNoCancel,
                Text(25, "Do you want to become the owner of the restored records?"));
    // Cancel on the ownership question ends here, before anything runs; Yes makes the user the
    // owner of the restored records.
    if (answer == QMessageBox::Cancel) return;
    own = answer == QMessageBox::Yes;
  }
  const bool fromSync = syncRadio_->isChecked();
  const QString folder = folder_->text().trimmed();
  failures_->clear();
  // The failure box appears once per run, and later failures only add lines to the list. The
  // handler captures this local by reference and is called only while Run executes below.
  bool toldFailure = false;
  backup::TRestoreEvents events;
  events.Progress = [this](int text, int64_t done, int64_t total) {
    return OnProgress(text, done, total);
  };
  events.AskNextDisk = [this](int disk, const std::string& where) {
    return AskOkCancel(FromAnsi(backup::FormatText(
        ToAnsi(insertDisk_->Text()), {std::to_string(disk), ToAnsi(FromPath(where))})));
  };
  // A disk of another set: told (DbBack 27), then the disk is asked for again.
  events.OnWrongDisk = [this](const std::string& message) {
    ShowBox(this, TBoxKind::Warning, FromAnsi(message));
  };
  events.OnRecordFailed = [&](const TRecID& id, const std::string& error) {
    failures_->addItem(FromAnsi(id.KeyText() + ": " + error));
    failures_->setVisible(true);
    failuresLabel_->setVisible(true);
    if (!toldFailure) {
      toldFailure = true;
      ShowBox(this, TBoxKind::Error,
              Text(8,
                   "A record could not be stored in the database. The remaining records are "
                   "still being processed."));
    }
  };
  // Cleared, so a step 4 left over from an earlier run cannot mark the database changed below.
  lastStep_ = 0;
  SetRunning(true);
  backup::TRestoreResult result;
  try {
    result = restore_->Run(own, events);
  } catch (const std::exception& e) {
    // Records are merged only after the whole set was checked: what stopped
    // during the merge leaves what was merged (and marked).
    if (lastStep_ == 4) changed_ = true;
    SetRunning(false);
    // Only an EBackupError of kind Cancelled is reported as information; the message is also kept
    // in the summary.
    const auto* failure = dynamic_cast<const backup::EBackupError*>(&e);
    const bool cancelled =
        failure != nullptr && failure->Kind == backup::EBackupError::TKind::Cancelled;
    const QString why = FromAnsi(e.what());
    summary_->setText(why);
    summary_->setVisible(true);
    ShowBox(this, cancelled ? TBoxKind::Information : TBoxKind::Error, why);
    return;
  }
  changed_ = true;
  completed_ = true;
  SetRunning(false);
  // The synchronised source has no folder to remember.
  if (!fromSync) RememberFolder(kLastRestoreDir, folder);
  // The counts fill the four %d in order: inserted, replaced, unchanged, failed.
  Finish(FromAnsi(msgformat::FillNumbers(
      ToAnsi(Text(28,
                  "Restore finished: %d new records, %d replaced, %d already up to date, %d "
                  "could not be stored.")),
      {result.Inserted, result.Replaced, result.Unchanged, result.Failed})));
}

// Turns the dialog into a report: the summary is shown, the source and entry controls are
// disabled, Start is hidden and Cancel becomes Close, with focus and default.
void TBackupRestoreForm::Finish(const QString& summary) {
  summary_->setText(summary);
  summary_->setVisible(true);
  // The window now reports the run; another one is another command.
  for (QWidget* w :
       std::initializer_list<QWidget*>{folder_, browse_, read_, folderRadio_, syncRadio_, entries_})
    if (w != nullptr) w->setEnabled(false);
  start_->setVisible(false);
  cancel_->setText(closeText_->Text());
  cancel_->setDefault(true);
  cancel_->setFocus();
  UpdateButtons();
}

void TBackupRestoreForm::reject() {
  // While a command runs, Cancel (and Esc, and closing) stops it; the run
  // then ends through its own path and removes what it wrote.
  if (running_) {
    cancelled_ = true;
    // The run sees the flag at its next OnProgress call, which then returns false.
    return;
  }
  QDialog::reject();
}

void TBackupRestoreForm::closeEvent(QCloseEvent* event) {
  if (running_) {
    cancelled_ = true;
    // Ignoring the event keeps the window open until the run has stopped.
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

// The target is picked before the form exists, starting from the last backup folder; an empty
// choice returns false.
bool RunBackup(QWidget* parent, TBackupWindowContext& context) {
  TSettings& settings = *context.Settings;
  const QString last = FromAnsi(settings.Options().ReadString(kGlobal, kLastBackupDir, ""));
  const QString folder =
      context.ChooseFolder
          ? context.ChooseFolder(parent, last)
          : QFileDialog::getExistingDirectory(
                parent,
                LocText(settings.Loc(), "DbBack", 12, "Choose the drive or folder for the backup:"),
                last);
  if (folder.isEmpty()) return false;
  try {
    // A temporary TBackup checks the target, so an unusable folder is refused before the dialog
    // opens.
    backup::TBackup(BackupEnvOf(settings, *context.DB, context.Security))
        .CheckTarget(ToPath(folder));
  } catch (const backup::EBackupError& e) {
    ShowBox(parent, TBoxKind::Error, FromAnsi(e.what()));
    return false;
  }
  bool markedOnly = false;
  // The marked-only question is asked only when some records are marked; any answer but Yes backs
  // up everything.
  if (context.DB->Marked().CountSet() > 0)
    markedOnly = ShowBox(parent, TBoxKind::YesNo,
                         LocText(settings.Loc(), "DbBack", 24,
                                 "Some records are selected. Do you want to back up only the "
                                 "selected records?")) == QMessageBox::Yes;
  TBackupRestoreForm form(context, TBackupRestoreForm::TMode::Backup, folder, markedOnly, parent);
  form.exec();
  return form.Completed();
}

bool RunRestore(QWidget* parent, TBackupWindowContext& context) {
  const QString last =
      FromAnsi(context.Settings->Options().ReadString(kGlobal, kLastRestoreDir, ""));
  // Opens the restore form at the last restore folder without reading it; the user starts with
  // Read, Browse or the synchronised-data choice.
  TBackupRestoreForm form(context, TBackupRestoreForm::TMode::Restore, last, false, parent);
  form.exec();
  return form.DatabaseChanged();
}

}  // namespace interchangeui
