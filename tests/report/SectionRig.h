#pragma once
// A section handler's test rig: a report on the recording device with every
// font slot configured, a male English-speaking respondent, and the section's
// options and body given as text; what was drawn is read back from the ops.

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "config/Cfg2.h"
#include "render/OpsDump.h"
#include "render/RecordDevice.h"
#include "report/RptBase.h"
#include "report/TextPers.h"

namespace report {

// A report on the recording device with every font slot configured, a male
// English-speaking respondent, and the section's options and body given as
// text.
class TSectionRig {
 public:
  explicit TSectionRig(int language = 0, int bodyPoints = 12)
      : settings_(Cfg2::CreateEmpty, "", 0), report(language, TConfigInfo{}, settings_) {
    for (int slot = 1; slot <= 18; ++slot) {
      const int points = slot == 9 || slot == 8 ? bodyPoints : slot == 10 ? 14 : 12;
      settings_.WriteString("REPORT_OPTIONS", "FONT" + std::to_string(slot),
                            "\"Arial\"," + std::to_string(points) + ",,0");
    }
    device.BeginDoc(false, 100, false, " ", 0);
    report.SetDevice(device);
    report.InitFonts();
    report.Names = MakeNameContext(true, "James", "Carter", language);
    report.Respondent.Program = 1;
  }

  void Load(const std::vector<std::string>& options, const std::string& body) {
    report.LoadOptions(options);
    report.Text.OpenText(body);
  }

  // A page open with room above, as the selling summary's sections find it.
  void OpenSummaryPage() {
    device.StartPage();
    device.GotoXY(1, 1000);
  }

  std::vector<render::TOp> Ops() const {
    std::vector<render::TOp> ops;
    for (const std::string& line : device.Lines()) ops.push_back(render::ParseOpLine(line));
    return ops;
  }

  struct TText {
    int64_t Page = 0;
    int64_t X = 0;
    int64_t Y = 0;
    int64_t Size = 0;
    std::string Font;
    std::string Text;
  };
  // Every non-empty text drawn, in drawing order.
  std::vector<TText> Texts() const {
    std::vector<TText> texts;
    for (const render::TOp& op : Ops()) {
      if (!op.Has("op") || op.Text("op") != "text" || op.Text("text").empty()) continue;
      texts.push_back({op.Int("page"), op.Int("x"), op.Int("y"), op.Int("size"), op.Text("font"),
                       op.Text("text")});
    }
    return texts;
  }
  // The first text holding `word` (as a whole blank-separated word).
  std::optional<TText> Find(std::string_view word) const {
    for (const TText& t : Texts()) {
      std::istringstream in(t.Text);
      std::string w;
      while (in >> w) {
        if (w == word) return t;
      }
    }
    return std::nullopt;
  }
  int64_t Pages() const {
    int64_t pages = 0;
    for (const render::TOp& op : Ops()) {
      if (op.Has("op") && op.Text("op") == "begin_page") ++pages;
    }
    return pages;
  }
  int32_t LineHeightOf(int slot) {
    const int32_t saved = device.FontIndex;
    device.SelectFont(slot);
    const int32_t height = device.LineHeight;
    device.SelectFont(saved);
    return height;
  }

 private:
  Cfg2::TSectionedConfigFile settings_;

 public:
  render::TRecordDevice device;
  TQorReportBase report;
};

}  // namespace report
