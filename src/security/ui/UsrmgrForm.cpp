/*
 * Builds the user manager window and its user and group editors, which work on record images read
 * and written through Usrmgr. TUserManagerForm lists users and groups on two tabs, filled from
 * Usrmgr::ListUsers and ListGroups. New, Edit and Delete open TUserEditForm or TGroupEditForm on a
 * copy of a record image, run the window again until its input passes, write the result through
 * Usrmgr and then Refresh the lists. The editors only validate and return a changed copy, and the
 * manager does all the storing. Dialogs and message boxes go through the assignable RunWindow,
 * Confirm, ShowError and ShowInformation members, and the manager hands its ShowError to each user
 * window.
 */
#include "security/ui/UsrmgrForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "config/MsgFormat.h"
#include "config/Startup.h"
#include "config/ui/LocalizeComponent.h"
#include "config/ui/UiText.h"
#include "platform/CodePage.h"
#include "security/ui/LoginMod.h"

namespace securityui {

namespace {

using namespace UserU;

// Record text is in the ANSI code page and becomes UTF-8 before it goes into a QString; ToAnsi
// does the reverse when text is written back into a record.
QString FromAnsi(std::string_view ansi) {
  return QString::fromStdString(platform::TCodePage::Ansi().ToUtf8(ansi));
}
std::string ToAnsi(const QString& text) {
  return platform::TCodePage::Ansi().FromUtf8(text.toStdString());
}

// A message text with its placeholder filled (never used as a format).
QString Filled(const QString& text, const QString& value) {
  return QString::fromStdString(msgformat::Fill(text.toStdString(), {value.toStdString()}));
}

// Text n of the "UsrMgr" message section, where the captions of every window here come from.
QString T(TSettings& settings, int n) {
  return LocText(settings.Loc(), "UsrMgr", n);
}

QPushButton* Button(QWidget* parent, const QString& text, const char* name) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  return button;
}

// The record field's unit count from UserOffset becomes the edit's length limit, narrowed to int
// for Qt.
QLineEdit* Edit(QWidget* parent, const char* name, std::size_t maxLength, const QString& text) {
  auto* edit = new QLineEdit(text, parent);
  edit->setObjectName(name);
  edit->setMaxLength(static_cast<int>(maxLength));
  return edit;
}

// OK and Cancel take texts 0 and 1 of "Common" and close the dialog with accept or reject, so the
// result of exec() tells which one was pressed.
QDialogButtonBox* OkCancel(QDialog* dialog, TSettings& settings) {
  auto* box = new QDialogButtonBox(dialog);
  box->addButton(LocText(settings.Loc(), "Common", 0), QDialogButtonBox::AcceptRole)
      ->setObjectName("OKBtn");
  box->addButton(LocText(settings.Loc(), "Common", 1), QDialogButtonBox::RejectRole)
      ->setObjectName("CancelBtn");
  QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return box;
}

// Check boxes for the offered rights, checked from `word`.
std::vector<QCheckBox*> RightsBoxes(QGroupBox* group, TSettings& settings, uint32_t word,
                                    const char* prefix) {
  std::vector<QCheckBox*> boxes;
  auto* grid = new QGridLayout(group);
  int index = 0;
  // Box i takes text 22+i and goes to row i/2, column i%2, so four rights fill (0,0), (0,1),
  // (1,0), (1,1). Its object name joins the prefix and the right number: prefix "Default" with
  // right 5 gives "Default5Chk". RightsWord relies on the boxes being in kOfferedRights order.
  for (int right : kOfferedRights) {
    auto* box = new QCheckBox(T(settings, 22 + index), group);
    box->setObjectName(QString("%1%2Chk").arg(prefix).arg(right));
    box->setChecked((word & RightBit(right)) != 0);
    grid->addWidget(box, index / 2, index % 2);
    boxes.push_back(box);
    ++index;
  }
  return boxes;
}

// Starts from keep and only sets or clears the bits of offered rights, so bits of rights that have
// no box survive. Example: keep 0b1010, offered bit 0b0010 unchecked, and 0b1000 has no box; the
// result is 0b1000.
uint32_t RightsWord(const std::vector<QCheckBox*>& boxes, uint32_t keep) {
  uint32_t word = keep;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const uint32_t bit = RightBit(kOfferedRights[i]);
    word = boxes[i]->isChecked() ? (word | bit) : (word & ~bit);
  }
  return word;
}

// The window section of the screen language, English too: it holds the
// captions with their accelerators and colons.
void Localize(QDialog* dialog, TSettings& settings, const char* section) {
  configui::LocalizeComponent(dialog, settings.Languages(), section);
}

}  // namespace

// ---- user window ----

TUserEditForm::TUserEditForm(TSettings& settings, const TRecImage& image,
                             std::vector<Usrmgr::TEntry> groups, bool isNew, QWidget* parent)
    : QDialog(parent), settings_(settings), image_(image), groups_(std::move(groups)) {
  setObjectName("UserEditForm");
  // Title text 3 for a new user, 5 for an existing one.
  setWindowTitle(T(settings, isNew ? 3 : 5));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  loginEdit_ = Edit(this, "LoginEdit", UserOffset::kLoginUnits, FromAnsi(LoginName(image)));
  firstEdit_ = Edit(this, "FirstNameEdit", UserOffset::kNameUnits,
                    FromAnsi(image.Text(UserOffset::kFirstName, UserOffset::kNameUnits)));
  lastEdit_ = Edit(this, "LastNameEdit", UserOffset::kNameUnits,
                   FromAnsi(image.Text(UserOffset::kLastName, UserOffset::kNameUnits)));
  // The stored password is never shown; left empty it stays as it is.
  passwordEdit_ = Edit(this, "PasswordEdit", UserOffset::kPasswordUnits, "");
  passwordEdit_->setEchoMode(QLineEdit::Password);
  confirmEdit_ = Edit(this, "ConfirmEdit", UserOffset::kPasswordUnits, "");
  confirmEdit_->setEchoMode(QLineEdit::Password);
  groupCB_ = new QComboBox(this);
  groupCB_->setObjectName("GroupCB");
  // Item 0 (text 20) means no group, and Result stores it as an empty TRecID, so combo index i+1
  // holds groups_[i]. If no group's RecID matches, index 0 stays selected.
  groupCB_->addItem(T(settings, 20));
  const TRecID group = image.ID(UserOffset::kGroup);
  for (std::size_t i = 0; i < groups_.size(); ++i) {
    groupCB_->addItem(FromAnsi(groups_[i].Caption));
    if (groups_[i].Image.RecID() == group) groupCB_->setCurrentIndex(static_cast<int>(i) + 1);
  }
  // rows and labels are parallel arrays: the n-th label name belongs to the n-th row, so both must
  // change together.
  const std::pair<int, QWidget*> rows[] = {{13, loginEdit_},    {14, firstEdit_},   {15, lastEdit_},
                                           {16, passwordEdit_}, {17, confirmEdit_}, {19, groupCB_}};
  const char* labels[] = {"LoginLbl",    "FirstNameLbl", "LastNameLbl",
                          "PasswordLbl", "ConfirmLbl",   "GroupLbl"};
  int row = 0;
  for (const auto& [text, widget] : rows) {
    auto* label = new QLabel(T(settings, text), this);
    label->setObjectName(labels[row++]);
    label->setBuddy(widget);
    form->addRow(label, widget);
  }
  layout->addLayout(form);
  auto* rightsGrp = new QGroupBox(T(settings, 21), this);
  rightsGrp->setObjectName("RightsGrp");
  rights_ = RightsBoxes(rightsGrp, settings, Rights(image), "Right");
  layout->addWidget(rightsGrp);

  auto* permGrp = new QGroupBox(T(settings, 35), this);
  permGrp->setObjectName("PermissionGrp");
  auto* permLayout = new QVBoxLayout(permGrp);
  // Two columns, program and count, with one row for each entry of Permissions(image). The cells
  // stay free text until Result parses them.
  table_ = new QTableWidget(0, 2, permGrp);
  table_->setObjectName("PermissionTable");
  table_->setHorizontalHeaderLabels({T(settings, 36), T(settings, 37)});
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->verticalHeader()->setVisible(false);
  for (const auto& [program, count] : Permissions(image)) {
    const int r = table_->rowCount();
    table_->insertRow(r);
    table_->setItem(r, 0, new QTableWidgetItem(QString::number(program)));
    table_->setItem(r, 1, new QTableWidgetItem(QString::number(count)));
  }
  auto* permButtons = new QHBoxLayout;
  auto* addBtn = Button(permGrp, LocText(settings.Loc(), "Common", 10), "AddRowBtn");
  auto* removeBtn = Button(permGrp, LocText(settings.Loc(), "Common", 23), "RemoveRowBtn");
  connect(addBtn, &QPushButton::clicked, this, [this] {
    // The table never grows past the record's kPermissionEntries slots. A new row starts with an
    // empty program, which Result refuses until it is filled in, and with a count of 1.
    if (table_->rowCount() >= static_cast<int>(UserOffset::kPermissionEntries)) return;
    const int r = table_->rowCount();
    table_->insertRow(r);
    table_->setItem(r, 0, new QTableWidgetItem(""));
    table_->setItem(r, 1, new QTableWidgetItem("1"));
    table_->setCurrentCell(r, 0);
  });
  connect(removeBtn, &QPushButton::clicked, this, [this] {
    // currentRow() is -1 when no cell is current, and then nothing is removed.
    if (table_->currentRow() >= 0) table_->removeRow(table_->currentRow());
  });
  permButtons->addWidget(addBtn);
  permButtons->addWidget(removeBtn);
  permButtons->addStretch();
  permLayout->addWidget(table_);
  permLayout->addLayout(permButtons);
  layout->addWidget(permGrp);
  layout->addWidget(OkCancel(this, settings));
  // Shows a warning box titled with "Common" text 25. TUserManagerForm replaces this with its own
  // ShowError after construction.
  ShowError = [this](const QString& text) {
    QMessageBox::warning(this, LocText(settings_.Loc(), "Common", 25), text);
  };
  Localize(this, settings, "USEREDIT");
}

// On the first refusal, focuses the field, shows the reason and returns nullopt. Otherwise returns
// a changed copy of image_. image_ itself is never changed, so the caller can rerun the window.
std::optional<TRecImage> TUserEditForm::Result() {
  // Names and password are stored in the code page: a character it lacks
  // would become '?', and a control character has no place in one line.
  for (QLineEdit* edit : {loginEdit_, firstEdit_, lastEdit_, passwordEdit_, confirmEdit_}) {
    if (const std::optional<QString> refusal =
            configui::RefusalOf(settings_.Loc(), edit->text(), true)) {
      edit->setFocus();
      ShowError(*refusal);
      return std::nullopt;
    }
  }
  // The two fields are compared as typed, so both empty passes and the stored password stays.
  if (passwordEdit_->text() != confirmEdit_->text()) {
    ShowError(T(settings_, 18));
    return std::nullopt;
  }
  TRecImage image = image_;
  SetLoginName(image, ToAnsi(loginEdit_->text()));
  image.SetText(UserOffset::kFirstName, UserOffset::kNameUnits, ToAnsi(firstEdit_->text()));
  image.SetText(UserOffset::kLastName, UserOffset::kNameUnits, ToAnsi(lastEdit_->text()));
  if (!passwordEdit_->text().isEmpty()) SetPassword(image, ToAnsi(passwordEdit_->text()));
  const int group = groupCB_->currentIndex();
  // Combo index 0 stores an empty TRecID; index k stores the RecID of groups_[k-1].
  image.SetID(UserOffset::kGroup,
              group >= 1 ? groups_[static_cast<std::size_t>(group - 1)].Image.RecID() : TRecID{});
  // Passing Rights(image) as keep preserves the bits that have no check box.
  SetRights(image, RightsWord(rights_, Rights(image)));
  TPermissionTable table;
  // Every row must parse, with the program in 1..65535 and the count in 0..255. A missing or empty
  // cell fails toInt, so a freshly added row with no program is refused. On failure the cursor
  // goes to the count column if the program text parsed, otherwise to the program column, and the
  // table built so far is dropped.
  for (int r = 0; r < table_->rowCount(); ++r) {
    const QTableWidgetItem* programItem = table_->item(r, 0);
    const QTableWidgetItem* countItem = table_->item(r, 1);
    bool programOk = false, countOk = false;
    const int program = programItem ? programItem->text().toInt(&programOk) : 0;
    const int count = countItem ? countItem->text().toInt(&countOk) : 0;
    if (!programOk || !countOk || program < 1 || program > 65535 || count < 0 || count > 255) {
      table_->setCurrentCell(r, programOk ? 1 : 0);
      ShowError(T(settings_, 35));
      return std::nullopt;
    }
    table.emplace_back(program, count);
  }
  SetPermissions(image, table);
  return image;
}

// ---- group window ----

TGroupEditForm::TGroupEditForm(TSettings& settings, const TRecImage& image, QWidget* parent)
    : QDialog(parent), loc_(settings.Loc()), image_(image) {
  setObjectName("GroupEditForm");
  // A group with an empty name counts as new and gets title 4; otherwise it gets title 6.
  setWindowTitle(T(settings, LoginName(image).empty() ? 4 : 6));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  nameEdit_ = Edit(this, "NameEdit", UserOffset::kLoginUnits, FromAnsi(LoginName(image)));
  auto* nameLbl = new QLabel(T(settings, 38), this);
  nameLbl->setObjectName("NameLbl");
  nameLbl->setBuddy(nameEdit_);
  form->addRow(nameLbl, nameEdit_);
  layout->addLayout(form);
  auto* defaultGrp = new QGroupBox(T(settings, 21), this);
  defaultGrp->setObjectName("DefaultGrp");
  // Default rights and remove rights are separate 32-bit words of the group record, and each gets
  // its own set of boxes.
  defaults_ =
      RightsBoxes(defaultGrp, settings, image.U32(UserOffset::kGroupDefaultRights), "Default");
  auto* removeGrp = new QGroupBox(T(settings, 34), this);
  removeGrp->setObjectName("RemoveGrp");
  removes_ = RightsBoxes(removeGrp, settings, image.U32(UserOffset::kGroupRemoveRights), "Remove");
  layout->addWidget(defaultGrp);
  layout->addWidget(removeGrp);
  layout->addWidget(OkCancel(this, settings));
  Localize(this, settings, "GROUPEDIT");
}

// Only the name is checked. The manager calls this after the window is accepted, through
// RunGroupWindow.
std::optional<QString> TGroupEditForm::Refusal() const {
  return configui::RefusalOf(loc_, nameEdit_->text(), true);
}

TRecImage TGroupEditForm::Result() const {
  TRecImage image = image_;
  SetLoginName(image, ToAnsi(nameEdit_->text()));
  // Each word keeps its bits for rights that have no box.
  image.SetU32(UserOffset::kGroupDefaultRights,
               RightsWord(defaults_, image.U32(UserOffset::kGroupDefaultRights)));
  image.SetU32(UserOffset::kGroupRemoveRights,
               RightsWord(removes_, image.U32(UserOffset::kGroupRemoveRights)));
  return image;
}

// ---- user manager ----

TUserManagerForm::TUserManagerForm(SecurityObject& security, QWidget* parent)
    : QDialog(parent), security_(security) {
  TSettings& settings = security.Settings();
  setObjectName("UserManagerForm");
  setWindowTitle(T(settings, 0));
  auto* layout = new QHBoxLayout(this);
  pages_ = new QTabWidget(this);
  pages_->setObjectName("PagesTab");
  users_ = new QListWidget(pages_);
  users_->setObjectName("UsersList");
  groups_ = new QListWidget(pages_);
  groups_->setObjectName("GroupsList");
  pages_->addTab(users_, T(settings, 1));
  pages_->addTab(groups_, T(settings, 2));
  layout->addWidget(pages_);
  auto* buttons = new QVBoxLayout;
  auto* newBtn = Button(this, LocText(settings.Loc(), "Common", 17), "NewBtn");
  auto* editBtn = Button(this, LocText(settings.Loc(), "Common", 11), "EditBtn");
  auto* deleteBtn = Button(this, LocText(settings.Loc(), "Common", 23), "DeleteBtn");
  auto* closeBtn = Button(this, LocText(settings.Loc(), "Common", 4), "CloseBtn");
  for (QPushButton* b : {newBtn, editBtn, deleteBtn}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(closeBtn);
  layout->addLayout(buttons);
  connect(newBtn, &QPushButton::clicked, this, [this] { NewClick(); });
  connect(editBtn, &QPushButton::clicked, this, [this] { EditClick(); });
  connect(deleteBtn, &QPushButton::clicked, this, [this] { DeleteClick(); });
  connect(closeBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(users_, &QListWidget::itemDoubleClicked, this, [this] { EditClick(); });
  connect(groups_, &QListWidget::itemDoubleClicked, this, [this] { EditClick(); });
  // exec() blocks until the window closes and counts only OK as true. These hooks are assignable
  // members that can be replaced after construction.
  RunWindow = [](QDialog& window) { return window.exec() == QDialog::Accepted; };
  Confirm = [this](const QString& text) {
    return QMessageBox::question(this, windowTitle(), text) == QMessageBox::Yes;
  };
  ShowError = [this](const QString& text) {
    // Errors appear in a critical box titled "Common" text 24. User windows show errors the same
    // way, because each one is given this function.
    QMessageBox::critical(this, LocText(security_.Settings().Loc(), "Common", 24), text);
  };
  ShowInformation = [this](const QString& text) {
    QMessageBox::information(this, LocText(security_.Settings().Loc(), "Common", 26), text);
  };
  Localize(this, settings, "USRMGR");
  // The lists are filled at once, so the window opens with them populated.
  Refresh();
}

bool TUserManagerForm::RunGroupWindow(TGroupEditForm& form) {
  // The same form object runs again, so entered text survives a refusal. Only Cancel ends the loop
  // without a valid name.
  for (;;) {
    if (!RunWindow(form)) return false;
    const std::optional<QString> refusal = form.Refusal();
    if (!refusal) return true;
    ShowError(*refusal);
  }
}

bool TUserManagerForm::OnGroupsPage() const {
  return pages_->currentWidget() == groups_;
}

// List row i matches userEntries_[i] or groupEntries_[i]. Edit and Delete index the vectors by
// list row, so each list and its vector are rebuilt together.
void TUserManagerForm::Refresh() {
  userEntries_ = Usrmgr::ListUsers(security_);
  groupEntries_ = Usrmgr::ListGroups(security_);
  users_->clear();
  for (const auto& entry : userEntries_) users_->addItem(FromAnsi(entry.Caption));
  groups_->clear();
  for (const auto& entry : groupEntries_) groups_->addItem(FromAnsi(entry.Caption));
}

void TUserManagerForm::NewClick() {
  TSettings& settings = security_.Settings();
  try {
    if (OnGroupsPage()) {
      TGroupEditForm form(settings, NewGroupRecord(), this);
      // Cancel returns before Refresh, and nothing has been stored.
      if (!RunGroupWindow(form)) return;
      TRecImage image = form.Result();
      Usrmgr::CreateGroup(security_, image);
    } else {
      TUserEditForm form(settings, NewUserRecord(nullptr), groupEntries_, true, this);
      form.ShowError = ShowError;
      std::optional<TRecImage> image;
      // The window runs again until Result returns a record; Result has already shown the reason
      // for each refusal.
      while (!image) {
        if (!RunWindow(form)) return;
        image = form.Result();
      }
      // Group defaults apply to a new member.
      const TRecID groupID = image->ID(UserOffset::kGroup);
      for (const auto& group : groupEntries_) {
        if (group.Image.RecID() != groupID) continue;
        TRecImage fresh = NewUserRecord(&group.Image);
        SetRights(*image, Rights(*image) | Rights(fresh));
        SetRights(*image, Rights(*image) & ~group.Image.U32(UserOffset::kGroupRemoveRights));
        image->SetU8(UserOffset::kFlag, fresh.U8(UserOffset::kFlag));
      }
      Usrmgr::CreateUser(security_, *image);
    }
  } catch (const std::exception& e) {
    ShowError(FromAnsi(e.what()));
  }
  Refresh();
}

void TUserManagerForm::EditClick() {
  TSettings& settings = security_.Settings();
  // The page is read once, so the row and the entry vector come from the same tab.
  const bool groups = OnGroupsPage();
  const int row = groups ? groups_->currentRow() : users_->currentRow();
  if (row < 0) return;
  try {
    if (groups) {
      // The entry's Position tells UpdateRecord which stored record to overwrite, and the edited
      // image replaces it whole.
      Usrmgr::TEntry& entry = groupEntries_[static_cast<std::size_t>(row)];
      TGroupEditForm form(settings, entry.Image, this);
      if (!RunGroupWindow(form)) return;
      TRecImage image = form.Result();
      Usrmgr::UpdateRecord(security_, entry.Position, image);
    } else {
      Usrmgr::TEntry& entry = userEntries_[static_cast<std::size_t>(row)];
      TUserEditForm form(settings, entry.Image, groupEntries_, false, this);
      form.ShowError = ShowError;
      std::optional<TRecImage> image;
      while (!image) {
        if (!RunWindow(form)) return;
        image = form.Result();
      }
      // Unlike NewClick, this does not merge group defaults when a user is edited.
      Usrmgr::UpdateRecord(security_, entry.Position, *image);
    }
  } catch (const std::exception& e) {
    ShowError(FromAnsi(e.what()));
  }
  Refresh();
}

void TUserManagerForm::DeleteClick() {
  TSettings& settings = security_.Settings();
  const bool groups = OnGroupsPage();
  const int row = groups ? groups_->currentRow() : users_->currentRow();
  if (row < 0) return;
  const Usrmgr::TEntry& entry =
      (groups ? groupEntries_ : userEntries_)[static_cast<std::size_t>(row)];
  // Question text 8 for a group or 7 for a user, filled with the record's name.
  const QString question = Filled(T(settings, groups ? 8 : 7), FromAnsi(LoginName(entry.Image)));
  if (!Confirm(question)) return;
  try {
    if (groups) {
      Usrmgr::DeleteGroup(security_, entry.Position);
    } else {
      // The folder is looked up before DeleteUser runs. When DeleteUser returns false, text 33
      // names that folder in an information box, not as an error.
      const std::string folder = security_.UserFolder(entry.Image.RecID());
      if (!Usrmgr::DeleteUser(security_, entry.Position)) {
        ShowInformation(Filled(T(settings, 33), QString::fromStdString(folder)));
      }
    }
  } catch (const std::exception& e) {
    ShowError(FromAnsi(e.what()));
  }
  // Also runs after a failed delete, so the lists show what is actually stored.
  Refresh();
}

}  // namespace securityui
