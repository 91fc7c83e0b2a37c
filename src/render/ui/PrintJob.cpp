/*
 * Provides the machinery behind the report windows. TFullReportRun steps a full report through its
 * respondents and, when a tally is due, renders one extra tally-codes report as the run's last.
 * TPrintJob wraps a QPainter on a QPrinter as a single print job, saving the printer's copy count
 * and orientation and restoring them around it. For native output it asks libcups, looked up at
 * run time, whether the job was refused, and on abort it sends the job held and cancels it. A test
 * seam redirects jobs to numbered PDF files and records their titles.
 */
#include "render/ui/PrintJob.h"

#include <dlfcn.h>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPicture>
#include <QPrintEngine>
#include <QPrinter>

#include <algorithm>
#include <ctime>
#include <exception>

#include "config/MsgFormat.h"
#include "config/ui/UiText.h"
#include "render/BasePrinter.h"
#include "render/ui/MetaPage.h"
#include "store/VtaIter.h"

namespace renderui {

namespace {

// Job titles are cut to this many characters, both by JobTitle and by Begin.
constexpr int kMaxJobTitle = 127;

// Test state: a non-empty Folder makes Begin write each job as a PDF there, with Count numbering
// the jobs from 1 and Titles listing each job's title in order.
struct TJobSeam {
  QString Folder;
  int Count = 0;
  QStringList Titles;
};

TJobSeam& Seam() {
  static TJobSeam seam;
  return seam;
}

// Qt hands a job to CUPS when its painter ends and does not say when CUPS
// refuses it. libcups keeps the status of its last request for the calling
// thread, so asking it right after the hand-over tells. Reset() makes a
// request that succeeds, so that an older failure is not taken for the job's.
class TCupsStatus {
 public:
  // RTLD_NOLOAD only finds libcups if it is already loaded in the process; otherwise lib_ stays
  // null, and Refusal and CancelHeld report nothing.
  TCupsStatus() : lib_(::dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD)) {
    if (lib_ == nullptr) return;
    lastError_ = reinterpret_cast<int (*)()>(::dlsym(lib_, "cupsLastError"));
    lastErrorString_ = reinterpret_cast<const char* (*)()>(::dlsym(lib_, "cupsLastErrorString"));
    getDefault_ = reinterpret_cast<const char* (*)()>(::dlsym(lib_, "cupsGetDefault"));
  }
  ~TCupsStatus() {
    if (lib_ != nullptr) ::dlclose(lib_);
  }
  TCupsStatus(const TCupsStatus&) = delete;
  TCupsStatus& operator=(const TCupsStatus&) = delete;

  // Cancels our newest held job titled `title` on `printer`; false when
  // there is none or CUPS refuses.
  bool CancelHeld(const QString& printer, const QString& title) const;

  void Reset() {
    if (getDefault_ != nullptr) getDefault_();
  }
  // The refusal of the last request, or empty.
  QString Refusal() const {
    // IPP status codes from 0x0400 are errors.
    constexpr int kFirstError = 0x0400;
    // With libcups or its symbol missing, no refusal is reported, and End then relies on Qt's
    // printer state alone.
    if (lastError_ == nullptr || lastError_() < kFirstError) return {};
    const char* text = lastErrorString_ != nullptr ? lastErrorString_() : nullptr;
    // Without a message, the code is shown as four hex digits, so 0x0401 gives "CUPS status
    // 0x0401".
    return text != nullptr && *text != 0
               ? QString::fromUtf8(text)
               : QStringLiteral("CUPS status 0x%1").arg(lastError_(), 4, 16, QChar('0'));
  }

 private:
  // libcups's public job record.
  struct TCupsJob {
    int Id;
    char* Dest;
    char* Title;
    char* User;
    char* Format;
    int State;
    int Size;
    int Priority;
    time_t CompletedTime;
    time_t CreationTime;
    time_t ProcessingTime;
  };
  void* lib_ = nullptr;
  int (*lastError_)() = nullptr;
  const char* (*lastErrorString_)() = nullptr;
  const char* (*getDefault_)() = nullptr;
};

// Looks up the symbols at call time and lists this user's active jobs on the printer. It picks the
// highest id among held jobs whose title matches exactly, frees the list and cancels that job. No
// match returns false, which Abort reports as a job held in the queue.
bool TCupsStatus::CancelHeld(const QString& printer, const QString& title) const {
  if (lib_ == nullptr) return false;
  using TGetJobs = int (*)(TCupsJob**, const char*, int, int);
  using TFreeJobs = void (*)(int, TCupsJob*);
  using TCancelJob = int (*)(const char*, int);
  auto getJobs = reinterpret_cast<TGetJobs>(::dlsym(lib_, "cupsGetJobs"));
  auto freeJobs = reinterpret_cast<TFreeJobs>(::dlsym(lib_, "cupsFreeJobs"));
  auto cancelJob = reinterpret_cast<TCancelJob>(::dlsym(lib_, "cupsCancelJob"));
  if (getJobs == nullptr || freeJobs == nullptr || cancelJob == nullptr) return false;
  constexpr int kMyJobs = 1;
  constexpr int kActiveJobs = 0;
  constexpr int kHeld = 4;
  const QByteArray name = printer.toUtf8();
  TCupsJob* jobs = nullptr;
  const int count = getJobs(&jobs, name.constData(), kMyJobs, kActiveJobs);
  int newest = 0;
  for (int i = 0; i < count; ++i) {
    const TCupsJob& job = jobs[i];
    if (job.State == kHeld && job.Title != nullptr && QString::fromUtf8(job.Title) == title)
      newest = std::max(newest, job.Id);
  }
  if (count > 0) freeJobs(count, jobs);
  return newest > 0 && cancelJob(name.constData(), newest) != 0;
}

// Turns an exception thrown while rendering into a plain failed render, so callers only ever see
// false.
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

// A null device only clears device_, and RenderNext will not build the tally sheet without a
// device.
void TFullReportRun::SetDevice(render::TBasePrinter* device) {
  device_ = device;
  if (device != nullptr) {
    report_.SetDevice(*device);
    if (sheet_) sheet_->SetDevice(*device);
  }
}

// The callbacks are kept so that a tally sheet created later receives the same ones.
void TFullReportRun::SetCallbacks(report::TReportCallbacks callbacks) {
  callbacks_ = callbacks;
  report_.SetCallbacks(0, 0, callbacks_, 0, 0);
  if (sheet_) sheet_->SetCallbacks(0, 0, callbacks_, 0, 0);
}

void TFullReportRun::Cancel() {
  report_.Cancel();
  if (sheet_) sheet_->Cancel();
}

// Walks the respondents first. When NextRespondent returns false, the run is marked exhausted and,
// if a tally is due and the report was not cancelled, the same call goes on to render the tally
// sheet.
bool TFullReportRun::RenderNext() {
  return Guarded([&] {
    if (!exhausted_) {
      if (report_.NextRespondent()) return report_.BuildSucceeded();
      exhausted_ = true;
      if (!report_.TallyDue() || report_.Cancelled) return false;
    }
    // The tally sheet is built at most once and needs a device to draw on.
    if (sheetDone_ || !report_.TallyDue() || device_ == nullptr) return false;
    // The selection's tally sheet closes the print run, as the full report
    // of the command line does.
    sheetDone_ = true;
    sheet_ = std::make_unique<report::TFullReport>(language_, report_.Context, report_.Settings());
    sheet_->SetDevice(*device_);
    sheet_->SetCallbacks(0, 0, callbacks_, 0, 0);
    // The tally copies the job and changes only its type to tally codes.
    report::TFullReportJob tally = job_;
    tally.Type = report::ReportType::kTallyCodes;
    sheet_->Start(&tally);
    return sheet_->NextRespondent() && sheet_->BuildSucceeded();
  });
}

// Stepping back clears exhausted_, so the next RenderNext moves forward through the respondents
// again instead of going to the tally.
bool TFullReportRun::RenderPrevious() {
  return Guarded([&] {
    if (!report_.PreviousRespondent()) return false;
    exhausted_ = false;
    return report_.BuildSucceeded();
  });
}

// Once the tally sheet exists, its errors are the ones reported.
std::string TFullReportRun::ErrorText() const {
  return sheet_ ? sheet_->ErrorText() : report_.ErrorText();
}

// The checks run in order. After the tally sheet nothing is next; otherwise a known next
// respondent wins, then an iterator count above the current index while not exhausted, and finally
// a due tally. A job without an iterator counts as zero respondents.
bool TFullReportRun::HasNext() const {
  if (sheetDone_) return false;
  if (report_.HasNextRespondent) return true;
  const int32_t count = job_.Iterator != nullptr ? job_.Iterator->Count() : 0;
  if (!exhausted_ && report_.RespondentIndex() < count) return true;
  return report_.TallyDue();
}

// There is no going back once the tally sheet has been rendered.
bool TFullReportRun::HasPrevious() const {
  return !sheet_ && report_.HasPreviousRespondent;
}

// --- Helpers ----------------------------------------------------------------

QString JobTitle(const QString& title, const QString& subtitle) {
  // For example, "Survey" and "R12" give "Survey: R12"; longer results are cut to 127 characters.
  return (title + QStringLiteral(": ") + subtitle).left(kMaxJobTitle);
}

// The clip keeps the page's drawing inside its target cell, and save and restore hand the painter
// back unclipped for the next page.
void DrawMetaPage(QPainter& painter, const render::TMetaPage& page, const QRect& target) {
  painter.save();
  painter.setClipRect(target);
  render::PlayPage(painter, page, QRectF(target));
  painter.restore();
}

TFormText::TFormText(QObject* parent, const char* name, const char* text)
    : QObject(parent), text_(QString::fromUtf8(text)) {
  setObjectName(name);
}

// The values fill the text in the order given, as PrintSet passes the page and then the total.
QString TFormText::Numbers(std::initializer_list<long long> values) const {
  return QString::fromStdString(msgformat::FillNumbers(text_.toStdString(), values));
}

// The reason fills the text's %s.
QString PrintJobFailedText(const TLoc* loc, const QString& reason) {
  const QString text = configui::LocText(loc, "Report", 90, "The print job failed: %s");
  return QString::fromStdString(msgformat::Fill(text.toStdString(), {reason.toStdString()}));
}

QString NoPrinterText(const TLoc* loc) {
  return configui::LocText(loc, "Main", 17, "No printer is installed on this computer.");
}

// --- TPrintJob ---------------------------------------------------------------

TPrintJob::TPrintJob(QPrinter& printer) : printer_(printer) {}

// A job still open at destruction is aborted rather than ended.
TPrintJob::~TPrintJob() {
  if (Active()) Abort();
}

// Ends any open job, then saves the printer's copy count and orientation and forces one copy and
// the requested orientation before starting a painter. If the painter cannot start, it is dropped,
// the settings are restored and error_ is set.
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
  title_ = title.left(kMaxJobTitle);
  printer_.setDocName(title_);
  printer_.setCopyCount(1);
  // Orientation 1 means landscape; any other value means portrait.
  printer_.setPageOrientation(orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
  painter_ = std::make_unique<QPainter>();
  if (!painter_->begin(&printer_)) {
    painter_.reset();
    error_ = printer_.printerName().isEmpty()
                 ? QStringLiteral("the printer cannot start a job")
                 : printer_.printerName() + QStringLiteral(" cannot start a job");
    printer_.setCopyCount(savedCopies_);
    printer_.setPageOrientation(static_cast<QPageLayout::Orientation>(savedOrientation_));
    return false;
  }
  return true;
}

bool TPrintJob::NewSheet() {
  if (!Active()) return false;
  return printer_.newPage();
}

// For native output the CUPS status is reset before the painter ends, so that Refusal afterwards
// reflects only this job's hand-over. Success needs the painter to end, the printer not to be in
// its error state, and no refusal; a refusal's text is kept in preference to the generic message.
bool TPrintJob::End() {
  if (!Active()) return false;
  const bool toCups = printer_.outputFormat() == QPrinter::NativeFormat;
  TCupsStatus cups;
  if (toCups) cups.Reset();
  const bool ended = painter_->end();
  painter_.reset();
  const QString refusal = toCups ? cups.Refusal() : QString();
  if (!refusal.isEmpty()) error_ = refusal;
  const bool ok = ended && printer_.printerState() != QPrinter::Error && refusal.isEmpty();
  if (!ok && error_.isEmpty()) {
    error_ = printer_.printerName().isEmpty()
                 ? QStringLiteral("the printer refused the job")
                 : printer_.printerName() + QStringLiteral(" refused the job");
  }
  printer_.setCopyCount(savedCopies_);
  printer_.setPageOrientation(static_cast<QPageLayout::Orientation>(savedOrientation_));
  return ok;
}

// Returns nothing; it leaves error_ set when a held job could not be cancelled, and Execute reads
// that.
void TPrintJob::Abort() {
  if (!Active()) return;
  if (printer_.outputFormat() == QPrinter::NativeFormat) {
    // Qt cannot abort a job: ending the painter hands it to CUPS. It goes
    // there held, and is cancelled before a page is printed.
    const auto cupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);
    QPrintEngine* engine = printer_.printEngine();
    // The string list under that key is extended with a hold option for this job only, and put
    // back after the hand-over.
    const QStringList saved = engine->property(cupsOptions).toStringList();
    engine->setProperty(cupsOptions, QStringList(saved) << QStringLiteral("job-hold-until")
                                                        << QStringLiteral("indefinite"));
    painter_->end();
    // The engine keeps its options: the printer's next job must not be held.
    engine->setProperty(cupsOptions, saved);
    TCupsStatus cups;
    // The job is found by the title Begin set, so when several held jobs share that title the
    // newest one is cancelled.
    if (!cups.CancelHeld(printer_.printerName(), title_)) {
      error_ =
          QStringLiteral("the cancelled job is held in the queue of ") + printer_.printerName();
    }
  } else {
    // Qt's PDF output cannot abort either: what it wrote goes.
    painter_->end();
    // The written file is deleted so that nothing of the cancelled job is left.
    if (!printer_.outputFileName().isEmpty()) QFile::remove(printer_.outputFileName());
  }
  painter_.reset();
  printer_.setCopyCount(savedCopies_);
  printer_.setPageOrientation(static_cast<QPageLayout::Orientation>(savedOrientation_));
}

QRect TPrintJob::PageRect() const {
  // The painter's origin is the printable area's corner.
  return QRect(QPoint(0, 0), printer_.pageLayout().paintRectPixels(printer_.resolution()).size());
}

// Resets the numbering and titles, so the next job is written as job-001.pdf.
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
