/*
 * The Group Statistics window. Its upper part embeds a preview of the on-screen statistics report,
 * which is always the Window kind. The Print and PDF buttons each build a fresh report of the
 * stored print kind through MakeStatsReport. StatisticsContextOf turns the stored options into the
 * context the window is built from: language, program list, print kind, the include-all flag and
 * the gender choice. JobOf turns that context into a job for a given kind. An event filter makes
 * closing the embedded preview close the whole dialog.
 */
#include "group/ui/StatisFm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <utility>

#include "config/LangTable.h"
#include "config/LocU.h"
#include "config/MsgFormat.h"
#include "config/Startup.h"
#include "config/ui/LocalizeComponent.h"
#include "config/ui/UiText.h"
#include "records/Progs.h"
#include "render/Pdf.h"
#include "render/ui/PrPreview.h"
#include "render/ui/PrintForm.h"
#include "render/ui/RunPrinter.h"
#include "report/PrintSettings.h"
#include "report/ui/ReportOutput.h"
#include "report/ui/TekNADlg.h"

namespace groupui {

namespace {

constexpr const char* kSection = "REPORT_OPTIONS";

// Substitutes `value` for the text's placeholder; both pass through std::string on the way in and
// back.
QString Fill(const QString& text, const QString& value) {
  return QString::fromStdString(msgformat::Fill(text.toStdString(), {value.toStdString()}));
}

// autoDefault is off, so Enter goes only to the button set as default (Close), not to whichever
// button has focus.
QPushButton* Button(QWidget* parent, QLayout* layout, const char* name, const char* text) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  layout->addWidget(b);
  return b;
}

}  // namespace

// ------------------------------------------------------------------ the run

std::unique_ptr<group::TStatsReportBase> MakeStatsReport(group::TStatsKind kind, int32_t language,
                                                         const report::TConfigInfo& context,
                                                         TSettings& settings) {
  TOptions& working = settings.WorkingOptions();
  switch (kind) {
    case group::TStatsKind::Window:
      return std::make_unique<group::TStatsReport>(language, context, working);
    case group::TStatsKind::Disc:
      return std::make_unique<group::TDISCStatsReport>(language, context, working);
    case group::TStatsKind::Wheel60:
    // Both wheel sizes use the same report class; the size travels in the job's Kind.
    case group::TStatsKind::Wheel48:
      return std::make_unique<group::TWheelStatsReport>(language, context, working);
    case group::TStatsKind::ValuesWheel:
      return std::make_unique<group::TRHOWheelStatsReport>(language, context, working);
  }
  // Reached only for a kind outside the cases listed above.
  return nullptr;
}

TStatisticsContext StatisticsContextOf(TSettings& settings, report::TConfigInfo reportContext,
                                       store::TRecIterator* iterator) {
  TStatisticsContext c;
  c.Settings = &settings;
  c.ReportContext = std::move(reportContext);
  // A report code that LanguageIndex cannot find (a negative index) falls back to language 0.
  c.Language = std::max(0, LanguageIndex(settings.ReportCode()));
  c.Programs = RegisteredProgramList(settings);
  c.Iterator = iterator;
  TOptions& working = settings.WorkingOptions();
  // A stored 2 selects Wheel60 and 3 selects Wheel48; 1, the default, and any other value select
  // Disc. Window and ValuesWheel are never chosen here.
  switch (working.ReadInteger(kSection, "STATSRPTTYPE", 1)) {
    case 2:
      c.PrintKind = group::TStatsKind::Wheel60;
      break;
    case 3:
      c.PrintKind = group::TStatsKind::Wheel48;
      break;
    default:
      c.PrintKind = group::TStatsKind::Disc;
      break;
  }
  c.IncludeAll = group::StoredIgnoreStats(working);
  c.Genders = group::StoredGenderChoice(working);
  return c;
}

// ------------------------------------------------------------------ the window

TStatisticsForm::TStatisticsForm(TStatisticsContext context, QWidget* parent)
    : QDialog(parent), c_(std::move(context)) {
  setObjectName("StatisticsForm");
  setWindowTitle(QStringLiteral("Group Statistics"));
  TSettings& settings = *c_.Settings;
  // Texts no control shows: messages and the file question.
  new reportui::TWindowText(this, "SavedMsg", "The report was saved as %s.");
  new reportui::TWindowText(this, "FailedMsg", "The PDF file could not be created: %s");
  new reportui::TWindowText(this, "SaveCaptionTxt", "Save the Statistics Report");
  new reportui::TWindowText(this, "PdfFilterTxt", "PDF files (*.pdf)");
  new reportui::TWindowText(this, "DefaultFileNameTxt", "Statistics.pdf");

  // The on-screen report is always the Window kind, whatever PrintKind says.
  report_ = std::make_unique<group::TStatsReport>(c_.Language, c_.ReportContext,
                                                  settings.WorkingOptions());
  run_ = std::make_unique<TStatsRun>(*report_, JobOf(group::TStatsKind::Window));

  auto* outer = new QVBoxLayout(this);
  preview_ = new renderui::TPrPreviewScr(*run_, reportui::PrintWindowContextOf(settings), 1, this);
  // The preview is a window of its own elsewhere; here it is part of this one.
  preview_->setWindowFlags(Qt::Widget);
  outer->addWidget(preview_, 1);
  // The window's own buttons print and close: the preview's would print the
  // screen's tables rather than the print pipeline's report, and close only
  // the preview.
  for (const char* name : {"CancelBtn", "PrintPageBtn", "PrintAllBtn"}) {
    // A preview without one of these buttons is left as it is.
    if (auto* button = preview_->findChild<QPushButton*>(QString::fromUtf8(name))) {
      button->setVisible(false);
    }
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  print_ = Button(this, buttons, "PrintBtn", "&Print");
  pdf_ = Button(this, buttons, "PdfBtn", "PD&F");
  close_ = Button(this, buttons, "CloseBtn", "&Close");
  outer->addLayout(buttons);
  close_->setDefault(true);
  connect(print_, &QPushButton::clicked, this, [this] { PrintBtnClick(); });
  connect(pdf_, &QPushButton::clicked, this, [this] { PdfBtnClick(); });
  connect(close_, &QPushButton::clicked, this, [this] { reject(); });
  // PDF output is a licensed feature.
  if (!settings.WorkingOptions().AllowPdf()) pdf_->setVisible(false);

  // Lets eventFilter intercept the preview's close event.
  preview_->installEventFilter(this);

  configui::LocalizeComponent(this, settings.Languages(), "STATIS");
  resize(760, 860);
  // Started after localisation, so the first page is drawn with the localised texts.
  preview_->Run(true);
  setTabOrder(preview_, print_);
  setTabOrder(print_, pdf_);
  setTabOrder(pdf_, close_);
}

TStatisticsForm::~TStatisticsForm() = default;

bool TStatisticsForm::eventFilter(QObject* watched, QEvent* event) {
  // The preview's close is refused, and the whole dialog is rejected in its place.
  if (watched == preview_ && event->type() == QEvent::Close) {
    // Closed alone it would leave an empty window behind.
    event->ignore();
    reject();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

group::TStatsJob TStatisticsForm::JobOf(group::TStatsKind kind) const {
  group::TStatsJob job;
  job.Kind = kind;
  // Include-all applies only to printed kinds; the on-screen Window report never includes all
  // records.
  job.IncludeAll = c_.IncludeAll && kind != group::TStatsKind::Window;
  job.Genders = c_.Genders;
  job.Iterator = c_.Iterator;
  job.Programs = c_.Programs;
  // PDFLETTER 0 gives paper size 1; any other value, including the default 1, gives 0.
  job.PaperSize = static_cast<uint8_t>(
      c_.Settings->WorkingOptions().ReadInteger(kSection, "PDFLETTER", 1) == 0 ? 1 : 0);
  // With no localisation loaded, the job's texts stay null.
  job.Texts = c_.Settings->Loc() != nullptr ? &c_.Settings->Loc()->Statistics() : nullptr;
  return job;
}

QString TStatisticsForm::WindowText(const char* name) const {
  // Returns an empty string when no text object has that name.
  const auto* text = findChild<reportui::TWindowText*>(QString::fromUtf8(name));
  return text != nullptr ? text->Text() : QString();
}

bool TStatisticsForm::PrintBtnClick() {
  TOptions& working = c_.Settings->WorkingOptions();
  // A fresh report per click, of the stored print kind, separate from the screen's report_.
  const std::unique_ptr<group::TStatsReportBase> rpt =
      MakeStatsReport(c_.PrintKind, c_.Language, c_.ReportContext, *c_.Settings);
  TStatsRun run(*rpt, JobOf(c_.PrintKind));
  const renderui::TPrintWindowContext context = reportui::PrintWindowContextOf(*c_.Settings);
  // The printer's copy count, at least 1; 1 when there is no printer.
  run.Copies = context.Printer != nullptr ? std::max(context.Printer->copyCount(), 1) : 1;
  renderui::TPrintForm form(run, context,
                            report::PagesUpOf(working.ReadInteger(kSection, "PAGESUP", 1)), this);
  return form.Execute();
}

void TStatisticsForm::PdfBtnClick() {
  // Guards calls made while the button is hidden because PDF output is not licensed.
  if (pdf_->isHidden()) return;
  const QString path = reportui::AskPdfPath(this, *c_.Settings, WindowText("DefaultFileNameTxt"),
                                            WindowText("SaveCaptionTxt"),
                                            WindowText("PdfFilterTxt"), c_.ChooseSaveFile);
  // An empty path means no file was chosen, and nothing is written.
  if (path.isEmpty()) return;
  CreatePdf(path);
}

bool TStatisticsForm::CreatePdf(const QString& path) {
  const std::unique_ptr<group::TStatsReportBase> rpt =
      MakeStatsReport(c_.PrintKind, c_.Language, c_.ReportContext, *c_.Settings);
  const group::TStatsJob job = JobOf(c_.PrintKind);
  const reportui::TReportPdfResult written =
      reportui::WriteReportPdf(path, *c_.Settings, [&](render::TPdf& device, std::string& error) {
        rpt->SetDevice(device);
        // The report leaves its document open.
        const bool ok = rpt->Start(&job) && rpt->Build();
        // The document is ended only after a successful build; on failure the report's error text
        // is handed back as the reason.
        if (ok) device.EndDoc();
        if (!ok) error = rpt->ErrorText();
        return ok;
      });
  // The failure message shows the error that WriteReportPdf returned.
  if (!written.Ok) {
    configui::ShowBox(this, configui::TBoxKind::Error,
                      Fill(WindowText("FailedMsg"), written.Error));
    return false;
  }
  configui::ShowBox(this, configui::TBoxKind::Information,
                    Fill(WindowText("SavedMsg"), QDir::toNativeSeparators(written.File)));
  return true;
}

}  // namespace groupui
