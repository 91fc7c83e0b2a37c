// The response printout: which records get a page, in which order, and how a
// run ends. The page layout itself is checked against a model of the page
// table in printout_model_test.py.

#include "group/rptResp.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/LocU.h"
#include "records/Progs.h"
#include "records/ScoreBlock.h"
#include "render/OpsDump.h"
#include "render/RecordDevice.h"
#include "report/MemoryIterator.h"

namespace group {
namespace {

// Checks the response printout run through TPrnRespReport. It covers the per-record checks
// TakesResponsePage and HoldsAnswers, the page order produced from a selection, a run with nothing
// to print, runs stopped by the device or by Cancel, a device that will not begin, localized texts
// and date, and freeing the selection. TRig holds a fixed program list that maps program numbers
// to instrument sets, wraps record images in a TMemoryIterator inside a TRespJob, and runs
// SetDevice, Start and Build in that order. Each check parses the lines a TRecordDevice recorded
// into ops, then counts begin_page ops or collects the text ops.
TRecImage Respondent(int16_t program, std::string_view first) {
  TRecImage image;
  image.SetKind(kKindRespondent);
  image.SetProgNo(program);
  image.SetFirstName(first);
  image.SetLastName("Tester");
  image.SetDateTime({739315, 0});  // 2025-03-05
  return image;
}

// A respondent of `program` with the first answer byte (or value) of its set set.
TRecImage Answered(int16_t program, std::string_view first) {
  // The answer bytes are written on top of a complete respondent. All three answer blocks are set
  // whatever the program, so one image serves every layout in the case table.
  TRecImage image = Respondent(program, first);
  image.SetU8(BlockOffset::kORBAnswers, 12);
  image.SetU16(BlockOffset::kRHOAnswers, 0x29C);  // ranks 1 2 3 4 5 (6)
  image.SetU8(BlockOffset::kTEKAnswers, 0x1B);    // ranks 1 2 3 4
  return image;
}

// BeginDoc reports failure, so the report meets a device that cannot open its document; every
// other member keeps TRecordDevice's behaviour.
class TRefusingDevice : public render::TRecordDevice {
 public:
  bool BeginDoc(bool, int32_t, bool, std::string_view, uint8_t) override { return false; }
};

// Owns the program list that each job points into, so the rig must outlive every job built from
// it.
struct TRig {
  TRig() {
    // Builds one program entry whose name is derived from its number: 243 gives "Program 243".
    auto program = [](int16_t number, int set) {
      auto p = std::make_shared<TProgInfo>();
      p->Number = number;
      p->InstrumentSet = set;
      p->Name = "Program " + std::to_string(number);
      return p;
    };
    // Programs 69 and 723 sit in sets 6 and 8, which have no layout (see the loop at the end of
    // the first test), so their records get no page; 73 and 174 share set 4.
    programs = TProgList::FromPrograms(
        {program(1, 1), program(243, 2), program(3, 3), program(73, 4), program(174, 4),
         program(69, 6), program(723, 8), program(120, 9), program(724, 14), program(735, 15)},
        0, 0);
  }

  TRespJob Job(std::vector<TRecImage> images) const {
    TRespJob job;
    // The images are moved into the selection. Programs is a raw pointer into this rig's list, so
    // the job is only usable while the rig lives.
    job.Selection = std::make_shared<report::TMemoryIterator>(std::move(images));
    job.Programs = programs.get();
    return job;
  }

  bool Run(TPrnRespReport& report, render::TBasePrinter& device, const TRespJob& job) const {
    report.SetDevice(device);
    // The && means Build runs only after a successful Start; a false result can come from either
    // step.
    return report.Start(&job) && report.Build();
  }

  static std::vector<render::TOp> Ops(const render::TRecordDevice& device) {
    std::vector<render::TOp> ops;
    // Each recorded line becomes one op; Texts, Pages and Names all derive from this list.
    for (const std::string& line : device.Lines()) ops.push_back(render::ParseOpLine(line));
    return ops;
  }
  static std::vector<std::string> Texts(const render::TRecordDevice& device) {
    std::vector<std::string> texts;
    for (const render::TOp& op : Ops(device)) {
      // Empty text ops are dropped, so positions in the result count only visible strings, which
      // the language test indexes by.
      if (op.Has("op") && op.Text("op") == "text" && !op.Text("text").empty()) {
        texts.push_back(op.Text("text"));
      }
    }
    return texts;
  }
  static int Pages(const render::TRecordDevice& device) {
    int n = 0;
    // The bool adds as 0 or 1, counting one per begin_page op.
    for (const render::TOp& op : Ops(device)) n += op.Has("op") && op.Text("op") == "begin_page";
    return n;
  }
  static std::vector<std::string> Names(const render::TRecordDevice& device) {
    std::vector<std::string> names;
    for (const std::string& t : Texts(device)) {
      // rfind from position 0 matches only when the line starts with "Name: ".
      if (t.rfind("Name: ", 0) == 0) names.push_back(t);
    }
    return names;
  }

  std::unique_ptr<TProgList> programs;
};

TEST(ResponsePrintout, WhichRecordsGetAPageAndWhichHoldAnswers) {
  struct TCase {
    const char* What;
    int16_t Program;
    TRespLayout Layout;
    void (*Patch)(TRecImage&);
    bool Page;
    bool Answers;
  };
  // Each case patches an Answered image by raw offset; a null Patch leaves it unchanged. Program
  // 174 gets a page only when byte 461 is 1, so 0 and 2 both give none.
  const TCase cases[] = {
      {"behavioural style answered", 1, TRespLayout::Orb, nullptr, true, true},
      {"behavioural style, byte 339 = 0", 1, TRespLayout::Orb,
       [](TRecImage& i) { i.SetU8(339, 0); }, true, false},
      {"values answered", 243, TRespLayout::Rho, nullptr, true, true},
      {"values: only the high byte of 371 set", 243, TRespLayout::Rho,
       [](TRecImage& i) { i.SetU16(371, 0x0100); }, true, true},
      {"values, 16-bit 371 = 0 (339 set)", 243, TRespLayout::Rho,
       [](TRecImage& i) { i.SetU16(371, 0); }, true, false},
      {"sales, 343 = 0 (339 set)", 73, TRespLayout::Tek, [](TRecImage& i) { i.SetU8(343, 0); },
       true, false},
      {"sales, 339 = 0 (343 set)", 73, TRespLayout::Tek, [](TRecImage& i) { i.SetU8(339, 0); },
       true, true},
      {"174 with byte 461 = 0", 174, TRespLayout::Tek, nullptr, false, true},
      {"174 with byte 461 = 1", 174, TRespLayout::Tek, [](TRecImage& i) { i.SetU8(461, 1); }, true,
       true},
      {"174 with byte 461 = 2", 174, TRespLayout::Tek, [](TRecImage& i) { i.SetU8(461, 2); }, false,
       true},
      {"a user record (kind 2)", 1, TRespLayout::Orb, [](TRecImage& i) { i.SetKind(2); }, false,
       true},
      {"a deleted entry (header not 0)", 1, TRespLayout::Orb,
       [](TRecImage& i) { i.SetU8(RecOffset::kHeader + 3, 1); }, false, true},
      {"selling attitude, two profiles", 735, TRespLayout::Axio2, nullptr, true, true},
  };

  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TRecImage image = Answered(c.Program, "A");
    if (c.Patch != nullptr) c.Patch(image);
    // The two checks are independent: the user record and the deleted entry still hold answers but
    // get no page.
    EXPECT_EQ(TakesResponsePage(image, c.Layout), c.Page);
    EXPECT_EQ(HoldsAnswers(image, c.Layout), c.Answers);
  }
  // None of these sets has a layout, including 6 and 8, which programs 69 and 723 use.
  for (const int set : {0, 5, 6, 7, 8, 10, 11, 12, 13, 16}) {
    EXPECT_FALSE(RespLayoutOfSet(set).has_value()) << set;
  }
}

TEST(ResponsePrintout, PagesFollowTheSelectionAndPassOverTheRest) {
  TRig rig;
  TRecImage user = Answered(1, "User");
  user.SetKind(2);
  TRecImage deleted = Answered(1, "Deleted");
  // Sets the whole 32-bit header, where the table case set a single byte at kHeader + 3.
  deleted.SetU32(RecOffset::kHeader, 7);
  TRecImage unanswered = Respondent(1, "Unanswered");
  TRecImage duo = Answered(174, "Duo");  // byte 461 = 0
  render::TRecordDevice device;
  TPrnRespReport report(0);
  // Ten records in, five pages out. The user record, the deleted record, sets 6 and 8, and the 174
  // record with byte 461 at 0 are passed over. Unanswered still gets its page, and pages keep the
  // selection order.
  ASSERT_TRUE(rig.Run(report, device,
                      rig.Job({Answered(735, "Carla"), user, Answered(69, "Six"), deleted,
                               Answered(1, "Anna"), unanswered, duo, Answered(723, "Eight"),
                               Answered(73, "Bert"), Answered(243, "Dora")})));
  EXPECT_EQ(rig.Names(device),
            (std::vector<std::string>{"Name: Carla Tester", "Name: Anna Tester",
                                      "Name: Unanswered Tester", "Name: Bert Tester",
                                      "Name: Dora Tester"}));
  EXPECT_EQ(TRig::Pages(device), 5);
  EXPECT_EQ(report.PrintedRecords(), 5);
  EXPECT_EQ(device.PageNumber, 6);  // the document stays open for its caller
}

// A record whose answers were not entered gets its page, saying so in place
// of the answer rows.
TEST(ResponsePrintout, ARecordWithoutAnswersSaysSo) {
  TRig rig;
  render::TRecordDevice device;
  TPrnRespReport report(0);
  ASSERT_TRUE(rig.Run(report, device, rig.Job({Respondent(1, "Unanswered")})));
  const std::vector<std::string> texts = TRig::Texts(device);
  // Text 66 is read back from the report itself, so the check holds in any language; the missing
  // "1:" label shows no answer row was drawn.
  EXPECT_NE(std::find(texts.begin(), texts.end(), report.Text(66)), texts.end());
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "1:"), texts.end());
  EXPECT_EQ(TRig::Pages(device), 1);
}

TEST(ResponsePrintout, NothingToPrintGivesOneEmptyPage) {
  for (const bool anything : {false, true}) {
    // An empty selection and a selection whose only record has no layout end the same way: one
    // page with no visible text.
    SCOPED_TRACE(anything ? "set 6 alone" : "an empty selection");
    TRig rig;
    render::TRecordDevice device;
    TPrnRespReport report(0);
    std::vector<TRecImage> images;
    if (anything) images.push_back(Answered(69, "Six"));
    ASSERT_TRUE(rig.Run(report, device, rig.Job(images)));
    EXPECT_EQ(TRig::Pages(device), 1);
    EXPECT_TRUE(TRig::Texts(device).empty());
  }
}

TEST(ResponsePrintout, AStoppedRunIsNoSuccess) {
  // Stopped by the device (a printer that gave up) and by Cancel (the
  // progress window), after the first of three pages.
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "Cancel" : "device aborted");
    TRig rig;
    render::TRecordDevice device;
    TPrnRespReport report(0);
    report::TReportCallbacks callbacks;
    int calls = 0;
    // The callback fires once, reporting page 2 before that page is started. Stopping there leaves
    // only record A's page, and Build returns false.
    callbacks.Section = [&](int32_t page, int32_t) {
      ++calls;
      EXPECT_EQ(page, 2);
      if (cancel) {
        report.Cancel();
      } else {
        device.Aborted = true;
      }
    };
    report.SetDevice(device);
    report.SetCallbacks(0, 0, callbacks, 0, 0);
    const TRespJob job = rig.Job({Answered(1, "A"), Answered(1, "B"), Answered(1, "C")});
    ASSERT_TRUE(report.Start(&job));
    EXPECT_FALSE(report.Build());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(rig.Names(device), std::vector<std::string>{"Name: A Tester"});
    // A stopped run must leave some error text for the caller.
    EXPECT_NE(report.ErrorText(), "");
  }
}

TEST(ResponsePrintout, ADeviceThatCannotBeginGivesReportText35) {
  TRig rig;
  // 94 entries, so index 35 and every other index used exists.
  std::vector<std::string> texts(94);
  texts[35] = "Das Ausgabegerät konnte nicht geöffnet werden.";
  const TLocConfigSecBase section("Report", texts);
  TRespJob job = rig.Job({Answered(1, "A")});
  job.Texts = &section;
  TRefusingDevice device;
  TPrnRespReport report(4);
  EXPECT_FALSE(rig.Run(report, device, job));
  EXPECT_EQ(report.ErrorText(), texts[35]);
  // The refused BeginDoc means no begin_page op was ever recorded.
  EXPECT_EQ(TRig::Pages(device), 0);
}

TEST(ResponsePrintout, TextsAndDateOfTheScreenLanguage) {
  TRig rig;
  std::vector<std::string> texts(94);
  texts[63] = "Antworten zum Fragebogen";
  texts[64] = "Name:";
  texts[65] = "Datum:";
  texts[70] = "Verhaltensstil";
  texts[80] = "Firma";
  TRespJob job;
  TRecImage image = Answered(1, "J\xF6rg");  // code page 1252
  image.SetCompany("Muster AG");
  job = rig.Job({image});
  const TLocConfigSecBase section("Report", texts);
  job.Texts = &section;
  job.DateFormat = "d.m.yyyy";
  render::TRecordDevice device;
  TPrnRespReport report(4);
  ASSERT_TRUE(rig.Run(report, device, job));
  const std::vector<std::string> shown = TRig::Texts(device);
  ASSERT_GE(shown.size(), 5u);
  EXPECT_EQ(shown[0], "Verhaltensstil ");  // the paragraph's separator
  EXPECT_EQ(shown[1], "Antworten zum Fragebogen");
  EXPECT_EQ(shown[2], "Name: J\xC3\xB6rg Tester");  // the ops are UTF-8
  EXPECT_EQ(shown[3], "Firma: Muster AG");
  EXPECT_EQ(shown[4], "Datum: 5.3.2025");
}

TEST(ResponsePrintout, TheReportFreesItsSelection) {
  TRig rig;
  std::weak_ptr<store::TRecIterator> watched;
  {
    TRespJob job = rig.Job({Answered(1, "A")});
    watched = job.Selection;
    TPrnRespReport report(0);
    ASSERT_TRUE(report.Start(&job));
    // Resetting the job drops its share of the iterator, leaving the report's copy as the only
    // owner.
    job = {};
    EXPECT_FALSE(watched.expired());  // held by the report alone now
    report.ReleaseSelection();
    EXPECT_TRUE(watched.expired());
  }
}

}  // namespace
}  // namespace group
