#pragma once
// TEditTagForm: the tag editor, in four modes. It edits a tag record image in
// place; Cancel leaves the image as it was. Texts come from the form section
// "TAGEDIT" and the message sections "TagEdit" and "Common".

#include <QDialog>
#include <array>
#include <functional>

#include "config/ui/UiText.h"
#include "records/VtaRec.h"
#include "store/TagsU.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TLanguages;
class TLoc;

namespace storeui {

// The shared message-box seam and text conversions, under the names the tag
// windows have always used.
using configui::FromAnsi;
using configui::LocText;
using configui::SetMessageBoxForTesting;
using configui::ShowBox;
using configui::TBoxKind;
using configui::TMessageBox;
using configui::ToAnsi;

class TEditTagForm : public QDialog {
  Q_OBJECT
 public:
  enum class TMode { Create, Edit, View, Distributor };
  // `current` is the current tag, offered for copying in distributor mode.
  TEditTagForm(QWidget* parent, TRecImage& image, TMode mode, const TLoc* loc,
               const TLanguages* languages = nullptr, const TTag* current = nullptr);

  // Save (or OK in view mode): checks, writes the image, accepts.
  void SaveBtnClick();
  void CopyBtnClick();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BoxClicked(int index);
  void UpdateSave();

  TRecImage& image_;
  TMode mode_;
  const TLoc* loc_;
  const TTag* current_;
  std::array<QLineEdit*, kTagLineCount> edits_{};
  std::array<QLabel*, kTagLineCount> labels_{};
  std::array<QCheckBox*, 5> boxes_{};
  QPushButton* saveBtn_ = nullptr;
  QPushButton* copyBtn_ = nullptr;
};

}  // namespace storeui
