/*
 * Lists the saved search names and reports the one selected. List rows follow names_ one to one,
 * and Chosen relies on this to map the current row back to the stored ANSI name. The OK button is
 * enabled only while a row is selected, and a double-click accepts the dialog.
 */
#include "store/ui/Qlistfrm.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "config/ImpLang.h"
#include "config/ui/LocalizeComponent.h"
#include "config/ui/UiText.h"
#include "store/ui/Qeditfrm.h"

namespace storeui {

TQueryListForm::TQueryListForm(QWidget* parent, const std::vector<std::string>& names,
                               const std::string& current, const TLoc* loc,
                               const TLanguages* languages)
    : QDialog(parent), names_(names) {
  setObjectName("QueryListForm");
  setWindowTitle(configui::LocText(loc, "Search", 20, "Saved Searches"));
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(QStringLiteral("&Saved searches:"), this);
  label->setObjectName("NamesLbl");
  layout->addWidget(label);
  list_ = new QListWidget(this);
  list_->setObjectName("NamesList");
  list_->setMinimumSize(260, 220);
  label->setBuddy(list_);
  layout->addWidget(list_);
  for (const std::string& name : names_) list_->addItem(configui::FromAnsi(name));
  // If `current` appears more than once, the last match is selected. With no match, the first row
  // is selected.
  for (int row = 0; row < static_cast<int>(names_.size()); ++row) {
    if (names_[static_cast<std::size_t>(row)] == current) list_->setCurrentRow(row);
  }
  if (list_->currentRow() < 0 && list_->count() > 0) list_->setCurrentRow(0);

  QDialogButtonBox* buttons = OkCancelButtons(this, loc);
  okBtn_ = buttons->button(QDialogButtonBox::Ok);
  layout->addWidget(buttons);
  connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  connect(list_, &QListWidget::currentRowChanged, this, &TQueryListForm::UpdateButtons);

  if (languages != nullptr && configui::LocalizeOnCreate(*languages))
    configui::LocalizeComponent(this, *languages, "QLISTFRM");
  list_->setFocus();
  // Called once here because the row was set before currentRowChanged was connected.
  UpdateButtons();
}

void TQueryListForm::UpdateButtons() {
  okBtn_->setEnabled(list_->currentRow() >= 0);
}

std::string TQueryListForm::Chosen() const {
  const int row = list_->currentRow();
  // Guards the empty list, where currentRow() is -1.
  if (row < 0 || row >= static_cast<int>(names_.size())) return {};
  return names_[static_cast<std::size_t>(row)];
}

}  // namespace storeui
