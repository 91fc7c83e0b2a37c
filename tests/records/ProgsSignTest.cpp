// vta-progsign, the build step that signs the demo program files, run as a
// real process: a signed file is accepted by the catalogue, and a source that
// would need a hand-written or inconsistent value is refused untouched.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "records/Progs.h"
#include "support/Python.h"
#include "support/TempDir.h"

namespace {

using testsupport::TTempDir;

// Runs the tool on `path`; returns its exit code.
int Sign(const std::string& path) {
  const std::string out = testsupport::RunPython(R"(
import subprocess, sys
print(subprocess.run([sys.argv[1], sys.argv[2]], capture_output=True).returncode)
)",
                                                 {VTA_PROGSIGN_PATH, path});
  return std::stoi(out);
}

constexpr char kGood[] =
    "P01=73\r\nP02=4\r\nP05=1100\r\nP09=Sales \xC4nderung\r\nP10=Sales\r\nP11=TEK73\r\n"
    "P12=TEK73\r\n";

TEST(ProgsSignTest, SignedFilesLoadAndBadSourcesAreRefusedUntouched) {
  TTempDir dir;
  const std::string good = dir.Write("PRG0073.DAT", kGood);
  ASSERT_EQ(Sign(good), 0);
  std::unique_ptr<TProgInfo> info = TProgInfo::Load(good);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->Number, 73);
  EXPECT_EQ(info->Name, "Sales \xC4nderung");
  // Signing again is refused: the value is never written over by hand or twice.
  const std::string signedText = dir.Read("PRG0073.DAT");
  EXPECT_EQ(Sign(good), 1);
  EXPECT_EQ(dir.Read("PRG0073.DAT"), signedText);

  struct TCase {
    const char* Fault;
    std::string Text;
  };
  const std::string base = kGood;
  auto without = [&](const std::string& line) {
    std::string t = base;
    t.erase(t.find(line), line.size());
    return t;
  };
  const std::vector<TCase> cases = {
      {"a hand-written P00", base + "P00=1\r\n"},
      {"no program number", without("P01=73\r\n")},
      {"a program number beyond 16 bits", "P01=40000\r\n" + without("P01=73\r\n")},
      {"an unknown instrument set", "P02=10\r\n" + without("P02=4\r\n")},
      {"no display name", without("P09=Sales \xC4nderung\r\n")},
      {"option stem and file code differ", without("P12=TEK73\r\n") + "P12=TEK74\r\n"},
  };
  for (const TCase& c : cases) {
    const std::string path = dir.Write("PRGBAD.DAT", c.Text);
    EXPECT_EQ(Sign(path), 1) << c.Fault;
    EXPECT_EQ(dir.Read("PRGBAD.DAT"), c.Text) << c.Fault;
  }
}

}  // namespace
