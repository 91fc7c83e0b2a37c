/*
 * Asks how to produce the instrument responses (PDF, view or print) and then produces that report
 * for a record selection. TRespQuestion shows one button for each output and records the one
 * pressed. RunResponsePrintout asks first, then builds a response job that takes over the
 * selection and dispatches on the choice. Window and button texts come from the localized App and
 * Common sections, with English fallbacks.
 */
#include "group/ui/rptRespFm.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "config/LangTable.h"
#include "config/LocU.h"
#include "config/OptionsU.h"
#include "config/Startup.h"
#include "config/ui/UiText.h"
#include "group/rptResp.h"
#include "group/ui/GroupRun.h"
#include "records/Progs.h"
#include "render/ui/PrPdfForm.h"
#include "render/ui/PrPreview.h"
#include "render/ui/PrintForm.h"
#include "render/ui/PrintJob.h"
#include "report/FullReport.h"
#include "report/PrintSettings.h"
#include "report/ui/ReportOutput.h"
#include "store/VtaIter.h"

namespace groupui {

namespace {

constexpr const char* kSection = "REPORT_OPTIONS";

using configui::FromAnsi;

// Uses the localized text only when `number` is within the section's Texts; for example, 49 with
// 40 texts gives the English default. A negative number becomes a huge size_t and also gives the
// English text.
std::string AppText(TSettings& settings, int number, const char* english) {
  if (settings.Loc() == nullptr) return english;
  const TLocConfigSecBase& app = settings.Loc()->App();
  return static_cast<size_t>(number) < app.Texts.size() ? app.Text(number) : english;
}

std::string CommonText(TSettings& settings, int number, const char* english) {
  if (settings.Loc() == nullptr) return english;
  const TLocConfigSecBase& common = settings.Loc()->Common();
  return static_cast<size_t>(number) < common.Texts.size() ? common.Text(number) : english;
}

// The preview keeps the report and its run alive while it is open.
class TPreviewHolder : public QObject {
 public:
  // Report is declared before Run, so Run is destroyed first.
  std::unique_ptr<group::TPrnRespReport> Report;
  std::unique_ptr<TGroupReportRun<group::TRespJob>> Run;
};

}  // namespace

TRespQuestion::TRespQuestion(TSettings& settings, QWidget* parent) : QDialog(parent) {
  setObjectName("RespQuestion");
  setWindowTitle(FromAnsi(AppText(settings, 49, "Instrument Responses")));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* icon = new QLabel(this);
  icon->setObjectName("QuestionIcon");
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
  top->addWidget(icon, 0, Qt::AlignTop);
  question_ = new QLabel(
      FromAnsi(AppText(settings, 50, "How would you like to produce the instrument responses?")),
      this);
  question_->setObjectName("QuestionLbl");
  top->addWidget(question_, 1);
  layout->addLayout(top);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  buttonRow_ = row;
  layout->addLayout(row);
  // The PDF button exists only when PDF output is allowed; buttons are laid out after the stretch,
  // left to right, in the order they are added here.
  if (settings.WorkingOptions().AllowPdf()) pdf_ = Add("PD&F", "PdfBtn", TRespOutput::Pdf);
  view_ = Add(FromAnsi(CommonText(settings, 8, "View")), "ViewBtn", TRespOutput::View);
  print_ = Add(FromAnsi(CommonText(settings, 12, "Print")), "PrintBtn", TRespOutput::Print);
  cancel_ = Add(FromAnsi(CommonText(settings, 1, "Cancel")), "CancelBtn", TRespOutput::Cancel);
  // Enter views; Escape (QDialog's reject) cancels.
  view_->setDefault(true);
  view_->setFocus();
  // Fixes the dialog at its layout's size.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Records the choice before closing, so that Choice() gives it after exec; Cancel rejects and
// every other choice accepts.
QPushButton* TRespQuestion::Add(const QString& text, const char* name, TRespOutput choice) {
  auto* b = new QPushButton(text, this);
  b->setObjectName(name);
  static_cast<QHBoxLayout*>(buttonRow_)->addWidget(b);
  connect(b, &QPushButton::clicked, this, [this, choice] {
    choice_ = choice;
    if (choice == TRespOutput::Cancel) {
      reject();
    } else {
      accept();
    }
  });
  return b;
}

TRespRunResult RunResponsePrintout(QWidget* parent, TSettings& settings,
                                   std::unique_ptr<store::TRecIterator> selection,
                                   const TRespRunOptions& options) {
  TRespRunResult result;
  {
    TRespQuestion question(settings, parent);
    // A supplied Ask function answers in place of the modal exec.
    if (options.Ask) {
      result.Chosen = options.Ask(question);
    } else {
      question.exec();
      result.Chosen = question.Choice();
    }
  }
  // Cancel frees the selection with the function's argument.
  if (result.Chosen == TRespOutput::Cancel) return result;

  // The report uses the screen language, not the print language that the average dialog stores.
  const int32_t language = settings.Options().ScreenLanguage();
  group::TRespJob job;
  // The job takes over the selection from here on.
  job.Selection = std::move(selection);
  job.Programs = RegisteredProgramList(settings);
  job.Texts = settings.Loc() != nullptr ? &settings.Loc()->Report() : nullptr;
  job.DateFormat = LanguageDateFormat(language);
  TOptions& working = settings.WorkingOptions();

  switch (result.Chosen) {
    case TRespOutput::Pdf: {
      bool email = !working.ReadBool(kSection, "PDFSAVE", true);
      bool letter = working.ReadBool(kSection, "PDFLETTER", true);
      std::string folder = report::PdfLastPath(working);
      report::TPdfFilesAsk ask = options.PdfAsk;
      // The lambda refers to the local job, which lives until CreatePdfFiles returns; choosing
      // letter sets 0, otherwise 1.
      ask.PaperChosen = [&job](bool l) { job.PaperSize = l ? 0 : 1; };
      group::TPrnRespReport report(language);
      // The file name is the localized window title, made usable as a file name, plus ".pdf".
      const std::string name =
          report::SafeFileName(AppText(settings, 49, "Instrument Responses")) + ".pdf";
      const bool ran =
          renderui::CreatePdfFiles(parent, options.ShowPdfWindow, email, report, &job, name, letter,
                                   folder, job.Texts, &settings.Languages(), ask);
      // When nothing ran, the PDF choices are not stored and Done stays false.
      if (!ran) return result;
      for (Cfg2::TSectionedConfigFile* store :
           {static_cast<Cfg2::TSectionedConfigFile*>(&settings.Options()),
            static_cast<Cfg2::TSectionedConfigFile*>(&working)}) {
        store->WriteBool(kSection, "PDFSAVE", !email);
        store->WriteBool(kSection, "PDFLETTER", letter);
        // The folder is remembered only when the file was saved, not mailed.
        if (!email) report::StorePdfLastPath(*store, folder);
      }
      result.Done = true;
      return result;
    }
    case TRespOutput::View: {
      auto* holder = new TPreviewHolder;
      holder->Report = std::make_unique<group::TPrnRespReport>(language);
      holder->Run = std::make_unique<TGroupReportRun<group::TRespJob>>(*holder->Report, job);
      auto* window = new renderui::TPrPreviewScr(
          *holder->Run, reportui::PrintWindowContextOf(settings), 1, parent);
      // The holder is a QObject child of the window, so the report and run are freed when the
      // window is deleted on close.
      holder->setParent(window);
      // Its own window on top of the one it was started from, centred.
      window->setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
      window->setAttribute(Qt::WA_DeleteOnClose);
      // Centres the frame on the primary screen's available area; with no screen, the position is
      // left as it is.
      if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
      }
      window->show();
      // Done is the preview run's result, and Preview lets the caller reach the open window.
      result.Done = window->Run(true);
      result.Preview = window;
      return result;
    }
    case TRespOutput::Print: {
      const renderui::TPrintWindowContext context = reportui::PrintWindowContextOf(settings);
      group::TPrnRespReport report(language);
      TGroupReportRun<group::TRespJob> run(report, job);
      // Copies come from the printer's count, never less than 1; without a printer one copy is
      // used.
      run.Copies = context.Printer != nullptr ? std::max(context.Printer->copyCount(), 1) : 1;
      const int pagesUp = report::PagesUpOf(working.ReadInteger(kSection, "PAGESUP", 1));
      renderui::TPrintForm form(run, context, pagesUp, parent);
      result.Done = form.Execute();
      return result;
    }
    case TRespOutput::Cancel:
      break;
  }
  return result;
}

}  // namespace groupui
