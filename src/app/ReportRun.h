#pragma once
// Reports of this run on screen, on paper and as PDF files: the print dialog
// over a selection, its View, Print and Create PDF wired to the preview, the
// printing window and the PDF files, and the dialog alone as the report
// options (settings-only mode).

#include <cstdint>
#include <memory>

class QWidget;
class TSettings;
class TVtaTagDatabase;
namespace store {
class TRecIterator;
class TVtaDB;
}  // namespace store

namespace app {

struct TReportRunContext {
  TSettings* Settings = nullptr;  // required
  store::TVtaDB* DB = nullptr;    // the stored standards; null: none offered
  // The assigned tag of each record; null: every report prints under the
  // installation's tag.
  TVtaTagDatabase* Tags = nullptr;
};

// The print dialog for report `type` over `selection` (shared: a preview it
// opens keeps it for as long as it is shown).
void OpenPrintDialog(QWidget* parent, const TReportRunContext& run,
                     std::shared_ptr<store::TRecIterator> selection, int32_t type);
// The platform's printer set-up on the run's one printer (File > Printer
// Setup, the dialog's Setup Printer); without a printer it says so (Main 17).
void SetupRunPrinter(QWidget* parent, TSettings& settings);
// The print dialog in settings-only mode (Options > Report).
void OpenReportOptions(QWidget* parent, const TReportRunContext& run);

}  // namespace app
