#include "report/ui/NeedsRun.h"

#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

#include "render/OpsDump.h"
#include "render/RecordDevice.h"

namespace reportui {

TNeedsRun::TNeedsRun(report::TTEKNAReport& report, const report::TNeedsAssessmentJob& job)
    : report_(report), job_(job) {}

void TNeedsRun::SetDevice(render::TBasePrinter* device) {
  if (device != nullptr) report_.SetDevice(*device);
}

void TNeedsRun::SetCallbacks(report::TReportCallbacks callbacks) {
  report_.SetCallbacks(0, 0, std::move(callbacks), 0, 0);
}

void TNeedsRun::Cancel() {
  report_.Cancel();
}

bool TNeedsRun::RenderNext() {
  if (rendered_) return false;
  rendered_ = true;
  bool ok = false;
  try {
    ok = report_.Start(&job_) && report_.Build() && !report_.Cancelled;
  } catch (const std::exception& e) {
    // A font that cannot be measured, a device that cannot begin.
    error_ = e.what();
    ok = false;
  }
  // The pages are recorded: the selection may go with its owner now.
  job_.Iterator = nullptr;
  return ok;
}

std::string TNeedsRun::ErrorText() const {
  // A cancelled report has nothing to say: the user stopped it.
  if (report_.Cancelled) return {};
  return error_.empty() ? report_.ErrorText() : error_;
}

TOwnedNeedsRun::TOwnedNeedsRun(std::unique_ptr<report::TTEKNAReport> report,
                               const report::TNeedsAssessmentJob& job)
    : TNeedsRun(*report, job), owned_(std::move(report)) {}

namespace {

// Measures as the PDF device does and keeps the drawing instead of writing
// it when the report ends its document.
class TKeptDrawing : public render::TRecordDevice {
 protected:
  void PutEndDoc(const std::string&) override {}
};

}  // namespace

TNeedsPdfReport::TNeedsPdfReport(report::TTEKNAReport& report)
    : TReportBase(report.Language), report_(report) {}

void TNeedsPdfReport::SetCallbacks(int32_t progress1, int32_t progress2,
                                   report::TReportCallbacks callbacks, int32_t progress3,
                                   int32_t progress4) {
  TReportBase::SetCallbacks(progress1, progress2, callbacks, progress3, progress4);
  report_.SetCallbacks(progress1, progress2, std::move(callbacks), progress3, progress4);
}

void TNeedsPdfReport::Cancel() {
  TReportBase::Cancel();
  report_.Cancel();
}

bool TNeedsPdfReport::Start(const void* job) {
  if (job == nullptr) return false;
  job_ = *static_cast<const report::TNeedsAssessmentJob*>(job);
  drawn_ = false;
  return true;
}

bool TNeedsPdfReport::NextRespondent() {
  if (drawn_ || !HasDevice()) return false;
  drawn_ = true;
  // The report ends its own document, so it draws on a recorder first; the
  // drawing is then put on the run's device without the document's end.
  TKeptDrawing recorder;
  report_.SetDevice(recorder);
  if (!report_.Start(&job_) || !report_.Build()) {
    Cancelled = report_.Cancelled;
    return true;  // the run asks the device, finds no document and says why
  }
  try {
    render::ReplayOps(recorder.Lines(), Device());
  } catch (const render::EOpsFormat& e) {
    // Without its end the replay stops there, the document left open: what is
    // wanted. Anything else is a fault of the drawing and ends the run.
    const std::string what = e.what();
    const std::string open = "the dump ends without end_doc";
    if (what.size() < open.size() || what.compare(what.size() - open.size(), open.size(), open))
      throw std::runtime_error(what);
  }
  return true;
}

}  // namespace reportui
