/*
 * Runs the Needs Assessment report dialog for one program: it offers a standard, a report title,
 * three tables and, when PDF output is allowed, a delivery and a paper size. Each output button
 * calls CheckChoices, then StoreSettings, then builds a fresh TTEKNAReport and the
 * TNeedsAssessmentJob that Job() reads from the controls. View hands the report to a preview
 * window that owns it, Print runs it through TPrintForm within the click, and Create PDF either
 * mails it or writes it to a chosen file. All choices are kept under kSection in both option
 * stores, also when the dialog is closed, and PDFSAVE is written only after a PDF has been made.
 */
#include "report/ui/TekNADlg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <exception>
#include <memory>

#include "config/LangTable.h"
#include "config/LocU.h"
#include "config/MsgFormat.h"
#include "config/Startup.h"
#include "config/ui/LocalizeComponent.h"
#include "config/ui/UiText.h"
#include "platform/CodePage.h"
#include "records/Progs.h"
#include "render/Pdf.h"
#include "render/ui/PrPdfForm.h"
#include "render/ui/PrPreview.h"
#include "render/ui/PrintForm.h"
#include "render/ui/RunPrinter.h"
#include "report/PrintSettings.h"
#include "report/ui/NeedsRun.h"

namespace reportui {

namespace {

// Every key this dialog reads or writes lives in this section, in both option stores.
constexpr const char* kSection = "REPORT_OPTIONS";
// Wide enough for a standard's name (34 characters) and a long title.
constexpr int kStandardChars = 34;
// The title box is sized for 40 characters but accepts up to 80 typed ones.
constexpr int kTitleChars = 40;
constexpr int kTitleMaxLength = 80;
// The name of the file a new mail message gets attached.
constexpr const char* kMailFileName = "needs-assessment.pdf";

using configui::FromAnsi;
using configui::ToAnsi;

// Puts value into the placeholder of a message text (e.g. "%s" in SavedMsg) through
// msgformat::Fill, going through UTF-8 std::string both ways.
QString Fill(const QString& text, const QString& value) {
  return QString::fromStdString(msgformat::Fill(text.toStdString(), {value.toStdString()}));
}

// A key number, stored as unsigned decimal text (an int would turn the large
// ones negative); a negative one written as a signed integer reads as the
// same 32 bits. Anything else is 0.
uint32_t ReadKeyNumber(const Cfg2::TSectionedConfigFile& file, const char* key) {
  // A missing key reads as "0", so it yields 0 like any unreadable text.
  const std::string text = file.ReadString(kSection, key, "0");
  int64_t value = 0;
  // Reads into 64 bits so both signed and unsigned forms fit; an empty text, a leading sign '+' or
  // blank, trailing characters ("12x") or a value outside INT32_MIN..UINT32_MAX ("4294967296") all
  // give 0.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || value < INT32_MIN ||
      value > UINT32_MAX)
    return 0;
  // The conversion is modular: "-1" and "4294967295" both give 0xFFFFFFFF.
  return static_cast<uint32_t>(value);
}

// Auto-default is off, so a focused button does not take Enter; only the button set as default
// (Create PDF, or Close without PDF) does.
QPushButton* Button(QWidget* parent, QLayout* layout, const char* name, const char* text) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  layout->addWidget(b);
  return b;
}

QRadioButton* Radio(QWidget* parent, const char* name, const char* text) {
  auto* r = new QRadioButton(QString::fromUtf8(text), parent);
  r->setObjectName(name);
  return r;
}

// A buddy lets the label's & mnemonic move focus to that control.
QLabel* Label(QWidget* parent, const char* name, const char* text, QWidget* buddy) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setObjectName(name);
  if (buddy) label->setBuddy(buddy);
  return label;
}

// The preview's report and run, freed with the preview window.
class TPreviewRun : public QObject {
 public:
  // Builds the owned run from the report and the job; as a QObject it can be parented to the
  // preview window and so freed when that window is deleted.
  TPreviewRun(std::unique_ptr<report::TTEKNAReport> report, const report::TNeedsAssessmentJob& job)
      : run_(std::move(report), job) {}
  TNeedsRun& Run() { return run_; }

 private:
  TOwnedNeedsRun run_;
};

}  // namespace

// A named child object carrying a text no control shows; those of the dialog are created before
// LocalizeComponent is called on it, and their Text() is read only later.
TWindowText::TWindowText(QObject* parent, const char* name, const char* text)
    : QObject(parent), text_(QString::fromUtf8(text)) {
  setObjectName(name);
}

// Builds the controls with English texts and their stored states, localizes the window with
// section "TEKNADLG", and only then fills the standard and title lists, so the built-in standard's
// item takes the text as it stands after localization.
TTEKNADialog::TTEKNADialog(TNeedsDialogContext context, QWidget* parent)
    : QDialog(parent), c_(std::move(context)) {
  setObjectName("TEKNADialog");
  setWindowTitle(QStringLiteral("Needs Assessment Report"));
  TSettings& settings = *c_.Settings;
  TOptions& working = settings.WorkingOptions();
  builtInStandard_ = new TWindowText(this, "BuiltInStandardTxt", "DAD (built-in norms)");
  noTableMsg_ = new TWindowText(this, "NoTableMsg", "Please choose at least one table to print.");
  savedMsg_ = new TWindowText(this, "SavedMsg", "The report was saved as %s.");
  failedMsg_ = new TWindowText(this, "FailedMsg", "The PDF file could not be created: %s");
  saveCaption_ = new TWindowText(this, "SaveCaptionTxt", "Save the Needs Assessment Report");
  pdfFilter_ = new TWindowText(this, "PdfFilterTxt", "PDF files (*.pdf)");
  defaultFileName_ = new TWindowText(this, "DefaultFileNameTxt", "Needs Assessment.pdf");

  auto* outer = new QVBoxLayout(this);
  auto* form = new QGridLayout;
  // Without a program list, or when the program is not in it, the label shows the program number.
  const TProgInfo* program = c_.Programs ? c_.Programs->Find(c_.Program) : nullptr;
  auto* programName =
      new QLabel(program ? FromAnsi(program->Name) : QString::number(c_.Program), this);
  programName->setObjectName("ProgramName");
  standard_ = new QComboBox(this);
  standard_->setObjectName("StandardCombo");
  // The combo's width is set from 34 characters rather than from its items.
  standard_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  standard_->setMinimumContentsLength(kStandardChars);
  title_ = new QComboBox(this);
  title_->setObjectName("TitleCombo");
  // Typed titles are not added to the list (NoInsert); the edit text itself is what Job() uses.
  title_->setEditable(true);
  title_->setInsertPolicy(QComboBox::NoInsert);
  title_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  title_->setMinimumContentsLength(kTitleChars);
  title_->lineEdit()->setMaxLength(kTitleMaxLength);
  form->addWidget(Label(this, "ProgramLbl", "Program:", nullptr), 0, 0);
  form->addWidget(programName, 0, 1);
  form->addWidget(Label(this, "StandardLbl", "&Standard:", standard_), 1, 0);
  form->addWidget(standard_, 1, 1);
  form->addWidget(Label(this, "TitleLbl", "Report &title:", title_), 2, 0);
  form->addWidget(title_, 2, 1);
  form->setColumnStretch(1, 1);
  outer->addLayout(form);

  auto* tablesGroup = new QGroupBox(QStringLiteral("Tables to print"), this);
  tablesGroup->setObjectName("TablesGrp");
  auto* tablesLayout = new QVBoxLayout(tablesGroup);
  const char* tableNames[3] = {"PrimaryChk", "SecondaryChk", "LeastChk"};
  const char* tableTexts[3] = {"&Primary: the best answer ranked first",
                               "Primary &and secondary: one of the two best answers ranked first",
                               "&Least effective: the weakest answer ranked last"};
  // Box t uses kNeedsTableKeys[t]; a missing key leaves the table checked.
  for (int t = 0; t < 3; ++t) {
    tables_[t] = new QCheckBox(QString::fromUtf8(tableTexts[t]), tablesGroup);
    tables_[t]->setObjectName(tableNames[t]);
    tables_[t]->setChecked(working.ReadBool(kSection, kNeedsTableKeys[t], true));
    tablesLayout->addWidget(tables_[t]);
  }
  outer->addWidget(tablesGroup);

  pdfGroup_ = new QGroupBox(QStringLiteral("PDF file"), this);
  pdfGroup_->setObjectName("PdfGrp");
  auto* pdfLayout = new QGridLayout(pdfGroup_);
  save_ = Radio(pdfGroup_, "SaveRadio", "Save to &disk");
  mail_ = Radio(pdfGroup_, "MailRadio", "E-&mail");
  letter_ = Radio(pdfGroup_, "LetterRadio", "L&etter");
  a4_ = Radio(pdfGroup_, "A4Radio", "A&4");
  // Two button groups make delivery and paper exclusive separately, though all four radios share
  // one group box.
  auto* delivery = new QButtonGroup(this);
  delivery->addButton(save_);
  delivery->addButton(mail_);
  auto* paper = new QButtonGroup(this);
  paper->addButton(letter_);
  paper->addButton(a4_);
  (working.ReadBool(kSection, "PDFSAVE", true) ? save_ : mail_)->setChecked(true);
  (working.ReadBool(kSection, "PDFLETTER", true) ? letter_ : a4_)->setChecked(true);
  pdfLayout->addWidget(Label(pdfGroup_, "OutputLbl", "Output:", nullptr), 0, 0);
  pdfLayout->addWidget(save_, 0, 1);
  pdfLayout->addWidget(mail_, 0, 2);
  pdfLayout->addWidget(Label(pdfGroup_, "PaperLbl", "Paper:", nullptr), 1, 0);
  pdfLayout->addWidget(letter_, 1, 1);
  pdfLayout->addWidget(a4_, 1, 2);
  pdfLayout->setColumnStretch(3, 1);
  outer->addWidget(pdfGroup_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  view_ = Button(this, buttons, "ViewBtn", "&View");
  print_ = Button(this, buttons, "PrintBtn", "P&rint");
  createPdf_ = Button(this, buttons, "CreatePdfBtn", "&Create PDF");
  createPdf_->setDefault(true);
  QPushButton* close = Button(this, buttons, "CloseBtn", "Cl&ose");
  outer->addLayout(buttons);
  connect(view_, &QPushButton::clicked, this, [this] { ViewBtnClick(); });
  connect(print_, &QPushButton::clicked, this, [this] { PrintBtnClick(); });
  connect(createPdf_, &QPushButton::clicked, this, [this] { CreatePdfBtnClick(); });
  // Close goes through reject() so the choices are stored as with Escape.
  connect(close, &QPushButton::clicked, this, [this] { reject(); });

  // Without PDF output the group and its button are left out.
  if (!working.AllowPdf()) {
    // The hidden state is what StoreSettings and CreatePdfBtnClick test later; the default moves
    // to Close so Enter still has a button.
    pdfGroup_->setVisible(false);
    createPdf_->setVisible(false);
    createPdf_->setDefault(false);
    close->setDefault(true);
  }

  configui::LocalizeComponent(this, settings.Languages(), "TEKNADLG");

  // Item data is -1 for the built-in standard and the index into c_.Standards for each stored one;
  // StoredStandardAt depends on this layout.
  standard_->addItem(builtInStandard_->Text(), -1);
  for (std::size_t i = 0; i < c_.Standards.size(); ++i)
    standard_->addItem(FromAnsi(c_.Standards[i].Standard.Name), static_cast<int>(i));
  // The stored ID is rebuilt from its two key numbers, as StoreSettings writes them.
  const TRecID stored{ReadKeyNumber(working, kNeedsStandardSN),
                      ReadKeyNumber(working, kNeedsStandardRN)};
  // (1, 1) is the built-in standard, whatever record might carry it.
  int chosen = 0;
  // A stored ID equal to kBuiltInStandardID always selects item 0; otherwise the matching record
  // is chosen (the last one if several match), and an unknown ID falls back to 0.
  if (!(stored == kBuiltInStandardID)) {
    for (std::size_t i = 0; i < c_.Standards.size(); ++i)
      if (c_.Standards[i].ID == stored) chosen = static_cast<int>(i) + 1;
  }
  standard_->setCurrentIndex(chosen);

  // The first title is preselected; with no titles the index is -1 and the edit starts empty.
  for (const std::string& t : report::NeedsTitles(working, settings.Config().ProgramDir()))
    title_->addItem(FromAnsi(t));
  title_->setCurrentIndex(title_->count() > 0 ? 0 : -1);

  // Tab order follows the layout from the top controls through the tables and PDF radios to the
  // buttons.
  setTabOrder(standard_, title_);
  setTabOrder(title_, tables_[0]);
  setTabOrder(tables_[0], tables_[1]);
  setTabOrder(tables_[1], tables_[2]);
  setTabOrder(tables_[2], save_);
  setTabOrder(save_, mail_);
  setTabOrder(mail_, letter_);
  setTabOrder(letter_, a4_);
  setTabOrder(a4_, view_);
  setTabOrder(view_, print_);
  setTabOrder(print_, createPdf_);
  setTabOrder(createPdf_, close);
  standard_->setFocus();
}

// setParent hides a widget, so each visible preview is re-shown as a top-level window at its saved
// geometry; hidden ones stay children and are destroyed with the dialog.
TTEKNADialog::~TTEKNADialog() {
  // Open previews stay: they move to the dialog's parent.
  for (auto* preview : findChildren<renderui::TPrPreviewScr*>(Qt::FindDirectChildrenOnly)) {
    if (preview->isHidden()) continue;  // closed, going with the dialog
    const QRect geometry = preview->geometry();
    preview->setParent(parentWidget(), preview->windowFlags() | Qt::Window);
    preview->setGeometry(geometry);
    preview->show();
  }
}

// Index 0 (built-in) and -1 (no item) give nullptr, as does item data outside c_.Standards; e.g.
// index 2 carries data 1 and gives &Standards[1].
const report::TStoredSkillStandard* TTEKNADialog::StoredStandardAt(int index) const {
  const int i = standard_->itemData(index).toInt();
  if (index <= 0 || i < 0 || i >= static_cast<int>(c_.Standards.size())) return nullptr;
  return &c_.Standards[static_cast<std::size_t>(i)];
}

// The built-in standard leaves job.Standard at its default; a stored one is copied with OwnNorms
// cleared. PaperSize is 0 for Letter and 1 for A4, and Texts is null without a localization.
report::TNeedsAssessmentJob TTEKNADialog::Job() const {
  report::TNeedsAssessmentJob job;
  job.Program = c_.Program;
  for (int t = 0; t < 3; ++t) job.Tables[static_cast<std::size_t>(t)] = tables_[t]->isChecked();
  job.Title = ToAnsi(title_->currentText().trimmed());
  if (const report::TStoredSkillStandard* s = StoredStandardAt(standard_->currentIndex())) {
    job.Standard = s->Standard;
    job.Standard.OwnNorms = false;
  }
  job.Iterator = c_.Iterator;
  job.Programs = c_.Programs;
  job.PaperSize = letter_->isChecked() ? 0 : 1;
  job.Texts = c_.Settings->Loc() ? &c_.Settings->Loc()->Report() : nullptr;
  return job;
}

// Writes the same value to both option stores so the two agree.
void TTEKNADialog::WriteBoth(const char* key, const std::string& value) {
  c_.Settings->Options().WriteString(kSection, key, value);
  c_.Settings->WorkingOptions().WriteString(kSection, key, value);
}

// Saves the standard as two decimal key numbers (the built-in ID when no stored one is chosen),
// the three table states, and PDFLETTER only while the PDF group is shown.
void TTEKNADialog::StoreSettings() {
  const report::TStoredSkillStandard* s = StoredStandardAt(standard_->currentIndex());
  const TRecID id = s ? s->ID : kBuiltInStandardID;
  WriteBoth(kNeedsStandardSN, std::to_string(id.Installation));
  WriteBoth(kNeedsStandardRN, std::to_string(id.Serial));
  for (int t = 0; t < 3; ++t) {
    c_.Settings->Options().WriteBool(kSection, kNeedsTableKeys[t], tables_[t]->isChecked());
    c_.Settings->WorkingOptions().WriteBool(kSection, kNeedsTableKeys[t], tables_[t]->isChecked());
  }
  if (!pdfGroup_->isHidden()) {
    c_.Settings->Options().WriteBool(kSection, "PDFLETTER", letter_->isChecked());
    c_.Settings->WorkingOptions().WriteBool(kSection, "PDFLETTER", letter_->isChecked());
  }
}

// With no table checked it warns and focuses the first box; otherwise AcceptStorable's answer on
// the title edit decides.
bool TTEKNADialog::CheckChoices() {
  if (std::none_of(std::begin(tables_), std::end(tables_),
                   [](const QCheckBox* b) { return b->isChecked(); })) {
    configui::ShowBox(this, configui::TBoxKind::Warning, noTableMsg_->Text());
    tables_[0]->setFocus();
    return false;
  }
  return configui::AcceptStorable(this, c_.Settings->Loc(), {title_->lineEdit()}, true);
}

// Returns the opened preview, or nullptr when the choices are refused.
renderui::TPrPreviewScr* TTEKNADialog::ViewBtnClick() {
  if (!CheckChoices()) return nullptr;
  StoreSettings();
  auto* holder = new TPreviewRun(std::make_unique<report::TTEKNAReport>(
                                     c_.Language, c_.ReportContext, c_.Settings->WorkingOptions()),
                                 Job());
  // The dialog's child, so its modality does not block it; the selection is
  // read while the window opens and not after, so it may outlive the dialog.
  auto* window =
      new renderui::TPrPreviewScr(holder->Run(), PrintWindowContextOf(*c_.Settings), 1, this);
  // Reparenting the holder to the window ties the report's and run's lifetime to the window, which
  // deletes itself on close.
  holder->setParent(window);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
  // The run starts only after the window is shown.
  window->Run(true);
  return window;
}

// The report and run live on the stack, so the whole print happens inside Execute; its result is
// returned.
bool TTEKNADialog::PrintBtnClick() {
  if (!CheckChoices()) return false;
  StoreSettings();
  TOptions& working = c_.Settings->WorkingOptions();
  const renderui::TPrintWindowContext context = PrintWindowContextOf(*c_.Settings);
  report::TTEKNAReport rpt(c_.Language, c_.ReportContext, working);
  TNeedsRun run(rpt, Job());
  // Copies come from the printer's copy count, at least 1; 1 when no printer is set.
  run.Copies = context.Printer != nullptr ? std::max(context.Printer->copyCount(), 1) : 1;
  // Separate jobs and pages-up are taken from the working options under this section, not from
  // controls of this dialog.
  run.SeparateJobs = working.ReadBool(kSection, "SEPARATEJOBS", false);
  renderui::TPrintForm form(run, context,
                            report::PagesUpOf(working.ReadInteger(kSection, "PAGESUP", 1)), this);
  return form.Execute();
}

// Creates the PDF as a mail attachment named kMailFileName; when CreatePdfFiles reports no run,
// nothing is stored and false is returned.
bool TTEKNADialog::MailPdf() {
  TOptions& working = c_.Settings->WorkingOptions();
  bool email = true;
  bool letter = letter_->isChecked();
  std::string folder = report::PdfLastPath(working);
  report::TNeedsAssessmentJob job = Job();
  report::TTEKNAReport rpt(c_.Language, c_.ReportContext, working);
  TNeedsPdfReport pdfReport(rpt);
  const bool ran = renderui::CreatePdfFiles(
      this, false, email, pdfReport, &job, kMailFileName, letter, folder,
      c_.Settings->Loc() ? &c_.Settings->Loc()->Report() : nullptr, &c_.Settings->Languages());
  if (!ran) return false;
  // PDFSAVE and PDFLETTER are written from email and letter as they stand after the call.
  c_.Settings->Options().WriteBool(kSection, "PDFSAVE", !email);
  working.WriteBool(kSection, "PDFSAVE", !email);
  c_.Settings->Options().WriteBool(kSection, "PDFLETTER", letter);
  working.WriteBool(kSection, "PDFLETTER", letter);
  return true;
}

// Does nothing when PDF output is off; otherwise checks and stores the choices, then mails or asks
// for a file.
void TTEKNADialog::CreatePdfBtnClick() {
  if (createPdf_->isHidden() || !CheckChoices()) return;
  StoreSettings();
  if (mail_->isChecked()) {
    MailPdf();
    return;
  }
  const QString path = AskPdfPath(this, *c_.Settings, defaultFileName_->Text(),
                                  saveCaption_->Text(), pdfFilter_->Text(), c_.ChooseSaveFile);
  // An empty path means the file chooser was cancelled.
  if (path.isEmpty()) return;
  CreatePdf(path);
}

// WriteReportPdf calls the lambda with the PDF device; a failed Start or Build puts the report's
// error text into error for the message.
bool TTEKNADialog::CreatePdf(const QString& path) {
  report::TTEKNAReport rpt(c_.Language, c_.ReportContext, c_.Settings->WorkingOptions());
  const report::TNeedsAssessmentJob job = Job();
  const TReportPdfResult written =
      WriteReportPdf(path, *c_.Settings, [&](render::TPdf& device, std::string& error) {
        rpt.SetDevice(device);
        const bool ok = rpt.Start(&job) && rpt.Build();
        if (!ok) error = rpt.ErrorText();
        return ok;
      });
  // On failure the error is shown with FailedMsg and PDFSAVE is left unchanged.
  if (!written.Ok) {
    configui::ShowBox(this, configui::TBoxKind::Error, Fill(failedMsg_->Text(), written.Error));
    return false;
  }
  // A saved file records Save to disk as the delivery in both stores, then names the file with
  // native separators.
  c_.Settings->Options().WriteBool(kSection, "PDFSAVE", true);
  c_.Settings->WorkingOptions().WriteBool(kSection, "PDFSAVE", true);
  configui::ShowBox(this, configui::TBoxKind::Information,
                    Fill(savedMsg_->Text(), QDir::toNativeSeparators(written.File)));
  return true;
}

// Escape and Close both store the choices before the dialog closes.
void TTEKNADialog::reject() {
  StoreSettings();
  QDialog::reject();
}

TNeedsDialogContext NeedsDialogContextOf(TSettings& settings, store::TVtaDB& db,
                                         report::TConfigInfo reportContext, int32_t program,
                                         store::TRecIterator* iterator) {
  TNeedsDialogContext c;
  c.Settings = &settings;
  c.ReportContext = std::move(reportContext);
  c.Program = program;
  // A negative language index (report code not found) falls back to language 0.
  c.Language = std::max(0, LanguageIndex(settings.ReportCode()));
  c.Programs = RegisteredProgramList(settings);
  c.Iterator = iterator;
  c.Standards = report::StoredSkillStandards(db);
  return c;
}

// The dialog lives on the stack, so when exec returns its destructor moves any open previews to
// parent.
void ShowNeedsAssessmentDialog(QWidget* parent, TNeedsDialogContext context) {
  TTEKNADialog dialog(std::move(context), parent);
  dialog.exec();
}

}  // namespace reportui
