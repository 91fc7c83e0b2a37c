#pragma once
// TEditTagForm: the tag editor, in four modes. It edits a tag record image in
// place; Cancel leaves the image as it was. Texts come from the form section
// "TAGEDIT" and the message sections "TagEdit" and "Common".

#include <QDialog>
#include <array>
#include <functional>

#include "records/VtaRec.h"
#include "store/TagsU.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TLanguages;
class TLoc;

namespace storeui {

// How the tag windows put a question or a notice to the user. Tests replace
// it; the default shows a message box. Returns the QMessageBox button chosen.
enum class TBoxKind { Information, Warning, Error, YesNo, YesNoCancel };
using TMessageBox = std::function<int(QWidget* parent, TBoxKind kind, const QString& text)>;
void SetMessageBoxForTesting(TMessageBox box);
int ShowBox(QWidget* parent, TBoxKind kind, const QString& text);

// ANSI text to and from the screen.
QString FromAnsi(const std::string& ansi);
std::string ToAnsi(const QString& text);
// Message text `index` of section `section`, or `fallback` without texts.
QString LocText(const TLoc* loc, std::string_view section, int index, const char* fallback);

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
