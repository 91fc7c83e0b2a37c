// vantora-cli printout as a real program on a fresh copy of the demo
// installation: its exit codes with nothing left behind on a refusal, the
// records in selection order, the texts and date of --lang, and the PDF read
// back with qpdf and pdftotext. The page layout is checked against a model
// in tests/group/printout_model_test.py.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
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

class PrintoutCli : public testsupport::TDemoCliTest {
 protected:
  TProgramRun Printout(std::vector<std::string> args) const {
    args.insert(args.begin(), {"printout", "--out", out_});
    return Cli(args);
  }

  std::string Read(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // The "Name: ..." texts of an ops dump, in page order.
  std::vector<std::string> NameLines(const std::string& ops, const std::string& label) const {
    std::vector<std::string> names;
    const std::string key = "\"text\":\"" + label + " ";
    for (const std::string& line : Lines(ops)) {
      const size_t at = line.find(key);
      if (at == std::string::npos) continue;
      const size_t start = at + key.size();
      names.push_back(line.substr(start, line.find('"', start) - start));
    }
    return names;
  }
};

TEST_F(PrintoutCli, ExitCodesAndNothingLeftAtTheTarget) {
  const std::string nobody = "00000000000000AB";
  const struct {
    std::vector<std::string> Args;
    int Code;
    std::string Message;
  } cases[] = {
      {{}, 2, ""},
      {{"--bogus", "--all"}, 2, "--bogus"},
      {{"--format", "tiff", "--all"}, 2, "--format"},
      {{"--lang", "XX", "--all"}, 2, "--lang"},
      {{"--all", "--saved", "HIGH D"}, 2, ""},
      {{"--program", "9999", "--all"}, 2, "9999"},
      {{"--saved", "NO SUCH SEARCH"}, 1, "NO SUCH SEARCH"},
      {{nobody}, 1, nobody},
  };
  for (const auto& c : cases) {
    const TProgramRun run = Printout(c.Args);
    EXPECT_EQ(run.Code, c.Code) << run.Err;
    EXPECT_TRUE(Has(run.Err, c.Message)) << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_TRUE(FilesIn(out_).empty());
  }
  // Written once; again only with --force, the first file left as it was.
  const std::string someone = IdsByProgram().at(73).front();
  const TProgramRun first = Printout({someone});
  EXPECT_EQ(first.Code, 0) << first.Err;
  EXPECT_EQ(first.Out, out_ + "/instrument-responses.pdf\n");
  const std::string written = Read(out_ + "/instrument-responses.pdf");
  const TProgramRun again = Printout({"--all"});
  EXPECT_EQ(again.Code, 1);
  EXPECT_TRUE(Has(again.Err, "--force")) << again.Err;
  EXPECT_EQ(Read(out_ + "/instrument-responses.pdf"), written);
  EXPECT_EQ(Printout({"--all", "--force"}).Code, 0);
  EXPECT_NE(Read(out_ + "/instrument-responses.pdf"), written);
  // An unknown identity beside a known one: named, left out, exit 1 after the output.
  const TProgramRun partly = Printout({"--format", "ops", someone, nobody});
  EXPECT_EQ(partly.Code, 1) << partly.Err;
  EXPECT_TRUE(Has(partly.Err, nobody)) << partly.Err;
  EXPECT_EQ(partly.Out, out_ + "/instrument-responses.ops\n");
  EXPECT_EQ(FilesIn(out_),
            (std::vector<std::string>{"instrument-responses.ops", "instrument-responses.pdf"}));
}

TEST_F(PrintoutCli, PagesInSelectionOrder) {
  // db list: "RECID  PROGRAM  Last, First  ..."; the demo's people entered with answers.
  std::map<std::string, std::string> idOf;
  for (const std::string& line : Lines(Cli({"db", "list"}).Out)) {
    std::istringstream in(line);
    std::string id, program, last, first;
    if (in >> id >> program >> last >> first) idOf[program + " " + first + " " + last] = id;
  }
  const std::vector<std::string> people{"724 Marcus Reed,",   "73 Henry Park,",
                                        "723 Thomas Müller,", "120 Tobias Lang,",
                                        "3 Marta Jensen,",    "724 Victoria Hale,"};
  std::vector<std::string> args{"--format", "ops"};
  for (const std::string& person : people) {
    ASSERT_TRUE(idOf.count(person)) << person;
    args.push_back(idOf.at(person));
  }
  args.push_back(idOf.at(people[1]));  // a repeated identity prints once
  const TProgramRun run = Printout(args);
  ASSERT_EQ(run.Code, 0) << run.Err;
  const std::string ops = Read(out_ + "/instrument-responses.ops");
  // The behavioural-style-only program 723 (set 8) has no page.
  EXPECT_EQ(NameLines(ops, "Name:"),
            (std::vector<std::string>{"Marcus Reed", "Henry Park", "Tobias Lang", "Marta Jensen",
                                      "Victoria Hale"}));
  size_t pages = 0;
  for (const std::string& line : Lines(ops)) pages += Has(line, "\"op\":\"begin_page\"") ? 1u : 0u;
  EXPECT_EQ(pages, 5u);
}

TEST_F(PrintoutCli, LangChoosesTheTextsAndTheDate) {
  const std::string someone = IdsByProgram().at(73).front();
  const struct {
    const char* Lang;
    const char* Heading;
    const char* DateLabel;
    const char* DatePattern;  // separators of the language's short date
  } cases[] = {{"US", "Instrument Responses", "Date:", "-"},
               {"GR", "Antworten zum Fragebogen", "Datum:", "."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Lang);
    const TProgramRun run = Printout({"--lang", c.Lang, "--format", "ops", "--force", someone});
    ASSERT_EQ(run.Code, 0) << run.Err;
    const std::string ops = Read(out_ + "/instrument-responses.ops");
    EXPECT_TRUE(Has(ops, std::string("\"text\":\"") + c.Heading + "\"")) << ops.substr(0, 1500);
    const std::vector<std::string> dates = NameLines(ops, c.DateLabel);
    ASSERT_EQ(dates.size(), 1u);
    EXPECT_EQ(std::count(dates[0].begin(), dates[0].end(), c.DatePattern[0]), 2) << dates[0];
  }
}

TEST_F(PrintoutCli, PdfReadsBack) {
  const std::string someone = IdsByProgram().at(724).front();
  const TProgramRun run = Printout({"--paper", "a4", someone});
  ASSERT_EQ(run.Code, 0) << run.Err;
  const std::string pdf = out_ + "/instrument-responses.pdf";
  EXPECT_EQ(RunProgram({"/usr/bin/qpdf", "--check", pdf}).Code, 0);
  const std::string info = RunProgram({"/usr/bin/pdfinfo", pdf}).Out;
  EXPECT_TRUE(Has(info, "(A4)")) << info;
  EXPECT_TRUE(Has(info, "Pages:           1")) << info;
  const std::string text = RunProgram({"/usr/bin/pdftotext", "-layout", pdf, "-"}).Out;
  EXPECT_TRUE(Has(text, "SELLING ATTITUDE QUESTIONNAIRE:")) << text;
  EXPECT_TRUE(Has(text, "Profiles")) << text;
  EXPECT_TRUE(Has(text, "18:")) << text;
}

}  // namespace
