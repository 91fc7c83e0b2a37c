/*
 * Runs a five-page wizard that imports records from a text file or exports them to one. The pages
 * sit in a QStackedWidget: format choice, data layout and record source, field choice and order,
 * file name, then a finish page whose memo shows the run. GoNext and GoBack move between pages,
 * and UpdateButtons recomputes Next, Back, Cancel and the field buttons after every control
 * change. Format() gathers the controls into an impexp::TFormat, which LoadChosenFormat,
 * RunExport, RunImport and KeepFormat all read. After a successful run the format is saved, and
 * the dialog reports whether records were stored (import) or the run finished (export).
 */
#include "interchange/ui/ImpExpTx.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <string>

#include "config/MsgFormat.h"
#include "config/OptionsU.h"
#include "config/Startup.h"
#include "config/ui/LocalizeComponent.h"
#include "config/ui/UiText.h"
#include "interchange/ImpExpU.h"
#include "interchange/Importer.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "records/Progs.h"
#include "report/ui/TekNADlg.h"
#include "security/UserU.h"
#include "store/VtaDB.h"
#include "store/VtaIter.h"

namespace interchangeui {

namespace {

using impexp::TDirection;
using impexp::TLayout;
using reportui::TWindowText;

// Localisation section passed to LocalizeComponent for this window.
constexpr const char* kSection = "IMPEXPTX";
// Byte cap handed to ReadWholeFile for the import file: 256 × 1024 × 1024 = 268,435,456 bytes. An
// empty result from that read is reported as a missing file.
constexpr std::size_t kMaxImportFile = 256u * 1024u * 1024u;

// Instrument sets 1 to 3 are the ones import accepts. A program with set 0 or 4 is left out of the
// import program list.
bool Importable(int set) {
  return set >= 1 && set <= 3;
}

// Dereferences FieldInfo's result, so both callers pass only numbers that have already passed
// FieldOffered. The name bytes are read as Latin-1.
QString FieldText(int number) {
  return QString::fromLatin1(impexp::FieldInfo(number)->Name.data(),
                             static_cast<qsizetype>(impexp::FieldInfo(number)->Name.size()));
}

}  // namespace

// Fills the context from the settings and database. CurrentID and LoggedInUser keep their defaults
// unless the security object is at level 2 with a user logged in. CurrentID narrows the program
// query on export; LoggedInUser goes into the import settings.
TImportExportContext ImportExportContextOf(TSettings& settings, store::TVtaDB& db,
                                           const UserU::SecurityBase* security) {
  TImportExportContext c;
  c.Settings = &settings;
  c.DB = &db;
  c.Programs = RegisteredProgramList(settings);
  // Only a logged-in user of user accounts owns records; otherwise records
  // carry no creator and every record of a program is exported.
  if (const auto* object = dynamic_cast<const UserU::SecurityObject*>(security)) {
    if (object->LevelIs(2) && object->IsLoggedIn()) {
      c.CurrentID = object->CurrentID();
      c.LoggedInUser = object->CurrentID();
    }
  }
  return c;
}

TImportExportForm::TImportExportForm(TImportExportContext context, TDirection direction,
                                     QWidget* parent)
    : QDialog(parent), c_(std::move(context)), direction_(direction) {
  setObjectName("ImportExportForm");
  const bool exporting = direction_ == TDirection::Export;
  // Field mask for the field lists: the extended set is requested only when exporting with the
  // Super option on. Import never gets it.
  mask_ = impexp::FieldMask(exporting, exporting && c_.Settings->Options().Super());

  // Every text that changes with mode or state is a TWindowText, so localisation can replace it;
  // Localize and UpdateButtons read these objects rather than literals.
  importTitle_ = new TWindowText(this, "ImportTitleTxt", "Import Data");
  exportTitle_ = new TWindowText(this, "ExportTitleTxt", "Export Data");
  selectedText_ = new TWindowText(this, "SelectedTxt", "Export &Selected Records");
  useDataText_ = new TWindowText(this, "UseDataTxt", "Use Import &Data");
  nextText_ = new TWindowText(this, "NextTxt", "&Next >");
  finishText_ = new TWindowText(this, "FinishTxt", "&Finish");
  closeText_ = new TWindowText(this, "CloseTxt", "&Close");
  cancelText_ = new TWindowText(this, "CancelTxt", "Cancel");
  replaceText_ = new TWindowText(this, "ReplaceTxt", "Replace existing format definition?");
  badNameText_ =
      new TWindowText(this, "BadNameTxt", "A format name has 1 to 40 characters, without [ and ].");
  exportingText_ = new TWindowText(this, "ExportingTxt", "Exporting to file...");
  importingText_ = new TWindowText(this, "ImportingTxt", "Importing from file...");
  doneText_ = new TWindowText(this, "DoneTxt", "...Done");
  recordsText_ = new TWindowText(this, "RecordsTxt", "%d records");
  filterText_ = new TWindowText(this, "FilterTxt", "Text Files (*.TXT);;All Files (*)");
  noRecordsText_ = new TWindowText(this, "NoRecordsTxt", "There are no records to export.");

  auto* outer = new QVBoxLayout(this);
  pages_ = new QStackedWidget(this);
  outer->addWidget(pages_, 1);

  // 1. Format.
  auto* formatPage = new QWidget(pages_);
  {
    auto* group = new QGroupBox(QStringLiteral("Format"), formatPage);
    group->setObjectName("FormatGrp");
    auto* grid = new QGridLayout(group);
    last_ = new QRadioButton(QStringLiteral("&Last format"), group);
    last_->setObjectName("LastRadio");
    new_ = new QRadioButton(QStringLiteral("Ne&w format:"), group);
    new_->setObjectName("NewRadio");
    name_ = new QLineEdit(group);
    name_->setObjectName("NameEdit");
    // Limits typing to the format-name maximum. LeaveFormatPage still validates the name, because
    // this length is not the only rule.
    name_->setMaxLength(static_cast<int>(impexp::kMaxFormatName));
    existing_ = new QRadioButton(QStringLiteral("&Existing format:"), group);
    existing_->setObjectName("ExistingRadio");
    formats_ = new QListWidget(group);
    formats_->setObjectName("FormatList");
    auto* choice = new QButtonGroup(this);
    for (QRadioButton* r : {last_, new_, existing_}) choice->addButton(r);
    grid->addWidget(last_, 0, 0, 1, 2);
    grid->addWidget(new_, 1, 0);
    grid->addWidget(name_, 1, 1);
    grid->addWidget(existing_, 2, 0, Qt::AlignTop);
    grid->addWidget(formats_, 2, 1);
    auto* layout = new QVBoxLayout(formatPage);
    layout->addWidget(group);
    for (const std::string& n : impexp::FormatNames(c_.Settings->Options(), direction_))
      formats_->addItem(configui::FromAnsi(n));
    // Last format is offered only when a last format is already stored for this direction.
    last_->setEnabled(
        impexp::LoadFormat(c_.Settings->Options(), direction_, impexp::kLastFormatName)
            .has_value());
    existing_->setEnabled(formats_->count() > 0);
    formats_->setEnabled(formats_->count() > 0);
    (last_->isEnabled() ? last_ : new_)->setChecked(true);
    if (formats_->count() > 0) formats_->setCurrentRow(0);
    connect(choice, &QButtonGroup::buttonToggled, this, [this] { UpdateButtons(); });
    // Typing a name selects New format. Clearing the name leaves the choice as it was.
    connect(name_, &QLineEdit::textChanged, this, [this] {
      if (!name_->text().isEmpty()) new_->setChecked(true);
      UpdateButtons();
    });
    // Enter goes through GoNext, which does nothing while Next is disabled.
    connect(name_, &QLineEdit::returnPressed, this, [this] { GoNext(); });
    connect(formats_, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    connect(formats_, &QListWidget::itemClicked, this, [this] { existing_->setChecked(true); });
    // A double click both chooses the format and advances, under the same check as the Next
    // button.
    connect(formats_, &QListWidget::itemDoubleClicked, this, [this] {
      existing_->setChecked(true);
      GoNext();
    });
  }
  pages_->addWidget(formatPage);

  // 2. Data format and records.
  auto* dataPage = new QWidget(pages_);
  {
    auto* layoutGroup = new QGroupBox(QStringLiteral("Data Format"), dataPage);
    layoutGroup->setObjectName("DataGrp");
    auto* lv = new QVBoxLayout(layoutGroup);
    layouts_ = new QButtonGroup(this);
    // Each radio's button id is its TLayout value, so Format() maps checkedId back through
    // LayoutFromNumber. With none checked the id is -1, which UpdateButtons rejects.
    const struct {
      TLayout Layout;
      const char* Name;
      const char* Text;
    } kLayouts[] = {{TLayout::Comma, "CommaRadio", "&Comma-Delimited"},
                    {TLayout::Fixed, "FixedRadio", "&Fixed-Column"},
                    {TLayout::Tab, "TabRadio", "&Tabbed-Delimited"}};
    for (const auto& l : kLayouts) {
      auto* r = new QRadioButton(QString::fromUtf8(l.Text), layoutGroup);
      r->setObjectName(l.Name);
      layouts_->addButton(r, static_cast<int>(l.Layout));
      lv->addWidget(r);
    }
    auto* recordsGroup = new QGroupBox(QStringLiteral("Records"), dataPage);
    recordsGroup->setObjectName("RecordsGrp");
    auto* rv = new QGridLayout(recordsGroup);
    records_ = new QButtonGroup(this);
    program_ = new QRadioButton(QStringLiteral("Following &Program"), recordsGroup);
    program_->setObjectName("ProgramRadio");
    selected_ = new QRadioButton(recordsGroup);
    selected_->setObjectName("SelectedRadio");
    records_->addButton(program_, impexp::kRecordsProgram);
    records_->addButton(selected_, impexp::kRecordsSelected);
    auto* programLabel = new QLabel(QStringLiteral("P&rogram:"), recordsGroup);
    programLabel->setObjectName("ProgramLbl");
    programCombo_ = new QComboBox(recordsGroup);
    programCombo_->setObjectName("ProgramCombo");
    programLabel->setBuddy(programCombo_);
    rv->addWidget(program_, 0, 0, 1, 2);
    rv->addWidget(programLabel, 1, 0);
    rv->addWidget(programCombo_, 1, 1);
    rv->addWidget(selected_, 2, 0, 1, 2);
    rv->setColumnStretch(1, 1);
    // With no program list the combo stays empty, so only Selected records can satisfy the data
    // page.
    if (c_.Programs != nullptr) {
      for (int i = 0; i < c_.Programs->Count(); ++i) {
        const TProgInfo& p = c_.Programs->Item(i);
        // Import makes records only of the programs whose answers it can take.
        if (!exporting && !Importable(p.InstrumentSet)) continue;
        programCombo_->addItem(configui::FromAnsi(p.Name), static_cast<int>(p.Number));
      }
    }
    // No program is preselected, so Following Program cannot pass until one is picked or a loaded
    // format sets it.
    programCombo_->setCurrentIndex(-1);
    auto* layout = new QVBoxLayout(dataPage);
    layout->addWidget(layoutGroup);
    layout->addWidget(recordsGroup);
    layout->addStretch(1);
    connect(layouts_, &QButtonGroup::idToggled, this, [this] { UpdateButtons(); });
    connect(records_, &QButtonGroup::idToggled, this, [this] { UpdateButtons(); });
    // Picking a program also checks Following Program. Index -1 from a failed findData does not.
    connect(programCombo_, &QComboBox::currentIndexChanged, this, [this] {
      if (programCombo_->currentIndex() >= 0) program_->setChecked(true);
      UpdateButtons();
    });
  }
  pages_->addWidget(dataPage);

  // 3. Fields.
  auto* fieldsPage = new QWidget(pages_);
  {
    auto* grid = new QGridLayout(fieldsPage);
    auto* availableLabel = new QLabel(QStringLiteral("&Available fields:"), fieldsPage);
    availableLabel->setObjectName("AvailableLbl");
    available_ = new QListWidget(fieldsPage);
    available_->setObjectName("AvailableList");
    availableLabel->setBuddy(available_);
    auto* includedLabel = new QLabel(QStringLiteral("&Included fields:"), fieldsPage);
    includedLabel->setObjectName("IncludedLbl");
    included_ = new QListWidget(fieldsPage);
    included_->setObjectName("IncludedList");
    includedLabel->setBuddy(included_);
    add_ = new QPushButton(QStringLiteral("A&dd >"), fieldsPage);
    add_->setObjectName("AddBtn");
    remove_ = new QPushButton(QStringLiteral("< &Remove"), fieldsPage);
    remove_->setObjectName("RemoveBtn");
    up_ = new QPushButton(QStringLiteral("Move &Up"), fieldsPage);
    up_->setObjectName("UpBtn");
    down_ = new QPushButton(QStringLiteral("Move D&own"), fieldsPage);
    down_->setObjectName("DownBtn");
    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(add_);
    middle->addWidget(remove_);
    middle->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addStretch(1);
    right->addWidget(up_);
    right->addWidget(down_);
    right->addStretch(1);
    grid->addWidget(availableLabel, 0, 0);
    grid->addWidget(includedLabel, 0, 2);
    grid->addWidget(available_, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(included_, 1, 2);
    grid->addLayout(right, 1, 3);
    // Moves the current item between the lists, handing it over with takeItem. An item going back
    // to Available is placed by ascending field number: moving field 7 into 3, 5, 9 puts it at
    // index 2. Included items are appended.
    auto move = [this](QListWidget* from, QListWidget* to) {
      const int row = from->currentRow();
      if (row < 0) return;
      QListWidgetItem* item = from->takeItem(row);
      if (to == available_) {
        // Back into catalogue order.
        int at = 0;
        const int number = item->data(Qt::UserRole).toInt();
        while (at < to->count() && to->item(at)->data(Qt::UserRole).toInt() < number) ++at;
        to->insertItem(at, item);
      } else {
        to->addItem(item);
      }
      to->setCurrentItem(item);
      // Keeps a selection in the source list. Removing row 2 of three items leaves two, so min(2,
      // 1) selects row 1. An emptied list gets -1.
      from->setCurrentRow(std::min(row, from->count() - 1));
      UpdateButtons();
    };
    connect(add_, &QPushButton::clicked, this, [this, move] { move(available_, included_); });
    connect(remove_, &QPushButton::clicked, this, [this, move] { move(included_, available_); });
    connect(available_, &QListWidget::itemDoubleClicked, this,
            [this, move] { move(available_, included_); });
    connect(included_, &QListWidget::itemDoubleClicked, this,
            [this, move] { move(included_, available_); });
    connect(up_, &QPushButton::clicked, this, [this] { MoveIncluded(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { MoveIncluded(1); });
    connect(available_, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    connect(included_, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
  }
  pages_->addWidget(fieldsPage);

  // 4. File.
  auto* filePage = new QWidget(pages_);
  {
    auto* layout = new QVBoxLayout(filePage);
    auto* label = new QLabel(QStringLiteral("&File name:"), filePage);
    label->setObjectName("FileLbl");
    file_ = new QLineEdit(filePage);
    file_->setObjectName("FileEdit");
    label->setBuddy(file_);
    browse_ = new QPushButton(QStringLiteral("B&rowse..."), filePage);
    browse_->setObjectName("BrowseBtn");
    auto* row = new QHBoxLayout;
    row->addWidget(file_, 1);
    row->addWidget(browse_);
    layout->addWidget(label);
    layout->addLayout(row);
    layout->addStretch(1);
    connect(file_, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(browse_, &QPushButton::clicked, this, [this] { Browse(); });
  }
  pages_->addWidget(filePage);

  // 5. Finish.
  auto* finishPage = new QWidget(pages_);
  {
    auto* layout = new QVBoxLayout(finishPage);
    memo_ = new QPlainTextEdit(finishPage);
    memo_->setObjectName("Memo");
    memo_->setReadOnly(true);
    layout->addWidget(memo_);
  }
  pages_->addWidget(finishPage);

  auto* buttons = new QDialogButtonBox(this);
  back_ = new QPushButton(QStringLiteral("< &Back"), buttons);
  back_->setObjectName("BackBtn");
  next_ = new QPushButton(buttons);
  next_->setObjectName("NextBtn");
  cancel_ = new QPushButton(QStringLiteral("Cancel"), buttons);
  cancel_->setObjectName("CancelBtn");
  buttons->addButton(back_, QDialogButtonBox::ActionRole);
  buttons->addButton(next_, QDialogButtonBox::ActionRole);
  buttons->addButton(cancel_, QDialogButtonBox::RejectRole);
  next_->setDefault(true);
  outer->addWidget(buttons);
  connect(back_, &QPushButton::clicked, this, [this] { GoBack(); });
  connect(next_, &QPushButton::clicked, this, [this] { GoNext(); });
  // Once a run is done the button reads Close and accepts; before that it rejects. Either way exec
  // returns.
  connect(cancel_, &QPushButton::clicked, this, [this] { done_ ? accept() : reject(); });

  // Localize sets the button texts and widths before UpdateButtons first reads page state.
  Localize();
  pages_->setCurrentIndex(0);
  UpdateButtons();
  resize(sizeHint().expandedTo(QSize(520, 360)));
}

TImportExportForm::~TImportExportForm() = default;

// Applies the stored translation only when the language settings ask for localisation on creation.
// The title and Selected-records text are then taken from the TWindowText objects for the current
// direction.
void TImportExportForm::Localize() {
  if (configui::LocalizeOnCreate(c_.Settings->Languages()))
    configui::LocalizeComponent(this, c_.Settings->Languages(), kSection);
  const bool exporting = direction_ == TDirection::Export;
  setWindowTitle((exporting ? exportTitle_ : importTitle_)->Text());
  selected_->setText((exporting ? selectedText_ : useDataText_)->Text());
  // Next becomes Finish and Cancel Close: each wide enough for both its texts.
  auto fit = [](QPushButton* button, const QString& a, const QString& b) {
    button->setMinimumWidth(0);
    button->setText(a);
    int width = button->sizeHint().width();
    button->setText(b);
    width = std::max(width, button->sizeHint().width());
    button->setMinimumWidth(width);
  };
  fit(next_, finishText_->Text(), nextText_->Text());
  fit(cancel_, closeText_->Text(), cancelText_->Text());
}

// One-based page number, so the page constants compare against index + 1.
int TImportExportForm::CurrentPage() const {
  return pages_->currentIndex() + 1;
}

QRadioButton* TImportExportForm::LayoutRadio(TLayout layout) const {
  return qobject_cast<QRadioButton*>(layouts_->button(static_cast<int>(layout)));
}

// Builds the format from the controls. A new name is normalised by FormatName, and an invalid one
// gives an empty name. Existing with no selection, or Last, uses the reserved last-format name. No
// layout checked means Comma, no program means 0, and the fields follow the Included list order.
impexp::TFormat TImportExportForm::Format() const {
  impexp::TFormat f;
  if (new_->isChecked()) {
    f.Name = impexp::FormatName(configui::ToAnsi(name_->text())).value_or("");
  } else if (existing_->isChecked() && formats_->currentItem() != nullptr) {
    f.Name = configui::ToAnsi(formats_->currentItem()->text());
  } else {
    f.Name = std::string(impexp::kLastFormatName);
  }
  f.Layout = impexp::LayoutFromNumber(layouts_->checkedId()).value_or(TLayout::Comma);
  f.Records = records_->checkedId() == impexp::kRecordsSelected ? impexp::kRecordsSelected
                                                                : impexp::kRecordsProgram;
  f.Program = programCombo_->currentIndex() >= 0 ? programCombo_->currentData().toInt() : 0;
  for (int i = 0; i < included_->count(); ++i)
    f.Fields.Add(included_->item(i)->data(Qt::UserRole).toInt());
  f.File = configui::ToAnsi(file_->text().trimmed());
  return f;
}

// Decides per page whether Next may be pressed. On the finish page Next runs the command and is
// disabled once done.
void TImportExportForm::UpdateButtons() {
  const int page = CurrentPage();
  bool ok = true;
  switch (page) {
    case kFormatPage:
      // Format page: Last needs to be enabled, New needs a non-blank name, and Existing needs a
      // selected list item.
      ok = (last_->isChecked() && last_->isEnabled()) ||
           (new_->isChecked() && !name_->text().trimmed().isEmpty()) ||
           (existing_->isChecked() && formats_->currentItem() != nullptr);
      break;
    case kDataPage:
      ok = layouts_->checkedId() > 0 && (records_->checkedId() == impexp::kRecordsSelected ||
                                         (records_->checkedId() == impexp::kRecordsProgram &&
                                          programCombo_->currentIndex() >= 0));
      break;
    case kFieldsPage:
      ok = included_->count() > 0;
      break;
    case kFilePage:
      ok = !file_->text().trimmed().isEmpty();
      break;
    case kFinishPage:
      ok = !done_;
      break;
  }
  next_->setEnabled(ok);
  next_->setText((page == kFinishPage ? finishText_ : nextText_)->Text());
  // Back is off on the first page and after a successful run, so a finished wizard cannot be
  // reopened at an earlier page.
  back_->setEnabled(page > kFormatPage && !done_);
  cancel_->setText((done_ ? closeText_ : cancelText_)->Text());
  // Up needs a row above and Down a row below. With three included fields and row 2 current, Down
  // is disabled.
  const int a = available_->currentRow(), i = included_->currentRow();
  add_->setEnabled(a >= 0);
  remove_->setEnabled(i >= 0);
  up_->setEnabled(i > 0);
  down_->setEnabled(i >= 0 && i + 1 < included_->count());
}

// For a new format, rejects a name that FormatName refuses, that equals the reserved last-format
// name, or that holds an unstorable character. The normalised name is written back to the edit. If
// the name is already listed, a replace question is asked, and No keeps the user on this page.
// Last and Existing go straight to loading.
bool TImportExportForm::LeaveFormatPage() {
  if (new_->isChecked()) {
    const std::optional<std::string> name = impexp::FormatName(configui::ToAnsi(name_->text()));
    if (!name || *name == impexp::kLastFormatName ||
        configui::FirstUnstorableCharacter(name_->text())) {
      configui::ShowBox(this, configui::TBoxKind::Warning, badNameText_->Text());
      name_->setFocus();
      name_->selectAll();
      return false;
    }
    name_->setText(configui::FromAnsi(*name));
    if (impexp::FormatListed(c_.Settings->Options(), direction_, *name) &&
        configui::ShowBox(this, configui::TBoxKind::YesNo, replaceText_->Text()) !=
            QMessageBox::Yes) {
      name_->setFocus();
      return false;
    }
  }
  LoadChosenFormat();
  return true;
}

// Loads the chosen format into the later pages only when the choice differs from the last one
// loaded. A line break serves as the key for a new format, so it never matches a chosen format's
// name.
void TImportExportForm::LoadChosenFormat() {
  // A new format starts from nothing; a chosen one fills the later pages,
  // once, so going back and forth keeps what was changed.
  const QString key = new_->isChecked() ? QStringLiteral("\n") : configui::FromAnsi(Format().Name);
  // The same choice as before keeps the user's edits. Switching from format A to New and back to A
  // reloads A, dropping those edits.
  if (key == loaded_) return;
  loaded_ = key;
  std::optional<impexp::TFormat> f;
  // Only Last or Existing is read from the options. When nothing loads (a new format, or a failed
  // load), only the field lists are reset; the layout, program and file controls keep what they
  // held.
  if (!new_->isChecked()) f = impexp::LoadFormat(c_.Settings->Options(), direction_, Format().Name);
  if (!f) {
    f = impexp::TFormat();
  } else {
    LayoutRadio(f->Layout)->setChecked(true);
    // A saved program missing from the combo (for example one that is not importable) gives -1 and
    // leaves no program chosen.
    programCombo_->setCurrentIndex(programCombo_->findData(f->Program));
    (f->Records == impexp::kRecordsSelected ? selected_ : program_)->setChecked(true);
    file_->setText(configui::FromAnsi(f->File));
  }
  FillFieldLists(f->Fields);
}

// Included shows the given numbers in their stored order, skipping those outside the mask.
// Available shows every other offered field in catalogue order. The first row of each list is
// selected, or none when a list is empty.
void TImportExportForm::FillFieldLists(const impexp::TFieldList& included) {
  available_->clear();
  included_->clear();
  for (int n : included.Numbers()) {
    if (!impexp::FieldOffered(n, mask_)) continue;
    auto* item = new QListWidgetItem(FieldText(n), included_);
    item->setData(Qt::UserRole, n);
  }
  for (const impexp::TFieldInfo& f : impexp::FieldCatalogue()) {
    if (!impexp::FieldOffered(f.Number, mask_) || included.Contains(f.Number)) continue;
    auto* item = new QListWidgetItem(FieldText(f.Number), available_);
    item->setData(Qt::UserRole, f.Number);
  }
  available_->setCurrentRow(available_->count() > 0 ? 0 : -1);
  included_->setCurrentRow(included_->count() > 0 ? 0 : -1);
}

// An out-of-range target makes Up on the first row and Down on the last row no-ops.
void TImportExportForm::MoveIncluded(int delta) {
  const int row = included_->currentRow();
  const int to = row + delta;
  if (row < 0 || to < 0 || to >= included_->count()) return;
  QListWidgetItem* item = included_->takeItem(row);
  included_->insertItem(to, item);
  included_->setCurrentRow(to);
  UpdateButtons();
}

// Uses the context's ChooseFile when set, otherwise a file dialog. Export may name any file;
// import needs an existing one; TXT is added when no suffix is typed. A cancelled choice leaves
// the edit unchanged.
void TImportExportForm::Browse() {
  const bool save = direction_ == TDirection::Export;
  QString chosen;
  if (c_.ChooseFile) {
    chosen = c_.ChooseFile(this, file_->text(), filterText_->Text(), save);
  } else {
    QFileDialog dialog(this, windowTitle(), file_->text(), filterText_->Text());
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("TXT"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      chosen = dialog.selectedFiles().front();
  }
  if (!chosen.isEmpty()) file_->setText(chosen);
}

// Every way forward (button, Enter, double click) passes through here, so the Next enablement
// rules apply to all of them. Because the index is page - 1, setting it to page moves exactly one
// page on.
void TImportExportForm::GoNext() {
  if (!next_->isEnabled()) return;
  const int page = CurrentPage();
  if (page == kFormatPage && !LeaveFormatPage()) return;
  if (page == kFinishPage) {
    Finish();
    return;
  }
  pages_->setCurrentIndex(page);
  // Entering the finish page again, after going back from a failed run, starts with an empty memo.
  if (page + 1 == kFinishPage) memo_->clear();
  UpdateButtons();
  // The first control of the new page takes the keyboard.
  switch (page + 1) {
    case kDataPage:
      (layouts_->checkedButton() ? layouts_->checkedButton() : LayoutRadio(TLayout::Comma))
          ->setFocus();
      break;
    case kFieldsPage:
      available_->setFocus();
      break;
    case kFilePage:
      file_->setFocus();
      break;
    default:
      next_->setFocus();
  }
}

// Index page - 2 is the previous page. Nothing happens on the first page or once done.
void TImportExportForm::GoBack() {
  const int page = CurrentPage();
  if (page <= kFormatPage || done_) return;
  pages_->setCurrentIndex(page - 2);
  UpdateButtons();
}

// An empty or '/'-rooted name is returned as typed. Anything else is joined to the program folder:
// "data.txt" becomes ProgramDir + "/data.txt".
std::string TImportExportForm::FilePath() const {
  // A name without a folder (as a saved format may hold) is in the
  // installation folder, wherever the program was started from.
  const std::string typed = file_->text().trimmed().toStdString();
  if (typed.empty() || typed.front() == '/') return typed;
  return c_.Settings->Config().ProgramDir() + "/" + typed;
}

// Lets the memo repaint during a long run while excluding user input, so the window cannot be
// driven mid-run.
void TImportExportForm::Say(const QString& line) {
  memo_->appendPlainText(line);
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Any exception from the run is shown in the memo and leaves ok false, so done_ stays false and
// Back gets the focus for changes. On success the format is kept. A failure while saving it is
// shown, but the run still counts as done.
void TImportExportForm::Finish() {
  memo_->clear();
  next_->setEnabled(false);
  back_->setEnabled(false);
  bool ok = false;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    ok = direction_ == TDirection::Export ? RunExport() : RunImport();
  } catch (const std::exception& e) {
    Say(configui::FromAnsi(e.what()));
  }
  QApplication::restoreOverrideCursor();
  if (ok) {
    done_ = true;
    Say(doneText_->Text());
    try {
      KeepFormat();
    } catch (const std::exception& e) {
      Say(configui::FromAnsi(e.what()));
    }
  }
  UpdateButtons();
  (done_ ? cancel_ : back_)->setFocus();
}

// A closed database throws its last error text. Following Program queries that program's records
// (narrowed by CurrentID); Selected takes only marked records. With no records a message is shown
// and false returned, so nothing is saved as the last format.
bool TImportExportForm::RunExport() {
  Say(exportingText_->Text());
  const impexp::TFormat f = Format();
  store::TVtaDB& db = *c_.DB;
  if (!db.IsOpen()) throw std::runtime_error(db.LastErrorText());
  std::unique_ptr<store::TVtaQuery> query;
  if (f.Records == impexp::kRecordsProgram)
    query = db.QueryByPrograms(store::kKeyName, {f.Program}, c_.CurrentID);
  else
    query = db.QueryByKey(store::kKeyName)->MarkedOnly();
  if (query->Count() == 0) {
    Say(noRecordsText_->Text());
    return false;
  }
  store::TVtaIterator iterator(std::move(query));
  impexp::TExporter exporter(
      FilePath(), *c_.Programs, platform::TCodePage::Ansi().Number(),
      [](int32_t, int32_t) {
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
      },
      f.Layout);
  const int32_t n = exporter.Export(iterator, f.Fields);
  // Commit runs only after Export returns; an exception from Export skips it.
  exporter.Commit();
  Say(QString::fromStdString(msgformat::FillNumbers(recordsText_->Text().toStdString(), {n})));
  return true;
}

// Import settings come from the format, plus the working tag and the logged-in user. Problems
// found by CheckImportSettings throw before the file is read. The whole file is parsed into a
// batch first; if any line has a problem, each one is listed and nothing is stored.
bool TImportExportForm::RunImport() {
  Say(importingText_->Text());
  const impexp::TFormat f = Format();
  impexp::TImportSettings s;
  s.Layout = f.Layout;
  s.Fields = f.Fields;
  s.Records = f.Records;
  s.Program = f.Program;
  const TTagId tag = c_.Settings->WorkingOptions().Tag();
  // The tag's SN and RN become the two unsigned parts of the record id given to imported records.
  s.Tag = TRecID{static_cast<uint32_t>(tag.SN), static_cast<uint32_t>(tag.RN)};
  s.LoggedInUser = c_.LoggedInUser;
  if (const std::string problem = impexp::CheckImportSettings(s, *c_.Programs); !problem.empty())
    throw std::runtime_error(problem);
  const std::string path = FilePath();
  const std::optional<std::string> text = platform::ReadWholeFile(path, kMaxImportFile);
  if (!text) throw std::runtime_error(path + ": no such file");
  const impexp::TImportBatch batch = impexp::ReadImport(*text, s, *c_.Programs);
  // Message 29 of "DbBack" is filled in two steps: FillNumbers puts in the line number, then Fill
  // puts in the reason.
  const QString lineText = configui::LocText(
      c_.Settings->Loc(), "DbBack", 29, "Line %d cannot be imported: %s. Nothing was imported.");
  if (!batch.Problems.empty()) {
    for (const impexp::TImportProblem& p : batch.Problems) {
      const std::string withLine = msgformat::FillNumbers(configui::ToAnsi(lineText), {p.Line});
      Say(configui::FromAnsi(msgformat::Fill(withLine, {p.Reason})));
    }
    return false;
  }
  store::TVtaDB& db = *c_.DB;
  if (!db.IsOpen()) throw std::runtime_error(db.LastErrorText());
  try {
    const std::vector<TRecID> ids = impexp::StoreImport(db, batch);
    // Stored becomes true only when at least one record id came back. A storing exception leaves
    // it unchanged.
    stored_ = !ids.empty();
    Say(QString::fromStdString(msgformat::FillNumbers(recordsText_->Text().toStdString(),
                                                      {static_cast<long long>(ids.size())})));
  } catch (const impexp::EImportStore& e) {
    const std::string withLine = msgformat::FillNumbers(configui::ToAnsi(lineText), {e.Line});
    Say(configui::FromAnsi(msgformat::Fill(withLine, {e.what()})));
    return false;
  }
  return true;
}

// Writes the last format, and the named format unless the name is the reserved last-format name,
// into both Options and WorkingOptions. Only Options is then saved to disk.
void TImportExportForm::KeepFormat() {
  const impexp::TFormat f = Format();
  for (Cfg2::TSectionedConfigFile* store :
       {static_cast<Cfg2::TSectionedConfigFile*>(&c_.Settings->Options()),
        static_cast<Cfg2::TSectionedConfigFile*>(&c_.Settings->WorkingOptions())}) {
    impexp::SaveLastFormat(*store, direction_, f);
    if (f.Name != impexp::kLastFormatName) impexp::SaveFormat(*store, direction_, f);
  }
  c_.Settings->Options().SaveCreatingFolder();
}

namespace {

// Runs the wizard modally. Import reports whether records were stored; export reports whether the
// run finished.
bool Show(QWidget* parent, TSettings& settings, store::TVtaDB& db,
          const UserU::SecurityBase* security, TDirection direction) {
  TImportExportForm form(ImportExportContextOf(settings, db, security), direction, parent);
  form.exec();
  return direction == TDirection::Import ? form.Stored() : form.Done();
}

}  // namespace

bool ShowImport(QWidget* parent, TSettings& settings, store::TVtaDB& db,
                const UserU::SecurityBase* security) {
  return Show(parent, settings, db, security, TDirection::Import);
}

bool ShowExport(QWidget* parent, TSettings& settings, store::TVtaDB& db,
                const UserU::SecurityBase* security) {
  return Show(parent, settings, db, security, TDirection::Export);
}

}  // namespace interchangeui
