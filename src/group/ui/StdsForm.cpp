/*
 * Implements the standard editor dialog and the standards window. The window lists the standards
 * of the opening program's type from the database and enables its buttons to match the chosen row.
 * New and Edit run TStandardEditor modally, then reload the list and choose the saved standard by
 * its ID. The editor either builds the values from the selected records or reads them from its
 * grid, checks the name, and saves through group::SaveStandard, putting its standard back as it
 * was on any refusal. View, Print and Create PDF each make a fresh TStdReport with the job from
 * ReportJob: View and Print drive it through TStdRun, which renders the whole standard in one
 * step, and Create PDF draws it straight onto a PDF device.
 */
#include "group/ui/StdsForm.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <memory>

#include "config/LocU.h"
#include "config/MsgFormat.h"
#include "config/Startup.h"
#include "config/ui/LocalizeComponent.h"
#include "config/ui/UiText.h"
#include "platform/PathResolver.h"
#include "records/Progs.h"
#include "records/ScoreTEK.h"
#include "render/Pdf.h"
#include "render/ui/PrPreview.h"
#include "render/ui/PrintForm.h"
#include "render/ui/PrintJob.h"
#include "render/ui/RunPrinter.h"
#include "report/PrintSettings.h"
#include "report/ui/ReportOutput.h"
#include "report/ui/TekNADlg.h"

namespace groupui {

namespace {

using configui::FromAnsi;
using configui::ToAnsi;
using reportui::TWindowText;

// The options section that holds "PDFLETTER" (the paper of the printed standard) and "PAGESUP"
// (the pages per sheet when printing).
constexpr const char* kSection = "REPORT_OPTIONS";

// A message text of section "Standard", or `fallback` without texts.
QString StdMsg(const TSettings& settings, int number, const char* fallback) {
  // Loc() is reached through a const_cast because it is called on a non-const TSettings here. No
  // loaded texts, or a number outside the section's texts (for example 23 when only 20 are
  // loaded), gives the fallback.
  const TLoc* loc = const_cast<TSettings&>(settings).Loc();
  if (loc == nullptr || number < 0 ||
      static_cast<std::size_t>(number) >= loc->Standard().Texts.size())
    return QString::fromUtf8(fallback);
  return FromAnsi(loc->Standard().Text(number));
}

// Converts to ANSI, puts `value` in the text's single placeholder (the "%s" of the fallbacks), and
// converts back.
QString Fill(const QString& text, const QString& value) {
  return FromAnsi(msgformat::Fill(ToAnsi(text), {ToAnsi(value)}));
}

// The standard texts of the loaded language, or the built-in defaults when no language texts are
// loaded.
group::TStdTexts TextsOf(TSettings& settings) {
  return settings.Loc() != nullptr ? group::StdTextsOf(*settings.Loc()) : group::DefaultStdTexts();
}

// The category letters of a sales-situation program's key (all seven
// default letters when it has no key).
std::string LettersOf(const TSettings& settings, int32_t program) {
  // The key is read from "System/TEKKEY.DAT" under the program directory for `program`. With a
  // count of 5 and the letters "ABCDEFG", the result is "ABCDE".
  const std::unique_ptr<TTEKKey> key = TTEKKey::FromFile(
      platform::ResolvePath(settings.Config().ProgramDir(), "System/TEKKEY.DAT"), program);
  if (key->CategoryCount() <= 0) return kTEKDefaultCatLetters;
  return key->CategoryLetters().substr(0, static_cast<std::size_t>(key->CategoryCount()));
}

// Auto-default is turned off so that Enter does not press whichever button has the focus; only a
// button made default explicitly (OK, Close) answers Enter.
QPushButton* Button(QWidget* parent, QBoxLayout* layout, const char* name, const char* text) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  layout->addWidget(b);
  return b;
}

// Cells take digits and one decimal separator (features) or digits only
// (sales results).
class TCellDelegate : public QStyledItemDelegate {
 public:
  // `whole` is true for skill standards, whose cells take whole numbers only.
  TCellDelegate(bool whole, QObject* parent) : QStyledItemDelegate(parent), whole_(whole) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
      // Whole: up to three digits, such as "120". Otherwise: up to two digits, then optionally '.'
      // or ',' and any further digits, such as "12,5" or ".75". The validator is parented to the
      // line edit, so it goes away with the editor.
      const QRegularExpression pattern(whole_ ? QStringLiteral("\\d{0,3}")
                                              : QStringLiteral("\\d{0,2}([.,]\\d*)?"));
      line->setValidator(new QRegularExpressionValidator(pattern, line));
    }
    return editor;
  }

 private:
  bool whole_;
};

// The printed standard as the preview and the printing window run it.
class TStdRun : public renderui::TReportRun {
 public:
  TStdRun(std::unique_ptr<group::TStdReport> report, group::TStdReportJob job)
      : report_(std::move(report)), job_(std::move(job)) {}
  // A null device is ignored, so the report keeps the device it had.
  void SetDevice(render::TBasePrinter* device) override {
    if (device != nullptr) report_->SetDevice(*device);
  }
  void SetCallbacks(report::TReportCallbacks callbacks) override {
    // Only the callbacks are passed on; the other arguments are given as 0.
    report_->SetCallbacks(0, 0, std::move(callbacks), 0, 0);
  }
  void Cancel() override { report_->Cancel(); }
  // The whole standard is rendered by the first call; every later call returns false. It succeeds
  // only when Start and Build both succeed and the report was not cancelled; an exception is kept
  // as the error text instead of escaping into the preview or print loop.
  bool RenderNext() override {
    if (rendered_) return false;
    rendered_ = true;
    try {
      return report_->Start(&job_) && report_->Build() && !report_->Cancelled;
    } catch (const std::exception& e) {
      error_ = e.what();
      return false;
    }
  }
  // A single step: there is never a previous page set to go back to.
  bool RenderPrevious() override { return false; }
  // A cancelled run reports no error. An exception's text comes before the report's own error
  // text.
  std::string ErrorText() const override {
    if (report_->Cancelled) return {};
    return error_.empty() ? report_->ErrorText() : error_;
  }
  bool HasNext() const override { return !rendered_; }
  bool HasPrevious() const override { return false; }

 private:
  std::unique_ptr<group::TStdReport> report_;
  group::TStdReportJob job_;
  bool rendered_ = false;
  std::string error_;
};

// A QObject that owns the run, so that ViewBtnClick can parent it to the preview window; the run
// and its report then live exactly as long as the preview that drives them.
class TPreviewHolder : public QObject {
 public:
  explicit TPreviewHolder(std::unique_ptr<TStdRun> run) : run_(std::move(run)) {}
  TStdRun& Run() { return *run_; }

 private:
  std::unique_ptr<TStdRun> run_;
};

}  // namespace

// --- The editor -------------------------------------------------------------------

TStandardEditor::TStandardEditor(const TStandardsContext& context, group::TStandard standard,
                                 QWidget* parent)
    : QDialog(parent), c_(context), standard_(std::move(standard)) {
  setObjectName("StdEditDialog");
  TSettings& settings = *c_.Settings;
  texts_ = TextsOf(settings);
  // An ID equal to a default TRecID marks a standard not yet stored.
  isNew_ = standard_.ID == TRecID{};
  // Skill standards take their grid columns from the program's category letters, so the letters
  // must be read before FillGrid.
  if (standard_.Type == group::kStdSkills) letters_ = LettersOf(settings, standard_.Program);
  // Texts 2 and 3 of section "Standard" are the titles for a new and an edited standard.
  setWindowTitle(StdMsg(settings, isNew_ ? 2 : 3, isNew_ ? "New Standard" : "Edit Standard"));
  nameMsg_ = new TWindowText(this, "NameMsg", "Please enter a name of 1 to 35 characters.");

  auto* outer = new QVBoxLayout(this);
  auto* nameRow = new QHBoxLayout;
  name_ = new QLineEdit(this);
  name_->setObjectName("NameEdit");
  // Ten characters of slack allow for blanks around the name, since Save trims it before checking
  // its length.
  name_->setMaxLength(group::kStdNameCapacity + 10);  // blanks around it are trimmed
  name_->setText(FromAnsi(standard_.Name));
  // Wide enough for about 20 'M' characters of the dialog font.
  name_->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 20);
  auto* nameLabel = new QLabel(StdMsg(settings, 4, "Name of the standard:"), this);
  nameLabel->setObjectName("NameLbl");
  nameLabel->setBuddy(name_);
  nameRow->addWidget(nameLabel);
  nameRow->addWidget(name_, 1);
  outer->addLayout(nameRow);

  build_ = new QRadioButton(StdMsg(settings, 5, "Build from the selected records"), this);
  build_->setObjectName("BuildRadio");
  typed_ = new QRadioButton(StdMsg(settings, 6, "Enter the values"), this);
  typed_->setObjectName("TypeRadio");
  auto* choice = new QButtonGroup(this);
  choice->addButton(build_);
  choice->addButton(typed_);
  outer->addWidget(build_);
  outer->addWidget(typed_);
  // Building is offered only for a new standard while records are selected.
  const bool canBuild = isNew_ && !c_.Selected.empty();
  build_->setEnabled(canBuild);
  (canBuild ? build_ : typed_)->setChecked(true);
  if (!isNew_) {
    build_->setVisible(false);
    typed_->setVisible(false);
  }

  grid_ = new QTableWidget(this);
  grid_->setObjectName("ValuesGrid");
  // The delegate is parented to the grid; skill cells get the whole-number validator.
  grid_->setItemDelegate(new TCellDelegate(standard_.Type == group::kStdSkills, grid_));
  // Any trigger (a key, a click, the focus) starts editing a cell.
  grid_->setEditTriggers(QAbstractItemView::AllEditTriggers);
  FillGrid();
  outer->addWidget(grid_, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  QPushButton* ok = Button(this, buttons, "OkBtn", "OK");
  ok->setDefault(true);
  QPushButton* cancel = Button(this, buttons, "CancelBtn", "Cancel");
  outer->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &TStandardEditor::accept);
  connect(cancel, &QPushButton::clicked, this, &TStandardEditor::reject);
  // Because the two buttons are exclusive in one group, build_ toggles on every change of choice,
  // in either direction.
  connect(build_, &QRadioButton::toggled, this, [this] { UpdateGrid(); });

  // Runs after every object name is set, so that the captions and texts of "STDSFORM" can replace
  // the built-in ones.
  configui::LocalizeComponent(this, settings.Languages(), "STDSFORM");
  // Called directly because the radio button was checked before the toggled connection was made.
  UpdateGrid();
  name_->setFocus();
  resize(std::max(sizeHint().width(), 560), std::max(sizeHint().height(), 520));
}

void TStandardEditor::FillGrid() {
  // The rows come from the type. A skill grid has one column per category letter; any other type
  // has two series columns.
  const int rows = group::StandardRows(standard_.Type);
  const bool skills = standard_.Type == group::kStdSkills;
  const int columns = skills ? static_cast<int>(letters_.size()) : 2;
  grid_->setRowCount(rows);
  grid_->setColumnCount(columns);
  QStringList headers;
  if (skills) {
    for (const char letter : letters_) headers << QString(QChar::fromLatin1(letter));
  } else {
    headers << FromAnsi(texts_.Series1) << FromAnsi(texts_.Series2);
  }
  grid_->setHorizontalHeaderLabels(headers);
  QStringList labels;
  const std::vector<std::string>& rowLabels = group::RowLabels(texts_, standard_.Type);
  // Rows beyond the available labels get an empty heading.
  for (int r = 0; r < rows; ++r)
    labels << (static_cast<std::size_t>(r) < rowLabels.size()
                   ? FromAnsi(rowLabels[static_cast<std::size_t>(r)])
                   : QString());
  grid_->setVerticalHeaderLabels(labels);
  for (int r = 0; r < rows; ++r) {
    for (int col = 0; col < columns; ++col) {
      const auto ri = static_cast<std::size_t>(r);
      const auto ci = static_cast<std::size_t>(col);
      // Skills are indexed [row][column] and Series [column][row]. Series values are stored in
      // hundredths, so 1250 shows as "12.50".
      const QString text =
          skills ? QString::asprintf("%1d", static_cast<int>(standard_.Skills[ri][ci]))
                 : QString::asprintf("%1.2f", standard_.Series[ci][ri] / 100.0);
      auto* item = new QTableWidgetItem(text);
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      grid_->setItem(r, col, item);
    }
  }
  // Every heading whole, the columns sharing what room is left.
  int widest = 0;
  for (const QString& h : headers) widest = std::max(widest, fontMetrics().horizontalAdvance(h));
  // Each column needs at least the widest heading plus 24 pixels of padding.
  grid_->horizontalHeader()->setMinimumSectionSize(widest + 24);
  grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  grid_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // The grid asks for the row headings plus every column at its minimum plus the frames and 24
  // pixels. With 7 columns and a widest heading of 10 pixels, the columns alone need 7 × 34 = 238
  // pixels.
  grid_->setMinimumWidth(grid_->verticalHeader()->sizeHint().width() + columns * (widest + 24) +
                         2 * grid_->frameWidth() + 24);
  // Room for up to 8 rows plus two row heights for the heading and margin; more rows scroll.
  // Twelve rows ask for 10 row heights.
  grid_->setMinimumHeight((std::min(rows, 8) + 2) * grid_->verticalHeader()->defaultSectionSize());
}

void TStandardEditor::UpdateGrid() {
  // While building from records the values come from the records, so the grid cannot be edited.
  grid_->setEnabled(!build_->isChecked());
}

bool TStandardEditor::ReadGrid() {
  const bool skills = standard_.Type == group::kStdSkills;
  const int32_t max = group::StandardValueMax(standard_.Type);
  // Values are read into a copy, so a refused cell leaves standard_ as it was.
  group::TStandard read = standard_;
  for (int r = 0; r < grid_->rowCount(); ++r) {
    for (int col = 0; col < grid_->columnCount(); ++col) {
      const QTableWidgetItem* item = grid_->item(r, col);
      const QString text = item != nullptr ? item->text().trimmed() : QString();
      // A cell that is not a number counts as 0.
      const int32_t hundredths = group::ParseHundredths(ToAnsi(text), true).value_or(0);
      // Values are parsed as hundredths: a skill cell "3" gives 300 and is stored as 3, while a
      // series cell "12.5" is stored as 1250.
      const int32_t value = skills ? hundredths / 100 : hundredths;
      // A skill must be whole: "2.5" gives 250, and 250 % 100 = 50 refuses it. A series value is
      // compared with the maximum in hundredths, a skill after dividing by 100.
      if (value > max || (skills && hundredths % 100 != 0)) {
        configui::ShowBox(
            this, configui::TBoxKind::Warning,
            Fill(StdMsg(*c_.Settings, group::StdText::kOutOfRange, "A value is out of range: %s"),
                 text));
        grid_->setCurrentCell(r, col);
        grid_->setFocus();
        return false;
      }
      const auto ri = static_cast<std::size_t>(r);
      const auto ci = static_cast<std::size_t>(col);
      if (skills) {
        read.Skills[ri][ci] = static_cast<int16_t>(value);
      } else {
        read.Series[ci][ri] = static_cast<int16_t>(value);
      }
    }
  }
  // The typed flag is added when any value changed or the standard is new; changing only the name
  // leaves the flags as they were.
  if (read.Series != standard_.Series || read.Skills != standard_.Skills || isNew_)
    read.Flags = static_cast<uint16_t>(read.Flags | group::kStdFlagTyped);
  standard_ = read;
  return true;
}

bool TStandardEditor::Save() {
  TSettings& settings = *c_.Settings;
  // The length and content rules are checked on the trimmed name, while the character checks look
  // at the text as typed.
  const std::string name = group::TrimmedName(ToAnsi(name_->text()));
  if (configui::FirstUnstorableCharacter(name_->text()) ||
      configui::FirstControlCharacter(name_->text()) || !group::NameProblem(name).empty()) {
    configui::ShowBox(this, configui::TBoxKind::Warning, nameMsg_->Text());
    name_->setFocus();
    name_->selectAll();
    return false;
  }
  // Kept so that every refusal can restore the standard, and so that a built standard gets the
  // original ID and creation stamp.
  group::TStandard before = standard_;
  if (build_->isChecked()) {
    group::TBuildResult built =
        group::BuildStandard(standard_.Type, standard_.Program, c_.Selected, *c_.Programs);
    // No standard is built when none of the selected records can be used.
    if (!built.Standard) {
      configui::ShowBox(this, configui::TBoxKind::Warning,
                        StdMsg(settings, group::StdText::kNoneLeft,
                               "None of the selected records holds the values of this "
                               "standard. The standard was not saved."));
      return false;
    }
    // Records that were left out are listed in one message, joined with "; ", and saving still
    // goes on.
    if (!built.LeftOut.empty()) {
      QStringList names;
      for (const group::TLeftOut& l : built.LeftOut) names << FromAnsi(l.Name);
      configui::ShowBox(
          this, configui::TBoxKind::Information,
          Fill(StdMsg(settings, group::StdText::kLeftOut, "These records were left out: %s"),
               names.join(QStringLiteral("; "))));
    }
    // The built standard replaces everything, which is why ID, Created and Name are set again
    // below.
    standard_ = *built.Standard;
  } else if (!ReadGrid()) {
    return false;
  }
  standard_.ID = before.ID;
  standard_.Created = before.Created;
  standard_.Name = name;
  // Each refusal restores `before`, so a later OK starts again from the values the dialog opened
  // with.
  switch (group::SaveStandard(*c_.DB, standard_)) {
    case group::TSaveResult::kSaved:
      return true;
    case group::TSaveResult::kDuplicate:
      configui::ShowBox(
          this, configui::TBoxKind::Warning,
          Fill(StdMsg(settings, group::StdText::kDuplicateName,
                      "A standard named \"%s\" already exists. Please choose another name."),
               FromAnsi(name)));
      standard_ = before;
      name_->setFocus();
      name_->selectAll();
      return false;
    case group::TSaveResult::kBadName:
      configui::ShowBox(this, configui::TBoxKind::Warning, nameMsg_->Text());
      standard_ = before;
      name_->setFocus();
      return false;
    case group::TSaveResult::kNotFound:
    case group::TSaveResult::kFailed:
      configui::ShowBox(this, configui::TBoxKind::Error,
                        isNew_ ? StdMsg(settings, group::StdText::kInsertFailed,
                                        "The new standard could not be saved.")
                               : StdMsg(settings, group::StdText::kUpdateFailed,
                                        "The standard could not be updated."));
      standard_ = before;
      return false;
  }
  // Reached only for a result outside the cases above.
  return false;
}

void TStandardEditor::accept() {
  // A cell still being typed into counts: leaving it commits it.
  grid_->setCurrentItem(nullptr);
  // The dialog closes only when Save succeeds; otherwise it stays open with the field at fault
  // focused.
  if (Save()) QDialog::accept();
}

// --- The window --------------------------------------------------------------------

TStandardsForm::TStandardsForm(TStandardsContext context, QWidget* parent)
    : QDialog(parent), c_(std::move(context)) {
  setObjectName("StandardsForm");
  setWindowTitle(QStringLiteral("Standards"));
  TSettings& settings = *c_.Settings;
  const TProgInfo* program = c_.Programs != nullptr ? c_.Programs->Find(c_.Program) : nullptr;
  // A program that is not found, or no program list, gives type 0: the list stays empty and New is
  // disabled.
  type_ = program != nullptr ? group::StandardTypeOf(*program) : 0;
  // These texts start with their built-in defaults, which LocalizeComponent can replace.
  savedMsg_ = new TWindowText(this, "SavedMsg", "The standard was saved as %s.");
  failedMsg_ = new TWindowText(this, "FailedMsg", "The PDF file could not be created: %s");
  saveCaption_ = new TWindowText(this, "SaveCaptionTxt", "Save the Standard");
  pdfFilter_ = new TWindowText(this, "PdfFilterTxt", "PDF files (*.pdf)");

  auto* outer = new QVBoxLayout(this);
  auto* head = new QHBoxLayout;
  auto* programLabel = new QLabel(QStringLiteral("Program:"), this);
  programLabel->setObjectName("ProgramLbl");
  // Without a known program, the program's number is shown instead of its name.
  typeName_ = new QLabel(program ? FromAnsi(program->Name) : QString::number(c_.Program), this);
  typeName_->setObjectName("ProgramName");
  head->addWidget(programLabel);
  head->addWidget(typeName_, 1);
  outer->addLayout(head);

  auto* body = new QHBoxLayout;
  list_ = new QListWidget(this);
  list_->setObjectName("StandardsList");
  list_->setMinimumWidth(300);
  auto* listLabel = new QLabel(QStringLiteral("&Standards:"), this);
  listLabel->setObjectName("ListLbl");
  listLabel->setBuddy(list_);
  auto* listColumn = new QVBoxLayout;
  listColumn->addWidget(listLabel);
  listColumn->addWidget(list_, 1);
  body->addLayout(listColumn, 1);
  auto* buttons = new QVBoxLayout;
  new_ = Button(this, buttons, "NewBtn", "&New...");
  edit_ = Button(this, buttons, "EditBtn", "&Edit...");
  delete_ = Button(this, buttons, "DeleteBtn", "&Delete");
  buttons->addSpacing(12);
  view_ = Button(this, buttons, "ViewBtn", "&View");
  print_ = Button(this, buttons, "PrintBtn", "&Print");
  createPdf_ = Button(this, buttons, "CreatePdfBtn", "Create PD&F...");
  buttons->addStretch();
  QPushButton* close = Button(this, buttons, "CloseBtn", "&Close");
  close->setDefault(true);
  body->addLayout(buttons);
  outer->addLayout(body, 1);

  connect(new_, &QPushButton::clicked, this, [this] { NewBtnClick(); });
  connect(edit_, &QPushButton::clicked, this, [this] { EditBtnClick(); });
  connect(delete_, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });
  connect(view_, &QPushButton::clicked, this, [this] { ViewBtnClick(); });
  connect(print_, &QPushButton::clicked, this, [this] { PrintBtnClick(); });
  connect(createPdf_, &QPushButton::clicked, this, [this] { CreatePdfBtnClick(); });
  connect(close, &QPushButton::clicked, this, [this] { reject(); });
  connect(list_, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { EditBtnClick(); });

  // Hidden when PDF creation is not allowed; CreatePdfBtnClick also refuses while the button is
  // hidden.
  if (!settings.WorkingOptions().AllowPdf()) createPdf_->setVisible(false);
  configui::LocalizeComponent(this, settings.Languages(), "STDSFORM");
  Reload();
  list_->setFocus();
}

// Previews are direct children of the window and would be destroyed with it. Visible ones become
// top-level windows of the window's parent, keeping their place; they are shown again because
// reparenting hides a widget. Hidden ones are destroyed with the window.
TStandardsForm::~TStandardsForm() {
  // Open previews stay: they move to the window's parent.
  for (auto* preview : findChildren<renderui::TPrPreviewScr*>(Qt::FindDirectChildrenOnly)) {
    if (preview->isHidden()) continue;
    const QRect geometry = preview->geometry();
    preview->setParent(parentWidget(), preview->windowFlags() | Qt::Window);
    preview->setGeometry(geometry);
    preview->show();
  }
}

void TStandardsForm::Reload(const TRecID& select) {
  // With no `select`, the chosen standard's ID is kept. After a delete that ID is no longer
  // listed, so the first row is chosen.
  const TRecID keep = select == TRecID{} && Current() != nullptr ? Current()->ID : select;
  // Without a type or a database, the list is empty.
  standards_ = type_ != 0 && c_.DB != nullptr ? group::ListStandards(*c_.DB, type_)
                                              : std::vector<group::TStandard>{};
  list_->clear();
  // The first row is chosen unless `keep` is found; an empty list chooses none (-1).
  int row = standards_.empty() ? -1 : 0;
  for (std::size_t i = 0; i < standards_.size(); ++i) {
    list_->addItem(FromAnsi(standards_[i].Name));
    if (standards_[i].ID == keep) row = static_cast<int>(i);
  }
  // A row change calls UpdateButtons through currentRowChanged; the direct call covers a row that
  // did not change.
  list_->setCurrentRow(row);
  UpdateButtons();
}

// The pointer is into standards_ and becomes invalid at the next Reload, which replaces the
// vector.
const group::TStandard* TStandardsForm::Current() const {
  const int row = list_->currentRow();
  if (row < 0 || row >= static_cast<int>(standards_.size())) return nullptr;
  return &standards_[static_cast<std::size_t>(row)];
}

void TStandardsForm::UpdateButtons() {
  const bool chosen = Current() != nullptr;
  // New depends only on the type; every other button except Close needs a chosen standard.
  new_->setEnabled(type_ != 0);
  for (QPushButton* b : {edit_, delete_, view_, print_, createPdf_}) b->setEnabled(chosen);
}

bool TStandardsForm::NewBtnClick() {
  if (type_ == 0) return false;
  // A default-constructed standard has the default ID, so the editor treats it as new.
  group::TStandard fresh;
  fresh.Type = type_;
  fresh.Program = c_.Program;
  TStandardEditor editor(c_, fresh, this);
  if (editor.exec() != QDialog::Accepted) return false;
  // The list is read again and the editor's standard is chosen by its ID.
  Reload(editor.Standard().ID);
  return true;
}

bool TStandardsForm::EditBtnClick() {
  const group::TStandard* s = Current();
  if (s == nullptr) return false;
  TStandardEditor editor(c_, *s, this);
  if (editor.exec() != QDialog::Accepted) return false;
  Reload(editor.Standard().ID);
  return true;
}

bool TStandardsForm::DeleteBtnClick() {
  const group::TStandard* s = Current();
  if (s == nullptr) return false;
  const QString name = FromAnsi(s->Name);
  const QString question = Fill(StdMsg(*c_.Settings, group::StdText::kDeleteQuestion,
                                       "Do you want to delete the standard \"%s\"?"),
                                name);
  if (configui::ShowBox(this, configui::TBoxKind::YesNoDefaultNo, question) != QMessageBox::Yes)
    return false;
  // `s` is still valid here because nothing has reloaded standards_ since it was taken.
  if (!group::DeleteStandard(*c_.DB, s->ID)) {
    configui::ShowBox(this, configui::TBoxKind::Error,
                      Fill(StdMsg(*c_.Settings, group::StdText::kDeleteFailed,
                                  "The standard \"%s\" could not be deleted."),
                           name));
    return false;
  }
  // The deleted standard's ID is no longer listed, so the first remaining row is chosen.
  Reload();
  return true;
}

group::TStdReportJob TStandardsForm::ReportJob(const group::TStandard& s) const {
  TSettings& settings = *c_.Settings;
  group::TStdReportJob job = group::StdReportJobOf(s, TextsOf(settings), c_.Programs,
                                                   settings.Config().ProgramDir(), c_.DB);
  // "PDFLETTER" on (the default) gives PaperSize 0; off gives 1.
  job.PaperSize = settings.WorkingOptions().ReadBool(kSection, "PDFLETTER", true) ? 0 : 1;
  return job;
}

renderui::TPrPreviewScr* TStandardsForm::ViewBtnClick() {
  const group::TStandard* s = Current();
  if (s == nullptr) return nullptr;
  // The preview is not modal: the holder is parented to the window, and WA_DeleteOnClose deletes
  // the window, the holder, the run and the report together when it is closed.
  auto* holder = new TPreviewHolder(
      std::make_unique<TStdRun>(std::make_unique<group::TStdReport>(c_.Language, c_.ReportContext,
                                                                    c_.Settings->WorkingOptions()),
                                ReportJob(*s)));
  auto* window = new renderui::TPrPreviewScr(holder->Run(),
                                             reportui::PrintWindowContextOf(*c_.Settings), 1, this);
  holder->setParent(window);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
  window->Run(true);
  return window;
}

bool TStandardsForm::PrintBtnClick() {
  const group::TStandard* s = Current();
  if (s == nullptr) return false;
  TOptions& working = c_.Settings->WorkingOptions();
  const renderui::TPrintWindowContext context = reportui::PrintWindowContextOf(*c_.Settings);
  // The run lives on the stack, which holds because TPrintForm::Execute runs modally and returns
  // before the run goes away.
  TStdRun run(std::make_unique<group::TStdReport>(c_.Language, c_.ReportContext, working),
              ReportJob(*s));
  // The copy count comes from the run's printer, at least 1, and is 1 when there is no printer.
  run.Copies = context.Printer != nullptr ? std::max(context.Printer->copyCount(), 1) : 1;
  renderui::TPrintForm form(run, context,
                            report::PagesUpOf(working.ReadInteger(kSection, "PAGESUP", 1)), this);
  return form.Execute();
}

void TStandardsForm::CreatePdfBtnClick() {
  const group::TStandard* s = Current();
  if (s == nullptr || createPdf_->isHidden()) return;
  QString base = FromAnsi(s->Name);
  // Characters that file names cannot hold become '_': a standard named "A/B" suggests "A_B.pdf".
  for (QChar& ch : base)
    if (QStringLiteral("/\\:*?\"<>|").contains(ch)) ch = QLatin1Char('_');
  const QString path =
      reportui::AskPdfPath(this, *c_.Settings, base + QStringLiteral(".pdf"), saveCaption_->Text(),
                           pdfFilter_->Text(), c_.ChooseSaveFile);
  // An empty path means the save dialog was cancelled.
  if (!path.isEmpty()) CreatePdf(path);
}

bool TStandardsForm::CreatePdf(const QString& path) {
  const group::TStandard* s = Current();
  if (s == nullptr) return false;
  // The report and job are local; WriteReportPdf hands the lambda its PDF device, and on failure
  // the lambda returns the report's error text through `error`.
  group::TStdReport rpt(c_.Language, c_.ReportContext, c_.Settings->WorkingOptions());
  const group::TStdReportJob job = ReportJob(*s);
  const reportui::TReportPdfResult written =
      reportui::WriteReportPdf(path, *c_.Settings, [&](render::TPdf& device, std::string& error) {
        rpt.SetDevice(device);
        const bool ok = rpt.Start(&job) && rpt.Build();
        if (!ok) error = rpt.ErrorText();
        return ok;
      });
  if (!written.Ok) {
    configui::ShowBox(this, configui::TBoxKind::Error, Fill(failedMsg_->Text(), written.Error));
    return false;
  }
  configui::ShowBox(this, configui::TBoxKind::Information,
                    Fill(savedMsg_->Text(), QDir::toNativeSeparators(written.File)));
  return true;
}

// The window runs modally and is destroyed on return; its destructor moves any open previews to
// `parent`.
void ShowStandardsForm(QWidget* parent, TStandardsContext context) {
  TStandardsForm form(std::move(context), parent);
  form.exec();
}

}  // namespace groupui
