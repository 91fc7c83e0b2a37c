/*
 * Builds the Qt dialogs behind the security prompts: login, level-1 password, a new password
 * entered twice, level choice, which password to maintain, and tags password. MakePrompts wraps
 * each dialog in a TSecurityPrompts callback that runs it modally and returns nullopt unless it
 * was accepted. Text crosses between the UTF-8 widgets and the ANSI code page only through
 * FromAnsi and ToAnsi. Captions come from message sections through LocText, and then the window
 * section renames controls by object name, so those names must stay as the sections address them.
 * Password boxes cap their length at what the stored form holds, and accepting first checks that
 * the entries can be stored in the code page.
 */
#include "security/ui/LoginMod.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "config/MsgFormat.h"
#include "config/Startup.h"
#include "config/ui/LocalizeComponent.h"
#include "config/ui/UiText.h"
#include "platform/CodePage.h"

namespace securityui {

namespace {

QString FromAnsi(std::string_view ansi) {
  return QString::fromStdString(platform::TCodePage::Ansi().ToUtf8(ansi));
}

std::string ToAnsi(const QString& text) {
  return platform::TCodePage::Ansi().FromUtf8(text.toStdString());
}

// OK and Cancel named as the window sections address them.
QDialogButtonBox* OkCancel(QDialog* dialog, TSettings& settings) {
  auto* box = new QDialogButtonBox(dialog);
  QPushButton* ok =
      box->addButton(LocText(settings.Loc(), "Common", 0), QDialogButtonBox::AcceptRole);
  // "OKBtn" and "CancelBtn" are the names the window sections look up. As the default button, OK
  // answers the Enter key.
  ok->setObjectName("OKBtn");
  ok->setDefault(true);
  QPushButton* cancel =
      box->addButton(LocText(settings.Loc(), "Common", 1), QDialogButtonBox::RejectRole);
  cancel->setObjectName("CancelBtn");
  QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return box;
}

QLineEdit* MaskedEdit(QWidget* parent, const char* name, int maxLength) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setEchoMode(QLineEdit::Password);
  // The cap is the limit the caller passes in, such as 20 for a level-1 password or 19 for a
  // user's own.
  edit->setMaxLength(maxLength);
  return edit;
}

// The window section of the screen language, English too: it holds the
// captions with their accelerators and colons.
void Localize(QDialog* dialog, TSettings& settings, const char* section) {
  // Runs after the controls exist and carry their object names, so every constructor calls it
  // after building its layout.
  configui::LocalizeComponent(dialog, settings.Languages(), section);
}

}  // namespace

QString LocText(const TLoc* loc, const char* section, int n) {
  const auto* sec = loc ? loc->Section(section) : nullptr;
  return FromAnsi(sec ? sec->Text(n) : std::string("<?\?\?>"));
}

// ---- login box ----

TLoginForm::TLoginForm(TSettings& settings, QWidget* parent)
    : QDialog(parent), loc_(settings.Loc()) {
  setObjectName("LoginForm");
  setWindowTitle(LocText(settings.Loc(), "Security", 9));
  auto* grid = new QGridLayout(this);
  auto* nameLbl = new QLabel(LocText(settings.Loc(), "Security", 10), this);
  nameLbl->setObjectName("NameLbl");
  nameEdit_ = new QLineEdit(this);
  nameEdit_->setObjectName("NameEdit");
  // 15, the stored width of the login field, so a typed name always fits the record.
  nameEdit_->setMaxLength(static_cast<int>(UserU::UserOffset::kLoginUnits));
  nameLbl->setBuddy(nameEdit_);
  auto* passwordLbl = new QLabel(LocText(settings.Loc(), "Security", 11), this);
  passwordLbl->setObjectName("PasswordLbl");
  // Whatever can be set as a password can be typed here: the built-in
  // administrator's is the security settings password, longer than a user's.
  passwordEdit_ =
      MaskedEdit(this, "PasswordEdit", static_cast<int>(UserU::kMaxLoginPasswordLength));
  passwordLbl->setBuddy(passwordEdit_);
  grid->addWidget(nameLbl, 0, 0);
  grid->addWidget(nameEdit_, 0, 1);
  grid->addWidget(passwordLbl, 1, 0);
  grid->addWidget(passwordEdit_, 1, 1);
  grid->addWidget(OkCancel(this, settings), 2, 0, 1, 2);
  Localize(this, settings, "LOGINMOD");
}

void TLoginForm::accept() {
  // The dialog stays open when an entry cannot be stored in the code page.
  if (configui::AcceptStorable(this, loc_, {nameEdit_, passwordEdit_}, true)) QDialog::accept();
}

std::string TLoginForm::Name() const {
  return ToAnsi(nameEdit_->text());
}
std::string TLoginForm::Password() const {
  return ToAnsi(passwordEdit_->text());
}

// ---- password prompt ----

TPasswordForm::TPasswordForm(TSettings& settings, int which, QWidget* parent)
    : QDialog(parent), loc_(settings.Loc()) {
  setObjectName("PasswordForm");
  setWindowTitle(LocText(settings.Loc(), "Password", 0));
  // Chooses the name inserted into text 10: which 1 uses text 7, 2 uses text 8, and any other
  // value uses text 12.
  const int name = which == 1 ? 7 : which == 2 ? 8 : 12;
  const QString prompt = QString::fromStdString(
      msgformat::Fill(LocText(settings.Loc(), "Password", 10).toStdString(),
                      {LocText(settings.Loc(), "Password", name).toStdString()}));
  auto* layout = new QVBoxLayout(this);
  auto* promptLbl = new QLabel(prompt, this);
  promptLbl->setObjectName("PromptLbl");
  // Level-1 passwords take up to kMaxPasswordLength (20), the most SECDATA.DAT accepts.
  edit_ = MaskedEdit(this, "PasswordEdit", static_cast<int>(UserU::kMaxPasswordLength));
  promptLbl->setBuddy(edit_);
  layout->addWidget(promptLbl);
  layout->addWidget(edit_);
  layout->addWidget(OkCancel(this, settings));
  Localize(this, settings, "PASSFORM");
}

void TPasswordForm::accept() {
  if (configui::AcceptStorable(this, loc_, {edit_}, true)) QDialog::accept();
}

std::string TPasswordForm::Password() const {
  return ToAnsi(edit_->text());
}

// ---- new password ----

TNewPasswordForm::TNewPasswordForm(TSettings& settings, int maxLength, QWidget* parent)
    : QDialog(parent), loc_(settings.Loc()) {
  setObjectName("NewPasswordForm");
  setWindowTitle(LocText(settings.Loc(), "Password", 0));
  auto* layout = new QVBoxLayout(this);
  auto* newLbl = new QLabel(LocText(settings.Loc(), "Password", 6), this);
  newLbl->setObjectName("NewLbl");
  newEdit_ = MaskedEdit(this, "NewEdit", maxLength);
  auto* againLbl = new QLabel(LocText(settings.Loc(), "Password", 11), this);
  againLbl->setObjectName("AgainLbl");
  againEdit_ = MaskedEdit(this, "AgainEdit", maxLength);
  newLbl->setBuddy(newEdit_);
  againLbl->setBuddy(againEdit_);
  // Hidden until the two entries differ, so the window starts at its plain size.
  mismatchLbl_ = new QLabel(LocText(settings.Loc(), "Password", 9), this);
  mismatchLbl_->setObjectName("MismatchLbl");
  mismatchLbl_->setVisible(false);
  mismatchLbl_->setWordWrap(true);
  for (QWidget* w :
       std::initializer_list<QWidget*>{newLbl, newEdit_, againLbl, againEdit_, mismatchLbl_})
    layout->addWidget(w);
  layout->addWidget(OkCancel(this, settings));
  Localize(this, settings, "NEWPASS");
}

void TNewPasswordForm::accept() {
  // A character the code page lacks would be stored as '?', and every
  // password with the same number of such characters would then match.
  if (!configui::AcceptStorable(this, loc_, {newEdit_, againEdit_}, true)) return;
  // The UTF-8 texts are compared before conversion. Only the second box is cleared, so the first
  // entry stays to be repeated.
  if (newEdit_->text() != againEdit_->text()) {
    ShowMismatch();
    againEdit_->clear();
    againEdit_->setFocus();
    return;
  }
  QDialog::accept();
}

void TNewPasswordForm::ShowMismatch() {
  mismatchLbl_->setVisible(true);
  // A wrapped label has a height only for a width: it gets the height its
  // text needs at the width of the boxes, and the window grows to hold it.
  const int width = newEdit_->width() > 0 ? newEdit_->width() : sizeHint().width();
  mismatchLbl_->setMinimumHeight(mismatchLbl_->heightForWidth(width));
  layout()->activate();
  // Only grows: a window the user has made taller keeps its height.
  resize(this->width(), std::max(height(), sizeHint().height()));
}

std::string TNewPasswordForm::Password() const {
  return ToAnsi(newEdit_->text());
}

// ---- level dialog ----

TLevelForm::TLevelForm(TSettings& settings, int current, const QString& title, QWidget* parent)
    : QDialog(parent) {
  setObjectName("LevelForm");
  setWindowTitle(title);
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(LocText(settings.Loc(), "Security", 7), this);
  group->setObjectName("LevelRG");
  auto* inner = new QVBoxLayout(group);
  // Levels 0..2 take texts 4..6 and the names Level0RB..Level2RB.
  for (int level = 0; level < 3; ++level) {
    buttons_[level] = new QRadioButton(LocText(settings.Loc(), "Security", 4 + level), group);
    buttons_[level]->setObjectName(QString("Level%1RB").arg(level));
    inner->addWidget(buttons_[level]);
  }
  layout->addWidget(group);
  layout->addWidget(OkCancel(this, settings));
  Localize(this, settings, "SECLEVEL");
  // The checked level has the focus, so the arrow keys move the check.
  QRadioButton* checked = buttons_[current >= 0 && current <= 2 ? current : 0];
  checked->setChecked(true);
  checked->setFocus();
}

int TLevelForm::Level() const {
  for (int level = 0; level < 3; ++level)
    if (buttons_[level]->isChecked()) return level;
  // Reached only when no button is checked, and then answers level 0.
  return 0;
}

// ---- which password ----

TPasswordsForm::TPasswordsForm(TSettings& settings, QWidget* parent) : QDialog(parent) {
  setObjectName("PasswordsForm");
  setWindowTitle(LocText(settings.Loc(), "Password", 1));
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(this);
  group->setObjectName("WhichRG");
  auto* inner = new QVBoxLayout(group);
  // Passwords 1..3 take texts 2..4 and the names Password1RB..Password3RB.
  for (int which = 1; which <= 3; ++which) {
    buttons_[which - 1] = new QRadioButton(LocText(settings.Loc(), "Password", 1 + which), group);
    buttons_[which - 1]->setObjectName(QString("Password%1RB").arg(which));
    inner->addWidget(buttons_[which - 1]);
  }
  layout->addWidget(group);
  layout->addWidget(OkCancel(this, settings));
  Localize(this, settings, "PASSMAINT");
  buttons_[0]->setChecked(true);
  buttons_[0]->setFocus();  // the arrow keys move the check
}

int TPasswordsForm::Which() const {
  for (int which = 1; which <= 3; ++which)
    if (buttons_[which - 1]->isChecked()) return which;
  // Reached only when no button is checked, and then answers password 1.
  return 1;
}

// ---- tags password ----

TTagsPasswordForm::TTagsPasswordForm(TSettings& settings, QWidget* parent)
    : QDialog(parent), loc_(settings.Loc()) {
  setObjectName("TagsPasswordForm");
  setWindowTitle(LocText(settings.Loc(), "Main", 15));
  auto* layout = new QVBoxLayout(this);
  auto* promptLbl = new QLabel(LocText(settings.Loc(), "TagEdit", 6), this);
  promptLbl->setObjectName("PromptLbl");
  edit_ = MaskedEdit(this, "PasswordEdit", static_cast<int>(UserU::kMaxPasswordLength));
  promptLbl->setBuddy(edit_);
  keep_ = new QCheckBox(LocText(settings.Loc(), "TagEdit", 5), this);
  keep_->setObjectName("KeepLockedChk");
  // Starts ticked, so accepting without touching it keeps the tags locked.
  keep_->setChecked(true);
  layout->addWidget(promptLbl);
  layout->addWidget(edit_);
  layout->addWidget(keep_);
  layout->addWidget(OkCancel(this, settings));
  Localize(this, settings, "TAGSPASS");
}

void TTagsPasswordForm::accept() {
  if (configui::AcceptStorable(this, loc_, {edit_}, true)) QDialog::accept();
}

std::string TTagsPasswordForm::Password() const {
  return ToAnsi(edit_->text());
}

bool TTagsPasswordForm::KeepLocked() const {
  return keep_->isChecked();
}

// ---- prompts ----

UserU::TSecurityPrompts MakePrompts(TSettings& settings, QWidget* parent) {
  // Every callback holds a pointer to `settings` and to `parent`, so both must outlive every use
  // of the returned prompts.
  UserU::TSecurityPrompts prompts;
  TSettings* s = &settings;
  prompts.AskLogin = [s, parent]() -> std::optional<std::pair<std::string, std::string>> {
    TLoginForm form(*s, parent);
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return std::pair{form.Name(), form.Password()};
  };
  prompts.AskPassword = [s, parent](int which) -> std::optional<std::string> {
    TPasswordForm form(*s, which, parent);
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return form.Password();
  };
  // Which 0 is capped at the user record's 19 units; every other kind is capped at 20.
  prompts.AskNewPassword = [s, parent](int which) -> std::optional<std::string> {
    // 0: the logged-in user's own password, kept in the user record.
    TNewPasswordForm form(
        *s,
        static_cast<int>(which == 0 ? UserU::kMaxUserPasswordLength : UserU::kMaxPasswordLength),
        parent);
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return form.Password();
  };
  prompts.AskTagsPassword = [s, parent]() -> std::optional<std::pair<std::string, bool>> {
    TTagsPasswordForm form(*s, parent);
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return std::pair{form.Password(), form.KeepLocked()};
  };
  prompts.AskLevel = [s, parent](int current, const std::string& title) -> std::optional<int> {
    TLevelForm form(*s, current, FromAnsi(title), parent);
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return form.Level();
  };
  prompts.ChoosePassword = [s, parent]() -> std::optional<int> {
    TPasswordsForm form(*s, parent);
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return form.Which();
  };
  // Messages go through the windows' shared message-box seam.
  prompts.Show = [parent](UserU::MessageKind kind, const std::string& text) {
    const QString message = FromAnsi(text);
    switch (kind) {
      case UserU::MessageKind::Error:
        configui::ShowBox(parent, configui::TBoxKind::Error, message);
        break;
      case UserU::MessageKind::Warning:
        configui::ShowBox(parent, configui::TBoxKind::Warning, message);
        break;
      case UserU::MessageKind::Information:
        configui::ShowBox(parent, configui::TBoxKind::Information, message);
        break;
    }
  };
  return prompts;
}

}  // namespace securityui
