#pragma once
// TTagsForm: the tag window. Page "Menu" lists the tags ('*' after the current
// one) with the commands on them; page "TagDisk" writes a tag disk; page
// "UpdateDist" takes in a distributor disk. Every failure is an error box
// with its text of message section "Tags"; the window stays open.

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

#include "store/TagsU.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TLanguages;
class TLoc;
class TOptions;

namespace storeui {

struct TTagsFormContext {
  ITagDatabase* DB = nullptr;
  ITagSettings* Settings = nullptr;
  TTagInformation* Info = nullptr;
  const TLoc* Loc = nullptr;
  const TLanguages* Languages = nullptr;
  // "GLOBAL"/"USEASSIGNEDTAG": read from Options when the window opens,
  // written to both when it closes. Either may be null.
  TOptions* Options = nullptr;
  TOptions* WorkingOptions = nullptr;
  TRecID Creator;              // the current identity, the creator of new tags
  bool OnlineEdition = false;  // no distributor tag is required
  bool TagsLocked = false;
  // Asks for a new tags password and locks the tags; false when cancelled or
  // refused (the tags stay as they were). None: the button does nothing.
  std::function<bool()> LockTags;
  // Chooses a file: (save?, default name). Empty result: the user cancelled.
  std::function<QString(bool save, const QString& name)> ChooseFile;
  // Chooses a folder (the "drive"). Empty result: cancelled.
  std::function<QString()> ChooseFolder;
};

class TTagsForm : public QDialog {
  Q_OBJECT
 public:
  enum class TPage { Menu, TagDisk, UpdateDist };
  TTagsForm(QWidget* parent, TTagsFormContext context, int markedCount = 0,
            TPage page = TPage::Menu, bool showLaterHint = false);

  // The tag to assign to the marked records, after the window closed with Assign.
  std::optional<TRecID> Assigned() const { return assigned_; }

  // The commands (also what the buttons run).
  void NewBtnClick();
  void EditBtnClick();
  void ViewBtnClick();
  void MakeCurrentBtnClick();
  void ClearCurrentBtnClick();
  void DeleteBtnClick();
  void AssignBtnClick();
  void ImportBtnClick();
  void ExportBtnClick();
  void TagDiskBtnClick();
  void WriteDiskBtnClick();
  void DistributorBtnClick();
  void UpdateBtnClick();
  void Refresh();

  // Runs the editor modally; tests replace it. Returns true on Save.
  using TEditor = std::function<bool(QWidget* parent, TRecImage& image, int mode)>;
  static void SetEditorForTesting(TEditor editor);

  void done(int result) override;

 private:
  std::vector<int32_t> SelectedPositions() const;
  std::optional<TRecImage> SelectedImage(int32_t* position = nullptr) const;
  void UpdateButtons();
  void Fail(const ETagError& e);
  bool RunEditor(TRecImage& image, int mode);

  TTagsFormContext c_;
  int markedCount_;
  std::optional<TRecID> assigned_;
  std::vector<int32_t> listed_;  // positions of the list lines
  QStackedWidget* pages_ = nullptr;
  QListWidget* list_ = nullptr;
  QPushButton *editBtn_ = nullptr, *viewBtn_ = nullptr, *makeCurrentBtn_ = nullptr,
              *clearCurrentBtn_ = nullptr, *deleteBtn_ = nullptr, *assignBtn_ = nullptr,
              *exportBtn_ = nullptr, *tagDiskBtn_ = nullptr, *lockBtn_ = nullptr;
  QRadioButton* useCurrent_ = nullptr;
  QRadioButton* useAssigned_ = nullptr;
  QButtonGroup* target_ = nullptr;
  QLineEdit* diskFolder_ = nullptr;
  QLineEdit* distFolder_ = nullptr;
};

// The tag window on its menu page. With markedCount above 0 it can return a
// tag to assign to the marked records (nullopt otherwise).
std::optional<TRecID> ShowTags(QWidget* parent, const TTagsFormContext& context, int markedCount);
// The tag window on its distributor-update page.
void ShowUpdateDistributor(QWidget* parent, const TTagsFormContext& context, bool showLaterHint);

}  // namespace storeui
