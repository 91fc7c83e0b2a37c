#pragma once
// The report engine base. TReportBase is the root of every report: the page
// counter, the output device, the error text and the virtual operations the
// preview and print workflow drives. TQorReportBase is the engine of every
// report whose text comes from a report text file: fonts from the settings,
// the current section's option table, page header and footer, text blocks
// flowed onto the page with page breaks, and the DISC letters.
//
// Positions and lengths are 1/1000 inch on the device; "line" is the current
// font's line height. Texts are bytes in the report language's code page.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/RptRespondent.h"
#include "report/TextPers.h"
#include "report/TextU.h"
#include "store/TagsU.h"

namespace Cfg2 {
class TSectionedConfigFile;
}
namespace platform {
class TCodePage;
}
namespace render {
class TBasePrinter;
}
namespace xml {
class TDocument;
}
namespace store {
class TRecIterator;
}
class TKonst;
class TProgList;

namespace report {

// The program-level data a report needs.
struct TConfigInfoBase {
  std::string ProgramDir;  // with trailing separator
  // The database's code page (names are stored in it); not owned.
  const platform::TCodePage* DbCodePage = nullptr;
  TTag DefaultTag;                   // the installation's tag
  TTag EffectiveTag;                 // the tag of the respondent being printed (footer lines)
  std::string SecondFooterLine;      // edition key "M15": one more footer line when set
  std::string DiscLetters = "DISC";  // edition key "M04"; exactly 4 characters
  // Factory constants: the DISC words per language when the settings have
  // none. Not owned; nullptr skips that fallback.
  const TKonst* Konst = nullptr;

  // The letters to keep: `letters` when it is exactly 4 characters, else "DISC".
  void SetDiscLetters(std::string_view letters);
};

struct TConfigInfo : TConfigInfoBase {
  int32_t ProgramNo = 0;          // edition key "M01", never negative
  std::string ProgramConfigText;  // one more text of the program configuration
};

// What the report tells its caller while it is built (any may be empty).
struct TReportCallbacks {
  // A respondent's report begins: report title, respondent name, page estimate.
  std::function<void(const std::string& title, const std::string& name, int32_t pages)> Respondent;
  // A section begins: the current page number and the section index.
  std::function<void(int32_t page, int32_t section)> Section;
  // A section has been printed.
  std::function<void()> Tick;
  // A picture the page asked for could not be placed (not a JPEG or bitmap,
  // or undecodable) and was left out: its path and the device's reason.
  std::function<void(const std::string& file, const std::string& reason)> PictureSkipped;
};

inline constexpr int32_t kUnknownLastPage = INT32_MAX;
inline constexpr std::string_view kDefaultErrorText = "Error creating report!";

class TReportBase {
 public:
  explicit TReportBase(int32_t language);
  virtual ~TReportBase() = default;
  TReportBase(const TReportBase&) = delete;
  TReportBase& operator=(const TReportBase&) = delete;

  // --- Virtual operations, in slot order ------------------------------------
  // Stores the device (not owned) and clears Cancelled.
  virtual void SetDevice(render::TBasePrinter& device);
  // Stores the callbacks and the four progress integers.
  virtual void SetCallbacks(int32_t progress1, int32_t progress2, TReportCallbacks callbacks,
                            int32_t progress3, int32_t progress4);
  // Sets Cancelled and the device's Aborted; clears the progress integers.
  virtual void Cancel();
  // Reports store their input here; the base refuses (false).
  virtual bool Start(const void* job);
  // Reports draw all their pages here; the base succeeds (true).
  virtual bool Build();
  virtual bool NextRespondent();      // base: false
  virtual bool PreviousRespondent();  // base: false
  // Every slot becomes "System" 12 pt, plain, black.
  virtual void InitFonts();
  // Selects the font slot on the device.
  virtual void UseFont(int32_t slot);
  virtual void DrawPage() {}
  virtual void Reserved10() {}  // no behaviour in any report
  // Current page + 1 and DrawPage unless the last page is reached; then
  // UpdateNavigation.
  virtual void NextPage();
  // Current page - 1 and DrawPage when above 1; then UpdateNavigation.
  virtual void PreviousPage();
  virtual void RedrawPage() { DrawPage(); }
  virtual std::string ErrorText() const { return errorText_; }

  // --- Non-virtual ----------------------------------------------------------
  void SetErrorText(std::string_view text) { errorText_ = text; }
  const std::string& DocumentName() const { return documentName_; }
  void SetDocumentName(std::string_view name) { documentName_ = name; }
  // CanGoBack = current page > 1, CanGoForward = current page < last page;
  // both respondent flags cleared.
  void UpdateNavigation();

  bool HasDevice() const { return device_ != nullptr; }
  // The output device; std::logic_error before SetDevice.
  render::TBasePrinter& Device() const;

  // --- Fields ---------------------------------------------------------------
  int32_t CurrentPage = 1;  // page navigation and the footer's page number
  int32_t LastPage = kUnknownLastPage;
  int32_t Language = 0;  // report language index (config/LangTable.h)
  bool CanGoForward = false;
  bool CanGoBack = false;
  bool HasNextRespondent = false;  // set by report assembly
  bool HasPreviousRespondent = false;
  TReportCallbacks Callbacks;
  std::array<int32_t, 4> Progress{};
  bool Cancelled = false;

 private:
  render::TBasePrinter* device_ = nullptr;
  std::string documentName_;
  std::string errorText_{kDefaultErrorText};
};

// How PrintTextBlock lays out one text block.
struct TTextBlockLayout {
  bool FirstLineIndent = false;  // indent every line start (else 0)
  int32_t Indent = 0;            // 0 means 300
  int32_t LeftX = 0;
  int32_t RightX = 0;
  double Spacing = 1.0;       // in lines; 15 is read as 1.5
  bool FixedColumns = false;  // 79-character lines of a fixed-pitch font
  bool PageBreakCheck = false;
  bool RepeatHeader = false;  // PageHeader(false, false) after a break
  bool BottomRules = false;   // DrawBottomRules before a break
};

// One line of the footer. Align: 0 flowing from the left, 1 centred,
// 2 right-aligned.
struct TFooterEntry {
  std::string Text;
  uint8_t Align = 0;
  int32_t Font = 16;
  int32_t Height = 0;
};

struct TFooterLayout {
  int32_t LeftX = 500;
  int32_t RightX = 0;
  // Up to five tag lines, the footer line and the second footer line (seven,
  // so that every flagged line has its place).
  std::vector<TFooterEntry> Entries;
  int32_t TotalHeight = 0;
};

// Font slots the engine and the handlers name.
inline constexpr int32_t kFixedFontSlot = 0;
inline constexpr int32_t kHeadingTextFontSlot = 4;
inline constexpr int32_t kBodyFontSlot = 9;
inline constexpr int32_t kSubheadingFontSlot = 10;
inline constexpr int32_t kCopyrightFontSlot = 16;
inline constexpr int32_t kPageNumberFontSlot = 17;
inline constexpr int32_t kQuoteFontSlot = 18;
// The fixed-column line buffer of PrintTextBlock.
inline constexpr size_t kFixedColumnWidth = 79;

class TQorReportBase : public TReportBase {
 public:
  // `settings` (the working options: REPORT_OPTIONS, GLOBAL) is not owned and
  // must outlive the report.
  TQorReportBase(int32_t language, TConfigInfo context, Cfg2::TSectionedConfigFile& settings);

  // Slots 1..18 from "REPORT_OPTIONS" FONTn (falling back to the program's
  // System/DEFAULTS.INI), slot 0 "Courier New" 12 pt, 19 and 20 "System";
  // every slot in the language's character set, the device in its code page.
  // Reads BoxColor and ShadeColor. Changes no process locale.
  void InitFonts() override;

  // --- Virtual operations, in slot order ------------------------------------
  // Flows the next text block of Text (up to the word "]") onto the page.
  virtual void PrintTextBlock(const TTextBlockLayout& layout);
  // Draws the page header as the section options ask ("SECTIONHEADERPOS":
  // "5" none, "3" at 5250, "6" at the current y, else a new page). With
  // `headingText` the HEADINGTEXT paragraph follows the header; `logoRoom`
  // keeps room for a logo at the right.
  virtual void PageHeader(bool headingText, bool logoRoom);
  // The up to three lines of "SECTIONHEADER", centred between leftX and rightX
  // from topY + 250, shrunk (never below 12 pt) to fit.
  virtual void SectionHeader(bool headingText, int32_t topY, int32_t style, int32_t rightX,
                             int32_t leftX);
  // The "HEADINGTEXT" paragraph, then the company line under "PRINTCOMP".
  virtual void HeadingText(int32_t leftX, int32_t rightX);
  // The shadowed box from topY down to the current y; outHeight = its height.
  virtual void HeaderBox(int32_t& outHeight, int32_t topY, int32_t rightX, int32_t leftX);
  // Prints the footer PrepareFooter laid out; a "#" part prints CurrentPage
  // and advances it.
  virtual void PageFooter();

  // --- Section option table -------------------------------------------------
  void ClearOptions() { options_.clear(); }
  // Replaces the entry with the same "KEY=" or appends one. An entry without
  // "=" is always appended. Throws ESectionError (naming the section) when a
  // 151st entry would be needed.
  void SetOption(std::string_view entry);
  // The rest of the first entry that starts with key + "=" (case-sensitive),
  // else `def`.
  std::string GetOption(std::string_view key, std::string_view def) const;
  // The same value without a copy (valid until the table changes); nullopt
  // for a missing key.
  std::optional<std::string_view> FindOption(std::string_view key) const;
  // The upper-cased value equals "TRUE".
  bool GetBoolOption(std::string_view key, bool def) const;
  // The value as a whole number (optional sign, decimal or "$" hexadecimal);
  // a value that is no such number gives 0, a missing key `def`.
  int32_t GetIntOption(std::string_view key, int32_t def) const;
  // Clears the table, then stores each line of Text up to a line starting
  // with "]" (empty lines skipped; the end of the text also ends the block).
  // The reader then stands at the body.
  void ReadSectionOptions();
  // Clears the table and stores `lines` (as LookupSection returns them).
  void LoadOptions(const std::vector<std::string>& lines);
  const std::vector<std::string>& Options() const { return options_; }

  // A value of the constants file (the factory defaults of the settings), or
  // `def` when the report runs without one.
  bool KonstBool(int number, bool def) const;

  // Begins the document on the device as every report does (colour from
  // "REPORTINCOLOR", right to left for Arabic, no word separator for the
  // languages written without one), then sets the fonts and page 1. False,
  // with `cannotBegin` (and the device's reason when it gave one) as the
  // error text, when the device cannot begin.
  bool BeginDocument(int32_t scale, uint8_t paperSize, const std::string& cannotBegin);
  int KonstInt(int number, int def) const;
  // The colour (0x00BBGGRR) of factor 0..3 (D, I, S, C) as the settings
  // section names it ("DCOLOR".."CCOLOR"), else the constants file's, else
  // our own (a constant of 0, black or missing, keeps ours).
  uint32_t FactorColor(std::string_view section, int factor) const;
  // Selects a plain black Arial of `points` for small labels (scales, tally
  // figures, legends), in the body font's character set. It lives in a slot
  // of its own, so the slots the settings configure stay as they are.
  void UseSmallFont(int32_t points);

  // --- Page layout ----------------------------------------------------------
  // Lays out the footer of the page (tag lines, "COPYRIGHT", second footer
  // line) and sets the device's bottom margin above it.
  void PrepareFooter();
  // Two bars in the box colour at the bottom margin and 25 below it.
  void DrawBottomRules();
  // PageFooter, then the device's EndPage.
  void FinishPage();
  // DrawBottomRules, FinishPage, RepeatPageHeader, NewLine(2).
  void ContinueOnNewPage();
  // PageHeader(false, false) for a page that goes on after a break; header
  // positions "3", "5" and "6" draw on the open page, so a page (and its
  // footer) is started for them first.
  void RepeatPageHeader();
  // PersonaliseParagraph, then the device's WriteBulletParagraph (no bullet,
  // no page-break callback).
  void PrintParagraph(int32_t indent, std::string_view label, int32_t spacing, int32_t rightX,
                      std::string_view text, int32_t leftX);
  std::string PersonaliseString(std::string_view text) const;
  // The four letters that stand for D, I, S and C in `language`: GLOBAL
  // "DISC_Override" + the language's code, else the factory constant, else
  // the context's letters.
  std::string DiscLetters(int32_t language) const;

  Cfg2::TSectionedConfigFile& Settings() const { return *settings_; }

  // --- Fields ---------------------------------------------------------------
  TConfigInfo Context;
  TCompressedTextFile Text;
  TFooterLayout Footer;
  bool PrintCompanyLine = false;  // the respondent's record asks for it
  std::string CompanyLine;        // first line of the report text file
  uint32_t BoxColor = 0;
  uint32_t ShadeColor = 0xC0C0C0;
  TNameContext Names;
  TRespondentScores Respondent;
  TPersonLines Person;
  // The report type being made (1 full report, 6 graphs, 7 wheel, 14
  // selling summary, ...): some pages draw differently in a type of their own.
  int32_t ReportType = 1;
  // The whole selection and the program catalogue, for pages that list every
  // respondent of it (the tally sheets); not owned, null outside a report run.
  store::TRecIterator* Selection = nullptr;
  const TProgList* Programs = nullptr;
  // The print dialog's data block (standards chosen for the feature pages,
  // job-list variants), as the job carries it.
  const std::array<uint8_t, 4 * 1024>* DialogData = nullptr;
  // The interchange document the run gives every respondent (root "INFO":
  // benchmark number, branch, link and user fields); null without one.
  const xml::TDocument* Info = nullptr;
  // The lead-in of the last statement list printed in this report: lists of
  // instrument set 3 without one of their own repeat it.
  std::string LastLeadIn;

 private:
  Cfg2::TSectionedConfigFile* settings_;
  std::vector<std::string> options_;
};

}  // namespace report
