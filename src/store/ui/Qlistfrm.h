#pragma once
// TQueryListForm: the saved search definitions by name; OK opens the chosen one.

#include <QDialog>
#include <string>
#include <vector>

class QListWidget;
class QPushButton;
class TLanguages;
class TLoc;

namespace storeui {

class TQueryListForm : public QDialog {
  Q_OBJECT
 public:
  // `names`: the saved names (ANSI) in file order; `current` is selected
  // when listed.
  TQueryListForm(QWidget* parent, const std::vector<std::string>& names, const std::string& current,
                 const TLoc* loc, const TLanguages* languages);

  // The chosen name (ANSI); "" when none is selected.
  std::string Chosen() const;

 private:
  void UpdateButtons();

  std::vector<std::string> names_;
  QListWidget* list_ = nullptr;
  QPushButton* okBtn_ = nullptr;
};

}  // namespace storeui
