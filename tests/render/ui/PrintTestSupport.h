/*
 * Supports tests that drive a report run on a print or preview device and then inspect what came
 * out. `TFakeRun` replaces a real report run: the code under test gives it a device and callbacks,
 * then steps through reports with `RenderNext` and `RenderPrevious`, and each render opens and
 * closes one document on that device. `TBoxes` diverts message boxes to a recorder for as long as
 * it lives. The PDF helpers find the `job-` files in a folder and read each one's page count and
 * shape through pdfinfo. `TStation` builds settings, database and iterator in that order, and
 * `Job` and `ReportContext` hand out pointers into them, so the station must outlive both.
 */
#pragma once
// What the preview and printing tests share: a report run whose pages are
// known (each page writes "R<report>P<page>" big at its top left, in the
// orientation asked for), the message boxes answered and recorded, the PDF
// files the print seam writes, and a copy of the demo installation.

#include <QMessageBox>
#include <QPrinter>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "config/ImpLang.h"
#include "config/LangTable.h"
#include "config/Startup.h"
#include "config/ui/UiText.h"
#include "platform/CodePage.h"
#include "records/Progs.h"
#include "render/BasePrinter.h"
#include "render/ui/PrintJob.h"
#include "store/VtaDB.h"
#include "store/VtaIter.h"
#include "support/RunProgram.h"
#include "support/StationSource.h"
#include "support/TempDir.h"

namespace printtest {

namespace fs = std::filesystem;

// `index_` starts at -1, so the first `RenderNext` shows report 0. With two reports, two
// `RenderNext` calls give indices 0 and 1, and a third returns false without changing the index.
class TFakeRun : public renderui::TReportRun {
 public:
  // reports[r]: the orientations of report r's pages.
  explicit TFakeRun(std::vector<std::vector<uint8_t>> reports, int zoom = 0)
      : reports_(std::move(reports)), zoom_(zoom) {}

  // Runs after the page has ended and after the Section callback, so a `Cancel` called from here
  // stops the run once this page is done.
  std::function<void(int report, int page)> OnPage;  // after each page
  // Indices are zero-based, and a failing report still draws all its pages and closes its document
  // before `Render` returns false.
  std::set<int> Failing;                             // reports that fail
  std::string Title = "Full Report";
  int Cancels = 0;

  void SetDevice(render::TBasePrinter* device) override { device_ = device; }
  void SetCallbacks(report::TReportCallbacks callbacks) override { callbacks_ = callbacks; }
  // `cancelled_` is checked only between pages, and each `Render` resets it, so a cancel affects
  // only the report being drawn.
  void Cancel() override {
    ++Cancels;
    cancelled_ = true;
    if (device_ != nullptr) device_->Aborted = true;
  }
  bool RenderNext() override {
    // Running past the last report clears the error, so an empty `ErrorText` tells the end of the
    // run apart from a failure.
    if (index_ + 1 >= static_cast<int>(reports_.size())) {
      error_.clear();
      return false;
    }
    ++index_;
    return Render();
  }
  bool RenderPrevious() override {
    if (index_ <= 0) return false;
    --index_;
    return Render();
  }
  std::string ErrorText() const override { return error_; }
  bool HasNext() const override { return index_ + 1 < static_cast<int>(reports_.size()); }
  bool HasPrevious() const override { return index_ > 0; }
  int Index() const { return index_; }

 private:
  // `SetDevice` must have been called first, because the device is dereferenced without a check.
  // The error is set in advance so that a refused `BeginDoc` reports the generic message.
  bool Render() {
    cancelled_ = false;
    error_ = "Error creating report!";
    render::TBasePrinter& d = *device_;
    if (!d.BeginDoc(true, zoom_, false, " ", 0)) return false;
    const auto& pages = reports_[static_cast<size_t>(index_)];
    if (callbacks_.Respondent) {
      // The name follows the index as a letter: report 0 is "Respondent A" and report 1 is
      // "Respondent B".
      callbacks_.Respondent(Title, "Respondent " + std::string(1, char('A' + index_)),
                            static_cast<int32_t>(pages.size()));
    }
    for (size_t p = 0; p < pages.size(); ++p) {
      d.SetOrientation(pages[p]);
      d.StartPage();
      d.Fonts[1] = render::TFontSpec{"Arial", 40, "B", 0, 0};
      d.SelectFont(1);
      d.GotoXY(1000, 1500);
      // Numbers are one-based: the third page of the second report writes "R2P3".
      d.WriteText("R" + std::to_string(index_ + 1) + "P" + std::to_string(p + 1));
      d.SetPen(1, 0);
      // The frame is inset by 500 units on every side, so its width and height are the page's
      // minus 1000.
      d.Rectangle(500, 500, d.PageWidth - 1000, d.PageHeight - 1000);
      d.EndPage();
      if (callbacks_.Section) callbacks_.Section(static_cast<int32_t>(p + 1), 0);
      if (OnPage) OnPage(index_, static_cast<int>(p));
      // A cancelled run still closes its document, and it returns false with an empty error, just
      // as at the end of the run.
      if (cancelled_) {
        d.EndDoc();
        error_.clear();
        return false;
      }
    }
    d.EndDoc();
    if (Failing.count(index_) > 0) {
      error_ = "Report " + std::to_string(index_ + 1) + " failed";
      return false;
    }
    return true;
  }

  std::vector<std::vector<uint8_t>> reports_;
  int zoom_ = 0;
  int index_ = -1;
  render::TBasePrinter* device_ = nullptr;
  report::TReportCallbacks callbacks_;
  bool cancelled_ = false;
  std::string error_;
};

// The message boxes shown, answered with OK.
struct TBoxes {
  std::vector<QString> Shown;
  TBoxes() {
    configui::SetMessageBoxForTesting([this](QWidget*, configui::TBoxKind, const QString& t) {
      Shown.push_back(t);
      return int(QMessageBox::Ok);
    });
  }
  // Clears the handler again, so boxes shown after this object is gone are no longer answered or
  // recorded.
  ~TBoxes() { configui::SetMessageBoxForTesting({}); }
};

// A printer on Qt's PDF output at 300 dpi, Letter.
inline std::unique_ptr<QPrinter> PdfPrinter() {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setResolution(300);
  printer->setPageSize(QPageSize(QPageSize::Letter));
  printer->setPageOrientation(QPageLayout::Portrait);
  return printer;
}

// The job files the seam wrote into `folder`, in order.
inline QStringList JobFiles(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // `rfind` from position 0 tests for the prefix only. Sorting whole paths in one folder orders
    // them by name, and a folder without jobs gives an empty list.
    if (name.rfind("job-", 0) == 0) names.push_back(entry.path().string());
  }
  std::sort(names.begin(), names.end());
  QStringList files;
  for (const auto& n : names) files << QString::fromStdString(n);
  return files;
}

// pdfinfo's "Pages" and whether the first page is wider than high.
struct TPdfShape {
  int Pages = 0;
  bool Landscape = false;
  QString Title;
};
inline TPdfShape ShapeOf(const QString& file) {
  const testsupport::TProgramRun r = testsupport::RunProgram({PDFINFO, file.toStdString()});
  TPdfShape shape;
  for (const QString& line : QString::fromStdString(r.Out).split('\n')) {
    // `mid(6)` skips the six characters of "Pages:". A missing line leaves the count at 0, the
    // title empty and the orientation portrait.
    if (line.startsWith("Pages:")) shape.Pages = line.mid(6).trimmed().toInt();
    if (line.startsWith("Title:")) shape.Title = line.mid(6).trimmed();
    if (line.startsWith("Page size:")) {
      const QStringList parts = line.mid(10).simplified().split(' ');
      // A line such as "Page size: 612 x 792 pts" splits into "612", "x", "792", and the page
      // counts as landscape when the first number exceeds the third.
      if (parts.size() >= 3) shape.Landscape = parts[0].toDouble() > parts[2].toDouble();
    }
  }
  return shape;
}

// "pages,L|P" per job: the shape of a run at a glance.
inline QString JobsOf(const std::string& folder) {
  QStringList jobs;
  for (const QString& f : JobFiles(folder)) {
    const TPdfShape s = ShapeOf(f);
    // Two jobs give, for example, "3P 1L".
    jobs << QString::number(s.Pages) + (s.Landscape ? "L" : "P");
  }
  return jobs.join(' ');
}

// A copy of the demo installation with its settings and database.
struct TStation {
  // Members are destroyed in reverse order, so the iterator goes before the database and the
  // database before the settings it was built from.
  testsupport::TTempDir Dir;
  std::unique_ptr<TSettings> Settings;
  std::unique_ptr<store::TVtaDB> DB;
  std::unique_ptr<store::TVtaIterator> Iterator;

  TStation() {
    fs::copy(VTA_DEMO_HOME, Dir.Path(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const TConfigSource source = testsupport::StationSource(Dir.Path());
    TStartupHooks hooks;
    hooks.LoadPrograms = LoadProgramList;
    hooks.SeedPrograms = &SeedProgramsOf;
    Settings = std::make_unique<TSettings>(source, hooks);
    // The options are seeded before the database is opened, because the database takes its code
    // page from them.
    Settings->SeedOptions();
    Settings->LoadMessages();
    store::TVtaDB::TOptions options;
    options.SemaphorePath = Dir.File("VANTORA.LOK");
    DB = std::make_unique<store::TVtaDB>(Settings->Config().Resolve("DATABASE"),
                                         Settings->Options().DbCodePage(), options);
    Iterator = std::make_unique<store::TVtaIterator>(DB->QueryByKey(store::kKeyName));
  }

  report::TConfigInfo ReportContext() {
    report::TConfigInfo c;
    c.ProgramDir = Settings->Config().ProgramDir();
    c.DbCodePage = &platform::TCodePage::Ansi();
    c.Konst = &Settings->Konst();
    return c;
  }

  report::TFullReportJob Job(int outputKind) {
    report::TFullReportJob job;
    job.OutputKind = outputKind;
    job.Type = report::ReportType::kFull;
    job.Iterator = Iterator.get();
    job.Programs = RegisteredProgramList(*Settings);
    // Without a localisation the job has no report texts.
    job.Texts = Settings->Loc() != nullptr ? &Settings->Loc()->Report() : nullptr;
    return job;
  }
};

}  // namespace printtest
