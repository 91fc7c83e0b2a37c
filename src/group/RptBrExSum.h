#pragma once
// The selling summary: four records of one person (behavioural style,
// values, selling attitude, sales situation) summed up on a few pages. The
// behaviour page is drawn here: the name lines, the graph of the natural
// style and the statements of the summary text document System/PIP.XML for
// the style's sector; the other slots print the sections report type 14
// gives their program.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/VtaRec.h"
#include "report/FullReport.h"

class TProgList;
class TTEKKey;
namespace xml {
class TDocument;
}

namespace group {

// The App message text of a selection that does not fit, and its English.
inline constexpr int32_t kSellingSummaryRuleText = 70;
inline constexpr std::string_view kSellingSummaryRuleEnglish =
    "This report requires one each of Behavior, Values, TEK and VESK Selling Attitude reports.";

// Exactly four records whose instrument sets include 1, 2 and 4, and 14 or 15.
bool SellingSummarySelectionFits(const std::vector<int32_t>& instrumentSets);

// The slots in print order, by program: behavioural style, values, selling
// attitude (731 stands in for 724), sales situation.
inline constexpr std::array<int32_t, 4> kSellingSummarySlots = {723, 243, 724, 73};
// The program a record counts as: 723 for instrument set 1, else its own.
int32_t SummaryProgramOf(int32_t program, int32_t instrumentSet);
// Whether a record counted as `program` fills `slot`.
bool SlotTakes(int32_t slot, int32_t program);

// The job's dialog data: the fourth block is the "DAD" norm record built
// from `key` (the sales-situation key of program 73).
std::array<uint8_t, 4 * 1024> SellingSummaryDialogData(const TTEKKey& key);
inline constexpr int32_t kSummaryKeyProgram = 73;

// What the summary text document says for one wheel position: the section
// number (0 when the map has none) and its three lists.
struct TSummaryText {
  int32_t Section = 0;
  std::vector<std::string> Strengths;
  std::vector<std::string> Improve;
  std::vector<std::string> Tendencies;
};
// `doc` may be nullptr (no file): section 0, empty lists.
TSummaryText SummaryTextOf(const xml::TDocument* doc, int32_t wheelPosition60);
// The document at `path`; nullptr when there is no file. A file that cannot
// be read or parsed throws std::runtime_error naming the file.
std::unique_ptr<xml::TDocument> LoadSummaryDocument(const std::string& path);

// The behaviour panel's geometry on a page of `pageWidth`, starting at `top`.
inline constexpr int32_t kPanelWidth = 7000;
inline constexpr int32_t kPanelHeight = 3500;
int32_t PanelLeft(int32_t pageWidth);
// The y of a plotted position 0..100: 0 at the bottom of the graph box
// (top + 3000), 100 at its top (top + 1000).
int32_t PanelPointY(int32_t top, int32_t position);
// Draws the panel at the device's current y: frame, graph of `positions`
// (D, I, S, C), strengths and improvements on the left, tendencies on the
// right; the device ends four lines below it.
void DrawBehaviourPanel(report::TQorReportBase& report, const std::array<int, 4>& positions,
                        const TSummaryText& text);

// A record the summary passed over: its identity and why.
struct TPassedOver {
  TRecID ID;
  std::string Reason;
};

class TBrExSumRpt : public report::TFullReport {
 public:
  TBrExSumRpt(int32_t language, report::TConfigInfo context, Cfg2::TSectionedConfigFile& settings);

  // `job` is a TFullReportJob of type 14 whose iterator holds the four records.
  bool Start(const void* job) override;
  // Draws the whole summary: the slots in order, each from the first of the
  // (at most four) records that belongs to it. A record that cannot be
  // prepared is passed over (PassedOver) and the search goes on. False when
  // the device cannot begin, the summary text document is damaged, a section
  // fails, or the report is cancelled; ErrorText says why.
  bool Build() override;
  // The first call builds the summary; there is no other respondent.
  bool NextRespondent() override;
  bool PreviousRespondent() override { return false; }

  const std::vector<TPassedOver>& PassedOver() const { return passed_; }
  // The slots printed, in order.
  const std::vector<int32_t>& PrintedSlots() const { return printed_; }
  // System/PIP.XML of the program folder.
  std::string SummaryTextPath() const;

 private:
  std::string MessageText(int32_t number, std::string_view english) const;
  bool PrepareFor(int32_t slot, int32_t index);
  bool PrintSlot(int32_t slot, const xml::TDocument* doc);
  bool PrintSectionList();
  void BehaviourPage(const xml::TDocument* doc);
  // Ends the page left open and starts a plain one.
  void StartSlotPage(int32_t left);
  void EndOpenPage();

  report::TFullReportJob job_;
  int32_t dialogLanguage_ = 0;
  bool built_ = false;
  bool pageOpen_ = false;
  std::vector<TPassedOver> passed_;
  std::vector<int32_t> printed_;
};

}  // namespace group
