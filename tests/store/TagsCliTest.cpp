// vantora-cli tags as a user runs it, on a fresh copy of the demo tree: the
// waiting TAGDATA.DAT is taken in once, tag files go out and come back, and a
// tag file that carries another record kind is refused for that record.

#include <gtest/gtest.h>

#include <filesystem>

#include "records/VtaRec.h"
#include "support/ChildProcess.h"
#include "support/Python.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

using testsupport::RunProgram;
using testsupport::TProgramRun;

struct TTagsCli : ::testing::Test {
  testsupport::TTempDir dir;
  std::string home;
  void SetUp() override {
    home = dir.File("home");
    std::filesystem::copy(VTA_DEMO_HOME, home, std::filesystem::copy_options::recursive);
    for (const char* name : {"DATABASE.DAT", "DATABASE.IX", "DATABASE.DIA", "OPTIONS.INI"}) {
      std::filesystem::remove(home + "/" + name);
    }
  }
  TProgramRun Cli(std::vector<std::string> args) {
    args.insert(args.begin(), VTA_CLI_PATH);
    return RunProgram(args, {{"VANTORA_HOME", home}});
  }
};

TEST_F(TTagsCli, FreshInstallationTakesInDemoTagDiskOnce) {
  ASSERT_TRUE(std::filesystem::exists(home + "/TAGDATA.DAT"));
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    const TProgramRun run = Cli({"tags", "list", "--json"});
    ASSERT_EQ(run.Code, 0) << run.Err;
    EXPECT_FALSE(std::filesystem::exists(home + "/TAGDATA.DAT"));
    const std::string out = testsupport::RunPython(R"(
import json, sys
tags = json.loads(sys.stdin.read() if False else sys.argv[1])
cur = [t['name'] for t in tags if t['current']]
dist = [t['company'] for t in tags if t['distributor']]
print(len(tags), cur, dist, tags[-1]['recid'])
)",
                                                   {run.Out});
    EXPECT_EQ(out,
              "2 ['Larkspur Consulting'] ['Nordlicht Beratung & Vertrieb GmbH'] "
              "0000000100000002\n");
  }
}

TEST_F(TTagsCli, ExportImportAndRefusals) {
  ASSERT_EQ(Cli({"tags", "list"}).Code, 0);
  const std::string file = dir.File("OUT.TAG");
  TProgramRun run = Cli({"tags", "export", file, "4445D0A100000001"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(std::filesystem::file_size(file), 1024u);

  // The same tag again and a user record: the tag merges, the user is refused.
  const std::string tag = dir.Read("OUT.TAG");
  std::string user = tag;
  user[12] = static_cast<char>(kKindUser);
  user[4] = 0x55;
  dir.Write("MIXED.TAG", tag + user);
  run = Cli({"tags", "import", dir.File("MIXED.TAG")});
  EXPECT_EQ(run.Code, 1);
  EXPECT_EQ(run.Out, "1 tags taken in, 1 records refused\n");
  EXPECT_NE(run.Err.find("record 2: not a tag (kind 2)"), std::string::npos) << run.Err;
  run = Cli({"tags", "list"});
  EXPECT_EQ(run.Out.find("00000055"), std::string::npos) << run.Out;

  struct TCase {
    std::vector<std::string> Args;
    int Code;
  } cases[] = {
      {{"tags", "export", dir.File("X.TAG"), "12345"}, 2},
      {{"tags", "export", dir.File("X.TAG"), "00000000000000AA"}, 1},
      {{"tags", "export", dir.File("X.TAG"), "0000000100000002"}, 1},
      {{"tags", "import", dir.Write("ODD.TAG", "abc")}, 2},
      {{"tags", "import", dir.File("MISSING.TAG")}, 2},
      {{"tags", "import", dir.Path()}, 2},
      {{"tags", "export", dir.Path(), "4445D0A100000001"}, 2},
      {{"tags", "disk", dir.Path(), dir.File("D")}, 2},
      {{"tags", "disk", dir.Write("bad.txt", "[Tag]\nID=00000009000000001\n"), dir.File("D")}, 2},
      {{"tags", "disk",
        dir.Write("long.txt", "[Tag]\nID=0000000900000001\nName=" + std::string(21, 'x') + "\n"),
        dir.File("D")},
       2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Args[1] + " " + c.Args.back());
    EXPECT_EQ(Cli(c.Args).Code, c.Code);
  }
  EXPECT_FALSE(dir.Exists("X.TAG"));
  EXPECT_FALSE(dir.Exists("D"));
}

// The tag disk goes only after the current tag it brings is saved for good: an
// options file that cannot be written keeps the disk, and the verb fails.
TEST_F(TTagsCli, UnsavableCurrentTagKeepsTheTagDisk) {
  const std::string disk = dir.Read("home/TAGDATA.DAT");
  std::filesystem::create_directory(home + "/OPTIONS.INI");
  const TProgramRun run = Cli({"tags", "list"});
  EXPECT_NE(run.Code, 0);
  EXPECT_NE(run.Err.find("vantora-cli: Configuration file " + home + "/OPTIONS.INI was not saved"),
            std::string::npos)
      << run.Err;
  EXPECT_EQ(run.Err.find("Not saved"), std::string::npos) << run.Err;
  ASSERT_TRUE(dir.Exists("home/TAGDATA.DAT"));
  EXPECT_EQ(dir.Read("home/TAGDATA.DAT"), disk);
  // once the options can be written, the disk is taken in and the tag is current
  std::filesystem::remove(home + "/OPTIONS.INI");
  ASSERT_EQ(Cli({"tags", "list"}).Code, 0);
  EXPECT_FALSE(dir.Exists("home/TAGDATA.DAT"));
  EXPECT_NE(Cli({"tags", "list"}).Out.find("Larkspur Consulting*"), std::string::npos);
}

// Two programs started together on a fresh installation: one takes in the tag
// disk and makes its tag current, the other seeds and saves the options at its
// end. Neither save may drop what the other saved, so the current tag is in
// the options file after every round.
TEST_F(TTagsCli, ConcurrentStartNeverLosesTheCurrentTag) {
  const std::string fresh = dir.File("fresh");
  std::filesystem::copy(home, fresh, std::filesystem::copy_options::recursive);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    std::filesystem::remove_all(home);
    std::filesystem::copy(fresh, home, std::filesystem::copy_options::recursive);
    std::vector<std::string> first{"/usr/bin/env", "VANTORA_HOME=" + home, VTA_CLI_PATH, "tags",
                                   "list"};
    std::vector<std::string> second{VTA_CLI_PATH, "info"};
    if (round % 2 == 1) {
      first = {"/usr/bin/env", "VANTORA_HOME=" + home, VTA_CLI_PATH, "info"};
      second = {VTA_CLI_PATH, "tags", "list"};
    }
    testsupport::TChildProcess started(first);
    const TProgramRun other = RunProgram(second, {{"VANTORA_HOME", home}});
    EXPECT_EQ(other.Code, 0) << other.Err;
    EXPECT_EQ(started.Wait(), 0);
    const std::string options = dir.Read("home/OPTIONS.INI");
    EXPECT_NE(options.find("TagSN=1145426081"), std::string::npos) << options;
    EXPECT_NE(options.find("TagRN=1"), std::string::npos) << options;
    EXPECT_FALSE(dir.Exists("home/TAGDATA.DAT"));
  }
}

// An empty or foreign TAGDATA.DAT no longer blocks the tag verbs: it is set
// aside, and the verb says where it went.
TEST_F(TTagsCli, DamagedTagDiskIsSetAsideWithAMessage) {
  dir.Write("home/TAGDATA.DAT", "");
  const TProgramRun run = Cli({"tags", "list"});
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_NE(run.Err.find("it was set aside as " + home + "/TAGDATA.DAT.damaged-"),
            std::string::npos)
      << run.Err;
  EXPECT_FALSE(dir.Exists("home/TAGDATA.DAT"));
}

// On a full disk "tags import" stops at the first write error with one line
// that says so, and the listing shows stored control characters escaped.
TEST_F(TTagsCli, ImportOnAFullDiskStopsAndListingsEscapeControls) {
  ASSERT_EQ(Cli({"tags", "list"}).Code, 0);
  ASSERT_EQ(Cli({"tags", "export", dir.File("one.tag"), "4445D0A100000001"}).Code, 0);
  testsupport::RunPython(R"(
import struct, sys
b = open(sys.argv[1], 'rb').read()
out = bytearray()
for i in range(1, 501):
    t = bytearray(b)
    struct.pack_into('<II', t, 4, 0x51000000 + i, 1)
    t[13:53] = ('Tag%04d' % i).encode('utf-16-le').ljust(40, b'\0')
    out += t
open(sys.argv[2], 'wb').write(out)
t = bytearray(b)
struct.pack_into('<II', t, 4, 0x52000000, 1)
t[13:53] = 'A\x1b[31mB\nC'.encode('utf-16-le').ljust(40, b'\0')
open(sys.argv[3], 'wb').write(t)
)",
                         {dir.File("one.tag"), dir.File("many.tag"), dir.File("odd.tag")});
  const TProgramRun full = RunProgram({"/bin/sh", "-c", "ulimit -f 200; exec \"$0\" \"$@\"",
                                       VTA_CLI_PATH, "tags", "import", dir.File("many.tag")},
                                      {{"VANTORA_HOME", home}});
  EXPECT_EQ(full.Code, 1);
  EXPECT_NE(full.Out.find(" not tried"), std::string::npos) << full.Out;
  EXPECT_NE(full.Err.find("stopped at the write error above"), std::string::npos) << full.Err;
  std::size_t lines = 0;
  for (char c : full.Err) lines += c == '\n';
  EXPECT_LE(lines, 3u) << full.Err;
  ASSERT_EQ(Cli({"tags", "import", dir.File("odd.tag")}).Code, 0);
  const TProgramRun list = Cli({"tags", "list"});
  EXPECT_NE(list.Out.find("5200000000000001  A\\e[31mB\\nC\n"), std::string::npos) << list.Out;
}

// An options file that is a link to a shared one stays a link, and the tag the
// disk brings reaches the shared file.
TEST_F(TTagsCli, LinkedOptionsFileStaysALinkAndGetsTheTag) {
  const std::string shared = dir.Write("shared.ini", "[GLOBAL]\r\nListDateFormat=dd.mm.yyyy\r\n");
  std::filesystem::create_symlink(shared, home + "/OPTIONS.INI");
  ASSERT_EQ(Cli({"tags", "list"}).Code, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(home + "/OPTIONS.INI"));
  const std::string options = dir.Read("shared.ini");
  EXPECT_NE(options.find("TagSN=1145426081"), std::string::npos) << options;
  EXPECT_NE(options.find("ListDateFormat=dd.mm.yyyy"), std::string::npos) << options;
}

}  // namespace
