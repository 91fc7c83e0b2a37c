/*
 * Gives the report windows their output helpers: the context a preview or printing window needs,
 * asking where a PDF should go, and writing one report to that file. AskPdfPath and WriteReportPdf
 * meet through the last PDF folder: a successful write stores its folder in both option stores,
 * and the next request suggests it.
 */
#include "report/ui/ReportOutput.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QScopeGuard>
#include <exception>

#include "config/Startup.h"
#include "config/ui/UiText.h"
#include "render/Pdf.h"
#include "render/ui/RunPrinter.h"
#include "report/PrintSettings.h"

namespace reportui {

renderui::TPrintWindowContext PrintWindowContextOf(TSettings& settings) {
  renderui::TPrintWindowContext context;
  context.Loc = settings.Loc();
  context.Languages = &settings.Languages();
  context.Printer = render::RunPrinter();
  return context;
}

QString AskPdfPath(QWidget* parent, TSettings& settings, const QString& fileName,
                   const QString& caption, const QString& filter, const TChooseSaveFile& choose) {
  QString folder = QString::fromStdString(report::PdfLastPath(settings.WorkingOptions()));
  // A stored folder that is empty or no longer a directory falls back to the home folder.
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
  const QString suggested = QDir(folder).filePath(fileName);
  // With a choose hook no dialog opens, and its answer, empty for cancel, is returned unchanged.
  if (choose) return choose(parent, caption, suggested, filter);
  QFileDialog chooser(parent, caption, QString(), filter);
  chooser.setAcceptMode(QFileDialog::AcceptSave);
  chooser.setDefaultSuffix(QStringLiteral("pdf"));
  chooser.selectFile(suggested);
  if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return {};
  return chooser.selectedFiles().constFirst();
}

TReportPdfResult WriteReportPdf(
    const QString& path, TSettings& settings,
    const std::function<bool(render::TPdf& device, std::string& error)>& draw) {
  TReportPdfResult result;
  result.File = path;
  // The check ignores case, so "Report.PDF" stays as it is while "report" becomes "report.pdf".
  if (!result.File.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
    result.File += QStringLiteral(".pdf");
  const QFileInfo info(result.File);
  const QString folder = info.absolutePath();
  render::TPdf device;
  device.OutputDir = QDir::cleanPath(folder).toStdString() + "/";
  device.OutputName = info.fileName().toStdString();
  {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor on every exit from this block, the exception path included.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    try {
      std::string error;
      // A draw that returns true still fails when the device reports that it was aborted.
      result.Ok = draw(device, error) && !device.Aborted;
      if (!result.Ok) result.Error = configui::FromAnsi(error);
    } catch (const std::exception& e) {
      // A file that cannot be written, a font that cannot be measured.
      result.Ok = false;
      result.Error = QString::fromStdString(e.what());
    }
  }
  if (!result.Ok) return result;
  // The folder is kept for next time, unless the options' code page cannot
  // hold its name (it would come back as another folder).
  for (Cfg2::TSectionedConfigFile* store :
       {static_cast<Cfg2::TSectionedConfigFile*>(&settings.Options()),
        static_cast<Cfg2::TSectionedConfigFile*>(&settings.WorkingOptions())}) {
    report::StorePdfLastPath(*store, folder.toStdString());
  }
  return result;
}

}  // namespace reportui
