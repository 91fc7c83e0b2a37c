#pragma once
// The security windows: the login box, the level-1 password prompt, the new
// password (entered twice), the level dialog and the choice of the password to
// maintain; and MakePrompts, which hands them to the security object.
//
// Window sections of the form language files (objectName in parentheses):
//   LOGINMOD  the login box (LoginForm)
//   PASSFORM  the password prompt (PasswordForm)
//   NEWPASS   the new password (NewPasswordForm)
//   SECLEVEL  the level dialog (LevelForm)
//   PASSMAINT the choice of the password to maintain (PasswordsForm)
//   TAGSPASS  the tags password box (TagsPasswordForm)
// Titles and prompts that carry values come from the message sections
// "Security" and "Password".

#include <QDialog>
#include <optional>
#include <string>

#include "security/UserU.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QDialogButtonBox;
class TLoc;
class TSettings;

namespace securityui {

// Message text `n` of `section` as a QString (ANSI converted), "<???>" when missing.
QString LocText(const TLoc* loc, const char* section, int n);

class TLoginForm : public QDialog {
  Q_OBJECT
 public:
  TLoginForm(TSettings& settings, QWidget* parent = nullptr);
  std::string Name() const;      // ANSI
  std::string Password() const;  // ANSI
  QLineEdit* NameEdit() const { return nameEdit_; }
  QLineEdit* PasswordEdit() const { return passwordEdit_; }
  // Refuses, with a message, a name or password the code page cannot hold.
  void accept() override;

 private:
  const TLoc* loc_;
  QLineEdit* nameEdit_;
  QLineEdit* passwordEdit_;
};

// The level-1 prompt for password `which` (1..3): masked, at most
// UserU::kMaxPasswordLength characters.
class TPasswordForm : public QDialog {
  Q_OBJECT
 public:
  TPasswordForm(TSettings& settings, int which, QWidget* parent = nullptr);
  std::string Password() const;
  QLineEdit* PasswordEdit() const { return edit_; }
  void accept() override;

 private:
  const TLoc* loc_;
  QLineEdit* edit_;
};

// A new password entered twice (at most `maxLength` characters). Accepting
// with two different entries shows "Password" text 9 and keeps the window
// open; a character the code page cannot hold is refused with its message.
class TNewPasswordForm : public QDialog {
  Q_OBJECT
 public:
  TNewPasswordForm(TSettings& settings, int maxLength, QWidget* parent = nullptr);
  std::string Password() const;
  QLineEdit* NewEdit() const { return newEdit_; }
  QLineEdit* AgainEdit() const { return againEdit_; }
  void accept() override;

 private:
  void ShowMismatch();
  const TLoc* loc_;
  QLineEdit* newEdit_;
  QLineEdit* againEdit_;
  QLabel* mismatchLbl_;
};

class TLevelForm : public QDialog {
  Q_OBJECT
 public:
  TLevelForm(TSettings& settings, int current, const QString& title, QWidget* parent = nullptr);
  int Level() const;
  QRadioButton* Button(int level) const { return buttons_[level]; }

 private:
  QRadioButton* buttons_[3];
};

class TPasswordsForm : public QDialog {
  Q_OBJECT
 public:
  explicit TPasswordsForm(TSettings& settings, QWidget* parent = nullptr);
  int Which() const;  // 1..3
  QRadioButton* Button(int which) const { return buttons_[which - 1]; }

 private:
  QRadioButton* buttons_[3];
};

// The tags password box before the tag windows: title text 15 of "Main",
// prompt text 6 and check box text 5 of "TagEdit" (ticked at first), at most
// UserU::kMaxPasswordLength characters, masked.
class TTagsPasswordForm : public QDialog {
  Q_OBJECT
 public:
  explicit TTagsPasswordForm(TSettings& settings, QWidget* parent = nullptr);
  std::string Password() const;
  bool KeepLocked() const;
  QLineEdit* PasswordEdit() const { return edit_; }
  QCheckBox* KeepLockedBox() const { return keep_; }
  void accept() override;

 private:
  const TLoc* loc_;
  QLineEdit* edit_;
  QCheckBox* keep_;
};

// The windows above as the security object's prompts; messages in message boxes.
UserU::TSecurityPrompts MakePrompts(TSettings& settings, QWidget* parent);

}  // namespace securityui
