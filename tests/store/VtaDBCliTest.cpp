// vantora-cli's database verbs as real processes on a fresh copy of the demo
// tree: two stations adding at once, a station killed in the middle of its
// work, and the refusals with their exit codes.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "records/CrcU.h"
#include "records/VtaRec.h"
#include "support/ChildProcess.h"
#include "support/Python.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

using testsupport::RunProgram;
using testsupport::TProgramRun;

// Runs the vantora-cli program as separate processes against a copy of the demo tree in a
// temporary folder. SetUp copies the tree and deletes its DATABASE files, so every test starts
// from an empty database. Cli runs one command with VANTORA_HOME pointing at the copy and returns
// its exit code and output. Images writes a file of sealed respondent images for "db add", which
// prints one 16-character identity per stored record. Tests that keep a process running while they
// act set VANTORA_HOME in their own environment for TChildProcess, and unset it when done.
struct TCliFixture : ::testing::Test {
  testsupport::TTempDir dir;
  std::string home;
  void SetUp() override {
    home = dir.File("home");
    std::filesystem::copy(VTA_DEMO_HOME, home, std::filesystem::copy_options::recursive);
    // A fresh database, whatever the demo tree carries.
    for (const char* ext : {".DAT", ".IX", ".DIA", ".RID"})
      std::filesystem::remove(home + "/DATABASE" + ext);
  }
  TProgramRun Cli(std::vector<std::string> args) {
    args.insert(args.begin(), VTA_CLI_PATH);
    return RunProgram(args, {{"VANTORA_HOME", home}});
  }
  // `count` respondent images in one file, names varied, no identity.
  std::string Images(const std::string& name, int count, int salt) {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
      TRecImage r;
      r.SetKind(kKindRespondent);
      r.SetProgNo(1);
      r.SetBlockType(1);
      r.SetLastName("Name" + std::to_string((i * 7919 + salt) % 1000));
      r.SetFirstName("F" + std::to_string(i));
      r.SetDateTime(TStamp{739000, i % 86400});
      r.SetLastEdited(TStamp{739000, i % 86400});
      // Sealed after every field is set, so the checksum matches the stored bytes.
      CrcU::SealRecord(r);
      bytes += r.ToBytes();
    }
    return dir.Write(name, bytes);
  }
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // A final newline adds no empty line.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(TCliFixture, TwoStationsAddingAtOnceGiveEveryRecordOnceAndCleanKeys) {
  constexpr int kEach = 300;
  const std::string a = Images("a.img", kEach, 1);
  const std::string b = Images("b.img", kEach, 2);
  ASSERT_EQ(::setenv("VANTORA_HOME", home.c_str(), 1), 0);
  testsupport::TChildProcess first({VTA_CLI_PATH, "db", "add", a});
  testsupport::TChildProcess second({VTA_CLI_PATH, "db", "add", b});
  std::set<std::string> ids;
  int printed = 0;
  for (auto* station : {&first, &second}) {
    // Reads one station's lines until ReadLine returns nothing; the other station keeps working
    // meanwhile.
    while (auto line = station->ReadLine(60000)) {
      ++printed;
      EXPECT_EQ(line->size(), 16u) << *line;
      // An identity printed twice, by either station, fails here.
      EXPECT_TRUE(ids.insert(*line).second) << "identity given twice: " << *line;
    }
  }
  EXPECT_EQ(first.Wait(), 0);
  EXPECT_EQ(second.Wait(), 0);
  ::unsetenv("VANTORA_HOME");
  // Every one of the 600 images was reported once.
  EXPECT_EQ(printed, 2 * kEach);
  const TProgramRun check = Cli({"db", "check"});
  EXPECT_EQ(check.Code, 0) << check.Out << check.Err;
  // The list, read by Python's json, holds every identity once, in name order.
  const TProgramRun list = Cli({"db", "list", "--json"});
  ASSERT_EQ(list.Code, 0) << list.Err;
  const std::string file = dir.Write("list.json", list.Out);
  // The generated names are ASCII only, so Python's str.upper agrees with upper-casing a..z only.
  const std::string out = testsupport::RunPython(R"(
import json, sys
rows = json.load(open(sys.argv[1], encoding='utf-8'))
keys = [(r['last_name'].upper() + ', ' + r['first_name'].upper()).encode('cp1252') for r in rows]
print(len(rows), len({r['recid'] for r in rows}), keys == sorted(keys))
)",
                                                 {file});
  EXPECT_EQ(out, std::to_string(2 * kEach) + " " + std::to_string(2 * kEach) + " True\n");
}

TEST_F(TCliFixture, AStationKilledMidRunLosesNoRecordItReported) {
  const std::string a = Images("a.img", 3000, 3);
  ASSERT_EQ(::setenv("VANTORA_HOME", home.c_str(), 1), 0);
  std::vector<std::string> reported;
  {
    testsupport::TChildProcess station({VTA_CLI_PATH, "db", "add", a});
    // The kill comes after 150 identities were reported, and each of them has to survive.
    while (reported.size() < 150) {
      auto line = station.ReadLine(60000);
      ASSERT_TRUE(line.has_value());
      reported.push_back(*line);
    }
    station.Kill();
  }
  ::unsetenv("VANTORA_HOME");
  // Killed in the middle of a write, the database asks for a rebuild; killed
  // between two writes (each one flushed), it is whole as it stands.
  const TProgramRun after = Cli({"db", "list"});
  // Either outcome of the kill is accepted: exit 0 with a clean check, or exit 1 with a message
  // that names reindex.
  if (after.Code == 0) {
    const TProgramRun check = Cli({"db", "check"});
    EXPECT_EQ(check.Code, 0) << check.Out << check.Err;
  } else {
    EXPECT_EQ(after.Code, 1);
    EXPECT_NE(after.Err.find("reindex"), std::string::npos) << after.Err;
  }
  const TProgramRun reindex = Cli({"reindex"});
  ASSERT_EQ(reindex.Code, 0) << reindex.Out << reindex.Err;
  EXPECT_NE(reindex.Out.find("records found:"), std::string::npos);
  const TProgramRun list = Cli({"db", "list"});
  ASSERT_EQ(list.Code, 0) << list.Err;
  std::set<std::string> listed;
  // The first 16 characters of each list line are the identity.
  for (const std::string& line : Lines(list.Out)) listed.insert(line.substr(0, 16));
  for (const std::string& id : reported) EXPECT_TRUE(listed.contains(id)) << id;
  const TProgramRun check = Cli({"db", "check"});
  EXPECT_EQ(check.Code, 0) << check.Out << check.Err;
}

TEST_F(TCliFixture, RefusalsAndTheirExitCodes) {
  const std::string one = Images("one.img", 1, 4);
  const TProgramRun add = Cli({"db", "add", one});
  ASSERT_EQ(add.Code, 0) << add.Err;
  const std::string id = Lines(add.Out).at(0);
  struct TCase {
    const char* Name;
    std::vector<std::string> Args;
    int Code;
  };
  // Exit 2 for bad input or arguments, 1 for an identity that is not stored, 0 for success. The
  // cases run in order, so "delete again" finds the record already gone.
  const TCase cases[] = {
      {"a file that is not whole images", {"db", "add", dir.Write("bad.img", "xyz")}, 2},
      {"a malformed identity", {"db", "get", "12", "-o", dir.File("x")}, 2},
      {"an unknown identity", {"db", "delete", "0000000100000099"}, 1},
      {"a bad list option", {"db", "list", "--sort"}, 2},
      {"get", {"db", "get", id, "-o", dir.File("got.img")}, 0},
      {"delete", {"db", "delete", id}, 0},
      {"delete again", {"db", "delete", id}, 1},
      {"help", {"db", "add", "--help"}, 0},
  };
  // Each case runs Cli, with VANTORA_HOME set for that process only.
  for (const TCase& c : cases) EXPECT_EQ(Cli(c.Args).Code, c.Code) << c.Name;
  // get wrote exactly one 1024-byte image.
  EXPECT_EQ(dir.Read("got.img").size(), 1024u);
  // A maintenance command is refused while a station uses the database.
  ASSERT_EQ(::setenv("VANTORA_HOME", home.c_str(), 1), 0);
  const std::string many = Images("many.img", 2000, 5);
  testsupport::TChildProcess station({VTA_CLI_PATH, "db", "add", many});
  // The first identity shows that the station has opened the database before reindex is tried.
  ASSERT_TRUE(station.ReadLine(60000).has_value());
  const TProgramRun reindex = Cli({"reindex"});
  station.Kill();
  ::unsetenv("VANTORA_HOME");
  // The station held the database, so reindex is refused with exit 1.
  EXPECT_EQ(reindex.Code, 1) << reindex.Out << reindex.Err;
}

}  // namespace
