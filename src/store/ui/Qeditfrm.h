#pragma once
// TQEditForm: the editor of one item of a search definition. A group shows
// its operators; a condition its field, the operators offered for the field's
// type and a value editor fitting the type (a text box for text and codes, a
// date box in the screen language's date format, a number box, a
// female/male choice, a button opening the range editor). Changing the
// field resets the value and the operator.
//
// Also what the search windows share: how they run their modal dialogs (a
// seam tests answer through), the screen language's date format and the
// accelerators of captions read from message texts.

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <string_view>

#include "store/QueryCond.h"

class QAbstractButton;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QDialogButtonBox;
class QStackedWidget;
class TLanguages;
class TLoc;

namespace storeui {

// Every modal dialog of the search windows runs through RunDialog: exec(),
// or the hook tests set (it gets the dialog, unshown, and returns its result).
using TDialogHook = std::function<int(QDialog& dialog)>;
void SetDialogHookForTesting(TDialogHook hook);
int RunDialog(QDialog& dialog);
// The OK and Cancel buttons of a search dialog ("Common" 0 and 1), named
// "OkBtn" and "CancelBtn", connected to the dialog's accept and reject.
QDialogButtonBox* OkCancelButtons(QDialog* dialog, const TLoc* loc);

// A field's name ("DBField" 0..11) and an operator's ("Search" 23..38); the
// built-in English ones without texts.
QString FieldName(const TLoc* loc, int field);
QString OperatorName(const TLoc* loc, int op);

// The screen language's short date format ("d.m.yyyy"); the built-in
// language's without languages.
std::string ScreenDateFormat(const TLanguages* languages);
// The Qt display format of a short date format ("d.m.yyyy" -> "d.M.yyyy").
QString QtDateFormat(std::string_view shortDateFormat);

// Gives every caption an accelerator of its own, in order: a caption's own is
// kept when no earlier one (nor a letter of `used`) has it, else the
// caption's first free letter is taken. Captions come from message texts of
// every language, whose accelerators were never chosen together.
QStringList UniqueAccelerators(const QStringList& captions, const QString& used = {});
// The accelerator letters of captions, lower case.
QString AcceleratorsOf(const QStringList& captions);

class TQEditForm : public QDialog {
  Q_OBJECT
 public:
  TQEditForm(QWidget* parent, const store::TCondition& condition, const TLoc* loc,
             const TLanguages* languages);

  // The edited item (valid after the window closed with OK).
  const store::TCondition& Condition() const { return condition_; }

  void accept() override;

 private:
  void FillOperators();
  void ShowValue();
  void FieldChanged(int row);
  void EditRange();
  void ResetValueEditors();

  store::TCondition condition_;
  const TLoc* loc_;
  const TLanguages* languages_;
  std::string dateFormat_;
  QComboBox* field_ = nullptr;
  QComboBox* operator_ = nullptr;
  QStackedWidget* values_ = nullptr;
  QLabel* fieldLbl_ = nullptr;
  QLabel* valueLbl_ = nullptr;
  QLineEdit* text_ = nullptr;
  QDateEdit* date_ = nullptr;
  QSpinBox* number_ = nullptr;
  QComboBox* sex_ = nullptr;
  QPushButton* rangeBtn_ = nullptr;
  QLabel* rangeLbl_ = nullptr;
};

}  // namespace storeui
