#pragma once
// What the preview and the printing window share: the report run they drive
// (TReportRun, with TFullReportRun over the full report), the job on the
// printer (TPrintJob) and the replay of a recorded page into a rectangle.

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "report/FullReport.h"
#include "report/RptBase.h"

class QPainter;
class QPrinter;
class QRect;
class QSize;
class TLanguages;
class TLoc;

namespace render {
class TBasePrinter;
struct TMetaPage;
}  // namespace render

namespace renderui {

// A report as the windows see it: one rendering produces one respondent's
// pages on the attached device.
class TReportRun {
 public:
  virtual ~TReportRun() = default;
  // nullptr detaches the device.
  virtual void SetDevice(render::TBasePrinter* device) = 0;
  virtual void SetCallbacks(report::TReportCallbacks callbacks) = 0;
  virtual void Cancel() = 0;
  // False on failure (ErrorText may then say why, or be empty when simply
  // nothing was left); an exception counts as failure.
  virtual bool RenderNext() = 0;
  virtual bool RenderPrevious() = 0;
  virtual std::string ErrorText() const = 0;
  virtual bool HasNext() const = 0;
  virtual bool HasPrevious() const = 0;

  bool Printable = true;
  int Copies = 1;             // the pages are repeated; each printer job asks for one
  bool SeparateJobs = false;  // every report its own print job
  bool ColumnMajor = false;   // several pages a sheet fill columns first
};

// The full report over its job's selection. A print run (OutputKind 1) that
// reaches the selection's last respondent with "TALLYSHEET" on renders the
// TALLY-2 sheet as its last report.
class TFullReportRun : public TReportRun {
 public:
  // `report` is not owned and must outlive the run; the job is started here.
  TFullReportRun(report::TFullReport& report, const report::TFullReportJob& job);
  ~TFullReportRun() override;

  void SetDevice(render::TBasePrinter* device) override;
  void SetCallbacks(report::TReportCallbacks callbacks) override;
  void Cancel() override;
  bool RenderNext() override;
  bool RenderPrevious() override;
  std::string ErrorText() const override;
  bool HasNext() const override;
  bool HasPrevious() const override;

 private:
  report::TFullReport& report_;
  report::TFullReportJob job_;
  int32_t language_;
  render::TBasePrinter* device_ = nullptr;
  report::TReportCallbacks callbacks_;
  std::unique_ptr<report::TFullReport> sheet_;
  bool sheetDone_ = false;
  bool exhausted_ = false;
};

// Where the windows find their texts and the printer. Any may be nullptr: no
// texts (English built in), no language file, no printer.
struct TPrintWindowContext {
  const TLoc* Loc = nullptr;
  const TLanguages* Languages = nullptr;
  QPrinter* Printer = nullptr;  // the run's one printer
};

// "title: subtitle" cut to the 127 characters a printer job title may hold.
QString JobTitle(const QString& title, const QString& subtitle);

// Replays a recorded page stretched over `target` (pixels of the painter),
// clipped to it.
void DrawMetaPage(QPainter& painter, const render::TMetaPage& page, const QRect& target);

// A text of a window section that no control shows (a message, a fixed
// word): "<name>.Caption=..." sets it.
class TFormText : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString text MEMBER text_)

 public:
  TFormText(QObject* parent, const char* name, const char* text);
  const QString& Text() const { return text_; }
  // The text with its "%d" placeholders filled in order.
  QString Numbers(std::initializer_list<long long> values) const;

 private:
  QString text_;
};

// One job on the printer at a time: begun with a title and an orientation,
// sheets added, ended or aborted. The printer's own orientation and copy
// count are put back when the job is over.
class TPrintJob {
 public:
  explicit TPrintJob(QPrinter& printer);
  ~TPrintJob();  // a running job is aborted
  TPrintJob(const TPrintJob&) = delete;
  TPrintJob& operator=(const TPrintJob&) = delete;

  // False when the printer cannot start the job; Error() says why.
  bool Begin(const QString& title, uint8_t orientation);
  bool NewSheet();
  // False when the printer reported an error for the job.
  bool End();
  // Nothing of the job is printed; Error() is set when that cannot be made
  // sure of (a job left held in the CUPS queue).
  void Abort();
  bool Active() const { return painter_ != nullptr; }
  uint8_t Orientation() const { return orientation_; }
  QPainter& Painter() { return *painter_; }
  // The printable page in the painter's pixels.
  QRect PageRect() const;
  const QString& Error() const { return error_; }

  // Sends every following job to its own PDF file in `folder`
  // (job-001.pdf, job-002.pdf ...) through Qt's PDF output; an empty folder
  // goes back to the printer. The titles of the jobs are kept in order.
  static void SendJobsToFolderForTesting(const QString& folder);
  static const QStringList& JobTitlesForTesting();

 private:
  QPrinter& printer_;
  std::unique_ptr<QPainter> painter_;
  uint8_t orientation_ = 0;
  QString title_;
  int savedCopies_ = 1;
  int savedOrientation_ = 0;
  QString error_;
};

// Report 90 "The print job failed: %s" filled with `reason`.
QString PrintJobFailedText(const TLoc* loc, const QString& reason);
// Main 17 "No printer is installed on this computer."
QString NoPrinterText(const TLoc* loc);

}  // namespace renderui
