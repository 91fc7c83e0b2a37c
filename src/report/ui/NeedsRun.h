#pragma once
// The needs-assessment report as the preview, the printing window and the
// PDF files run drive it: one document over the whole selection, rendered
// once.

#include <memory>
#include <string>

#include "render/ui/PrintJob.h"
#include "report/RptNeeds.h"

namespace reportui {

class TNeedsRun : public renderui::TReportRun {
 public:
  // `report` is not owned and must outlive the run; `job` is copied. The
  // selection is read by the first rendering only and forgotten after it.
  TNeedsRun(report::TTEKNAReport& report, const report::TNeedsAssessmentJob& job);

  void SetDevice(render::TBasePrinter* device) override;
  void SetCallbacks(report::TReportCallbacks callbacks) override;
  void Cancel() override;
  // The first call builds the document; later calls have nothing left.
  bool RenderNext() override;
  bool RenderPrevious() override { return false; }
  std::string ErrorText() const override;
  bool HasNext() const override { return !rendered_; }
  bool HasPrevious() const override { return false; }

 private:
  report::TTEKNAReport& report_;
  report::TNeedsAssessmentJob job_;
  bool rendered_ = false;
  std::string error_;
};

// A run that owns its report.
class TOwnedNeedsRun : public TNeedsRun {
 public:
  TOwnedNeedsRun(std::unique_ptr<report::TTEKNAReport> report,
                 const report::TNeedsAssessmentJob& job);

 private:
  std::unique_ptr<report::TTEKNAReport> owned_;
};

// The report as the PDF files run takes a report that is not a full report:
// Start takes the TNeedsAssessmentJob, the first NextRespondent draws the
// whole document and leaves it open on the device (the run then ends it
// into its file, or discards it), later ones find nothing.
class TNeedsPdfReport : public report::TReportBase {
 public:
  // `report` is not owned and must outlive this one.
  explicit TNeedsPdfReport(report::TTEKNAReport& report);

  void SetCallbacks(int32_t progress1, int32_t progress2, report::TReportCallbacks callbacks,
                    int32_t progress3, int32_t progress4) override;
  void Cancel() override;
  bool Start(const void* job) override;
  bool NextRespondent() override;
  std::string ErrorText() const override { return report_.ErrorText(); }

 private:
  report::TTEKNAReport& report_;
  report::TNeedsAssessmentJob job_;
  bool drawn_ = false;
};

}  // namespace reportui
