#include "render/ui/PrintJob.h"

#include <QDir>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <exception>

#include "config/MsgFormat.h"
#include "config/ui/UiText.h"
#include "render/BasePrinter.h"
#include "render/ui/MetaPage.h"
#include "store/VtaIter.h"

namespace renderui {

namespace {

constexpr int kMaxJobTitle = 127;

struct TJobSeam {
  QString Folder;
  int Count = 0;
  QStringList Titles;
};

TJobSeam& Seam() {
  static TJobSeam seam;
  return seam;
}

template <typename F>
bool Guarded(F&& render) {
  try {
    return render();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

// --- TFullReportRun ---------------------------------------------------------

TFullReportRun::TFullReportRun(report::TFullReport& report, const report::TFullReportJob& job)
    : report_(report), job_(job), language_(report.Language) {
  report_.Start(&job_);
}

TFullReportRun::~TFullReportRun() = default;

void TFullReportRun::SetDevice(render::TBasePrinter* device) {
  device_ = device;
  if (device != nullptr) {
    report_.SetDevice(*device);
    if (sheet_) sheet_->SetDevice(*device);
  }
}

void TFullReportRun::SetCallbacks(report::TReportCallbacks callbacks) {
  callbacks_ = callbacks;
  report_.SetCallbacks(0, 0, callbacks_, 0, 0);
  if (sheet_) sheet_->SetCallbacks(0, 0, callbacks_, 0, 0);
}

void TFullReportRun::Cancel() {
  report_.Cancel();
  if (sheet_) sheet_->Cancel();
}

bool TFullReportRun::RenderNext() {
  return Guarded([&] {
    if (!exhausted_) {
      if (report_.NextRespondent()) return report_.BuildSucceeded();
      exhausted_ = true;
      if (!report_.TallyDue() || report_.Cancelled) return false;
    }
    if (sheetDone_ || !report_.TallyDue() || device_ == nullptr) return false;
    // The selection's tally sheet closes the print run, as the full report
    // of the command line does.
    sheetDone_ = true;
    sheet_ = std::make_unique<report::TFullReport>(language_, report_.Context, report_.Settings());
    sheet_->SetDevice(*device_);
    sheet_->SetCallbacks(0, 0, callbacks_, 0, 0);
    report::TFullReportJob tally = job_;
    tally.Type = report::ReportType::kTallyCodes;
    sheet_->Start(&tally);
    return sheet_->NextRespondent() && sheet_->BuildSucceeded();
  });
}

bool TFullReportRun::RenderPrevious() {
  return Guarded([&] {
    if (!report_.PreviousRespondent()) return false;
    exhausted_ = false;
    return report_.BuildSucceeded();
  });
}

std::string TFullReportRun::ErrorText() const {
  return sheet_ ? sheet_->ErrorText() : report_.ErrorText();
}

bool TFullReportRun::HasNext() const {
  if (sheetDone_) return false;
  if (report_.HasNextRespondent) return true;
  const int32_t count = job_.Iterator != nullptr ? job_.Iterator->Count() : 0;
  if (!exhausted_ && report_.RespondentIndex() < count) return true;
  return report_.TallyDue();
}

bool TFullReportRun::HasPrevious() const {
  return !sheet_ && report_.HasPreviousRespondent;
}

// --- Helpers ----------------------------------------------------------------

QString JobTitle(const QString& title, const QString& subtitle) {
  return (title + QStringLiteral(": ") + subtitle).left(kMaxJobTitle);
}

void DrawMetaPage(QPainter& painter, const render::TMetaPage& page, const QSize& source,
                  const QRect& target) {
  if (source.width() <= 0 || source.height() <= 0) return;
  painter.save();
  painter.setClipRect(target);
  painter.translate(target.topLeft());
  painter.scale(static_cast<double>(target.width()) / source.width(),
                static_cast<double>(target.height()) / source.height());
  painter.drawPicture(0, 0, page.Metafile);
  painter.restore();
}

TFormText::TFormText(QObject* parent, const char* name, const char* text)
    : QObject(parent), text_(QString::fromUtf8(text)) {
  setObjectName(name);
}

QString TFormText::Numbers(std::initializer_list<long long> values) const {
  return QString::fromStdString(msgformat::FillNumbers(text_.toStdString(), values));
}

QString PrintJobFailedText(const TLoc* loc, const QString& reason) {
  const QString text = configui::LocText(loc, "Report", 90, "The print job failed: %s");
  return QString::fromStdString(msgformat::Fill(text.toStdString(), {reason.toStdString()}));
}

QString NoPrinterText(const TLoc* loc) {
  return configui::LocText(loc, "Main", 17, "No printer is installed on this computer.");
}

// --- TPrintJob ---------------------------------------------------------------

TPrintJob::TPrintJob(QPrinter& printer) : printer_(printer) {}

TPrintJob::~TPrintJob() {
  if (Active()) Abort();
}

bool TPrintJob::Begin(const QString& title, uint8_t orientation) {
  if (Active()) End();
  error_.clear();
  orientation_ = orientation;
  savedCopies_ = printer_.copyCount();
  savedOrientation_ = static_cast<int>(printer_.pageLayout().orientation());
  TJobSeam& seam = Seam();
  if (!seam.Folder.isEmpty()) {
    ++seam.Count;
    printer_.setOutputFormat(QPrinter::PdfFormat);
    printer_.setOutputFileName(
        QDir(seam.Folder)
            .filePath(QStringLiteral("job-%1.pdf").arg(seam.Count, 3, 10, QChar('0'))));
    seam.Titles << title.left(kMaxJobTitle);
  }
  printer_.setDocName(title.left(kMaxJobTitle));
  printer_.setCopyCount(1);
  printer_.setPageOrientation(orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
  painter_ = std::make_unique<QPainter>();
  if (!painter_->begin(&printer_)) {
    painter_.reset();
    error_ = printer_.printerName().isEmpty()
                 ? QStringLiteral("the printer cannot start a job")
                 : printer_.printerName() + QStringLiteral(" cannot start a job");
    printer_.setCopyCount(savedCopies_);
    return false;
  }
  return true;
}

bool TPrintJob::NewSheet() {
  if (!Active()) return false;
  return printer_.newPage();
}

bool TPrintJob::End() {
  if (!Active()) return false;
  const bool ended = painter_->end();
  painter_.reset();
  const bool ok = ended && printer_.printerState() != QPrinter::Error;
  if (!ok && error_.isEmpty()) {
    error_ = printer_.printerName().isEmpty()
                 ? QStringLiteral("the printer refused the job")
                 : printer_.printerName() + QStringLiteral(" refused the job");
  }
  printer_.setCopyCount(savedCopies_);
  printer_.setPageOrientation(static_cast<QPageLayout::Orientation>(savedOrientation_));
  return ok;
}

void TPrintJob::Abort() {
  if (!Active()) return;
  printer_.abort();
  painter_->end();
  painter_.reset();
  printer_.setCopyCount(savedCopies_);
  printer_.setPageOrientation(static_cast<QPageLayout::Orientation>(savedOrientation_));
}

QRect TPrintJob::PageRect() const {
  // The painter's origin is the printable area's corner.
  return QRect(QPoint(0, 0), printer_.pageLayout().paintRectPixels(printer_.resolution()).size());
}

void TPrintJob::SendJobsToFolderForTesting(const QString& folder) {
  TJobSeam& seam = Seam();
  seam.Folder = folder;
  seam.Count = 0;
  seam.Titles.clear();
}

const QStringList& TPrintJob::JobTitlesForTesting() {
  return Seam().Titles;
}

}  // namespace renderui
