// vantora-cli sample as a real program on a fresh copy of the demo
// installation: its exit codes, the same document report makes of the same
// record once stored, every catalogue program's sample rendered or refused
// with report's reason, and the options file left alone.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "DemoCli.h"
#include "support/RunProgram.h"

namespace {

namespace fs = std::filesystem;
using testsupport::FilesIn;
using testsupport::Has;
using testsupport::Lines;
using testsupport::RunProgram;
using testsupport::TProgramRun;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SampleCli : public testsupport::TDemoCliTest {
 protected:
  TProgramRun Sample(std::vector<std::string> args, const std::string& out) const {
    args.insert(args.begin(), {"sample", "--out", out});
    return Cli(args);
  }
  // Every catalogue program with its instrument set, from programs --all.
  std::vector<std::pair<int, int>> Catalogue() const {
    const std::string json = Cli({"programs", "--all"}).Out;
    const std::regex entry(R"re("number": (\d+),[^}]*"instrument_set": (\d+))re");
    std::vector<std::pair<int, int>> programs;
    for (auto it = std::sregex_iterator(json.begin(), json.end(), entry);
         it != std::sregex_iterator(); ++it) {
      programs.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
    }
    return programs;
  }
};

TEST_F(SampleCli, ExitCodesAndNothingWritten) {
  const std::string image = dir_.Write("taken.img", "x");
  const struct {
    std::vector<std::string> Args;
    int Code;
    std::string Message;
  } cases[] = {
      {{}, 2, "--program N is required"},
      {{"--program", "999"}, 2, "--program: 999 is not in the catalogue"},
      {{"--program", "abc"}, 2, "'abc' is not a program number"},
      {{"--program", "0"}, 2, "'0' is not a program number"},
      {{"--program", "1", "--sex", "X"}, 2, "--sex: 'X' is neither M nor F"},
      {{"--program", "1", "--type", "99"}, 2, "99 is not a report type this verb prints"},
      {{"--program", "1", "--bogus"}, 2, "unknown option '--bogus'"},
      {{"--program", "1", "--lang", "ZZ"}, 2, "ZZ"},
      {{"--program", "999", "--image", image}, 2, "not in the catalogue"},
      {{"--program", "1", "--image", image}, 1, "exists (--force replaces it)"},
      {{"--program", "1", "--type", "13"},
       1,
       "0000000000000000: report type 13 makes nothing for program 1"},
  };
  for (const auto& c : cases) {
    const TProgramRun run = Sample(c.Args, out_);
    EXPECT_EQ(run.Code, c.Code) << c.Message << "\n" << run.Err;
    EXPECT_TRUE(Has(run.Err, c.Message)) << run.Err;
    EXPECT_TRUE(run.Out.empty()) << run.Out;
    EXPECT_TRUE(FilesIn(out_).empty());
  }
  EXPECT_EQ(ReadFile(image), "x");
}

// The sample is printed as report prints the same image stored as a
// respondent: the drawing operations agree byte for byte and the name differs
// only by the identity. The dialog's choice (LASTSAMP_*) is never written.
TEST_F(SampleCli, TheSameDocumentReportMakesOfTheStoredSample) {
  for (const char* program : {"1", "243", "73", "11", "120", "3", "724", "69"}) {
    SCOPED_TRACE(program);
    const std::string image = dir_.File(std::string("sample-") + program + ".img");
    const TProgramRun made = Sample({"--program", program, "--sex", "F", "--image", image}, out_);
    ASSERT_EQ(made.Code, 0) << made.Err;
    EXPECT_EQ(made.Out, image + "\n");
    std::string bytes = ReadFile(image);
    ASSERT_EQ(bytes.size(), 1024u);
    bytes[12] = 1;  // a respondent, as the database takes it
    std::ofstream(image, std::ios::binary) << bytes;
    const TProgramRun added = Cli({"db", "add", image});
    ASSERT_EQ(added.Code, 0) << added.Err;
    const std::string id = Lines(added.Out).back();

    const std::string mine = dir_.File(std::string("s") + program);
    const std::string theirs = dir_.File(std::string("r") + program);
    const TProgramRun sample =
        Sample({"--program", program, "--sex", "F", "--format", "ops"}, mine);
    const TProgramRun report = Cli({"report", id, "--format", "ops", "--out", theirs});
    ASSERT_EQ(sample.Code, 0) << sample.Err;
    ASSERT_EQ(report.Code, 0) << report.Err;
    const std::vector<std::string> a = FilesIn(mine), b = FilesIn(theirs);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(std::regex_replace(a[0], std::regex("0{16}"), id), b[0]);
    EXPECT_EQ(sample.Out, mine + "/" + a[0] + "\n");
    EXPECT_TRUE(ReadFile(mine + "/" + a[0]) == ReadFile(theirs + "/" + b[0]));
  }
  EXPECT_FALSE(Has(ReadFile(home_ + "/OPTIONS.INI"), "LASTSAMP"));
}

// Every program of the catalogue, for the report types that apply to it:
// a document, or report's refusal with its reason and no file; never a
// crash. Sets 1 to 9 always give their full report.
TEST_F(SampleCli, EveryCatalogueProgramRendersOrIsRefusedWithItsReason) {
  const std::vector<std::pair<int, int>> programs = Catalogue();
  ASSERT_GE(programs.size(), 15u);
  for (const auto& [program, set] : programs) {
    for (const char* type : {"1", "6", "13", "14"}) {
      SCOPED_TRACE("program " + std::to_string(program) + " type " + type);
      const std::string out = dir_.File("p" + std::to_string(program) + "-" + type);
      const TProgramRun run = Sample({"--program", std::to_string(program), "--type", type}, out);
      ASSERT_TRUE(run.Code == 0 || run.Code == 1) << run.Code << run.Err;
      EXPECT_FALSE(Has(run.Err, "Sanitizer") || Has(run.Err, "runtime error")) << run.Err;
      if (run.Code == 0) {
        ASSERT_EQ(FilesIn(out).size(), 1u);
        EXPECT_EQ(RunProgram({QPDF, "--check", out + "/" + FilesIn(out)[0]}).Code, 0);
      } else {
        EXPECT_TRUE(FilesIn(out).empty());
        EXPECT_TRUE(Has(run.Err, "vantora-cli: 0000000000000000: ")) << run.Err;
      }
      if (set >= 1 && set <= 9 && std::string(type) == "1") {
        EXPECT_EQ(run.Code, 0) << run.Err;
      }
    }
  }
}

// --lang is the print language: the sample's name is that language's.
TEST_F(SampleCli, ThePrintLanguageNamesTheSample) {
  const struct {
    const char* Lang;
    const char* Sex;
    const char* Name;
  } cases[] = {{"US", "M", "Sample_Daniel_"},
               {"FR", "F", "Exemple_Sophie_"},
               {"HU", "M", "Minta_Peter_"},
               {"GR", "F", "Sample_Laura_"}};
  for (const auto& c : cases) {
    const std::string out = dir_.File(std::string("lang-") + c.Lang);
    const TProgramRun run = Sample({"--program", "1", "--sex", c.Sex, "--lang", c.Lang}, out);
    ASSERT_EQ(run.Code, 0) << run.Err;
    ASSERT_EQ(FilesIn(out).size(), 1u);
    EXPECT_TRUE(Has(FilesIn(out)[0], c.Name)) << FilesIn(out)[0];
  }
}

}  // namespace
