#pragma once
// The user manager (window section USRMGR, objectName UserManagerForm): users
// and groups in two lists, New, Edit, Delete; and the user and group windows
// (USEREDIT / UserEditForm, GROUPEDIT / GroupEditForm) with the rights as
// check boxes and, for a user, the permission table.

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

#include "security/Usrmgr.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QTableWidget;
class TLoc;
class TSettings;

namespace securityui {

// The rights offered as check boxes, in their order (texts UsrMgr 22..31).
inline constexpr int kOfferedRights[] = {1, 2, 3, 4, 6, 7, 8, 14, 15, 16};

class TUserEditForm : public QDialog {
  Q_OBJECT
 public:
  // `groups`: the group records to choose from.
  TUserEditForm(TSettings& settings, const TRecImage& image, std::vector<Usrmgr::TEntry> groups,
                bool isNew, QWidget* parent = nullptr);
  // The image with the window's values; nullopt with the reason shown when a
  // box holds a character the code page lacks or a control character, the
  // two passwords differ or the permission table holds a bad row.
  std::optional<TRecImage> Result();
  QLineEdit* LoginEdit() const { return loginEdit_; }
  QLineEdit* PasswordEdit() const { return passwordEdit_; }
  QLineEdit* ConfirmEdit() const { return confirmEdit_; }
  QCheckBox* RightChk(int index) const { return rights_[static_cast<std::size_t>(index)]; }
  QTableWidget* PermissionTable() const { return table_; }
  QComboBox* GroupCB() const { return groupCB_; }
  std::function<void(const QString&)> ShowError;

 private:
  TSettings& settings_;
  TRecImage image_;
  std::vector<Usrmgr::TEntry> groups_;
  QLineEdit* loginEdit_;
  QLineEdit* firstEdit_;
  QLineEdit* lastEdit_;
  QLineEdit* passwordEdit_;
  QLineEdit* confirmEdit_;
  QComboBox* groupCB_;
  std::vector<QCheckBox*> rights_;
  QTableWidget* table_;
};

class TGroupEditForm : public QDialog {
  Q_OBJECT
 public:
  TGroupEditForm(TSettings& settings, const TRecImage& image, QWidget* parent = nullptr);
  // The message refusing the name (a character the code page lacks, a
  // control character), or nullopt.
  std::optional<QString> Refusal() const;
  TRecImage Result() const;
  QLineEdit* NameEdit() const { return nameEdit_; }
  QCheckBox* DefaultChk(int index) const { return defaults_[static_cast<std::size_t>(index)]; }
  QCheckBox* RemoveChk(int index) const { return removes_[static_cast<std::size_t>(index)]; }

 private:
  const TLoc* loc_;
  TRecImage image_;
  QLineEdit* nameEdit_;
  std::vector<QCheckBox*> defaults_;
  std::vector<QCheckBox*> removes_;
};

class TUserManagerForm : public QDialog {
  Q_OBJECT
 public:
  TUserManagerForm(UserU::SecurityObject& security, QWidget* parent = nullptr);
  void Refresh();
  QListWidget* UsersList() const { return users_; }
  QListWidget* GroupsList() const { return groups_; }
  QTabWidget* Pages() const { return pages_; }

  // Runs the edit window (tests replace it); false when cancelled.
  std::function<bool(QDialog&)> RunWindow;
  // Asks a yes/no question (tests replace it).
  std::function<bool(const QString&)> Confirm;
  std::function<void(const QString&)> ShowError;
  std::function<void(const QString&)> ShowInformation;

  void NewClick();
  void EditClick();
  void DeleteClick();

 private:
  bool OnGroupsPage() const;
  // Runs the group window until it is cancelled or holds a name that can be stored.
  bool RunGroupWindow(TGroupEditForm& form);
  UserU::SecurityObject& security_;
  QTabWidget* pages_;
  QListWidget* users_;
  QListWidget* groups_;
  std::vector<Usrmgr::TEntry> userEntries_;
  std::vector<Usrmgr::TEntry> groupEntries_;
};

}  // namespace securityui
