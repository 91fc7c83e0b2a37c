/*
 * The Executive Summary dialog and the functions around it. The form reads the Four up and
 * Across/Down choices from the working options when it is built. It writes them to both option
 * stores once, in done. Job assembles a selling-summary job for preview (0) or print (1) and reads
 * the summary key file anew for each job. View keeps the report and its run alive in a holder
 * owned by the preview window. Print builds them on the stack for the length of the modal printing
 * window. SellingSummarySelectionOk checks the selection's instrument sets before the dialog is
 * used.
 */
#include "group/ui/RptBrExSumFm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "config/LocU.h"
#include "config/Startup.h"
#include "config/ui/LocalizeComponent.h"
#include "config/ui/UiText.h"
#include "group/RptBrExSum.h"
#include "group/ui/GroupRun.h"
#include "records/Progs.h"
#include "records/ScoreTEK.h"
#include "render/ui/PrPreview.h"
#include "render/ui/PrintForm.h"
#include "report/ui/ReportOutput.h"
#include "store/VtaIter.h"

namespace groupui {

namespace {

constexpr const char* kSection = "REPORT_OPTIONS";

// The report and its run live as long as the preview showing them.
class TSummaryHolder : public QObject {
 public:
  // Report is declared before Run, so Run, which holds a reference to Report, is destroyed first.
  std::unique_ptr<group::TBrExSumRpt> Report;
  std::unique_ptr<TGroupReportRun<report::TFullReportJob>> Run;
};

// Adds a named button to the row; the name is what the window localisation and the accessors match
// on.
QPushButton* Button(QWidget* parent, QHBoxLayout* row, const char* name, const char* text) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(name);
  row->addWidget(b);
  return b;
}

}  // namespace

TBrExSumForm::TBrExSumForm(TExSumContext context, QWidget* parent)
    : QDialog(parent), c_(std::move(context)) {
  setObjectName("BrExSumForm");
  setWindowTitle(QStringLiteral("Executive Summary"));
  auto* outer = new QVBoxLayout(this);
  auto* label = new QLabel(QStringLiteral("Print Executive Summary Report"), this);
  label->setObjectName("PrintLbl");
  outer->addWidget(label);

  fourUp_ = new QCheckBox(QStringLiteral("Four up"), this);
  fourUp_->setObjectName("FourUpChk");
  outer->addWidget(fourUp_);
  layout_ = new QGroupBox(QStringLiteral("Layout Order"), this);
  layout_->setObjectName("LayoutGrp");
  auto* layoutRow = new QHBoxLayout(layout_);
  across_ = new QRadioButton(QStringLiteral("Across"), layout_);
  across_->setObjectName("AcrossRadio");
  down_ = new QRadioButton(QStringLiteral("Down"), layout_);
  down_->setObjectName("DownRadio");
  auto* order = new QButtonGroup(this);
  order->addButton(across_);
  order->addButton(down_);
  layoutRow->addWidget(across_);
  layoutRow->addWidget(down_);
  layoutRow->addStretch(1);
  outer->addWidget(layout_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  view_ = Button(this, buttons, "ViewBtn", "&View");
  print_ = Button(this, buttons, "PrintBtn", "&Print");
  cancel_ = Button(this, buttons, "CancelBtn", "&Cancel");
  view_->setDefault(true);
  outer->addLayout(buttons);

  TOptions& working = c_.Settings->WorkingOptions();
  // With no stored value, Four up starts checked.
  fourUp_->setChecked(working.ReadBool(kSection, "EXSUM4UP", true));
  (working.ReadInteger(kSection, "EXSUM4DOWN", 1) == 0 ? across_ : down_)->setChecked(true);
  // The layout group is enabled only while Four up is checked; the toggled connection below keeps
  // the two in step afterwards.
  layout_->setEnabled(fourUp_->isChecked());
  connect(fourUp_, &QCheckBox::toggled, layout_, &QGroupBox::setEnabled);
  connect(view_, &QPushButton::clicked, this, [this] { ViewBtnClick(); });
  connect(print_, &QPushButton::clicked, this, [this] { PrintBtnClick(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });

  // Runs once every control exists, so the named controls above are all present when the section
  // is applied.
  configui::LocalizeComponent(this, c_.Settings->Languages(), "RPTBREXSUM");
  setTabOrder(fourUp_, across_);
  setTabOrder(across_, down_);
  setTabOrder(down_, view_);
  setTabOrder(view_, print_);
  setTabOrder(print_, cancel_);
  view_->setFocus();
}

TBrExSumForm::~TBrExSumForm() = default;

report::TFullReportJob TBrExSumForm::Job(int32_t outputKind) const {
  TSettings& settings = *c_.Settings;
  // Read from the configured System folder for kSummaryKeyProgram each time a job is made; nothing
  // is cached between jobs.
  const std::unique_ptr<TTEKKey> key =
      TTEKKey::FromFile(settings.Config().Resolve("System/TEKKEY.DAT"), group::kSummaryKeyProgram);
  report::TFullReportJob job;
  job.OutputKind = outputKind;
  job.Type = report::ReportType::kSellingSummary;
  job.Iterator = c_.Iterator;
  job.Programs = c_.Programs;
  // PDFLETTER true, which is also the default, gives paper size 0; false gives 1.
  job.PaperSize = settings.WorkingOptions().ReadBool(kSection, "PDFLETTER", true) ? 0 : 1;
  // With no localisation loaded, Texts stays null.
  job.Texts = settings.Loc() != nullptr ? &settings.Loc()->Report() : nullptr;
  job.DialogData = group::SellingSummaryDialogData(*key);
  return job;
}

void TBrExSumForm::StoreSettings() {
  // Writes to both the stored and the working options, so later dialogs in this session and later
  // sessions see the same choices.
  for (Cfg2::TSectionedConfigFile* store :
       {static_cast<Cfg2::TSectionedConfigFile*>(&c_.Settings->Options()),
        static_cast<Cfg2::TSectionedConfigFile*>(&c_.Settings->WorkingOptions())}) {
    store->WriteBool(kSection, "EXSUM4UP", fourUp_->isChecked());
    // Down is stored as 1 and Across as 0, matching how the constructor reads the value.
    store->WriteInteger(kSection, "EXSUM4DOWN", down_->isChecked() ? 1 : 0);
  }
}

void TBrExSumForm::done(int result) {
  // stored_ makes the write happen once, even if done is reached again.
  if (!stored_) {
    stored_ = true;
    StoreSettings();
  }
  QDialog::done(result);
}

renderui::TPrPreviewScr* TBrExSumForm::ViewBtnClick() {
  // The holder is created before the try, so if Job or a constructor throws, the unique_ptr frees
  // whatever was built.
  auto holder = std::make_unique<TSummaryHolder>();
  try {
    const report::TFullReportJob job = Job(0);
    // The report's language comes from "LANG"/"Print", with 0 when it is unset.
    holder->Report = std::make_unique<group::TBrExSumRpt>(
        c_.Settings->WorkingOptions().ReadInteger("LANG", "Print", 0), c_.ReportContext,
        c_.Settings->WorkingOptions());
    holder->Run = std::make_unique<TGroupReportRun<report::TFullReportJob>>(*holder->Report, job);
  } catch (const std::exception& e) {
    configui::ShowBox(this, configui::TBoxKind::Error, QString::fromUtf8(e.what()));
    return nullptr;
  }
  auto* window = new renderui::TPrPreviewScr(*holder->Run,
                                             reportui::PrintWindowContextOf(*c_.Settings), 1, this);
  // The holder becomes the preview window's child, so Qt deletes it, together with the report and
  // run, when WA_DeleteOnClose deletes the window.
  holder.release()->setParent(window);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
  window->Run(true);
  return window;
}

bool TBrExSumForm::PrintBtnClick() {
  report::TFullReportJob job;
  try {
    job = Job(1);
  } catch (const std::exception& e) {
    configui::ShowBox(this, configui::TBoxKind::Error, QString::fromUtf8(e.what()));
    return false;
  }
  const renderui::TPrintWindowContext context = reportui::PrintWindowContextOf(*c_.Settings);
  // Lives on the stack: form.Execute below returns before this function does, so the run's
  // reference stays valid.
  group::TBrExSumRpt rpt(c_.Settings->WorkingOptions().ReadInteger("LANG", "Print", 0),
                         c_.ReportContext, c_.Settings->WorkingOptions());
  TGroupReportRun<report::TFullReportJob> run(rpt, job);
  // The printer's copy count, at least 1; 1 when there is no printer.
  run.Copies = context.Printer != nullptr ? std::max(context.Printer->copyCount(), 1) : 1;
  run.ColumnMajor = down_->isChecked();
  // Four pages to a sheet with Four up, one otherwise; Down sets ColumnMajor above.
  renderui::TPrintForm form(run, context, fourUp_->isChecked() ? 4 : 1, this);
  return form.Execute();
}

bool SellingSummarySelectionOk(QWidget* parent, TSettings& settings, store::TRecIterator& iterator,
                               const TProgList* programs) {
  // One entry per record that can be reached and read; records that fail GoTo or GetRecord are
  // skipped, so `sets` can be shorter than Count().
  std::vector<int32_t> sets;
  TRecImage image;
  for (int32_t i = 1; i <= iterator.Count(); ++i) {
    if (iterator.GoTo(i) && iterator.GetRecord(image)) {
      // With no program list, every record counts as set 0.
      sets.push_back(programs != nullptr ? programs->InstrumentSetOf(image.ProgNo()) : 0);
    }
  }
  // Rewinds the iterator so the report that follows starts at the first record.
  iterator.First();
  if (group::SellingSummarySelectionFits(sets)) return true;
  // Uses App text kSellingSummaryRuleText, falling back to the built-in English when it is
  // missing.
  configui::ShowBox(parent, configui::TBoxKind::Information,
                    configui::LocText(settings.Loc(), "App", group::kSellingSummaryRuleText,
                                      group::kSellingSummaryRuleEnglish.data()));
  return false;
}

void RunSellingSummary(QWidget* parent, TExSumContext context) {
  // Modal: returns once the dialog closes, and done stores the settings on the way.
  TBrExSumForm form(std::move(context), parent);
  form.exec();
}

}  // namespace groupui
