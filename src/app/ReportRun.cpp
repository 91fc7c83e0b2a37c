/*
 * Builds the print dialog's context for a selection or for the settings-only mode, and wires its
 * View, Print, Create PDF and Setup Printer callbacks. Each callback makes a new full report from
 * the settings in the stored report language, so no two runs share report state. View hands the
 * report to a preview owned by the dialog's parent window, Print reads the pages-up and
 * separate-jobs options, and CreatePdf reads and then stores the PDF choices. The selection is
 * shared: the View callback and any preview it opens keep it alive.
 */
#include "app/ReportRun.h"

#include <QObject>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "config/LangTable.h"
#include "config/Startup.h"
#include "config/ui/UiText.h"
#include "records/Progs.h"
#include "render/ui/PrPdfForm.h"
#include "render/ui/PrPreview.h"
#include "render/ui/PrintForm.h"
#include "render/ui/RunPrinter.h"
#include "report/FullReport.h"
#include "report/PrintSettings.h"
#include "report/RptContext.h"
#include "report/ui/RptDlg.h"
#include "store/TagsDB.h"
#include "store/TagsU.h"
#include "store/VtaDB.h"
#include "store/VtaIter.h"

namespace app {

namespace {

// The report language the dialog stored ("LANG"/"Print"), the program's own
// when the code is unknown.
int32_t StoredReportLanguage(TSettings& settings) {
  // The stored code is turned to upper case before the lookup, e.g. "de" becomes "DE".
  std::string code = settings.ReportCode();
  std::transform(code.begin(), code.end(), code.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // An unknown code gives a negative index, and max turns it into 0.
  return std::max(0, LanguageIndex(code));
}

std::unique_ptr<report::TFullReport> MakeReport(TSettings& settings) {
  return std::make_unique<report::TFullReport>(
      StoredReportLanguage(settings), report::ReportContextOf(settings), settings.WorkingOptions());
}

renderui::TPrintWindowContext WindowContextOf(TSettings& settings) {
  renderui::TPrintWindowContext context;
  context.Loc = settings.Loc();
  context.Languages = &settings.Languages();
  // Every window of the run prints on the same run printer.
  context.Printer = render::RunPrinter();
  return context;
}

// The programs of the selection, in order of first appearance.
std::vector<int32_t> ProgramsOf(store::TRecIterator* selection) {
  std::vector<int32_t> programs;
  if (selection == nullptr) return programs;
  TRecImage image;
  // Positions run from 1 to Count, and records that cannot be read are skipped; programs 5, 3, 5
  // give {5, 3}.
  for (int32_t at = 1; at <= selection->Count(); ++at) {
    if (!selection->GoTo(at) || !selection->GetRecord(image)) continue;
    const int32_t program = image.ProgNo();
    if (std::find(programs.begin(), programs.end(), program) == programs.end()) {
      programs.push_back(program);
    }
  }
  // Rewinds the iterator, so the dialog walks the selection from its start.
  selection->First();
  return programs;
}

// The name a single report's PDF file is offered under: its document name
// (empty when the respondent cannot be prepared: the run then asks for a
// folder, as for several).
std::string SingleDocumentName(TSettings& settings, report::TFullReportJob job) {
  // Only a selection of exactly one record gets a name; more records, or none, give an empty name.
  if (job.Iterator == nullptr || job.Iterator->Count() != 1) return {};
  std::unique_ptr<report::TFullReport> probe = MakeReport(settings);
  // The job is a copy, but its iterator is the caller's, which is why it is rewound before the
  // name is returned.
  probe->Start(&job);
  TRecImage image;
  if (!job.Iterator->GoTo(1) || !job.Iterator->GetRecord(image)) return {};
  try {
    // A respondent that cannot be prepared gives an empty name instead of an error.
    probe->PrepareRespondent(image);
  } catch (const std::exception&) {
    return {};
  }
  job.Iterator->First();
  return probe->DocumentName();
}

void View(QWidget* parent, TSettings& settings, std::shared_ptr<store::TRecIterator> selection,
          report::TFullReportJob& job) {
  // The print dialog closes after View: the preview belongs to the window the
  // dialog was opened over (a modal wizard lets its own windows take input).
  QWidget* owner =
      parent != nullptr && parent->parentWidget() != nullptr ? parent->parentWidget() : parent;
  renderui::TPrPreviewScr* preview = renderui::ShowFullReportPreview(
      MakeReport(settings), job, WindowContextOf(settings), 2, owner);
  // The preview outlives the dialog: it keeps the selection it walks.
  if (preview != nullptr) {
    // The empty lambda holds a copy of the shared pointer until the preview is destroyed, so the
    // selection lives as long as the preview.
    QObject::connect(preview, &QObject::destroyed, [selection] {});
  }
}

void Print(QWidget* parent, TSettings& settings, report::TFullReportJob& job) {
  std::unique_ptr<report::TFullReport> report = MakeReport(settings);
  Cfg2::TSectionedConfigFile& options = settings.WorkingOptions();
  // PAGESUP defaults to 1 and goes through PagesUpOf; SEPARATEJOBS defaults to false.
  const int pagesUp = report::PagesUpOf(options.ReadInteger("REPORT_OPTIONS", "PAGESUP", 1));
  const bool separate = options.ReadBool("REPORT_OPTIONS", "SEPARATEJOBS", false);
  renderui::PrintFullReport(*report, job, WindowContextOf(settings), pagesUp, separate, false,
                            parent);
}

void CreatePdf(QWidget* parent, TSettings& settings, report::TFullReportJob& job) {
  Cfg2::TSectionedConfigFile& working = settings.WorkingOptions();
  // The email choice is the inverse of PDFSAVE, so the default (save) gives email false.
  bool email = !working.ReadBool("REPORT_OPTIONS", "PDFSAVE", true);
  bool letter = working.ReadBool("REPORT_OPTIONS", "PDFLETTER", true);
  std::string folder = report::PdfLastPath(working);
  // The name is worked out on a separate report before the report that writes the files is made.
  const std::string fileName = SingleDocumentName(settings, job);
  std::unique_ptr<report::TFullReport> report = MakeReport(settings);
  const bool ran = renderui::CreatePdfFiles(
      parent, false, email, *report, &job, fileName, letter, folder,
      settings.Loc() != nullptr ? &settings.Loc()->Report() : nullptr, &settings.Languages());
  // When no files were created nothing is stored, so the earlier choices stay.
  if (!ran) return;
  // The choices hold for the next run; the folder only when files were saved.
  for (Cfg2::TSectionedConfigFile* store :
       {static_cast<Cfg2::TSectionedConfigFile*>(&settings.Options()), &working}) {
    store->WriteBool("REPORT_OPTIONS", "PDFSAVE", !email);
    store->WriteBool("REPORT_OPTIONS", "PDFLETTER", letter);
    // The folder is kept only when files were saved, not when they were emailed.
    if (!email) report::StorePdfLastPath(*store, folder);
  }
}

}  // namespace

void SetupRunPrinter(QWidget* parent, TSettings& settings) {
  QPrinter* printer = render::RunPrinter();
  if (printer == nullptr) {
    // Text 17 of "Main" in the user's language, with the English text as fallback.
    configui::ShowBox(
        parent, configui::TBoxKind::Information,
        configui::LocText(settings.Loc(), "Main", 17, "No printer is installed on this computer."));
    return;
  }
  QPrintDialog dialog(printer, parent);
  // The dialog works on the run printer itself, so its result needs no further handling.
  dialog.exec();
}

namespace {

reportui::TPrintDialogContext DialogContextOf(const TReportRunContext& run,
                                              std::shared_ptr<store::TRecIterator> selection,
                                              int32_t type, bool settingsOnly) {
  TSettings& settings = *run.Settings;
  reportui::TPrintDialogContext c;
  c.Settings = &settings;
  c.SettingsOnly = settingsOnly;
  c.ReportType = type;
  c.ProgList = RegisteredProgramList(settings);
  // A raw pointer for the dialog; the shared pointer in the View callback keeps the object alive.
  c.Iterator = selection.get();
  c.Programs = ProgramsOf(selection.get());
  // Standards are offered only from an open database.
  if (run.DB != nullptr && run.DB->IsOpen()) c.Standards = report::StoredStandardRecords(*run.DB);
  if (TVtaTagDatabase* tags = run.Tags) {
    c.LoadTag = [tags](const TRecID& id) {
      TTag tag;
      LoadTag(*tags, tag, id);
      return tag;
    };
  }
  // Every callback keeps this pointer, so the settings must outlive the dialog and any preview.
  TSettings* s = &settings;
  c.View = [s, selection](QWidget* parent, report::TFullReportJob& job) {
    View(parent, *s, selection, job);
  };
  c.Print = [s](QWidget* parent, report::TFullReportJob& job) { Print(parent, *s, job); };
  c.CreatePdf = [s](QWidget* parent, report::TFullReportJob& job) { CreatePdf(parent, *s, job); };
  c.SetupPrinter = [s](QWidget* parent) { SetupRunPrinter(parent, *s); };
  return c;
}

}  // namespace

void OpenPrintDialog(QWidget* parent, const TReportRunContext& run,
                     std::shared_ptr<store::TRecIterator> selection, int32_t type) {
  // Without settings no dialog opens.
  if (run.Settings == nullptr) return;
  reportui::ShowPrintDialog(parent, DialogContextOf(run, std::move(selection), type, false));
}

void OpenReportOptions(QWidget* parent, const TReportRunContext& run) {
  if (run.Settings == nullptr) return;
  // No selection: the context has no iterator and an empty program list, and the report type is
  // the full report.
  reportui::ShowPrintDialog(parent, DialogContextOf(run, nullptr, report::ReportType::kFull, true));
}

}  // namespace app
