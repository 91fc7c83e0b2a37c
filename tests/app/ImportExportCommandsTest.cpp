// vantora-cli export and import on a copy of the demo installation: exit
// codes with nothing changed, the demo's saved formats, the formats a run
// keeps, the sample file, and bad lines storing nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DemoCli.h"
#include "config/Cfg2.h"

using testsupport::Has;
using testsupport::Lines;

namespace {

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The default open mode truncates, so any old contents are replaced.
void Spit(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class TImportExportCli : public testsupport::TDemoCliTest {
 protected:
  // The files a refused run must leave as they were.
  std::vector<std::string> State() const {
    // Snapshots the data file, the index and the options; comparing two snapshots checks all three
    // byte for byte.
    return {Slurp(home_ + "/DATABASE.DAT"), Slurp(home_ + "/DATABASE.IX"),
            Slurp(home_ + "/OPTIONS.INI")};
  }
  std::string Options(const std::string& section, const std::string& key) const {
    // The file is opened again on every call, so this sees whatever the last CLI run wrote; a
    // missing key gives "".
    Cfg2::TSectionedConfigFile options(home_ + "/OPTIONS.INI", 0);
    return options.ReadString(section, key, "");
  }
};

}  // namespace

TEST_F(TImportExportCli, RefusalsHaveTheirExitCodeAndChangeNothing) {
  const std::string existing = dir_.File("existing.txt");
  Spit(existing, "keep");
  const std::string file = dir_.File("x.txt");
  const std::string good = dir_.File("good.txt");
  // Five quoted fields followed by 47 '1' characters on a single line.
  Spit(good, "\"Ann\",\"Lee\",\"Acme\",\"Clerk\",\"F\"," + std::string(47, '1') + "\n");
  struct TCase {
    std::vector<std::string> args;
    int code;
  };
  // Exit 2 marks arguments refused outright; exit 1 marks runs that fail later, such as an unknown
  // format, a program with no records, or an output file that exists without --force.
  const TCase cases[] = {
      {{"export", "--fields", "1,4", "-o", file, "--all"}, 2},  // RecID needs Super
      {{"export", "-o", file, "--all"}, 2},
      {{"export", "--fields", "4", "--layout", "csv", "-o", file, "--all"}, 2},
      {{"export", "--fields", "4,FirstName", "-o", file, "--all"}, 2},
      {{"export", "--fields", "4", "-o", file}, 2},
      {{"export", "--fields", "4", "--all"}, 2},
      {{"export", "--fields", "4", "--save", "A[1]", "-o", file, "--all"}, 2},
      {{"export", "--format", "NOPE", "-o", file, "--all"}, 1},
      {{"export", "--fields", "4", "-o", file, "--all", "--program", "612"}, 1},  // none
      {{"export", "--fields", "4", "-o", existing, "--all"}, 1},
      {{"import", "--fields", "4,24", "--program", "1", good}, 2},
      {{"import", "--fields", "4,20", good}, 2},
      {{"import", "--fields", "4,20", "--use-data", good}, 2},
      {{"import", "--fields", "4,20", "--program", "73", good}, 2},
      {{"import", "--fields", "4,20", "--program", "1", "--use-data", good}, 2},
      {{"import", "--format", "NEW RESPONDENTS", dir_.File("missing.txt")}, 2},
      {{"import", "--format", "NOPE", good}, 1},
  };
  // Every case must change nothing, so each run is compared with this single snapshot taken before
  // the loop.
  const std::vector<std::string> before = State();
  for (const TCase& c : cases) {
    const testsupport::TProgramRun run = Cli(c.args);
    std::string line;
    // Joins the arguments so a failure message shows which case went wrong.
    for (const std::string& a : c.args) line += a + " ";
    EXPECT_EQ(run.Code, c.code) << line << run.Err;
    EXPECT_FALSE(run.Err.empty()) << line;
    EXPECT_TRUE(run.Out.empty()) << line;
    EXPECT_FALSE(std::filesystem::exists(file)) << line;
    EXPECT_EQ(Slurp(existing), "keep") << line;
    EXPECT_EQ(State(), before) << line;
  }
}

TEST_F(TImportExportCli, TheDemoFormatsAndWhatARunKeeps) {
  // The demo's options hold "1" under both keys before any run.
  EXPECT_EQ(Options("GLOBAL", "Export"), "1");
  EXPECT_EQ(Options("GLOBAL", "Import"), "1");
  const std::string file = dir_.File("scores.txt");
  testsupport::TProgramRun run =
      Cli({"export", "--format", "SCORES", "-o", file, "--all", "--program", "1"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  // Sixteen records for program 1, the same count db list shows further down.
  EXPECT_EQ(run.Out, file + ": 16 records\n");
  const std::vector<std::string> lines = Lines(Slurp(file));
  ASSERT_EQ(lines.size(), 16u);
  // First name, last name, company, sex, eight counts, eight positions.
  for (const std::string& l : lines) {
    // getline splits only on '\n', so each line keeping a final '\r' shows the format writes CRLF
    // line endings.
    EXPECT_EQ(l.back(), '\r');
    EXPECT_EQ(l.find('\t'), std::string::npos);
  }
  EXPECT_EQ(Lines(Cli({"db", "list", "--program", "1"}).Out).size(), 16u);

  // Options given win over the format's; --save keeps the run under a name.
  run = Cli({"export", "--format", "SCORES", "--layout", "tab", "--save", "mine", "--force", "-o",
             file, "--all", "--program", "1"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_NE(Slurp(file).find('\t'), std::string::npos);
  // MINE and LAST FORMAT take Layout "3" from this run, while SCORES itself still holds "1".
  EXPECT_EQ(Options("EXPORTFORMAT:MINE", "Layout"), "3");
  EXPECT_EQ(Options("EXPORTFORMAT:MINE", "Fields"), "4,5,6,8,21,24");
  EXPECT_EQ(Options("EXPORTFORMAT:LAST FORMAT", "Layout"), "3");
  EXPECT_EQ(Options("EXPORTFORMAT:SCORES", "Layout"), "1");

  // Identities are "Selected Records", in name order whatever their order here.
  const auto ids = IdsByProgram();
  // Identities are given in reverse name order: the last one of program 243 first, then the first
  // one of program 1.
  run = Cli(
      {"export", "--fields", "5", "--force", "-o", file, ids.at(243).back(), ids.at(1).front()});
  ASSERT_EQ(run.Code, 0) << run.Err;
  // After a run by identities, LAST FORMAT's Records key holds "2".
  EXPECT_EQ(Options("EXPORTFORMAT:LAST FORMAT", "Records"), "2");
}

TEST_F(TImportExportCli, TheSampleImportsEveryTimeItIsImported) {
  const std::string sample = home_ + "/Samples/new-respondents.txt";
  for (int round = 1; round <= 2; ++round) {
    const testsupport::TProgramRun run = Cli({"import", "--format", "NEW RESPONDENTS", sample});
    ASSERT_EQ(run.Code, 0) << run.Err;
    const std::vector<std::string> ids = Lines(run.Out);
    // Each round must print six new identities, one per line, and every one of them must appear in
    // the listing.
    ASSERT_EQ(ids.size(), 6u);
    const std::string listed = Cli({"db", "list"}).Out;
    for (const std::string& id : ids) EXPECT_TRUE(Has(listed, id)) << id;
  }
  // The demo's 16 respondents of program 1 plus six from each of the two rounds.
  EXPECT_EQ(IdsByProgram().at(1).size(), 16u + 12u);
  EXPECT_EQ(Options("IMPORTFORMAT:LAST FORMAT", "Fields"), "4,5,6,7,8,20");
  EXPECT_EQ(Cli({"db", "check"}).Code, 0);
}

TEST_F(TImportExportCli, BadLinesAreNamedAndNothingIsStored) {
  const std::string file = dir_.File("in.txt");
  const std::string sample = Slurp(home_ + "/Samples/new-respondents.txt");
  const std::vector<std::string> lines = Lines(sample);
  // Line 2 has a first name of 16 letters, line 4 one answer too few.
  std::string bad = lines[0] + "\n\"Abcdefghijklmnop\",\"X\",\"\",\"\",\"F\"," +
                    lines[1].substr(lines[1].find(",\"F\",") + 5) + "\n" + lines[2] + "\n" +
                    lines[3].substr(0, lines[3].size() - 4) + "\n";
  Spit(file, bad);
  const std::vector<std::string> before = State();
  const testsupport::TProgramRun run = Cli({"import", "--format", "NEW RESPONDENTS", file});
  EXPECT_EQ(run.Code, 2);
  EXPECT_TRUE(run.Out.empty());
  EXPECT_TRUE(Has(run.Err, file + ":2: FirstName is longer than 15 characters")) << run.Err;
  EXPECT_TRUE(Has(run.Err, file + ":4: ")) << run.Err;
  EXPECT_FALSE(Has(run.Err, file + ":1:")) << run.Err;
  EXPECT_EQ(State(), before);
}

// --force replaces the file a link names (the link stays) and an existing
// file keeps its permission bits, as every other file the program replaces.
TEST_F(TImportExportCli, ReplacingKeepsALinkAndThePermissions) {
  namespace fs = std::filesystem;
  const std::string target = dir_.File("private.txt");
  const std::string link = dir_.File("link.txt");
  Spit(target, "keep");
  // The target is readable and writable by its owner only; the export must keep exactly these
  // bits.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(target, link);
  // Exporting through the link must write to the target and leave the link itself in place.
  testsupport::TProgramRun run = Cli({"export", "--fields", "4", "--force", "-o", link, "--all"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_TRUE(fs::is_symlink(link));
  // The target must now hold the export's 84 lines.
  EXPECT_EQ(Lines(Slurp(target)).size(), 84u);
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // Replacing the target directly must also keep its permission bits.
  run = Cli({"export", "--fields", "4", "--force", "-o", target, "--all"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // No file with ".vta-export" in its name may be left in the folder.
  for (const auto& entry : fs::directory_iterator(dir_.Path()))
    EXPECT_EQ(entry.path().filename().string().find(".vta-export"), std::string::npos);
}

// A write that fails (a file-size limit, as on a full disk) names the file
// asked for, not the hidden temporary one, which is gone like the run's data.
TEST_F(TImportExportCli, AFailedWriteNamesTheFileAskedFor) {
  const std::string file = dir_.File("ex.txt");
  Spit(file, "keep");
  // "$0" is the CLI path and "$@" its arguments, so exec replaces the shell with the CLI, which
  // inherits the one-block file-size limit.
  const testsupport::TProgramRun run =
      testsupport::RunProgram({"/bin/sh", "-c", "ulimit -f 1; exec \"$0\" \"$@\"", VTA_CLI_PATH,
                               "export", "--fields", "4,5,6,7", "--force", "-o", file, "--all"},
                              {{"VANTORA_HOME", home_}});
  EXPECT_EQ(run.Code, 1) << run.Err;
  EXPECT_TRUE(Has(run.Err, file + ": ")) << run.Err;
  EXPECT_FALSE(Has(run.Err, ".vta-export")) << run.Err;
  // The file asked for keeps its old contents, since the failed output never replaced it.
  EXPECT_EQ(Slurp(file), "keep");
  for (const auto& entry : std::filesystem::directory_iterator(dir_.Path()))
    EXPECT_EQ(entry.path().filename().string().find(".vta-export"), std::string::npos);
}
