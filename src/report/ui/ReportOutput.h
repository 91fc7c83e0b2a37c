#pragma once
// What the report windows share for showing, printing and filing a report:
// the preview's and printing window's context, and writing one report as a
// PDF file the user named.

#include <QString>
#include <QWidget>
#include <functional>
#include <string>

#include "render/ui/PrintJob.h"

class TSettings;
namespace render {
class TPdf;
}

namespace reportui {

// What the preview and the printing window of a report window need from the
// run: the texts, the languages and the run's printer.
renderui::TPrintWindowContext PrintWindowContextOf(TSettings& settings);

// Asks for the file to save (caption, suggested path, filter); an empty
// result means the user cancelled.
using TChooseSaveFile = std::function<QString(QWidget* parent, const QString& caption,
                                              const QString& suggested, const QString& filter)>;
// Where to write a report's PDF: `fileName` in the folder of the last PDF
// (else the home folder) is suggested; `choose` asks, or without it the
// platform's save dialog, which adds ".pdf" so its replace question is about
// the file that will be written. Empty: cancelled.
QString AskPdfPath(QWidget* parent, TSettings& settings, const QString& fileName,
                   const QString& caption, const QString& filter, const TChooseSaveFile& choose);

struct TReportPdfResult {
  bool Ok = false;
  QString File;   // the file written (".pdf" added when the name had none)
  QString Error;  // why not, when !Ok
};
// Writes a report as the PDF file `path` under a wait cursor. `draw` starts,
// builds and ends the report on the device it is given and says whether that
// worked, leaving the report's error text (in the report's code page) in
// `error` when not; a thrown error counts as a failure with its message. On
// success the folder is kept as "PDFLASTPATH" in both option stores.
TReportPdfResult WriteReportPdf(
    const QString& path, TSettings& settings,
    const std::function<bool(render::TPdf& device, std::string& error)>& draw);

}  // namespace reportui
