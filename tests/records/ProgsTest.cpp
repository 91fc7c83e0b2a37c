// The report-program catalogue: the "P00" checksum (checked against a model
// written in Python on binascii's CRC-CCITT table), damaged files, and the
// visible-list filter by language and label.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "config/Startup.h"
#include "records/Progs.h"
#include "records/ScoreBlock.h"
#include "support/Python.h"
#include "support/TempDir.h"

namespace {

using testsupport::TTempDir;

// The checksum of the lines (CR LF ends, no "P00" line), computed in Python.
constexpr char kPythonChecksum[] = R"(
import binascii, sys
table = [binascii.crc_hqx(bytes([i]), 0) for i in range(256)]
data = open(sys.argv[1], 'rb').read().split(b'\r\n')
if data and data[-1] == b'': data.pop()
c = 0xFFFF
for line in data:
    key = line.split(b'=', 1)[0] if b'=' in line else b''
    if key == b'P00': continue
    for b in line:
        lo = c & 0xFF
        e = table[lo ^ b] & 0xFF
        if e >= 0x80: e |= 0xFF00
        c = ((lo << 8) ^ e) & 0xFFFF
print(c)
)";

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Writes a program file and signs it with the checksum computed in Python.
std::string WriteSigned(const TTempDir& dir, const std::string& name,
                        const std::vector<std::string>& lines) {
  const std::string path = dir.Write(name, Lines(lines));
  std::string sum = testsupport::RunPython(kPythonChecksum, {path});
  while (!sum.empty() && (sum.back() == '\n' || sum.back() == '\r')) sum.pop_back();
  std::vector<std::string> signedLines = lines;
  signedLines.push_back("P00=" + sum);
  return dir.Write(name, Lines(signedLines));
}

std::vector<std::string> Program(int number, int set, int code, const std::string& name) {
  return {"P01=" + std::to_string(number), "P02=" + std::to_string(set),
          "P05=" + std::to_string(code),   "P09=" + name,
          "P10=" + name.substr(0, 3),      "P11=X" + std::to_string(number),
          "P12=X" + std::to_string(number)};
}

std::shared_ptr<const TProgInfo> Made(int number, int code) {
  auto info = std::make_shared<TProgInfo>();
  info->Number = static_cast<int16_t>(number);
  info->ListCode = code;
  info->Name = "Program " + std::to_string(number);
  return info;
}

std::vector<int> Visible(const TProgList& list) {
  std::vector<int> numbers;
  for (int i = 0; i < list.Count(); ++i) numbers.push_back(list.Item(i).Number);
  return numbers;
}

TEST(ProgsTest, ChecksumAgreesWithPythonModelAndSignedFilesLoad) {
  TTempDir dir;
  // Lines with characters above 127 (sign extension of the table's low byte),
  // a line without '=' and an empty value: every one counts.
  const std::vector<std::string> lines = {
      "P01=243", "P02=2",   "P05=300", "P09=Werte \xE4\xF6\xFC\xDF", "a line without equals",
      "P10=",    "P12=RHO1"};
  const std::string path = WriteSigned(dir, "System/PRG0243.DAT", lines);
  std::unique_ptr<TProgInfo> info = TProgInfo::Load(path);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->Number, 243);
  EXPECT_EQ(info->InstrumentSet, 2);
  EXPECT_EQ(info->Family(), 3);
  EXPECT_EQ(info->Name, "Werte \xE4\xF6\xFC\xDF");
  EXPECT_EQ(info->FileCode, "RHO1");
  EXPECT_TRUE(info->ClassifyOption1);  // "P14" defaults to true
  EXPECT_FALSE(info->Wheel);
}

TEST(ProgsTest, DamagedOrHostileFilesAreLeftOut) {
  TTempDir dir;
  const std::string good = WriteSigned(dir, "System/PRG0001.DAT", Program(1, 1, 100, "Style"));
  std::string text = dir.Read("System/PRG0001.DAT");
  struct TCase {
    const char* Fault;
    std::string Contents;
  };
  std::string edited = text;
  edited.replace(edited.find("Style"), 5, "Stylf");
  const std::vector<TCase> cases = {
      {"a changed line fails the checksum", edited},
      {"no P00 line at all", Lines(Program(1, 1, 100, "Style"))},
      {"P00 not a number", Lines(Program(1, 1, 100, "Style")) + "P00=abc\r\n"},
      {"an empty file", ""},
      {"binary rubbish", std::string("\x00\xFF\x18=\r\n\r", 6)},
  };
  for (const TCase& c : cases) {
    const std::string path = dir.Write("System/PRGBAD.DAT", c.Contents);
    EXPECT_EQ(TProgInfo::Load(path), nullptr) << c.Fault;
  }
  // A program number that is not a 16-bit number is refused even when signed.
  const std::string huge = WriteSigned(dir, "System/PRGBIG.DAT", Program(70000, 1, 100, "Big"));
  EXPECT_EQ(TProgInfo::Load(huge), nullptr);
  EXPECT_EQ(TProgInfo::Load(dir.File("System/PRGNONE.DAT")), nullptr);

  // Only the good file is catalogued; the damaged ones are dropped silently.
  const std::unique_ptr<TProgList> list = TProgList::FromFiles(dir.Path(), "System\\PRG*.*", 0, 0);
  ASSERT_EQ(list->Loaded().size(), 1u);
  EXPECT_EQ(list->Loaded()[0]->FileName, good);
  EXPECT_EQ(list->InstrumentSetOf(1), 1);
  EXPECT_EQ(list->InstrumentSetOf(2), 0);
}

// Random damage to a signed file (bytes changed, cut, lines joined or split)
// never crashes the loader (the sanitizers watch every read), and mostly
// fails the checksum. Some edits change nothing that is read (an empty line,
// a control character beside the trimmed P00 value), and the step keeps one
// byte of state, so a few damaged files still pass: the stored format's limit.
TEST(ProgsTest, RandomlyDamagedProgramFilesAreRefusedOrWhole) {
  TTempDir dir;
  WriteSigned(dir, "System/PRG0001.DAT", Program(1, 1, 100, "Style"));
  const std::string good = dir.Read("System/PRG0001.DAT");
  std::mt19937 random(1243);
  int refused = 0;
  for (int round = 0; round < 300; ++round) {
    std::string text = good;
    const int edits = 1 + static_cast<int>(random() % 3);
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const std::size_t at = random() % text.size();
      switch (random() % 3) {
        case 0:
          text[at] = static_cast<char>(random() % 256);
          break;
        case 1:
          text.erase(at, 1 + random() % 8);
          break;
        default:
          text.insert(at, 1, "=\r\n\x18"[random() % 4]);
          break;
      }
    }
    const std::string path = dir.Write("System/PRG0009.DAT", text);
    if (!TProgInfo::Load(path)) ++refused;
  }
  EXPECT_GT(refused, 250);
}

TEST(ProgsTest, FilterFollowsLanguageLabelAndFamilyOrder) {
  struct TCase {
    const char* Fault;
    std::vector<std::pair<int, int>> Programs;  // number, list code, in load order
    int Language;
    int Label;
    std::vector<int> Expected;
  };
  const std::vector<TCase> cases = {
      {"list not kept in family order (sorted by name or load order instead)",
       {{3, 300}, {1, 100}, {2, 200}},
       0,
       0,
       {1, 2, 3}},
      {"generic loaded first is not replaced by the screen language's own",
       {{10, 100}, {14, 104}},
       4,
       0,
       {14}},
      {"specific loaded first lets the generic one in too", {{14, 104}, {10, 100}}, 4, 0, {14}},
      {"another language's program listed", {{14, 104}, {10, 100}}, 0, 0, {10}},
      {"a later generic program of a listed family does not take its place",
       {{10, 100}, {11, 100}},
       0,
       0,
       {11}},
      {"a second program of a listed family is listed", {{10, 104}, {11, 100}}, 4, 0, {10}},
      {"label digits ignored under a non-zero label",
       {{1, 10100}, {2, 20200}, {3, 300}},
       0,
       1,
       {1}},
      {"label 0 does not list every label", {{1, 10100}, {2, 20200}}, 0, 0, {1, 2}},
      {"a language program not inserted before a higher family",
       {{5, 500}, {4, 404}},
       4,
       0,
       {4, 5}},
  };
  for (const TCase& c : cases) {
    std::vector<TProgList::TProgPtr> programs;
    for (const auto& [number, code] : c.Programs) programs.push_back(Made(number, code));
    const std::unique_ptr<TProgList> list =
        TProgList::FromPrograms(std::move(programs), c.Language, c.Label);
    EXPECT_EQ(Visible(*list), c.Expected) << c.Fault;
  }
}

TEST(ProgsTest, RestrictionsPermissionsAndCopiesOutliveTheOriginal) {
  std::vector<TProgList::TProgPtr> programs = {Made(1, 100), Made(3, 300), Made(73, 700),
                                               Made(243, 200)};
  std::unique_ptr<TProgList> list = TProgList::FromPrograms(programs, 0, 0);
  EXPECT_EQ(Visible(*list), (std::vector<int>{1, 243, 3, 73}));
  EXPECT_EQ(list->IndexOf(3), 2);
  EXPECT_EQ(list->IndexOf(99), -1);

  list->Restrict({1, 3, 73});
  EXPECT_EQ(Visible(*list), (std::vector<int>{1, 3, 73}));
  const std::pair<int, int> permissions[] = {{1, 5}, {3, 0}, {243, 2}};
  list->ApplyPermissions(permissions);
  EXPECT_EQ(Visible(*list), (std::vector<int>{1}));  // 3 has count 0, 73 no entry
  list->Filter(0, 0);                                // the restriction holds
  EXPECT_EQ(Visible(*list), (std::vector<int>{1}));
  EXPECT_NE(list->Find(73), nullptr);  // still loaded

  // A copy shares the descriptions; freeing the original leaves it whole.
  std::unique_ptr<TProgList> copy = list->Copy();
  programs.clear();
  list.reset();
  ASSERT_EQ(copy->Count(), 1);
  EXPECT_EQ(copy->Name(0), "Program 1");
  EXPECT_EQ(copy->InstrumentSetOf(73), 0);
}

// Start-up registers the catalogue as "PROGLIST", filtered by the options'
// screen language and program label, and hands its programs to option seeding.
TEST(ProgsTest, StartupRegistersTheFilteredCatalogueAndSeedsItsPages) {
  TTempDir dir;
  WriteSigned(dir, "System/PRG0001.DAT", Program(1, 1, 20100, "Labelled two"));
  WriteSigned(dir, "System/PRG0002.DAT", Program(2, 1, 30200, "Labelled three"));
  WriteSigned(dir, "System/prg0003.dat", Program(3, 2, 20304, "German"));
  dir.Write("System/PGNX1.US", "TITLE=\"Title Page\",100\r\nGRAPH=\"Graphs\",200\r\n");
  dir.Write("OPTIONS.INI", "[GLOBAL]\r\nProgramLabel=2\r\n[LANG]\r\nScreen=4\r\n");
  TConfigSource source;
  source.ExePath = "/opt/vantora/bin/vantora";
  source.Argv = {source.ExePath};
  source.VantoraHome = dir.Path();
  TStartupHooks hooks;
  hooks.LoadPrograms = &LoadProgramList;
  hooks.SeedPrograms = &SeedProgramsOf;
  TSettings settings(source, hooks);
  const TProgList* list = RegisteredProgramList(settings);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Loaded().size(), 3u);
  EXPECT_EQ(Visible(*list), (std::vector<int>{1, 3}));
  const std::vector<TSeedProgram> seed = SeedProgramsOf(settings);
  ASSERT_EQ(seed.size(), 3u);
  EXPECT_EQ(seed[0].FileCode, "X1");
  settings.SeedOptions();
  EXPECT_EQ(settings.Options().ReadString("X1PGO", "GRAPH", ""), "200");
}

TEST(ProgsTest, InstrumentSetTable) {
  EXPECT_EQ(InstrumentSetInfo(5)->Questionnaires,
            (std::vector<std::string_view>{"ORB", "HAB", "HAB"}));
  EXPECT_EQ(InstrumentSetInfo(9)->EntryPath, 12);
  EXPECT_EQ(InstrumentSetInfo(10), nullptr);
  for (int set : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 14}) EXPECT_TRUE(IsEnterableSet(set)) << set;
  for (int set : {0, 10, 12, 13, 15, 16}) EXPECT_FALSE(IsEnterableSet(set)) << set;
  // The record block asks the same questionnaires in the same order.
  for (const TInstrumentSetInfo& info : InstrumentSets()) {
    const TInstrumentBlock block(info.Set);
    if (!block.HasLayout()) continue;
    const std::vector<std::string> codes(info.Questionnaires.begin(), info.Questionnaires.end());
    EXPECT_EQ(block.Questionnaires(), codes) << "set " << info.Set;
  }
}

}  // namespace
