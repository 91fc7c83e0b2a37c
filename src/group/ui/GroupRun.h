#pragma once
// A group report as the preview and the printing window drive it: one
// document over the whole group, drawn once (no respondent to page through).

#include <exception>
#include <string>
#include <utility>

#include "render/ui/PrintJob.h"
#include "report/RptBase.h"

namespace groupui {

template <typename TJob>
class TGroupReportRun : public renderui::TReportRun {
 public:
  // `report` is not owned and must outlive the run; `job` is copied.
  TGroupReportRun(report::TReportBase& report, const TJob& job) : report_(report), job_(job) {}

  void SetDevice(render::TBasePrinter* device) override {
    if (device != nullptr) report_.SetDevice(*device);
  }
  void SetCallbacks(report::TReportCallbacks callbacks) override {
    report_.SetCallbacks(0, 0, std::move(callbacks), 0, 0);
  }
  void Cancel() override { report_.Cancel(); }
  // The first call draws the document; later calls have nothing left.
  bool RenderNext() override {
    if (rendered_) return false;
    rendered_ = true;
    try {
      return report_.Start(&job_) && report_.Build() && !report_.Cancelled;
    } catch (const std::exception& e) {
      // A font that cannot be measured, a device that cannot begin.
      error_ = e.what();
      return false;
    }
  }
  bool RenderPrevious() override { return false; }
  std::string ErrorText() const override {
    if (report_.Cancelled) return {};
    return error_.empty() ? report_.ErrorText() : error_;
  }
  bool HasNext() const override { return !rendered_; }
  bool HasPrevious() const override { return false; }

 private:
  report::TReportBase& report_;
  TJob job_;
  bool rendered_ = false;
  std::string error_;
};

}  // namespace groupui
