/*
 * Builds the options dialog for the group average report and the group statistics reports, showing
 * the controls of one mode, and turns those controls into report jobs for viewing, printing or PDF
 * output. The constructor reads the saved choices from the working option store and localizes the
 * widgets. Only after that does it fill the combo boxes, because their entries come from localized
 * texts. Each output button first calls StoreSettings, which writes each choice to both option
 * stores through WriteBoth. AverageJob and StatsJob read the controls at the moment they are
 * called, so each job matches what the screen shows when the button is pressed.
 */
#include "group/ui/rptAvgFm.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

#include "config/LangTable.h"
#include "config/LocU.h"
#include "config/Startup.h"
#include "config/ui/LocalizeComponent.h"
#include "config/ui/UiText.h"
#include "group/ui/StatisFm.h"
#include "records/Progs.h"
#include "render/ui/PrPdfForm.h"
#include "render/ui/PrPreview.h"
#include "render/ui/PrintForm.h"
#include "render/ui/PrintJob.h"
#include "render/ui/RunPrinter.h"
#include "report/ui/ReportOutput.h"
#include "report/ui/TekNADlg.h"

namespace groupui {

namespace {

constexpr const char* kSection = "REPORT_OPTIONS";
// The combo is sized to show about 40 characters, but it accepts up to 80 typed ones (see
// kTitleMaxLength).
constexpr int kTitleChars = 40;
constexpr int kTitleMaxLength = 80;
// Indexed like genders_ (0 both, 1 male only, 2 female only); StoreSettings writes genders_[g]
// under kGenderKeys[g].
constexpr const char* kGenderKeys[3] = {"STATSMALEFEMALE", "STATSMALE", "STATSFEMALE"};

using configui::FromAnsi;
using configui::ToAnsi;

// Setting the buddy makes the label's mnemonic (the letter after &) move focus to that widget.
QLabel* Label(QWidget* parent, const char* name, const char* text, QWidget* buddy) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setObjectName(name);
  label->setBuddy(buddy);
  return label;
}

// autoDefault is off so that a focused button does not take Enter; only View, made the default in
// the constructor, answers Enter.
QPushButton* Button(QWidget* parent, QLayout* layout, const char* name, const char* text) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  layout->addWidget(b);
  return b;
}

// A preview's report and run, freed with the preview window.
class TPreviewHolder : public QObject {
 public:
  // Run is built on *Report, so Report is declared first: members are destroyed in reverse order,
  // which frees Run before the report it refers to.
  std::unique_ptr<report::TQorReportBase> Report;
  std::unique_ptr<renderui::TReportRun> Run;
};

}  // namespace

// Fills only the fields named here; ShowPdfWindow and PdfAsk keep their defaults (PDF window
// shown, no test answers).
TAvgFormContext AvgFormContextOf(TSettings& settings, report::TConfigInfo reportContext,
                                 store::TRecIterator* iterator, TAvgFormMode mode) {
  TAvgFormContext c;
  c.Settings = &settings;
  c.ReportContext = std::move(reportContext);
  c.Programs = RegisteredProgramList(settings);
  c.Iterator = iterator;
  c.Mode = mode;
  return c;
}

TAvgGrForm::TAvgGrForm(TAvgFormContext context, QWidget* parent)
    : QDialog(parent), c_(std::move(context)) {
  setObjectName("AvgGrForm");
  setWindowTitle(QStringLiteral("Group Average"));
  TSettings& settings = *c_.Settings;
  TOptions& working = settings.WorkingOptions();
  const bool average = c_.Mode == TAvgFormMode::Average;

  // The array order fixes the instrument codes: row i of the instrument combo is code i + 1 (DISC
  // 1, Values 2, Work Environment 3, Sales Situation 4); the words are the English defaults that
  // localization may replace.
  const char* names[4] = {"DiscTxt", "ValuesTxt", "EnvironmentTxt", "SalesTxt"};
  const char* words[4] = {"DISC", "Values", "Work Environment", "Sales Situation"};
  for (int i = 0; i < 4; ++i)
    instrumentNames_[i] = new reportui::TWindowText(this, names[i], words[i]);
  // Base names of the PDF files: [0] for the average report, [1] for the statistics reports.
  fileNames_[0] = new reportui::TWindowText(this, "AvgFileNameTxt", "Group Average");
  fileNames_[1] = new reportui::TWindowText(this, "StatsFileNameTxt", "Group Statistics");

  auto* outer = new QVBoxLayout(this);
  auto* form = new QGridLayout;
  title_ = new QComboBox(this);
  title_->setObjectName("TitleCombo");
  title_->setEditable(true);
  title_->setInsertPolicy(QComboBox::NoInsert);
  title_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  title_->setMinimumContentsLength(kTitleChars);
  title_->lineEdit()->setMaxLength(kTitleMaxLength);
  language_ = new QComboBox(this);
  language_->setObjectName("LanguageCombo");
  language_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  instrument_ = new QComboBox(this);
  instrument_->setObjectName("InstrumentCombo");
  instrument_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  QLabel* titleLabel = Label(this, "TitleLbl", "&Title:", title_);
  QLabel* instrumentLabel = Label(this, "InstrumentLbl", "&Instrument:", instrument_);
  form->addWidget(titleLabel, 0, 0);
  form->addWidget(title_, 0, 1);
  form->addWidget(Label(this, "LanguageLbl", "&Language:", language_), 1, 0);
  form->addWidget(language_, 1, 1, Qt::AlignLeft);
  form->addWidget(instrumentLabel, 2, 0);
  form->addWidget(instrument_, 2, 1, Qt::AlignLeft);
  form->setColumnStretch(1, 1);
  outer->addLayout(form);

  ignore_ = new QCheckBox(QStringLiteral("Ig&nore \"Statistics\" setting"), this);
  ignore_->setObjectName("IgnoreChk");
  ignore_->setChecked(group::StoredIgnoreStats(working));
  outer->addWidget(ignore_);

  genderGroup_ = new QGroupBox(QStringLiteral("Gender Options:"), this);
  genderGroup_->setObjectName("GenderGrp");
  auto* genderLayout = new QHBoxLayout(genderGroup_);
  const char* genderNames[3] = {"MaleFemaleChk", "MaleChk", "FemaleChk"};
  const char* genderTexts[3] = {"&Male && Female", "Male &Only", "F&emale Only"};
  const group::TGenderChoice stored = group::StoredGenderChoice(working);
  // Listed in the same order as genders_, so that storedTicks[g] sets genders_[g].
  const bool storedTicks[3] = {stored.Total, stored.Male, stored.Female};
  for (int g = 0; g < 3; ++g) {
    genders_[g] = new QCheckBox(QString::fromUtf8(genderTexts[g]), genderGroup_);
    genders_[g]->setObjectName(genderNames[g]);
    genders_[g]->setChecked(storedTicks[g]);
    genderLayout->addWidget(genders_[g]);
    // The connection is made after setChecked, so loading the stored tick does not call KeepAGroup
    // while later boxes are still null.
    connect(genders_[g], &QCheckBox::toggled, this, [this] { KeepAGroup(); });
  }
  genderLayout->addStretch(1);
  outer->addWidget(genderGroup_);

  typeGroup_ = new QGroupBox(QStringLiteral("Report Type:"), this);
  typeGroup_->setObjectName("TypeGrp");
  auto* typeLayout = new QHBoxLayout(typeGroup_);
  const char* typeNames[3] = {"DiscRadio", "Wheel60Radio", "Wheel48Radio"};
  const char* typeTexts[3] = {"&DISC", "Wheel-&60", "Wheel-&48"};
  auto* typeButtons = new QButtonGroup(this);
  for (int t = 0; t < 3; ++t) {
    types_[t] = new QRadioButton(QString::fromUtf8(typeTexts[t]), typeGroup_);
    types_[t]->setObjectName(typeNames[t]);
    typeButtons->addButton(types_[t]);
    typeLayout->addWidget(types_[t]);
  }
  typeLayout->addStretch(1);
  // The stored type 1..3 selects types_[0..2]; a missing or out-of-range value, such as 0 or 7,
  // selects DISC.
  const int storedType = working.ReadInteger(kSection, "STATSRPTTYPE", 1);
  types_[storedType >= 1 && storedType <= 3 ? storedType - 1 : 0]->setChecked(true);
  outer->addWidget(typeGroup_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  view_ = Button(this, buttons, "ViewBtn", "&View");
  print_ = Button(this, buttons, "PrintBtn", "&Print");
  pdf_ = Button(this, buttons, "PdfBtn", "PD&F");
  close_ = Button(this, buttons, "CloseBtn", "&Close");
  view_->setDefault(true);
  outer->addLayout(buttons);
  connect(view_, &QPushButton::clicked, this, [this] { ViewBtnClick(); });
  connect(print_, &QPushButton::clicked, this, [this] { PrintBtnClick(); });
  connect(pdf_, &QPushButton::clicked, this, [this] { PdfBtnClick(); });
  // Close goes through the overridden reject, which stores the choices without adding the title to
  // the history.
  connect(close_, &QPushButton::clicked, this, [this] { reject(); });

  // Each mode shows its own choices; Ignore serves both.
  titleLabel->setVisible(average);
  title_->setVisible(average);
  instrumentLabel->setVisible(average);
  instrument_->setVisible(average);
  genderGroup_->setVisible(!average);
  typeGroup_->setVisible(!average);
  // PDF output is a licensed feature.
  if (!working.AllowPdf()) pdf_->setVisible(false);

  // Replaces the texts of the named objects, including the hidden instrument and file-name
  // captions read below.
  configui::LocalizeComponent(this, settings.Languages(), "RPTAVGFM");

  // Filled after the texts: their entries are words of the section.
  for (int i = 0; i < 4; ++i) instrument_->addItem(instrumentNames_[i]->Text(), i + 1);
  // The instrument's numeric value less one gives its row, the inverse of the index + 1 that
  // AverageJob and StoreSettings use.
  instrument_->setCurrentIndex(static_cast<int>(group::StoredAvgInstrument(working)) - 1);
  for (const std::string& t : group::AvgGraphTitles(working)) title_->addItem(FromAnsi(t));
  // Selects the most recent title; with an empty history the index is -1 and the edit field starts
  // empty.
  title_->setCurrentIndex(title_->count() > 0 ? 0 : -1);
  languages_ = report::ReportLanguages(settings.Config().Resolve("Text"), working.AllowIe(),
                                       settings.Loc() ? &settings.Loc()->Report() : nullptr);
  for (const report::TReportLanguage& l : languages_) language_->addItem(FromAnsi(l.Name));
  // Maps the stored print language id to its row in languages_.
  language_->setCurrentIndex(
      report::LanguageEntryOf(languages_, working.ReadInteger("LANG", "Print", 0)));
  // If the stored ticks were all off, this ticks "Male && Female", so the statistics job always
  // gets at least one group.
  KeepAGroup();

  setTabOrder(title_, language_);
  setTabOrder(language_, instrument_);
  setTabOrder(instrument_, ignore_);
  setTabOrder(ignore_, genders_[0]);
  setTabOrder(genders_[0], genders_[1]);
  setTabOrder(genders_[1], genders_[2]);
  setTabOrder(genders_[2], types_[0]);
  setTabOrder(types_[0], view_);
  setTabOrder(view_, print_);
  setTabOrder(print_, pdf_);
  setTabOrder(pdf_, close_);
  (average ? static_cast<QWidget*>(title_) : language_)->setFocus();
}

TAvgGrForm::~TAvgGrForm() = default;

// For example, unticking "Male Only" when it is the only ticked box leaves none ticked, so box 0
// is ticked again. That setChecked emits toggled and re-enters once, and the second call finds a
// ticked box and stops.
void TAvgGrForm::KeepAGroup() {
  if (std::none_of(std::begin(genders_), std::end(genders_),
                   [](const QCheckBox* box) { return box->isChecked(); })) {
    genders_[0]->setChecked(true);
  }
}

int32_t TAvgGrForm::ChosenLanguage() const {
  const int i = language_->currentIndex();
  // An empty language list (index -1) falls back to the stored "LANG"/"Print" id, defaulting to 0.
  if (i < 0 || i >= static_cast<int>(languages_.size())) {
    return c_.Settings->WorkingOptions().ReadInteger("LANG", "Print", 0);
  }
  return languages_[static_cast<size_t>(i)].Language;
}

group::TAvgGraphJob TAvgGrForm::AverageJob() const {
  TOptions& working = c_.Settings->WorkingOptions();
  group::TAvgGraphJob job;
  // Row + 1 is the instrument code; a code that AvgInstrumentOfCode rejects yields DISC.
  job.Instrument = group::AvgInstrumentOfCode(instrument_->currentIndex() + 1)
                       .value_or(group::TAvgInstrument::Disc);
  job.IgnoreStats = ignore_->isChecked();
  job.Title = ToAnsi(title_->currentText().trimmed());
  job.Iterator = c_.Iterator;
  job.Programs = c_.Programs;
  // 0 is letter paper (the default when "PDFLETTER" is unset), 1 the other size; PdfBtnClick may
  // overwrite this through PaperChosen.
  job.PaperSize = working.ReadBool(kSection, "PDFLETTER", true) ? 0 : 1;
  job.Texts = c_.Settings->Loc() != nullptr ? &c_.Settings->Loc()->Report() : nullptr;
  return job;
}

// Any state in which neither wheel radio is checked gives DISC.
group::TStatsKind TAvgGrForm::StatsKind() const {
  if (types_[1]->isChecked()) return group::TStatsKind::Wheel60;
  if (types_[2]->isChecked()) return group::TStatsKind::Wheel48;
  return group::TStatsKind::Disc;
}

group::TStatsJob TAvgGrForm::StatsJob() const {
  TOptions& working = c_.Settings->WorkingOptions();
  group::TStatsJob job;
  job.Kind = StatsKind();
  // The same Ignore box that feeds IgnoreStats in average mode feeds IncludeAll here.
  job.IncludeAll = ignore_->isChecked();
  job.Genders = {genders_[0]->isChecked(), genders_[1]->isChecked(), genders_[2]->isChecked()};
  job.Iterator = c_.Iterator;
  job.Programs = c_.Programs;
  job.PaperSize = working.ReadBool(kSection, "PDFLETTER", true) ? 0 : 1;
  // Statistics reports take their texts from the Statistics section, not the Report section that
  // AverageJob uses.
  job.Texts = c_.Settings->Loc() != nullptr ? &c_.Settings->Loc()->Statistics() : nullptr;
  return job;
}

void TAvgGrForm::WriteBoth(const char* section, const char* key, const std::string& value) {
  c_.Settings->Options().WriteString(section, key, value);
  c_.Settings->WorkingOptions().WriteString(section, key, value);
}

// Language and the Ignore flag are stored in both modes; flags are written as "1" or "0".
void TAvgGrForm::StoreSettings(bool useTitle) {
  const auto flag = [](bool on) { return std::string(on ? "1" : "0"); };
  WriteBoth("LANG", "Print", std::to_string(ChosenLanguage()));
  WriteBoth(kSection, "IGNORESTATS", flag(ignore_->isChecked()));
  if (c_.Mode == TAvgFormMode::Average) {
    WriteBoth(kSection, group::kAvgInstrumentKey, std::to_string(instrument_->currentIndex() + 1));
    const std::string title = ToAnsi(title_->currentText().trimmed());
    // A title that is empty after trimming, such as "   ", is not recorded.
    if (useTitle && !title.empty()) {
      // The working history, the one the list shows, goes to both stores.
      TOptions& working = c_.Settings->WorkingOptions();
      // The history is updated in the working store. Its whole section is then copied to the other
      // store after erasing it there, so the two lists match line for line.
      group::RememberAvgGraphTitle(working, title);
      std::vector<std::string> lines;
      working.ReadSection(group::kAvgTitlesSection, lines);
      c_.Settings->Options().EraseSection(group::kAvgTitlesSection);
      c_.Settings->Options().WriteSection(group::kAvgTitlesSection, lines);
      // The list shows the history as it now stands, the title chosen.
      const QString shown = title_->currentText();
      title_->clear();
      for (const std::string& t : group::AvgGraphTitles(c_.Settings->WorkingOptions()))
        title_->addItem(FromAnsi(t));
      title_->setCurrentIndex(0);
      title_->setEditText(shown);
    }
  } else {
    for (int g = 0; g < 3; ++g) WriteBoth(kSection, kGenderKeys[g], flag(genders_[g]->isChecked()));
    WriteBoth(kSection, "STATSRPTTYPE", std::to_string(static_cast<int>(StatsKind())));
  }
}

renderui::TPrPreviewScr* TAvgGrForm::ViewBtnClick() {
  StoreSettings(true);
  // Other statistics types and the average report go through the preview built below.
  if (c_.Mode == TAvgFormMode::Statistics && StatsKind() == group::TStatsKind::Disc) {
    // The DISC statistics are viewed in the Statistics window, whose Print
    // and PD&F make the print pipeline's report with these choices.
    TStatisticsContext stats = StatisticsContextOf(*c_.Settings, c_.ReportContext, c_.Iterator);
    stats.Language = ChosenLanguage();
    stats.PrintKind = StatsKind();
    stats.IncludeAll = ignore_->isChecked();
    stats.Genders = {genders_[0]->isChecked(), genders_[1]->isChecked(), genders_[2]->isChecked()};
    auto* form = new TStatisticsForm(std::move(stats), this);
    // The form is this dialog's child and is deleted when it closes.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    return form->Preview();
  }
  auto* holder = new TPreviewHolder;
  const report::TConfigInfo& context = c_.ReportContext;
  if (c_.Mode == TAvgFormMode::Average) {
    auto report = std::make_unique<group::TAvgGraphReport>(ChosenLanguage(), context,
                                                           c_.Settings->WorkingOptions());
    // The run is built on *report before the pointer moves into the holder; moving a unique_ptr
    // does not move the object, so the run's reference stays valid.
    holder->Run = std::make_unique<TGroupReportRun<group::TAvgGraphJob>>(*report, AverageJob());
    holder->Report = std::move(report);
  } else {
    std::unique_ptr<group::TStatsReportBase> report =
        MakeStatsReport(StatsKind(), ChosenLanguage(), context, *c_.Settings);
    holder->Run = std::make_unique<TGroupReportRun<group::TStatsJob>>(*report, StatsJob());
    holder->Report = std::move(report);
  }
  // The dialog's child, so that its modality does not block it.
  auto* window = new renderui::TPrPreviewScr(*holder->Run,
                                             reportui::PrintWindowContextOf(*c_.Settings), 1, this);
  // As a QObject child of the window, the holder and with it the report and run are deleted when
  // the window is.
  holder->setParent(window);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
  window->Run(true);
  return window;
}

bool TAvgGrForm::PrintBtnClick() {
  StoreSettings(true);
  TOptions& working = c_.Settings->WorkingOptions();
  const renderui::TPrintWindowContext context = reportui::PrintWindowContextOf(*c_.Settings);
  // Copies come from the printer's count, never less than 1; without a printer one copy is used.
  const int copies = context.Printer != nullptr ? std::max(context.Printer->copyCount(), 1) : 1;
  const int pagesUp = report::PagesUpOf(working.ReadInteger(kSection, "PAGESUP", 1));
  if (c_.Mode == TAvgFormMode::Average) {
    // The report and run live on the stack only for the modal Execute call.
    group::TAvgGraphReport rpt(ChosenLanguage(), c_.ReportContext, working);
    TGroupReportRun<group::TAvgGraphJob> run(rpt, AverageJob());
    run.Copies = copies;
    renderui::TPrintForm form(run, context, pagesUp, this);
    return form.Execute();
  }
  const std::unique_ptr<group::TStatsReportBase> rpt =
      MakeStatsReport(StatsKind(), ChosenLanguage(), c_.ReportContext, *c_.Settings);
  TGroupReportRun<group::TStatsJob> run(*rpt, StatsJob());
  run.Copies = copies;
  renderui::TPrintForm form(run, context, pagesUp, this);
  return form.Execute();
}

bool TAvgGrForm::PdfBtnClick() {
  // The button is hidden when PDF output is not allowed; a call made then stores nothing.
  if (pdf_->isHidden()) return false;
  StoreSettings(true);
  TSettings& settings = *c_.Settings;
  TOptions& working = settings.WorkingOptions();
  // A stored "PDFSAVE" of false means the PDF is mailed instead of saved.
  bool email = !working.ReadBool(kSection, "PDFSAVE", true);
  bool letter = working.ReadBool(kSection, "PDFLETTER", true);
  std::string folder = report::PdfLastPath(working);
  const TLocConfigSecBase* texts = settings.Loc() ? &settings.Loc()->Report() : nullptr;
  report::TPdfFilesAsk ask = c_.PdfAsk;
  bool ran = false;
  if (c_.Mode == TAvgFormMode::Average) {
    group::TAvgGraphJob job = AverageJob();
    // The lambda refers to the local job, which lives until CreatePdfFiles returns; choosing
    // letter sets 0, otherwise 1.
    ask.PaperChosen = [&job](bool l) { job.PaperSize = l ? 0 : 1; };
    group::TAvgGraphReport rpt(ChosenLanguage(), c_.ReportContext, working);
    ran = renderui::CreatePdfFiles(this, c_.ShowPdfWindow, email, rpt, &job,
                                   ToAnsi(fileNames_[0]->Text()), letter, folder, texts,
                                   &settings.Languages(), ask);
  } else {
    group::TStatsJob job = StatsJob();
    ask.PaperChosen = [&job](bool l) { job.PaperSize = l ? 0 : 1; };
    const std::unique_ptr<group::TStatsReportBase> rpt =
        MakeStatsReport(StatsKind(), ChosenLanguage(), c_.ReportContext, *c_.Settings);
    ran = renderui::CreatePdfFiles(this, c_.ShowPdfWindow, email, *rpt, &job,
                                   ToAnsi(fileNames_[1]->Text()), letter, folder, texts,
                                   &settings.Languages(), ask);
  }
  // When nothing ran, the PDF choices stay as they were.
  if (!ran) return false;
  for (Cfg2::TSectionedConfigFile* store :
       {static_cast<Cfg2::TSectionedConfigFile*>(&settings.Options()),
        static_cast<Cfg2::TSectionedConfigFile*>(&working)}) {
    // The values written are those that email, letter and folder hold after CreatePdfFiles
    // returns.
    store->WriteBool(kSection, "PDFSAVE", !email);
    store->WriteBool(kSection, "PDFLETTER", letter);
    // The folder is remembered only when the file was saved, not mailed.
    if (!email) report::StorePdfLastPath(*store, folder);
  }
  return true;
}

void TAvgGrForm::reject() {
  // Stores the choices but does not add the typed title to the history.
  StoreSettings(false);
  QDialog::reject();
}

void ShowAvgGraphForm(QWidget* parent, TAvgFormContext context) {
  // Preview and Statistics windows opened from the dialog are its children, so they are destroyed
  // with it when this function returns.
  TAvgGrForm form(std::move(context), parent);
  form.exec();
}

}  // namespace groupui
