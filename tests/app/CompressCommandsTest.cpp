// vantora-cli pack, unpack and archive run as real processes; archive list's
// JSON is read by Python's json module.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/Python.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

struct TCliRun {
  int Code = -1;
  std::string Err;
  std::string Out;
};

TCliRun RunCli(const std::vector<std::string>& args, const std::string& cwd = ".") {
  std::vector<std::string> argv{VTA_CLI_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  const testsupport::TProgramRun run = testsupport::RunProgram(argv, {}, {}, cwd);
  return {run.Code, run.Err, run.Out};
}

std::string SampleText() {
  std::string s;
  for (int i = 0; i < 3000; ++i) {
    s += "Line " + std::to_string(i % 97) + std::string(static_cast<std::size_t>(i % 13 + 3), ' ') +
         "of the sample text.\n";
  }
  return s;
}

TEST(CompressCli, PackUnpackEveryMethodAndKey) {
  testsupport::TTempDir dir;
  const std::string text = SampleText();
  dir.Write("in.txt", text);
  const struct {
    std::vector<std::string> Options;
    std::string MethodId;
  } cases[] = {
      {{}, "LH5"},
      {{"--method", "0"}, "NON"},
      {{"--method", "1", "--key", "42"}, "RLE"},
      {{"--method", "2", "--key", "0x80000001"}, "LZH"},
      {{"--key", "report"}, "LH5"},
      {{"--method", "4", "--key", "-1"}, "LH5"},  // last: the check below reads its stream
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.MethodId);
    std::vector<std::string> pack{"pack"};
    pack.insert(pack.end(), c.Options.begin(), c.Options.end());
    pack.push_back(dir.File("in.txt"));
    pack.push_back(dir.File("p.spk"));
    ASSERT_EQ(RunCli(pack).Code, 0);
    EXPECT_EQ(dir.Read("p.spk").substr(5, 3), c.MethodId);
    std::vector<std::string> unpack{"unpack"};
    for (std::size_t i = 0; i + 1 < c.Options.size(); i += 2) {
      if (c.Options[i] == "--key") unpack.insert(unpack.end(), {"--key", c.Options[i + 1]});
    }
    unpack.push_back(dir.File("p.spk"));
    unpack.push_back(dir.File("out.txt"));
    const TCliRun r = RunCli(unpack);
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_TRUE(dir.Read("out.txt") == text);
  }
  // "-1" and "0xFFFFFFFF" are the same key.
  ASSERT_EQ(RunCli({"unpack", "--key", "0xFFFFFFFF", dir.File("p.spk"), dir.File("o2")}).Code, 0);
}

TEST(CompressCli, EmptyInputIsABareHeader) {
  testsupport::TTempDir dir;
  dir.Write("empty", "");
  ASSERT_EQ(RunCli({"pack", dir.File("empty"), dir.File("e.spk")}).Code, 0);
  EXPECT_EQ(dir.Read("e.spk").size(), 21u);
  ASSERT_EQ(RunCli({"unpack", dir.File("e.spk"), dir.File("e.out")}).Code, 0);
  EXPECT_TRUE(dir.Exists("e.out"));
  EXPECT_EQ(dir.Read("e.out"), "");
}

TEST(CompressCli, FailuresSayWhyAndWriteNothing) {
  testsupport::TTempDir dir;
  dir.Write("in.txt", SampleText());
  ASSERT_EQ(RunCli({"pack", "--key", "7", dir.File("in.txt"), dir.File("k.spk")}).Code, 0);
  const std::string packed = dir.Read("k.spk");
  dir.Write("cut.spk", packed.substr(0, packed.size() / 2));
  ASSERT_EQ(RunCli({"pack", dir.File("in.txt"), dir.File("u.spk")}).Code, 0);
  const std::string plain = dir.Read("u.spk");
  dir.Write("cutplain.spk", plain.substr(0, plain.size() - 3));
  dir.Write("junk.spk", "this is no compressed stream");
  const struct {
    const char* Name;
    std::vector<std::string> Args;
    int Code;
    const char* Message;
  } cases[] = {
      {"no_key",
       {"unpack", dir.File("k.spk"), dir.File("out")},
       1,
       "File locked -- valid key required"},
      {"wrong_key",
       {"unpack", "--key", "8", dir.File("k.spk"), dir.File("out")},
       1,
       "File locked -- valid key required"},
      {"truncated_locked",
       {"unpack", "--key", "7", dir.File("cut.spk"), dir.File("out")},
       1,
       "File locked -- valid key required"},
      {"truncated",
       {"unpack", dir.File("cutplain.spk"), dir.File("out")},
       1,
       "Compressed data ends early -- data may be truncated"},
      {"not_a_stream",
       {"unpack", dir.File("junk.spk"), dir.File("out")},
       1,
       "Can't recognize compressed file header"},
      {"missing_input", {"unpack", dir.File("none.spk"), dir.File("out")}, 1, "no such file"},
      {"bad_method",
       {"pack", "--method", "3", dir.File("in.txt"), dir.File("out")},
       2,
       "bad method"},
      {"bad_key",
       {"pack", "--key", "4294967296", dir.File("in.txt"), dir.File("out")},
       2,
       "bad key"},
      {"unknown_option",
       {"unpack", "--frob", dir.File("k.spk"), dir.File("out")},
       2,
       "unknown option"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TCliRun r = RunCli(c.Args);
    EXPECT_EQ(r.Code, c.Code);
    EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
    EXPECT_FALSE(dir.Exists("out"));
  }
}

TEST(CompressCli, ArchiveCreateListExtract) {
  testsupport::TTempDir dir;
  dir.Write("data/Users/Ann/OPTIONS.INI", "[Main]\nA=1\n");
  dir.Write("data/VtaBkUp.dat", SampleText());
  // Names relative to the current folder by default, to --base when given.
  ASSERT_EQ(RunCli({"archive", "create", "--method", "2", "../b.arc", "VtaBkUp.dat",
                    "Users/Ann/OPTIONS.INI"},
                   dir.File("data"))
                .Code,
            0);
  ASSERT_EQ(RunCli({"archive", "create", "--key", "0x80000000", "--base", dir.File("data"),
                    dir.File("k.arc"), dir.File("data/Users/Ann/OPTIONS.INI")})
                .Code,
            0);
  const std::string listed = testsupport::RunPython(R"(
import json, subprocess, sys
p = subprocess.run([sys.argv[1], 'archive', 'list', sys.argv[2]], capture_output=True, check=True)
d = json.loads(p.stdout.decode('utf-8'))
print(d['method'], d['size'], d['locked'])
for e in d['entries']:
    print(e['name'], e['size'], e['method'], e['locked'], e['position'])
)",
                                                    {VTA_CLI_PATH, dir.File("b.arc")});
  EXPECT_EQ(listed.substr(0, listed.find('\n')),
            "LZH " + std::to_string(SampleText().size() + 11) + " False");
  EXPECT_NE(listed.find("\nVtaBkUp.dat " + std::to_string(SampleText().size()) + " 2 False 21\n"),
            std::string::npos)
      << listed;
  EXPECT_NE(listed.find("\nUsers\\Ann\\OPTIONS.INI 11 0 False "), std::string::npos) << listed;

  ASSERT_EQ(RunCli({"archive", "extract", dir.File("b.arc"), dir.File("restore")}).Code, 0);
  EXPECT_EQ(dir.Read("restore/Users/Ann/OPTIONS.INI"), "[Main]\nA=1\n");
  EXPECT_TRUE(dir.Read("restore/VtaBkUp.dat") == SampleText());

  dir.Write("restore/VtaBkUp.dat", "local edit");
  TCliRun r = RunCli({"archive", "extract", dir.File("b.arc"), dir.File("restore")});
  EXPECT_EQ(r.Code, 1);
  EXPECT_NE(r.Err.find("already exists"), std::string::npos) << r.Err;
  EXPECT_EQ(dir.Read("restore/VtaBkUp.dat"), "local edit");
  ASSERT_EQ(RunCli({"archive", "extract", "--force", dir.File("b.arc"), dir.File("restore")}).Code,
            0);
  EXPECT_TRUE(dir.Read("restore/VtaBkUp.dat") == SampleText());

  r = RunCli({"archive", "extract", "--key", "1", dir.File("k.arc"), dir.File("k")});
  EXPECT_EQ(r.Code, 1);
  EXPECT_NE(r.Err.find("File locked -- valid key required"), std::string::npos) << r.Err;
  EXPECT_FALSE(dir.Exists("k"));
  ASSERT_EQ(
      RunCli({"archive", "extract", "--key", "2147483648", dir.File("k.arc"), dir.File("k")}).Code,
      0);
  EXPECT_EQ(dir.Read("k/Users/Ann/OPTIONS.INI"), "[Main]\nA=1\n");
}

}  // namespace
