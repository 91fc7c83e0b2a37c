// vantora-cli selling-summary as a real program on a fresh copy of the demo
// installation: the selection rule's refusals (nothing written), the file
// name from the first record, the PDF through qpdf and pdftotext, a record
// whose preparation fails passed over while the search goes on, and the
// stored four-up choices left alone.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DemoCli.h"
#include "support/RunProgram.h"

namespace {

using testsupport::FilesIn;
using testsupport::Has;
using testsupport::Lines;
using testsupport::RunProgram;
using testsupport::TProgramRun;

constexpr const char* kRule =
    "This report requires one each of Behavior, Values, TEK and VESK Selling Attitude reports.";

class SellingSummaryCli : public testsupport::TDemoCliTest {
 protected:
  TProgramRun Summary(std::vector<std::string> args) const {
    args.insert(args.begin(), {"selling-summary", "--out", out_});
    return Cli(args);
  }
  // A person's records by program, from db list.
  std::map<int, std::string> Person(const std::string& last, const std::string& first) const {
    std::map<int, std::string> ids;
    for (const std::string& line : Lines(Cli({"db", "list"}).Out)) {
      std::istringstream in(line);
      std::string id, l, f;
      int program = 0;
      if (in >> id >> program >> l >> f && l == last + "," && f == first) ids[program] = id;
    }
    return ids;
  }
  std::string Options() const {
    std::ifstream in(home_ + "/OPTIONS.INI", std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }
};

TEST_F(SellingSummaryCli, SelectionsThatBreakTheRuleWriteNothing) {
  std::map<int, std::string> hale = Person("Hale", "Victoria");
  std::map<int, std::string> varga = Person("Varga", "Elena");
  ASSERT_EQ(hale.size(), 4u);
  ASSERT_EQ(varga.size(), 4u);
  const std::vector<std::vector<std::string>> wrong = {
      {hale[1], hale[243], hale[73]},                         // three
      {hale[1], hale[243], hale[73], hale[724], varga[731]},  // five
      {hale[1], hale[243], varga[243], hale[724]},            // two values, no TEK
      {hale[1], varga[1], hale[73], hale[724]},               // two behaviour, no values
  };
  for (const auto& ids : wrong) {
    const TProgramRun run = Summary(ids);
    EXPECT_EQ(run.Code, 1) << run.Err;
    EXPECT_TRUE(Has(run.Err, kRule)) << run.Err;
    EXPECT_TRUE(FilesIn(out_).empty());
  }
  EXPECT_EQ(Summary({"--bogus", hale[1]}).Code, 2);
}

TEST_F(SellingSummaryCli, WritesThePdfNamedByTheFirstRecord) {
  const std::string before = Options();
  std::map<int, std::string> varga = Person("Varga", "Elena");
  const TProgramRun run = Summary({varga[731], varga[1], varga[73], varga[243]});
  ASSERT_EQ(run.Code, 0) << run.Err;
  const std::string path = out_ + "/selling-summary-" + varga[731] + ".pdf";
  EXPECT_EQ(run.Out, path + "\n");
  EXPECT_EQ(RunProgram({QPDF, "--check", path}).Code, 0);
  const std::string text = RunProgram({PDFTOTEXT, "-layout", path, "-"}).Out;
  for (const char* word : {"BEHAVIOR", "KEY STRENGTHS", "IMPROVE EFFECTIVENESS BY", "TENDENCIES",
                           "Elena Varga", "ORGANIZATION", "PRIMARY EFFECTIVENESS RATING"}) {
    EXPECT_TRUE(Has(text, word)) << word;
  }
  // An existing file is replaced only with --force.
  EXPECT_EQ(Summary({varga[731], varga[1], varga[73], varga[243]}).Code, 1);
  EXPECT_EQ(Summary({"--force", varga[731], varga[1], varga[73], varga[243]}).Code, 0);
  // Four-up belongs to the windows: the stored choices are neither read nor written.
  EXPECT_EQ(Options(), before);
}

// The values record's report files are gone: it cannot be prepared. Listed
// first, it is passed over and named, and the later slots still find their
// records.
TEST_F(SellingSummaryCli, ARecordThatCannotBePreparedIsPassedOver) {
  std::map<int, std::string> hale = Person("Hale", "Victoria");
  std::filesystem::remove(home_ + "/System/PGNRHO243.US");
  const TProgramRun run = Summary({"--format", "ops", hale[243], hale[1], hale[73], hale[724]});
  EXPECT_EQ(run.Code, 1);
  EXPECT_TRUE(Has(run.Err, hale[243] + ": passed over")) << run.Err;
  const std::string path = out_ + "/selling-summary-" + hale[243] + ".ops";
  ASSERT_EQ(run.Out, path + "\n") << run.Err;
  std::ifstream in(path);
  std::ostringstream ops;
  ops << in.rdbuf();
  for (const char* word : {"BEHAVIOR", "at a Glance", "PRIMARY EFFECTIVENESS RATING"}) {
    EXPECT_TRUE(Has(ops.str(), word)) << word;
  }
  EXPECT_FALSE(Has(ops.str(), "strongest first"));
}

}  // namespace

namespace {

// Without System/PIP.XML the panel keeps its headings; a damaged one stops
// the summary with its name, and nothing is written.
TEST_F(SellingSummaryCli, MissingOrDamagedTextDocument) {
  std::map<int, std::string> hale = Person("Hale", "Victoria");
  const std::vector<std::string> ids = {"--format", "ops", hale[1], hale[243], hale[73], hale[724]};
  const std::string pip = home_ + "/System/PIP.XML";
  std::filesystem::remove(pip);
  TProgramRun run = Summary(ids);
  ASSERT_EQ(run.Code, 0) << run.Err;
  std::ifstream in(out_ + "/selling-summary-" + hale[1] + ".ops");
  std::ostringstream ops;
  ops << in.rdbuf();
  for (const char* heading : {"KEY STRENGTHS", "IMPROVE EFFECTIVENESS BY", "TENDENCIES"}) {
    EXPECT_TRUE(Has(ops.str(), heading)) << heading;
  }
  // No statement bullets in the behaviour panel (the values follow it).
  for (const std::string& line : Lines(ops.str())) {
    if (Has(line, "\"text\":\"VALUES\"")) break;
    EXPECT_FALSE(Has(line, "\"text\":\"*\"")) << line;
  }

  std::filesystem::remove_all(out_);
  {
    std::ofstream bad(pip, std::ios::binary);
    bad << "<?xml version=\"1.0\"?>\r\n<DOCUMENT><MAP></DOCUMENT>\r\n";
  }
  run = Summary(ids);
  EXPECT_EQ(run.Code, 1);
  EXPECT_TRUE(Has(run.Err, "PIP.XML")) << run.Err;
  EXPECT_TRUE(FilesIn(out_).empty());
}

// Alone, a record's summary sections share one plain page under its name:
// both attitude forms, their weak items and steps, no component pages.
TEST_F(SellingSummaryCli, OneRecordsSummarySectionsOnPlainPages) {
  std::map<int, std::string> hale = Person("Hale", "Victoria");
  const TProgramRun run =
      Cli({"report", "--type", "14", "--format", "ops", "--out", out_, hale[724]});
  ASSERT_EQ(run.Code, 0) << run.Err;
  std::ifstream in(run.Out.substr(0, run.Out.find('\n')));
  std::vector<std::string> texts;
  std::vector<std::string> pages;
  for (std::string line; std::getline(in, line);) {
    if (Has(line, "\"op\":\"begin_page\"") || Has(line, "\"op\":\"end_page\"")) {
      pages.push_back(Has(line, "begin_page") ? "begin" : "end");
    }
    const size_t at = line.find("\"text\":\"");
    if (at != std::string::npos)
      texts.push_back(line.substr(at + 8, line.find('"', at + 8) - at - 8));
  }
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front(), "Victoria Hale");
  ASSERT_FALSE(pages.empty());
  for (size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(pages[i], i % 2 ? "end" : "begin") << i;
  std::string all;
  for (const std::string& text : texts) all += text + "\n";
  for (const char* title :
       {"Selling Practices at a Glance", "Selling Beliefs at a Glance", "OVERALL QUOTIENT"}) {
    EXPECT_TRUE(Has(all, title)) << title;
  }
  EXPECT_FALSE(Has(all, "ANALYSIS FOR"));
}

}  // namespace
