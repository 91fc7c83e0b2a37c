/*
 * Builds the selling summary from at most four records of one job. Build loads the summary text
 * document and opens the device. It then walks kSellingSummarySlots in order and, for each slot,
 * prints from the first record that PrepareFor accepts. PrepareFor counts a record as a program
 * (SummaryProgramOf), matches it to the slot (SlotTakes), and prepares it as the current
 * respondent while keeping the document's page counters, so the summary is numbered as one
 * document. PrintSlot opens the slot's page (the behaviour page with DrawBehaviourPanel, or a
 * plain one) and prints the sections. pageOpen_ carries a page left open from one slot to the next
 * until EndOpenPage closes it.
 */
#include "group/RptBrExSum.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <stdexcept>

#include "config/LocU.h"
#include "interchange/XML.h"
#include "platform/PathResolver.h"
#include "records/DerivedWheel.h"
#include "records/Progs.h"
#include "records/ScoreTEK.h"
#include "render/BasePrinter.h"
#include "report/PrintSettings.h"
#include "report/RptScores.h"
#include "store/VtaIter.h"

namespace group {

namespace {

bool Has(const std::vector<int32_t>& sets, int32_t set) {
  return std::find(sets.begin(), sets.end(), set) != sets.end();
}

// The panel's own fonts: headings in a slot of their own, text in the small
// font slot (UseSmallFont), so the configured slots stay as they are.
constexpr int32_t kPanelHeadingSlot = 19;

// Puts a bold 10-point black Arial into slot 19 and selects it. The font takes the charset of the
// body slot, so headings use the same script as the body text.
void UsePanelHeadingFont(report::TQorReportBase& report) {
  render::TBasePrinter& device = report.Device();
  render::TFontSpec bold;
  bold.Name = "Arial";
  bold.Size = 10;
  bold.Style = "B";
  bold.Color = render::kBlack;
  bold.Charset = device.Fonts[static_cast<size_t>(report::kBodyFontSlot)].Charset;
  device.Fonts[static_cast<size_t>(kPanelHeadingSlot)] = bold;
  device.SelectFont(kPanelHeadingSlot);
}

// Collects the text of each element child in document order. Children that are not elements (the
// dynamic_cast yields null) are skipped. A null element gives an empty list, so a missing list
// node prints an empty column.
std::vector<std::string> ChildTexts(const xml::TElement* element) {
  std::vector<std::string> texts;
  if (element == nullptr) return texts;
  xml::TEnumeration children = element->Children();
  while (children.HasMoreElements()) {
    const auto* child = dynamic_cast<const xml::TElement*>(children.NextElement());
    if (child != nullptr) texts.push_back(child->Text());
  }
  return texts;
}

// One block of a panel column: the heading, then bullets or paragraphs. A
// statement that would start below the panel is left out: the panel's
// frame is the page's, and text under it would run into the next slot.
void PanelBlock(report::TQorReportBase& report, std::string_view heading,
                const std::vector<std::string>& items, bool bullets, int32_t left, int32_t right,
                int32_t bottom) {
  render::TBasePrinter& device = report.Device();
  const render::TMarginGuard margins(device);
  device.LeftMargin = left;
  device.RightMargin = right;
  device.NewLine(1);
  UsePanelHeadingFont(report);
  device.GotoXY(left, device.Y);
  device.WriteLine(heading, 1);
  // Drops 100 units under the heading. The x of 1 does not matter, because each item below is
  // placed from `left` again.
  device.GotoXY(1, device.Y + 100);
  report.UseSmallFont(10);
  for (const std::string& item : items) {
    // The limit is tested only before an item starts, so an item that starts above `bottom` is
    // written whole even when it runs past it.
    if (device.Y > bottom || device.Aborted) break;
    if (bullets) {
      device.WriteBulletParagraph(-150, "*", 0, left + 150, item.c_str(), right, 1, {}, 0);
      // Bullets are one line apart; the paragraphs below are two lines apart.
      device.NewLine(1);
    } else {
      device.GotoXY(left, device.Y);
      device.WriteParagraph(0, "", left, item.c_str(), right, 1);
      device.NewLine(2);
    }
  }
}

}  // namespace

// Ignores order. Example: {4, 14, 1, 2} fits, {1, 1, 2, 4} fails for lacking 14 or 15, and five
// sets fail on the size.
bool SellingSummarySelectionFits(const std::vector<int32_t>& instrumentSets) {
  return instrumentSets.size() == 4 && Has(instrumentSets, 1) && Has(instrumentSets, 2) &&
         Has(instrumentSets, 4) && (Has(instrumentSets, 14) || Has(instrumentSets, 15));
}

// Set 1 overrides the program: program 73 in set 1 counts as 723, while program 243 in set 2 stays
// 243.
int32_t SummaryProgramOf(int32_t program, int32_t instrumentSet) {
  return instrumentSet == 1 ? 723 : program;
}

// Slot 724 also takes records counted as 731. Every other slot takes only its own number.
bool SlotTakes(int32_t slot, int32_t program) {
  return program == slot || (slot == 724 && program == 731);
}

// Blocks 0 to 2 of the 4 KiB buffer stay zero. The built-in norm record for `key` is copied in
// from byte 3072.
std::array<uint8_t, 4 * 1024> SellingSummaryDialogData(const TTEKKey& key) {
  std::array<uint8_t, 4 * 1024> data{};
  const TRecImage dad = report::BuiltInNormRecord(key);
  std::copy(dad.Bytes().begin(), dad.Bytes().end(), data.begin() + 3 * 1024);
  return data;
}

// Example: position 17, mapped to 3 under DOCUMENT/MAP/S17, reads the lists under
// DOCUMENT/SECTIONS/SECTION3/. A position with no map entry gives section 0.
TSummaryText SummaryTextOf(const xml::TDocument* doc, int32_t wheelPosition60) {
  TSummaryText text;
  if (doc == nullptr) return text;
  text.Section = doc->GetInteger("DOCUMENT/MAP/S" + std::to_string(wheelPosition60), 0);
  const std::string base = "DOCUMENT/SECTIONS/SECTION" + std::to_string(text.Section) + "/";
  text.Strengths = ChildTexts(doc->Find(base + "STRENGTHS"));
  text.Improve = ChildTexts(doc->Find(base + "IMPROVE"));
  text.Tendencies = ChildTexts(doc->Find(base + "TENDENCIES"));
  return text;
}

// The error_code form of exists does not throw, so an unreadable path counts as no file. The
// document is created unloaded and then loaded, so a read or parse failure surfaces here and is
// rethrown with the path in front.
std::unique_ptr<xml::TDocument> LoadSummaryDocument(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return nullptr;
  auto doc = std::make_unique<xml::TDocument>(xml::TDocument::kNoLoad, path);
  try {
    doc->LoadFromFile(path);
  } catch (const std::exception& e) {
    throw std::runtime_error(path + ": " + e.what());
  }
  return doc;
}

// Centres the panel with integer division. On an 8500-wide page: (8500 - 7000) / 2 = 750.
int32_t PanelLeft(int32_t pageWidth) {
  return (pageWidth - kPanelWidth) / 2;
}

// Maps 0..100 linearly onto the 2000-unit box and rounds to nearest. Position 50 gives top + 3000
// - 1000 = top + 2000, the box's middle rule. Position 33 gives 660, so top + 2340.
int32_t PanelPointY(int32_t top, int32_t position) {
  return top + 3000 - static_cast<int32_t>(std::lround(position / 100.0 * 2000.0));
}

void DrawBehaviourPanel(report::TQorReportBase& report, const std::array<int, 4>& positions,
                        const TSummaryText& text) {
  render::TBasePrinter& device = report.Device();
  const int32_t top = device.Y;
  const int32_t x0 = PanelLeft(device.PageWidth);

  // The frame is split into three columns: text at x0..x0+2500, the graph at x0+2500..x0+4500, and
  // text beyond.
  device.Rectangle(x0, top, kPanelWidth, kPanelHeight);
  device.VertLine(x0 + 2500, top, kPanelHeight);
  device.VertLine(x0 + 4500, top, kPanelHeight);

  // The graph box is 1500 wide, placed 250 into the 2000-wide middle column. It spans
  // top+1000..top+3000, with its rule at position 50.
  const int32_t box = x0 + 2750;
  device.Rectangle(box, top + 1000, 1500, 2000);
  device.HorzLine(box, top + 2000, 1500);
  report.UseFont(report::kBodyFontSlot);
  static constexpr std::array<const char*, 4> kLetters = {"D", "T", "P", "C"};
  std::array<int32_t, 4> xs{};
  std::array<int32_t, 4> ys{};
  for (size_t f = 0; f < 4; ++f) {
    const int32_t x = box + 300 * static_cast<int32_t>(f + 1);
    // Only the plotted point is clamped. The figure under the box shows the stored value, so 130
    // is drawn at the top but printed as 130.
    const int position = std::clamp(positions[f], 0, 100);
    xs[f] = x;
    ys[f] = PanelPointY(top, position);
    device.VertLine(x, top + 1000, 2000);
    device.WriteCenteredAt(kLetters[f], x, top + 900);
    device.WriteCenteredAt(std::to_string(positions[f]), x, top + 3000 + device.LineHeight);
  }
  // Three segments join the four points from left to right.
  for (size_t f = 0; f + 1 < 4; ++f) device.Line(xs[f], ys[f], xs[f + 1], ys[f + 1]);

  const int32_t bottom = top + kPanelHeight;
  // Both text columns start level with the panel top. PanelBlock moves x to its own left edge.
  device.GotoXY(1, top);
  PanelBlock(report, "KEY STRENGTHS", text.Strengths, true, x0 + 100, x0 + 2400, bottom);
  PanelBlock(report, "IMPROVE EFFECTIVENESS BY", text.Improve, true, x0 + 100, x0 + 2400, bottom);
  // The right column starts in the font the left one did, level with it.
  report.UseFont(report::kBodyFontSlot);
  device.GotoXY(1, top);
  PanelBlock(report, "TENDENCIES", text.Tendencies, false, x0 + 4600, x0 + 6900, bottom);

  report.UseFont(report::kBodyFontSlot);
  // Continues below the frame whatever the columns wrote, since their text stops at `bottom`.
  device.GotoXY(1, bottom);
  device.NewLine(4);
}

// ---------------------------------------------------------------------------
// TBrExSumRpt

TBrExSumRpt::TBrExSumRpt(int32_t language, report::TConfigInfo context,
                         Cfg2::TSectionedConfigFile& settings)
    : TFullReport(language, std::move(context), settings) {}

std::string TBrExSumRpt::SummaryTextPath() const {
  return platform::ResolvePath(Context.ProgramDir, "System/PIP.XML");
}

std::string TBrExSumRpt::MessageText(int32_t number, std::string_view english) const {
  // Uses the localized text when the table has that number and its entry is not empty. Otherwise
  // the English is returned.
  if (job_.Texts != nullptr && number >= 0 &&
      static_cast<size_t>(number) < job_.Texts->Texts.size()) {
    const std::string text = job_.Texts->Text(number);
    if (!text.empty()) return text;
  }
  return std::string(english);
}

bool TBrExSumRpt::Start(const void* job) {
  if (job == nullptr) return false;
  // The job is copied, so the report does not depend on the caller's object. Its type is forced to
  // the selling summary. The current language is kept so that PrepareFor and Build can reset
  // Language to it.
  job_ = *static_cast<const report::TFullReportJob*>(job);
  job_.Type = report::ReportType::kSellingSummary;
  dialogLanguage_ = Language;
  built_ = false;
  return TFullReport::Start(&job_);
}

bool TBrExSumRpt::NextRespondent() {
  // built_ is cleared only by Start, so later calls return false without drawing.
  if (built_) return false;
  built_ = true;
  return Build();
}

void TBrExSumRpt::EndOpenPage() {
  if (!pageOpen_) return;
  Device().EndPage();
  pageOpen_ = false;
}

// Prepares record `index` for `slot`; false (the record passed over or not
// of the slot) when it is not the slot's.
bool TBrExSumRpt::PrepareFor(int32_t slot, int32_t index) {
  store::TRecIterator* iterator = job_.Iterator;
  TRecImage image;
  // An index with no readable record is skipped without being listed as passed over.
  if (!iterator->GoTo(index) || !iterator->GetRecord(image)) return false;
  // Without a program list every record is in set 0, so only its own program decides the slot.
  const int32_t set = job_.Programs != nullptr ? job_.Programs->InstrumentSetOf(image.ProgNo()) : 0;
  if (!SlotTakes(slot, SummaryProgramOf(image.ProgNo(), set))) return false;

  const auto passOver = [&](const std::string& reason) {
    // Records each failing ID once. A record tried for several slots is listed only at its first
    // failure.
    const bool known = std::any_of(passed_.begin(), passed_.end(),
                                   [&](const TPassedOver& p) { return p.ID == image.RecID(); });
    if (!known) passed_.push_back({image.RecID(), reason});
    return false;
  };
  Language = dialogLanguage_;
  // Preparing starts a respondent's page count; the summary is one document.
  render::TBasePrinter& device = Device();
  // The counters are restored on both the success path and the throw path, so each slot continues
  // the summary's own page numbering.
  const int32_t page = device.PageNumber;
  const int32_t current = CurrentPage;
  try {
    PrepareRespondent(image);
  } catch (const std::exception& e) {
    device.PageNumber = page;
    CurrentPage = current;
    return passOver(e.what());
  }
  device.PageNumber = page;
  CurrentPage = current;
  // A respondent that was prepared but whose checksum fails is passed over. Build then tries the
  // next index for this slot.
  if (!Current().ChecksumOk) {
    return passOver("the stored answers do not match their checksum");
  }
  return true;
}

bool TBrExSumRpt::PrintSectionList() {
  render::TBasePrinter& device = Device();
  const auto count = static_cast<int32_t>(Current().Sections.size());
  // Sections are dispatched 1-based until the first empty name or an abort. An exception aborts
  // the device, which also stops Build's slot loop.
  for (int32_t i = 1; i <= count && !device.Aborted; ++i) {
    if (Current().Sections.at(static_cast<size_t>(i - 1)).empty()) break;
    try {
      SectionDispatch(i);
    } catch (const std::exception& e) {
      SetErrorText(Current().ID.KeyText() + ": section " + GetOption("SECTIONNAME", "Unknown") +
                   ": " + e.what());
      device.Aborted = true;
      return false;
    }
    if (Callbacks.Tick) Callbacks.Tick();
  }
  return true;
}

void TBrExSumRpt::BehaviourPage(const xml::TDocument* doc) {
  render::TBasePrinter& device = Device();
  StartSlotPage(500);
  device.RightMargin = 8500;
  UseFont(report::kBodyFontSlot);
  device.NewLine(1);
  const int32_t y = device.Y;
  const int32_t left = device.LeftMargin;
  const report::TRespondentInfo& r = Current();
  // The name and organization sit just above their 2500-wide rules, with the captions one line
  // below the rules.
  device.HorzLine(left, y, 2500);
  device.GotoXY(left, y - 50);
  device.WriteText(r.FirstName + " " + r.LastName);
  device.GotoXY(left, y + device.LineHeight);
  device.WriteText("NAME");
  device.HorzLine(left + 4500, y, 2500);
  device.GotoXY(left + 4500, y - 50);
  device.WriteText(r.Company);
  device.GotoXY(left + 4500, y + device.LineHeight);
  device.WriteText("ORGANIZATION");
  device.GotoXY(1, y);
  device.NewLine(2);
  UseFont(1);
  device.WriteCentered("BEHAVIOR", device.Y, 1);

  // The panel plots graph II. Its 60-position wheel place picks the text section.
  const report::TGraphRecord& natural = Respondent.Graphs.II();
  const std::array<int, 4> positions = {natural.Position[0], natural.Position[1],
                                        natural.Position[2], natural.Position[3]};
  DrawBehaviourPanel(*this, positions, SummaryTextOf(doc, Derived::WheelPosition60(positions)));
}

void TBrExSumRpt::StartSlotPage(int32_t left) {
  EndOpenPage();
  StartPlainPage(left);
  pageOpen_ = true;
}

bool TBrExSumRpt::PrintSlot(int32_t slot, const xml::TDocument* doc) {
  render::TBasePrinter& device = Device();
  // Only the behaviour slot returns before the sections, leaving its page open. Every other slot
  // prints its sections and closes its page.
  switch (slot) {
    case 723:
      // The behaviour page stays open for the values.
      BehaviourPage(doc);
      return true;
    case 243:
      // Without a behaviour page the values get a page of their own.
      if (!pageOpen_) StartSlotPage(500);
      UseFont(1);
      device.WriteCentered("VALUES", device.Y, 1);
      break;
    case 724: {
      StartSlotPage(750);
      device.NewLine(1);
      UseFont(1);
      device.WriteCentered("ATTITUDE REPORT", device.Y, 1);
      UseFont(report::kBodyFontSlot);
      device.NewLine(1);
      device.WriteLine(Current().FirstName + " " + Current().LastName, 2);
      break;
    }
    default:
      // Any other slot, such as 73, keeps the current left margin.
      StartSlotPage(device.LeftMargin);
      break;
  }
  const bool ok = PrintSectionList();
  EndOpenPage();
  return ok;
}

bool TBrExSumRpt::Build() {
  if (Cancelled) return false;
  render::TBasePrinter& device = Device();
  // Clears the previous run, so PassedOver and PrintedSlots describe this build only.
  device.Aborted = false;
  passed_.clear();
  printed_.clear();
  pageOpen_ = false;
  if (job_.Iterator == nullptr) {
    SetErrorText(MessageText(36, "None of the selected records can produce this report."));
    return false;
  }

  // A damaged text document stops the summary before anything is drawn.
  std::unique_ptr<xml::TDocument> doc;
  try {
    doc = LoadSummaryDocument(SummaryTextPath());
  } catch (const std::exception& e) {
    SetErrorText(e.what());
    return false;
  }

  Language = dialogLanguage_;
  if (!BeginDocument(job_.Scale, job_.PaperSize,
                     MessageText(35, "The output device could not be opened."))) {
    return false;
  }
  device.SetOrientation(0);
  device.PageNumber = 1;

  // Only the first four records are searched. Any further records in the iterator are never read.
  const int32_t count = std::min(4, job_.Iterator->Count());
  bool ok = true;
  for (const int32_t slot : kSellingSummarySlots) {
    if (!ok || device.Aborted || Cancelled) break;
    for (int32_t index = 1; index <= count; ++index) {
      // Each slot re-reads the records from index 1. The first record accepted fills the slot, and
      // a second fitting record is ignored.
      if (!PrepareFor(slot, index)) continue;
      printed_.push_back(slot);
      ok = PrintSlot(slot, doc.get());
      break;
    }
  }
  // Closes a page the loop left open, such as a behaviour page after which the values slot found
  // no record.
  EndOpenPage();
  Language = dialogLanguage_;
  if (Cancelled) return false;
  if (!ok) return false;
  if (device.Aborted) {
    SetErrorText("the output device stopped the report");
    return false;
  }
  // No slot found a record, so the message is the same as for a missing iterator.
  if (printed_.empty()) {
    SetErrorText(MessageText(36, "None of the selected records can produce this report."));
    return false;
  }
  return true;
}

}  // namespace group
