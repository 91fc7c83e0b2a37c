/*
 * Runs the tags window on three stacked pages: the menu (the tag list and its commands), writing a
 * tag disk, and updating the distributor from a disk. listed_ maps each list row to a record
 * position. Each command reads the single selected tag, runs the editor (or the test hook), calls
 * the tag store function, reports any ETagError through Fail, and then calls Refresh, which
 * rebuilds the list and keeps the selection by position. Every close passes through done, which
 * asks for the distributor tag and saves the "print reports using" choice. A confirmed Assign
 * closes the window and leaves the chosen tag ID for ShowTags to return.
 */
#include "store/ui/TagsForm.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "config/MsgFormat.h"
#include "config/OptionsU.h"
#include "config/ui/LocalizeComponent.h"
#include "store/ui/TagEdit.h"

namespace storeui {

namespace {

// The hook is a single function-local static shared by every TTagsForm. While it holds a function,
// RunEditor calls it instead of opening TEditTagForm.
TTagsForm::TEditor& EditorHook() {
  static TTagsForm::TEditor hook;
  return hook;
}

// Buttons are made non-auto-default, so Enter in the drive fields does not press one of them.
QPushButton* Button(QWidget* parent, QLayout* layout, const char* name, const char* text) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  layout->addWidget(b);
  return b;
}

QRadioButton* Radio(QGroupBox* group, QLayout* layout, const char* text) {
  auto* r = new QRadioButton(QString::fromUtf8(text), group);
  layout->addWidget(r);
  return r;
}

}  // namespace

void TTagsForm::SetEditorForTesting(TEditor editor) {
  EditorHook() = std::move(editor);
}

// Pages are added in the order Menu, TagDisk, UpdateDist, and the start page is a TPage cast to an
// index. The enum's values must therefore follow that order, and index 0 is the menu page.
TTagsForm::TTagsForm(QWidget* parent, TTagsFormContext context, int markedCount, TPage page,
                     bool showLaterHint)
    : QDialog(parent), c_(std::move(context)), markedCount_(markedCount) {
  setObjectName("TagsForm");
  setWindowTitle(QStringLiteral("Tags"));
  auto* outer = new QVBoxLayout(this);
  pages_ = new QStackedWidget(this);
  outer->addWidget(pages_);

  // Page "Menu".
  auto* menu = new QWidget(pages_);
  menu->setObjectName("MenuPage");
  auto* menuLayout = new QHBoxLayout(menu);
  auto* left = new QVBoxLayout;
  list_ = new QListWidget(menu);
  list_->setObjectName("TagList");
  // Extended selection lets Export take several tags. Most other commands are enabled only when
  // exactly one tag is selected.
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setToolTip(QStringLiteral("The current tag is marked with *"));
  list_->setMinimumSize(260, 240);
  left->addWidget(list_);
  auto* printUsing = new QGroupBox(QStringLiteral("Print reports using"), menu);
  printUsing->setObjectName("PrintUsingRG");
  auto* puLayout = new QVBoxLayout(printUsing);
  useCurrent_ = Radio(printUsing, puLayout, "the c&urrent tag");
  useAssigned_ = Radio(printUsing, puLayout, "the tag assi&gned to each record");
  left->addWidget(printUsing);
  menuLayout->addLayout(left);
  auto* right = new QVBoxLayout;
  Button(menu, right, "NewBtn", "&New...");
  editBtn_ = Button(menu, right, "EditBtn", "&Edit...");
  viewBtn_ = Button(menu, right, "ViewBtn", "&View...");
  makeCurrentBtn_ = Button(menu, right, "MakeCurrentBtn", "Make &Current");
  clearCurrentBtn_ = Button(menu, right, "ClearCurrentBtn", "C&lear Current");
  deleteBtn_ = Button(menu, right, "DeleteBtn", "&Delete");
  assignBtn_ = Button(menu, right, "AssignBtn", "&Assign to Selected Records");
  Button(menu, right, "ImportBtn", "&Import Tags...");
  exportBtn_ = Button(menu, right, "ExportBtn", "E&xport Tags...");
  tagDiskBtn_ = Button(menu, right, "TagDiskBtn", "Tag Dis&kette...");
  Button(menu, right, "DistributorBtn", "Dist&ributor...");
  lockBtn_ = Button(menu, right, "LockTagsBtn", "Lock Tags with &Password");
  right->addStretch();
  Button(menu, right, "CloseBtn", "Cl&ose");
  menuLayout->addLayout(right);
  pages_->addWidget(menu);

  // Page "TagDisk".
  auto* disk = new QWidget(pages_);
  disk->setObjectName("TagDiskPage");
  auto* diskLayout = new QVBoxLayout(disk);
  auto* targetGroup = new QGroupBox(QStringLiteral("Write the tag to"), disk);
  targetGroup->setObjectName("TargetRG");
  auto* tgLayout = new QVBoxLayout(targetGroup);
  // The target ids 0, 1 and 2 matter: WriteDiskBtnClick picks the distributor file name when the
  // id is 2.
  target_ = new QButtonGroup(this);
  target_->addButton(Radio(targetGroup, tgLayout, "a program &floppy disk"), 0);
  target_->addButton(Radio(targetGroup, tgLayout, "the first install disk of a &hard-drive set"),
                     1);
  target_->addButton(Radio(targetGroup, tgLayout, "a di&stributor disk"), 2);
  target_->button(0)->setChecked(true);
  diskLayout->addWidget(targetGroup);
  auto* driveLbl = new QLabel(QStringLiteral("D&rive:"), disk);
  driveLbl->setObjectName("DriveLbl");
  diskFolder_ = new QLineEdit(disk);
  diskFolder_->setObjectName("DriveEdit");
  driveLbl->setBuddy(diskFolder_);
  diskLayout->addWidget(driveLbl);
  diskLayout->addWidget(diskFolder_);
  diskLayout->addStretch();
  auto* diskButtons = new QHBoxLayout;
  Button(disk, diskButtons, "WriteDiskBtn", "&Write Disk");
  diskButtons->addStretch();
  Button(disk, diskButtons, "DiskBackBtn", "C&lose");
  diskLayout->addLayout(diskButtons);
  pages_->addWidget(disk);

  // Page "UpdateDist".
  auto* dist = new QWidget(pages_);
  dist->setObjectName("UpdateDistPage");
  auto* distLayout = new QVBoxLayout(dist);
  auto* updLbl =
      new QLabel(QStringLiteral("Insert the distributor disk and choose its &drive:"), dist);
  updLbl->setObjectName("UpdateDistLbl");
  distLayout->addWidget(updLbl);
  distFolder_ = new QLineEdit(dist);
  distFolder_->setObjectName("DistDriveEdit");
  updLbl->setBuddy(distFolder_);
  distLayout->addWidget(distFolder_);
  auto* later = new QLabel(
      QStringLiteral("You can also do this later with Update Distributor in the Utilities menu."),
      dist);
  later->setObjectName("LaterLbl");
  later->setVisible(showLaterHint);
  later->setWordWrap(true);
  distLayout->addWidget(later);
  distLayout->addStretch();
  auto* distButtons = new QHBoxLayout;
  Button(dist, distButtons, "UpdateBtn", "&Update");
  distButtons->addStretch();
  Button(dist, distButtons, "DistCloseBtn", "&Close");
  distLayout->addLayout(distButtons);
  pages_->addWidget(dist);

  // Buttons are looked up by object name, so each name passed here must match one given to Button
  // above.
  const auto on = [this](const char* name, void (TTagsForm::*slot)()) {
    connect(findChild<QPushButton*>(name), &QPushButton::clicked, this, slot);
  };
  on("NewBtn", &TTagsForm::NewBtnClick);
  on("EditBtn", &TTagsForm::EditBtnClick);
  on("ViewBtn", &TTagsForm::ViewBtnClick);
  on("MakeCurrentBtn", &TTagsForm::MakeCurrentBtnClick);
  on("ClearCurrentBtn", &TTagsForm::ClearCurrentBtnClick);
  on("DeleteBtn", &TTagsForm::DeleteBtnClick);
  on("AssignBtn", &TTagsForm::AssignBtnClick);
  on("ImportBtn", &TTagsForm::ImportBtnClick);
  on("ExportBtn", &TTagsForm::ExportBtnClick);
  on("TagDiskBtn", &TTagsForm::TagDiskBtnClick);
  on("WriteDiskBtn", &TTagsForm::WriteDiskBtnClick);
  on("DistributorBtn", &TTagsForm::DistributorBtnClick);
  on("UpdateBtn", &TTagsForm::UpdateBtnClick);
  connect(findChild<QPushButton*>("CloseBtn"), &QPushButton::clicked, this, &QDialog::accept);
  connect(findChild<QPushButton*>("DiskBackBtn"), &QPushButton::clicked, this,
          [this] { pages_->setCurrentIndex(0); });
  connect(findChild<QPushButton*>("DistCloseBtn"), &QPushButton::clicked, this, &QDialog::accept);
  // The window counts as locked only when a LockTags callback exists and returns true. After that
  // the lock button stays disabled for as long as c_.TagsLocked holds.
  connect(lockBtn_, &QPushButton::clicked, this, [this] {
    if (!c_.LockTags || !c_.LockTags()) return;
    c_.TagsLocked = true;
    UpdateButtons();
  });
  connect(list_, &QListWidget::itemSelectionChanged, this, &TTagsForm::UpdateButtons);
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { ViewBtnClick(); });

  if (c_.Languages != nullptr) configui::LocalizeComponent(this, *c_.Languages, "TAGSU");
  // Without an options object, the window starts with "the current tag" chosen.
  const bool useAssigned = c_.Options != nullptr && c_.Options->UseAssignedTag();
  (useAssigned ? useAssigned_ : useCurrent_)->setChecked(true);
  pages_->setCurrentIndex(static_cast<int>(page));
  Refresh();
}

void TTagsForm::Refresh() {
  // The list is rebuilt from TagChoiceList. For each shown line, listed_ gets the record position
  // from choices.Query at that line's Index, so row r and listed_[r] always describe the same tag.
  const TTagChoiceList choices =
      TagChoiceList(*c_.DB, c_.Settings->CurrentTag(), false,
                    ToAnsi(LocText(c_.Loc, "Tags", 0, "unreadable tag")));
  const std::vector<int32_t> wasSelected = SelectedPositions();
  // Blocking signals stops the clearing and reselecting from calling UpdateButtons on every
  // change. UpdateButtons is called once at the end instead.
  const QSignalBlocker quiet(list_);
  list_->clear();
  listed_.clear();
  for (const TTagChoice& line : choices.Lines) {
    list_->addItem(FromAnsi(line.Text));
    listed_.push_back(choices.Query[static_cast<std::size_t>(line.Index)]);
  }
  // The tags selected before stay selected. A single tag is selected at once:
  // the arrow keys cannot select it (they do not move), and the buttons act
  // on the selection.
  for (int row = 0; row < list_->count(); ++row) {
    const int32_t at = listed_[static_cast<std::size_t>(row)];
    if (std::find(wasSelected.begin(), wasSelected.end(), at) == wasSelected.end()) continue;
    // The current row is set only while nothing is selected yet, so making it current cannot drop
    // selections already restored. Later matches are added with setSelected.
    if (list_->selectedItems().isEmpty()) list_->setCurrentRow(row);
    list_->item(row)->setSelected(true);
  }
  // When the list holds a single tag and none is selected, that tag is selected so the buttons
  // work at once.
  if (list_->selectedItems().isEmpty() && list_->count() == 1) list_->setCurrentRow(0);
  UpdateButtons();
}

std::vector<int32_t> TTagsForm::SelectedPositions() const {
  std::vector<int32_t> result;
  for (int row = 0; row < list_->count(); ++row) {
    if (list_->item(row)->isSelected()) result.push_back(listed_[static_cast<std::size_t>(row)]);
  }
  return result;
}

// Returns a value only when exactly one tag is selected, its record can be read, and the record is
// a tag image. The position is written to `position` only in that case.
std::optional<TRecImage> TTagsForm::SelectedImage(int32_t* position) const {
  const std::vector<int32_t> selected = SelectedPositions();
  if (selected.size() != 1) return std::nullopt;
  TRecImage image;
  if (!c_.DB->GetRecord(selected[0], image) || !IsTagImage(image)) return std::nullopt;
  if (position != nullptr) *position = selected[0];
  return image;
}

void TTagsForm::UpdateButtons() {
  const std::size_t selected = SelectedPositions().size();
  for (QPushButton* b : {editBtn_, viewBtn_, makeCurrentBtn_, tagDiskBtn_, deleteBtn_}) {
    b->setEnabled(selected == 1);
  }
  assignBtn_->setEnabled(selected == 1 && markedCount_ > 0);
  // Assign is hidden when no records are marked, and even when shown it needs exactly one selected
  // tag.
  assignBtn_->setVisible(markedCount_ > 0);
  exportBtn_->setEnabled(selected >= 1);
  clearCurrentBtn_->setEnabled(c_.Settings->CurrentTag() != kNoTagID);
  lockBtn_->setEnabled(!c_.TagsLocked);
}

// The error's text number picks both the message and its fallback. A number outside 0 to 9 gets an
// empty fallback. The exception's own text is added below the message.
void TTagsForm::Fail(const ETagError& e) {
  static constexpr const char* kFallback[] = {"unreadable tag",
                                              "The tag could not be stored in the database.",
                                              "The tag file could not be read.",
                                              "The tag disk could not be written.",
                                              "The new tag could not be saved.",
                                              "The distributor information could not be saved.",
                                              "The tags could not be imported from this file.",
                                              "The tags could not be exported.",
                                              "The distributor information could not be imported.",
                                              "The tags could not be loaded"};
  const int n = e.TextNo();
  const char* fallback = n >= 0 && n < 10 ? kFallback[n] : "";
  ShowBox(this, TBoxKind::Error,
          LocText(c_.Loc, "Tags", n, fallback) + "\n\n" + QString::fromStdString(e.what()));
}

// The int mode is cast straight to TEditTagForm::TMode, so 0 is Create, 1 is Edit, 2 is View and 3
// is Distributor, the same numbers the hook receives.
bool TTagsForm::RunEditor(TRecImage& image, int mode) {
  if (EditorHook()) return EditorHook()(this, image, mode);
  TEditTagForm editor(this, image, static_cast<TEditTagForm::TMode>(mode), c_.Loc, c_.Languages,
                      &c_.Info->Current);
  return editor.exec() == QDialog::Accepted;
}

void TTagsForm::NewBtnClick() {
  TRecImage image = NewTagImage();
  // Nothing is stored unless the editor was accepted. If CreateTag fails, the question about the
  // current tag is never asked.
  if (!RunEditor(image, static_cast<int>(TEditTagForm::TMode::Create))) return;
  try {
    CreateTag(*c_.DB, image, c_.Creator);
  } catch (const ETagError& e) {
    Fail(e);
    return;
  }
  // The list is refreshed before the question, so the new tag is already listed while the user
  // decides. Its ID is read from the image after CreateTag.
  Refresh();
  if (ShowBox(this, TBoxKind::YesNo,
              LocText(c_.Loc, "Tags", 11, "Do you want to make this tag the current tag?")) ==
      QMessageBox::Yes) {
    try {
      MakeCurrentTag(*c_.DB, *c_.Settings, *c_.Info, image.RecID());
    } catch (const ETagError& e) {
      Fail(e);
    }
    Refresh();
  }
}

void TTagsForm::EditBtnClick() {
  int32_t position = 0;
  std::optional<TRecImage> image = SelectedImage(&position);
  if (!image) return;
  // The edited image is written back at the position it was read from.
  if (!RunEditor(*image, static_cast<int>(TEditTagForm::TMode::Edit))) return;
  try {
    UpdateTag(*c_.DB, *c_.Settings, *c_.Info, position, *image);
  } catch (const ETagError& e) {
    Fail(e);
  }
  Refresh();
}

void TTagsForm::ViewBtnClick() {
  std::optional<TRecImage> image = SelectedImage();
  // View mode changes nothing, so the editor's result is ignored.
  if (image) RunEditor(*image, static_cast<int>(TEditTagForm::TMode::View));
}

void TTagsForm::MakeCurrentBtnClick() {
  if (std::optional<TRecImage> image = SelectedImage()) {
    try {
      MakeCurrentTag(*c_.DB, *c_.Settings, *c_.Info, image->RecID());
    } catch (const ETagError& e) {
      Fail(e);
    }
    Refresh();
  }
}

void TTagsForm::ClearCurrentBtnClick() {
  try {
    ClearCurrentTag(*c_.DB, *c_.Settings, *c_.Info);
  } catch (const ETagError& e) {
    Fail(e);
  }
  Refresh();
}

void TTagsForm::DeleteBtnClick() {
  int32_t position = 0;
  if (!SelectedImage(&position)) return;
  // Any answer but Yes, including No and Cancel, leaves the tag in place.
  if (ShowBox(this, TBoxKind::YesNoCancel, LocText(c_.Loc, "Common", 23, "Delete") + "?") !=
      QMessageBox::Yes) {
    return;
  }
  try {
    DeleteTag(*c_.DB, *c_.Settings, *c_.Info, position);
  } catch (const ETagError& e) {
    Fail(e);
  }
  Refresh();
}

// Assign writes no records itself. It stores the tag's ID and closes the window, and the caller
// applies the ID to the marked records. done lets the window close without a distributor tag when
// assigned_ is set.
void TTagsForm::AssignBtnClick() {
  std::optional<TRecImage> image = SelectedImage();
  if (!image || markedCount_ <= 0) return;
  const QString question = QStringLiteral("Assign the Tag [") +
                           FromAnsi(TagText(*image, TTagLine::Name)) + "] to the [" +
                           QString::number(markedCount_) + "] selected record(s)?";
  if (ShowBox(this, TBoxKind::YesNoCancel, question) != QMessageBox::Yes) return;
  assigned_ = image->RecID();
  accept();
}

void TTagsForm::ImportBtnClick() {
  // The ChooseFile callback, given false for opening and a default name, replaces the file dialog
  // when set. An empty result means the choice was cancelled.
  const QString file = c_.ChooseFile ? c_.ChooseFile(false, QStringLiteral("TAGS.TAG"))
                                     : QFileDialog::getOpenFileName(this, QString(), QString(),
                                                                    "Tag Files (*.TAG *.tag)");
  if (file.isEmpty()) return;
  try {
    const TTagImportResult result = ImportTagFile(*c_.DB, file.toStdString());
    // A partial import is reported as a failure that lists the counts and each fault, but the tags
    // already merged stay. The tag information is reloaded and the list refreshed even after an
    // error.
    if (result.Refused > 0) {
      std::string faults;
      for (const std::string& f : result.Faults) faults += "\n" + f;
      Fail(ETagError(TagsText::kImportFailed, std::to_string(result.Merged) + " tags taken in, " +
                                                  std::to_string(result.Refused) +
                                                  " records refused:" + faults));
    }
  } catch (const ETagError& e) {
    Fail(e);
  }
  LoadTagInformation(*c_.DB, *c_.Settings, *c_.Info);
  Refresh();
}

void TTagsForm::ExportBtnClick() {
  const std::vector<int32_t> selected = SelectedPositions();
  if (selected.empty()) return;
  const QString file =
      c_.ChooseFile ? c_.ChooseFile(true, QStringLiteral("TAGS.TAG"))
                    : QFileDialog::getSaveFileName(this, QString(), QStringLiteral("TAGS.TAG"),
                                                   "Tag Files (*.TAG *.tag)");
  if (file.isEmpty()) return;
  try {
    ExportTags(*c_.DB, selected, file.toStdString());
  } catch (const ETagError& e) {
    Fail(e);
    return;
  }
  // The message gets two numbers: the tags exported and the tags listed. For example, exporting 2
  // of 5 listed tags gives "2 of 5 tags were exported."
  const QString text = QString::fromStdString(msgformat::FillNumbers(
      LocText(c_.Loc, "Tags", 10, "%d of %d tags were exported.").toStdString(),
      {static_cast<long long>(selected.size()), static_cast<long long>(list_->count())}));
  ShowBox(this, TBoxKind::Information, text);
}

void TTagsForm::TagDiskBtnClick() {
  // The disk page opens only for a single selected tag that can be read.
  if (SelectedImage()) pages_->setCurrentIndex(static_cast<int>(TPage::TagDisk));
}

void TTagsForm::WriteDiskBtnClick() {
  std::optional<TRecImage> image = SelectedImage();
  QString folder = diskFolder_->text().trimmed();
  // An empty drive field falls back to the ChooseFolder callback. If that is missing or gives
  // nothing, the command stops.
  if (folder.isEmpty() && c_.ChooseFolder) folder = c_.ChooseFolder();
  if (!image || folder.isEmpty()) return;
  // A distributor disk (id 2) gets DISTDATA.DAT, and both program-disk targets get TAGDATA.DAT.
  const QString name = target_->checkedId() == 2 ? "DISTDATA.DAT" : "TAGDATA.DAT";
  // The wait cursor is restored in both branches before any message box, so it never stays on.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    WriteTagDisk(QDir(folder).filePath(name).toStdString(), *image, LoadDistributorTag(*c_.DB));
    QGuiApplication::restoreOverrideCursor();
  } catch (const ETagError& e) {
    QGuiApplication::restoreOverrideCursor();
    Fail(e);
    return;
  }
  ShowBox(this, TBoxKind::Information,
          LocText(c_.Loc, "Tags", 12, "The tag disk was written successfully."));
  pages_->setCurrentIndex(0);
}

void TTagsForm::DistributorBtnClick() {
  // With no distributor tag stored yet, the editor starts from a fresh tag image.
  TRecImage image = LoadDistributorTag(*c_.DB).value_or(NewTagImage());
  if (!RunEditor(image, static_cast<int>(TEditTagForm::TMode::Distributor))) return;
  try {
    SaveDistributorTag(*c_.DB, *c_.Settings, *c_.Info, image);
  } catch (const ETagError& e) {
    Fail(e);
  }
  Refresh();
}

void TTagsForm::UpdateBtnClick() {
  QString folder = distFolder_->text().trimmed();
  if (folder.isEmpty() && c_.ChooseFolder) folder = c_.ChooseFolder();
  if (folder.isEmpty()) return;
  const QString file = QDir(folder).filePath("DISTDATA.DAT");
  // A medium is "ready" when its folder can be read; the mount table is not
  // asked, since containers and chroots often cannot show it.
  const QFileInfo medium(folder);
  // The drive must be a readable folder that holds a DISTDATA.DAT file before any import is tried.
  if (!medium.isDir() || !medium.isReadable() || !QFileInfo(file).isFile()) {
    ShowBox(this, TBoxKind::Error,
            LocText(c_.Loc, "Tags", 13,
                    "The drive is not ready, or it holds no distributor file (DISTDATA.DAT)."));
    return;
  }
  try {
    ImportTagDisk(*c_.DB, *c_.Settings, file.toStdString(), false);
    LoadTagInformation(*c_.DB, *c_.Settings, *c_.Info);
  } catch (const ETagError& e) {
    // Every import error is reported as a failed distributor import, keeping the original error
    // text.
    Fail(ETagError(TagsText::kDistributorImportFailed, e.what()));
    return;
  }
  ShowBox(this, TBoxKind::Information,
          LocText(c_.Loc, "Tags", 14, "The distributor information was updated."));
  accept();
}

// Every way of closing (Close, accept and reject) ends here. Without a distributor tag and with no
// assignment, the user is warned each time. The first time, the distributor editor opens, and the
// window stays open if still no tag exists. A later close goes through, because the asked property
// stays set on this window.
void TTagsForm::done(int result) {
  // Without a distributor tag (outside the online-service edition) the window
  // asks once for it; closing again is allowed, and the next start asks anew.
  if (!c_.OnlineEdition && !LoadDistributorTag(*c_.DB) && !assigned_) {
    ShowBox(this, TBoxKind::Warning,
            LocText(c_.Loc, "Tags", 15,
                    "Please enter your distributor's information before you close this window."));
    if (!property("distributorAsked").toBool()) {
      setProperty("distributorAsked", true);
      DistributorBtnClick();
      if (!LoadDistributorTag(*c_.DB)) return;
    }
  }
  // The "print reports using" choice is saved to both option sets on every close, whatever the
  // result.
  const bool useAssigned = useAssigned_->isChecked();
  if (c_.Options != nullptr) c_.Options->SetUseAssignedTag(useAssigned);
  if (c_.WorkingOptions != nullptr) c_.WorkingOptions->SetUseAssignedTag(useAssigned);
  QDialog::done(result);
}

// The window is modal. The result is empty unless Assign was confirmed, in which case it is the
// chosen tag's ID.
std::optional<TRecID> ShowTags(QWidget* parent, const TTagsFormContext& context, int markedCount) {
  TTagsForm form(parent, context, markedCount);
  form.exec();
  return form.Assigned();
}

// Opens directly on the distributor update page with no marked records, so Assign stays hidden.
void ShowUpdateDistributor(QWidget* parent, const TTagsFormContext& context, bool showLaterHint) {
  TTagsForm form(parent, context, 0, TTagsForm::TPage::UpdateDist, showLaterHint);
  form.exec();
}

}  // namespace storeui
