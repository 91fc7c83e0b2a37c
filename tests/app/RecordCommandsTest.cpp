// vantora-cli run as a real process; its JSON is read by Python's json module.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "records/CrcU.h"
#include "records/DerivedFeatures.h"
#include "records/DerivedHAB.h"
#include "records/DerivedStyle.h"
#include "records/DerivedValues.h"
#include "records/DerivedWheel.h"
#include "records/DiscValues.h"
#include "records/Progs.h"
#include "records/ScoreBlock.h"
#include "records/VtaRec.h"
#include "support/Python.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

// Result of one CLI run. Code stays -1 unless the run fills it. ErrLines holds standard error
// split into lines. Out holds standard output unsplit, so tests can compare it byte for byte or
// search it.
struct TCliRun {
  int Code = -1;
  std::vector<std::string> ErrLines;
  std::string Out;
};

// Runs the built vantora-cli as a separate process with VTA_CLI_PATH as argv[0] followed by
// `args`, then splits its standard error into lines. An empty standard error gives an empty
// ErrLines, which the tests use to check that nothing was reported.
TCliRun RunCli(const std::vector<std::string>& args) {
  std::vector<std::string> argv{VTA_CLI_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  const testsupport::TProgramRun program = testsupport::RunProgram(argv);
  TCliRun run{program.Code, {}, program.Out};
  std::istringstream err(program.Err);
  // getline drops each newline and still yields a final line that has none, so "a\nb" and "a\nb\n"
  // both give two lines.
  for (std::string line; std::getline(err, line);) run.ErrLines.push_back(line);
  return run;
}

// Selected fields of `record show FILE` as Python's json reads them (strings
// through ascii(), so the comparison is plain ASCII).
std::string ShowFields(const std::string& path, const std::vector<std::string>& keys) {
  // The Python script reads sys.argv[1] as the CLI, sys.argv[2] as the record and sys.argv[3:] as
  // the keys. check=True makes the script fail instead of parsing the output of a failed run.
  std::vector<std::string> args{VTA_CLI_PATH, path};
  args.insert(args.end(), keys.begin(), keys.end());
  return testsupport::RunPython(R"(
import json, subprocess, sys
p = subprocess.run([sys.argv[1], 'record', 'show', sys.argv[2]], capture_output=True, check=True)
d = json.loads(p.stdout.decode('utf-8'))  # exactly one document, strict UTF-8
for key in sys.argv[3:]:
    print(key, ascii(d[key]))
)",
                                args);
}

// Builds a respondent image whose header fields carry awkward values for the JSON writer: cp1252
// bytes, a quote, a backslash, a control byte, a negative company number and a negative seed.
// Every byte from RecOffset::kBlock to the end holds its own index modulo 256. The image is sealed
// last, so its stored CRC matches its contents.
TRecImage SampleRespondent() {
  TRecImage image;
  image.SetKind(kKindRespondent);
  image.SetRecID({0xABCDEF01u, 2});
  image.SetProgNo(174);
  image.SetFirstName("Ren\xE9");  // cp1252 é
  // A quote, a backslash and byte 0x01 must come out escaped. The test expects ascii() to read
  // them back as `O"Brien\\\x01`.
  image.SetLastName("O\"Brien\\\x01");
  image.SetCompany("M\xFCller & S\xF6hne");
  image.SetPosition("Lead");
  image.SetSex(1);
  image.SetCompanyNo(-2);
  image.SetDeptNo(300);
  image.SetSearchCodes("AB");
  // Seed i is i + 1 except at index 3, giving the expected list [1, 2, 3, -7, 5, …, 30].
  for (int i = 0; i < kSeedCount; ++i) image.SetSeed(i, static_cast<int16_t>(i == 3 ? -7 : i + 1));
  // Day 738594 with second 21600 is expected to show as 2023-03-15T06:00:00, since 21600 s is 6
  // hours into the day.
  image.SetDateTime({738594, 21600});
  image.SetLastEdited({10, 5});
  image.SetStatus(18);
  image.SetCreator({0x11, 0x22});
  image.SetTagID({0x33, 0x44});
  image.SetBlockType(1);
  // The cast keeps the low 8 bits, so byte 300 holds 44. The show test compares this span to i %
  // 256 for i in 339..1023.
  for (std::size_t i = RecOffset::kBlock; i < kRecImageSize; ++i) {
    image.SetU8(i, static_cast<uint8_t>(i));
  }
  // Sealing must come after every setter. A later change to a covered byte leaves the stored CRC
  // stale.
  CrcU::SealRecord(image);
  return image;
}

}  // namespace

// Every header field goes through the real CLI and Python's strict UTF-8 json decoder. The cp1252
// byte 0xE9 must arrive as U+00E9, printed by ascii() as \xe9, and sex 1 must show as 'M'.
TEST(RecordShow, PrintsEveryFieldAsOneJsonObjectInUtf8) {
  testsupport::TTempDir dir;
  const TRecImage image = SampleRespondent();
  const std::string path = dir.Write("r.rec", image.ToBytes());
  // The image was just sealed, so the stored and computed CRC must both equal image.CRC(), and
  // valid is True.
  const std::string crc = std::to_string(image.CRC());
  EXPECT_EQ(
      ShowFields(path, {"kind",         "recid",    "prog_no", "first_name",  "last_name",
                        "company",      "position", "sex",     "company_no",  "dept_no",
                        "search_codes", "seeds",    "created", "last_edited", "status",
                        "block_type",   "creator",  "tag_id",  "crc_stored",  "crc_computed",
                        "valid"}),
      "kind 1\n"
      "recid 'ABCDEF0100000002'\n"
      "prog_no 174\n"
      "first_name 'Ren\\xe9'\n"
      "last_name 'O\"Brien\\\\\\x01'\n"
      "company 'M\\xfcller & S\\xf6hne'\n"
      "position 'Lead'\n"
      "sex 'M'\n"
      "company_no -2\n"
      "dept_no 300\n"
      "search_codes 'AB'\n"
      "seeds [1, 2, 3, -7, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, "
      "24, 25, 26, 27, 28, 29, 30]\n"
      "created {'day': 738594, 'second': 21600, 'iso': '2023-03-15T06:00:00'}\n"
      "last_edited {'day': 10, 'second': 5, 'iso': '0001-01-10T00:00:05'}\n"
      "status 18\n"
      "block_type 1\n"
      "creator '0000001100000022'\n"
      "tag_id '0000003300000044'\n"
      "crc_stored " +
          crc + "\ncrc_computed " + crc + "\nvalid True\n");

  // json.loads keeps the object's key order. Joining the keys therefore checks the order in which
  // the CLI writes them, not only which keys it writes.
  const std::string block = testsupport::RunPython(
      R"(
import json, subprocess, sys
d = json.loads(subprocess.run([sys.argv[1], 'record', 'show', sys.argv[2]],
                              capture_output=True, check=True).stdout)
print(','.join(d))
print(len(d['block']), d['block'] == [i % 256 for i in range(339, 1024)])
)",
      {VTA_CLI_PATH, path});
  EXPECT_EQ(
      block,
      "kind,recid,prog_no,first_name,last_name,company,position,sex,company_no,dept_no,"
      "search_codes,seeds,created,last_edited,status,block_type,creator,tag_id,crc_stored,"
      "crc_computed,valid,block,instrument_set,environment_form_kind,compared,scores,derived\n"
      "685 True\n")
      << "exactly these fields, in this order; block = bytes 339..1023";
}

// The iso text is empty whenever the stamp is not a real date and time: day 0 or below, second
// outside 0..86399, or day past 3652059. Day 1 is 0001-01-01 and day 3652059 second 86399 is the
// last valid moment.
TEST(RecordShow, IsoIsEmptyForAStampThatIsNoDateAndTime) {
  struct {
    TStamp Stamp;
    const char* Iso;
  } const cases[] = {
      {{0, 0}, "''"},
      {{-5, 0}, "''"},
      {{738594, 86400}, "''"},
      {{738594, -1}, "''"},
      {{3652060, 0}, "''"},
      {{3652059, 86399}, "'9999-12-31T23:59:59'"},
      {{1, 0}, "'0001-01-01T00:00:00'"},
  };
  testsupport::TTempDir dir;
  for (const auto& c : cases) {
    // Each case starts from a fresh image and rewrites the same r.rec, so no earlier case leaves
    // anything behind.
    TRecImage image = SampleRespondent();
    image.SetLastEdited(c.Stamp);
    const std::string path = dir.Write("r.rec", image.ToBytes());
    EXPECT_EQ(ShowFields(path, {"last_edited"}),
              "last_edited {'day': " + std::to_string(c.Stamp.Day) +
                  ", 'second': " + std::to_string(c.Stamp.Second) + ", 'iso': " + c.Iso + "}\n");
  }
}

TEST(RecordSeal, SealedImageShowsValidUntilACoveredByteChanges) {
  testsupport::TTempDir dir;
  TRecImage image = SampleRespondent();
  // Zeroing the stored CRC makes the file fail validation before `record seal` is run.
  image.SetCRC(0);
  const std::string path = dir.Write("r.rec", image.ToBytes());
  EXPECT_EQ(ShowFields(path, {"valid"}), "valid False\n");

  // `record seal` rewrites the file in place. It must exit 0 and print nothing on standard error.
  const TCliRun seal = RunCli({"record", "seal", path});
  EXPECT_EQ(seal.Code, 0);
  EXPECT_TRUE(seal.ErrLines.empty());
  EXPECT_EQ(ShowFields(path, {"valid"}), "valid True\n");

  std::string bytes = dir.Read("r.rec");
  // XOR with 0xFF flips every bit, so the byte surely changes. Byte 461 lies outside what the CRC
  // covers, so valid stays True.
  bytes[461] = static_cast<char>(bytes[461] ^ 0xFF);  // not covered
  dir.Write("r.rec", bytes);
  EXPECT_EQ(ShowFields(path, {"valid"}), "valid True\n");
  // Coverage depends on the block type. With block type 1, byte 350 is covered, so the same kind
  // of change must make the record invalid.
  bytes[350] = static_cast<char>(bytes[350] ^ 0xFF);  // block type 1 covers it
  dir.Write("r.rec", bytes);
  EXPECT_EQ(ShowFields(path, {"valid"}), "valid False\n");
}

// Wrong input: one line on standard error, exit code 2, nothing printed and
// nothing written (no file created, none changed, no temporary left behind).
TEST(RecordCommands, UnusableFilesGiveOneErrorLineAndExitTwo) {
  // The same sealed image with its kind changed to a user group. `record seal` must refuse it.
  TRecImage other = SampleRespondent();
  other.SetKind(kKindUserGroup);
  // Exists false means the path is never written. Bytes is the file content. ShowToo false limits
  // the case to `seal`.
  struct {
    const char* Name;
    bool Exists;
    std::string Bytes;
    bool ShowToo;
  } const cases[] = {
      {"Missing", false, "", true},
      {"Empty", true, "", true},
      {"OneByteShort", true, std::string(1023, '\1'), true},
      {"OneByteLong", true, std::string(1025, '\1'), true},
      {"SealOfANonRespondent", true, other.ToBytes(), false},
  };
  // Each case and verb runs in a fresh temporary directory, so a file left by one run cannot hide
  // a failure in another.
  for (const auto& c : cases) {
    for (const char* verb : {"show", "seal"}) {
      if (!c.ShowToo && std::string(verb) == "show") continue;
      SCOPED_TRACE(std::string(c.Name) + " " + verb);
      testsupport::TTempDir dir;
      // dir.File only forms the path without creating the file, which yields the missing-file
      // case.
      const std::string path = c.Exists ? dir.Write("r.rec", c.Bytes) : dir.File("r.rec");
      const TCliRun run = RunCli({"record", verb, path});
      EXPECT_EQ(run.Code, 2);
      ASSERT_EQ(run.ErrLines.size(), 1u);
      // rfind with position 0 can match only at the start, so this is a starts-with check on the
      // error prefix.
      EXPECT_EQ(run.ErrLines[0].rfind("vantora-cli: ", 0), 0u) << run.ErrLines[0];
      EXPECT_EQ(run.Out, "");
      EXPECT_EQ(dir.Exists("r.rec"), c.Exists);
      if (c.Exists) {
        EXPECT_EQ(dir.Read("r.rec"), c.Bytes);
      }
      // Counting the directory entries shows that no temporary or partial output was left beside
      // the input: exactly one entry if the file existed, otherwise none.
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                              std::filesystem::directory_iterator()),
                c.Exists ? 1 : 0);
    }
  }
  testsupport::TTempDir dir;
  // A directory passed as FILE must be rejected like any other unreadable record.
  const TCliRun run = RunCli({"record", "show", dir.Path()});
  EXPECT_EQ(run.Code, 2) << "a folder is no record";
  EXPECT_EQ(run.ErrLines.size(), 1u);
}

// The usage text must list both record verbs. With --help or -h it goes to standard output and the
// exit code is 0. For every malformed command line it goes only to standard error and the exit
// code is 2.
TEST(CliMain, HelpListsEveryVerbAndBadCommandLinesExitTwo) {
  struct {
    const char* Name;
    std::vector<std::string> Args;
    int Code;
    bool UsageOnStdout;
    bool UsageOnStderr;
  } const cases[] = {
      {"LongHelp", {"--help"}, 0, true, false},
      {"ShortHelp", {"-h"}, 0, true, false},
      {"NoCommand", {}, 2, false, true},
      {"UnknownVerb", {"frobnicate"}, 2, false, true},
      {"UnknownRecordVerb", {"record", "frobnicate", "x"}, 2, false, true},
      {"MissingFile", {"record", "show"}, 2, false, true},
      {"TwoFiles", {"record", "seal", "a", "b"}, 2, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TCliRun run = RunCli(c.Args);
    EXPECT_EQ(run.Code, c.Code);
    std::string err;
    // The lines are joined back with newlines so that a verb string can be searched across the
    // whole of standard error.
    for (const std::string& line : run.ErrLines) err += line + "\n";
    for (const char* verb : {"record show FILE", "record seal FILE"}) {
      EXPECT_EQ(run.Out.find(verb) != std::string::npos, c.UsageOnStdout) << verb;
      EXPECT_EQ(err.find(verb) != std::string::npos, c.UsageOnStderr) << verb;
    }
  }
}

// A group word without its verb ("record") is a known word missing its verb,
// not an unknown command: the message lists the verbs the group takes, and
// the usage shown is the group's own.
TEST(CliMain, AGroupWordAloneNamesItsVerbs) {
  struct {
    const char* Group;
    const char* Verbs;
  } const cases[] = {
      {"record", "new, seal or show"},          {"db", "add, check, delete, get or list"},
      {"tags", "disk, export, import or list"}, {"archive", "create, extract or list"},
      {"security", "secdata or show"},
  };
  // For each group the test checks three runs: the bare group word, the group with an unknown
  // verb, and the group's --help.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Group);
    const TCliRun alone = RunCli({c.Group});
    EXPECT_EQ(alone.Code, 2);
    ASSERT_FALSE(alone.ErrLines.empty());
    // The first error line must name the group and list its verbs exactly, in the order given in
    // `cases`.
    EXPECT_EQ(alone.ErrLines[0],
              std::string("vantora-cli: ") + c.Group + " needs a command: " + c.Verbs);
    std::string err;
    for (const std::string& line : alone.ErrLines) err += line + "\n";
    EXPECT_NE(err.find(std::string("Usage: vantora-cli ") + c.Group + " "), std::string::npos);
    // The usage shown must be the group's own. The top-level "<command>" usage must not appear
    // anywhere on standard error.
    EXPECT_EQ(err.find("Usage: vantora-cli <command>"), std::string::npos) << "only the group";
    EXPECT_EQ(alone.Out, "");

    const TCliRun wrong = RunCli({c.Group, "frobnicate"});
    EXPECT_EQ(wrong.Code, 2);
    ASSERT_FALSE(wrong.ErrLines.empty());
    EXPECT_EQ(wrong.ErrLines[0], std::string("vantora-cli: unknown command '") + c.Group +
                                     " frobnicate' (" + c.Group + " takes " + c.Verbs + ")");

    // Group help is not an error: it exits 0, puts the group usage on standard output and leaves
    // standard error empty.
    const TCliRun help = RunCli({c.Group, "--help"});
    EXPECT_EQ(help.Code, 0);
    EXPECT_NE(help.Out.find(std::string("Usage: vantora-cli ") + c.Group + " "), std::string::npos);
    EXPECT_TRUE(help.ErrLines.empty());
  }
}

// ---------------------------------------------------------------- scores

namespace {

// "instrument_set" and "scores" of `record show FILE`, read by Python's json
// module, with VANTORA_HOME set to `home` ("" leaves it unset): the set on the
// first line, then one line per questionnaire "<key> <members as JSON, sorted>".
std::string ShowScores(const std::string& path, const std::string& home) {
  // An empty `home` reaches Python as an empty sys.argv[3], so VANTORA_HOME is removed and the CLI
  // runs with no installation. Keys are sorted and separators are compact, which is why the
  // expected strings are written in alphabetical key order with no spaces.
  return testsupport::RunPython(R"(
import json, os, subprocess, sys
env = dict(os.environ)
env.pop('VANTORA_HOME', None)
if sys.argv[3]: env['VANTORA_HOME'] = sys.argv[3]
p = subprocess.run([sys.argv[1], 'record', 'show', sys.argv[2]], capture_output=True, env=env,
                   check=True)
d = json.loads(p.stdout.decode('utf-8'))
print(d['instrument_set'])
for key in sorted(d['scores']):
    print(key, json.dumps(d['scores'][key], sort_keys=True, separators=(',', ':')))
)",
                                {VTA_CLI_PATH, path, home});
}

// Prints the ints as a compact JSON array matching separators=(',', ':'). For example {1,2} gives
// "[1,2]" and an empty vector gives "[]".
std::string Json(const std::vector<int>& values) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    out += (i ? "," : "") + std::to_string(values[i]);
  }
  return out + "]";
}

// Widens each element of any integer array to int so that Json can print it.
template <typename T, std::size_t N>
std::vector<int> Ints(const std::array<T, N>& a) {
  std::vector<int> out;
  for (const T& v : a) out.push_back(static_cast<int>(v));
  return out;
}

// Positions off their table are null.
std::string Positions(const std::array<std::optional<int>, 4>& a) {
  // Each empty optional prints as null, so {5, none, 0, 1} gives "[5,null,0,1]".
  std::string out = "[";
  for (std::size_t i = 0; i < a.size(); ++i) {
    out += (i ? "," : "") + (a[i] ? std::to_string(*a[i]) : std::string("null"));
  }
  return out + "]";
}

// The ORB line as the library computes it from these counts.
std::string ORBLine(const TORBScores& s) {
  // Only the graphs, positions and segments come from Disc::Compute. "least" and "most" are copied
  // from the counts. The members are emitted in the sorted key order ShowScores prints.
  const Disc::TDiscValues v = Disc::Compute(s);
  return "ORB {\"graph1\":" + Json(Ints(v.Graph1)) + ",\"graph2\":" + Json(Ints(v.Graph2)) +
         ",\"graph3\":" + Json(Ints(v.Graph3)) + ",\"least\":" + Json(Ints(s.Least)) +
         ",\"most\":" + Json(Ints(s.Most)) + ",\"position1\":" + Positions(v.Position1) +
         ",\"position2\":" + Positions(v.Position2) + ",\"position3\":" + Positions(v.Position3) +
         ",\"segment1\":" + Json(Ints(v.Segment1)) + ",\"segment2\":" + Json(Ints(v.Segment2)) +
         "}\n";
}

// Builds a sealed respondent for a program with the given instrument set's block. The responded
// status bit and Write receive the same flag. Sealing happens last so the CRC covers the written
// block.
TRecImage Respondent(int16_t progNo, int set, const TInstrumentBlock& block, bool responded) {
  TRecImage image;
  image.SetKind(kKindRespondent);
  image.SetProgNo(progNo);
  // A set with no block type yields block type 0, which shows no questionnaires, as the
  // block-type-0 case later expects.
  image.SetBlockType(BlockTypeForInstrumentSet(set).value_or(0));
  image.SetStatusBit(kStatusResponded, responded);
  block.Write(image, responded);
  CrcU::SealRecord(image);
  return image;
}

}  // namespace

// With no installation, instrument_set shows as 0 and the block type alone decides which
// questionnaires appear.
TEST(RecordShowScores, EachBlockTypeShowsItsQuestionnairesWithoutAnInstallation) {
  testsupport::TTempDir dir;
  {
    // Block type 1 without a catalogue: the counts and the values totals.
    TInstrumentBlock block(6);
    // Entries 1..4 are the "Most" counts and entries 5..8 the "Least" counts, in D, I, S, C order.
    // D therefore has Most 20 and Least 0, and their difference is 20.
    const int counts[] = {20, 0, 3, 1, 0, 5, 2, 16};
    for (int n = 1; n <= 8; ++n) block.ORB()->SetDirect(n, counts[n - 1]);
    const int totals[] = {72, 12, 40, 40, 44, 44};
    for (int n = 1; n <= 6; ++n) block.RHO()->SetDirect(n, totals[n - 1]);
    const std::string path = dir.Write("b1.rec", Respondent(69, 6, block, false).ToBytes());
    const std::string shown = ShowScores(path, "");
    EXPECT_EQ(shown,
              "0\n" + ORBLine(block.ORB()->Scores()) + "RHO {\"totals\":[72,12,40,40,44,44]}\n");
    // Published positions: Most D 20, Least D 0 and difference 20 all plot at 100.
    EXPECT_NE(shown.find("\"position1\":[100,"), std::string::npos);
    EXPECT_NE(shown.find("\"position2\":[100,"), std::string::npos);
    EXPECT_NE(shown.find("\"position3\":[100,"), std::string::npos);
  }
  {
    // Damaged counts: no position (null) and segment 0, never a read past a table.
    TInstrumentBlock block(1);
    // Most D 200 and Least C 30 lie outside the plotting tables. The CLI must print null positions
    // and segment 0, and the expected segment2 [2,2,1,0] fixes the remaining result.
    block.ORB()->LoadDirect(TORBScores{{200, 1, 1, 1}, {1, 1, 1, 30}});
    const std::string path = dir.Write("bad.rec", Respondent(1, 1, block, false).ToBytes());
    const std::string shown = ShowScores(path, "");
    EXPECT_NE(shown.find("\"position1\":[null,"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\"segment1\":[0,"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\"segment2\":[2,2,1,0]"), std::string::npos) << shown;
  }
  {
    TInstrumentBlock block(3);
    const int totals[] = {56, 14, 30, 40};
    for (int n = 1; n <= 4; ++n) block.HAB()->SetDirect(n, totals[n - 1]);
    // The HAB subject is set, but only the four totals are expected under "HAB".
    block.HABSubject = kHABSubjectJob;
    const std::string path = dir.Write("hab.rec", Respondent(3, 3, block, false).ToBytes());
    EXPECT_EQ(ShowScores(path, ""), "0\nHAB {\"totals\":[56,14,30,40]}\n");
  }
  {
    // Set 5 shows both HAB environments and ORB. The present environment is never filled, so it
    // shows selected false and zero totals. Uppercase sorting puts HAB_ideal before HAB_present
    // before ORB.
    TInstrumentBlock block(5);
    for (int n = 1; n <= 8; ++n) block.ORB()->SetDirect(n, 3);
    for (int n = 1; n <= 4; ++n) block.HABIdeal()->SetDirect(n, 35);
    block.HABIdealSelected = true;
    const std::string path = dir.Write("b6.rec", Respondent(11, 5, block, false).ToBytes());
    EXPECT_EQ(ShowScores(path, ""),
              "0\nHAB_ideal {\"selected\":true,\"totals\":[35,35,35,35]}\n"
              "HAB_present {\"selected\":false,\"totals\":[0,0,0,0]}\n" +
                  ORBLine(block.ORB()->Scores()));
  }
  {
    // A two-frame key for program 73: frame 1 ranks answers 1,2,3,4 with category 1, and frame 2
    // ranks them 4,3,2,1 with category 2. The same answers therefore score best in frame 1 and
    // worst in frame 2.
    const std::vector<TTEKKey::TFrame> frames{{{1, 2, 3, 4}, 1}, {{4, 3, 2, 1}, 2}};
    const TTEKKey key(73, 2, frames);
    TInstrumentBlock block(4, &key);
    for (int a = 1; a <= 4; ++a) {
      block.TEK()->SetAnswer(1, a, a);  // best answer first
      block.TEK()->SetAnswer(2, a, a);  // worst answer first
    }
    block.Categories = {1, 2, 3, 4};
    const std::string path = dir.Write("tek.rec", Respondent(73, 4, block, true).ToBytes());
    EXPECT_EQ(ShowScores(path, ""),
              "0\nTEK {\"results\":[[100,0,50,0,0,0,0,0],[100,0,50,0,0,0,0,0],"
              "[100,0,50,0,0,0,0,0],[1,0,1,0,0,0,0,0],[0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0],"
              "[0,1,1,0,0,0,0,0]],\"sales_categories\":[1,2,3,4]}\n");
  }
  {
    // Every GAM1 group and RHO item gets answers equal to their position, and the expected text is
    // built from the library's own Scores().
    TInstrumentBlock block(12);
    for (int g = 1; g <= 12; ++g) {
      for (int k = 1; k <= 4; ++k) block.GAM1()->SetAnswer(g, k, k);
    }
    for (int i = 1; i <= 12; ++i) {
      for (int j = 1; j <= 6; ++j) block.RHO()->SetAnswer(i, j, j);
    }
    const std::string path = dir.Write("gam.rec", Respondent(612, 12, block, true).ToBytes());
    const TGAM1Results r = block.GAM1()->Scores();
    // Sorted keys put basic (results 4..7) before combined (8..11) before response (0..3).
    EXPECT_EQ(ShowScores(path, ""), "0\nGAM1 {\"basic\":" + Json({r[4], r[5], r[6], r[7]}) +
                                        ",\"combined\":" + Json({r[8], r[9], r[10], r[11]}) +
                                        ",\"response\":" + Json({r[0], r[1], r[2], r[3]}) +
                                        "}\nRHO {\"totals\":" + Json(Ints(block.RHO()->Scores())) +
                                        "}\n");
  }
  {
    TInstrumentBlock block(14);
    for (int p = 1; p <= 4; ++p) {
      // Each of the 4 parts ranks its 18 items in the reference order. Part 2 is then reversed
      // with 19 - rank, so only part 2 is expected to be inconsistent.
      for (int i = 1; i <= 18; ++i) block.AXIO()->SetAnswer(p, i, AxioKey::ReferenceRank(p, i));
    }
    for (int i = 1; i <= 18; ++i) block.AXIO()->SetAnswer(2, i, 19 - AxioKey::ReferenceRank(2, i));
    const std::string path = dir.Write("axio.rec", Respondent(724, 14, block, true).ToBytes());
    const std::string shown = ShowScores(path, "");
    EXPECT_NE(shown.find("\"consistent\":[true,false,true,true]"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\"profile_scores\":[1000,"), std::string::npos) << shown;
  }
  {
    const std::string path = dir.Write("none.rec", SampleRespondent().ToBytes());
    TRecImage image = SampleRespondent();
    // Block type 0 on an otherwise full image shows no questionnaires: only the instrument_set
    // line "0".
    image.SetBlockType(0);
    dir.Write("none.rec", image.ToBytes());
    EXPECT_EQ(ShowScores(path, ""), "0\n");
  }
}

// With an installation, the catalogue maps a program to its instrument set, and that set picks
// between layouts that share a block type. A program missing from the catalogue falls back to
// instrument_set 0. Its block type then shows ORB with empty counts alongside RHO.
TEST(RecordShowScores, TheInstalledCatalogueDecidesBetweenLayoutsOfOneBlockType) {
  testsupport::TTempDir dir;
  const std::string home = dir.Path() + "/home";
  // The demo installation is copied into the temporary directory so that tests may change it
  // without touching the shared copy.
  std::filesystem::copy(
      VTA_DEMO_HOME, home,
      std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  TInstrumentBlock orb4(8);
  for (int n = 1; n <= 8; ++n) orb4.ORB4()->SetDirect(n, 2);
  TInstrumentBlock values(2);
  for (int n = 1; n <= 6; ++n) values.RHO()->SetDirect(n, 42);
  struct {
    const char* Name;
    TRecImage Image;
    std::string Expected;
  } const cases[] = {
      {"ORB4 program", Respondent(723, 8, orb4, false), "8\n" + ORBLine(orb4.ORB4()->Scores())},
      {"values program", Respondent(243, 2, values, false),
       "2\nRHO {\"totals\":[42,42,42,42,42,42]}\n"},
      // A program the catalogue does not know: the block type decides alone.
      {"unknown program", Respondent(9999, 2, values, false),
       "0\n" + ORBLine(TORBScores{}) + "RHO {\"totals\":[42,42,42,42,42,42]}\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = dir.Write("r.rec", c.Image.ToBytes());
    EXPECT_EQ(ShowScores(path, home), c.Expected);
  }
}

// From answers to shown scores through two real processes: `record new` on the
// demo installation writes the image, `record show` reads its scores.
TEST(RecordShowScores, RecordsEnteredByRecordNewShowTheirScores) {
  testsupport::TTempDir dir;
  const std::string home = dir.Path() + "/home";
  std::filesystem::copy(
      VTA_DEMO_HOME, home,
      std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  // Runs `record new` with VANTORA_HOME set to the copied installation and -o naming the output.
  // sys.argv holds the CLI, home and output file first, then the record arguments. The lambda
  // returns the written file's path.
  const auto newRecord = [&](const std::vector<std::string>& args, const std::string& file) {
    std::vector<std::string> argv{VTA_CLI_PATH, home, dir.File(file)};
    argv.insert(argv.end(), args.begin(), args.end());
    testsupport::RunPython(R"(
import os, subprocess, sys
env = dict(os.environ, VANTORA_HOME=sys.argv[2])
subprocess.run([sys.argv[1], 'record', 'new'] + sys.argv[4:] + ['-o', sys.argv[3]], env=env,
               check=True, capture_output=True)
)",
                           argv);
    return dir.File(file);
  };

  // ORB: "Most" word 1 and "Least" word 4 in every group. The expected counts
  // come from the published key strings, counted by Python.
  std::string answers;
  // Builds 24 space-separated groups "1,4", with no space before the first.
  for (int g = 0; g < 24; ++g) answers += g ? " 1,4" : "1,4";
  const std::string orb = newRecord(
      {"--program", "1", "--first", "Ann", "--last", "Lee", "--sex", "F", "--answers", answers},
      "orb.rec");
  // The Python code counts, for each of D, I, S, C, the groups whose Most string starts with that
  // letter and whose Least string ends with it. It prints the two lists separated by a space.
  const std::string expected = testsupport::RunPython(R"(
most = 'SICN ICDN NDSI CSNI NCNS DSNN NSDI DINN ISDC DCNS ISND NDCS DISN CDIS SNCN INND CSND ISND CDIS DCNI SNDC INDS ICDN DSIC'.split()
least = 'SNCD ICDS CDNI NSDI ICDS DSIC CNDI NNSC ISDN DNIS ISCD IDNS NISC CNIN NNCD NSCD NSID NNCD NDIS DNSI ISDC ICDS INDS DSIC'.split()
print([sum(m[0] == f for m in most) for f in 'DISC'], [sum(l[3] == f for l in least) for f in 'DISC'])
)");
  const std::string shownORB = ShowScores(orb, home);
  // `most` runs up to and including the first ']'. `least` starts two characters later, skipping
  // "] ", and keeps a trailing newline that compact removes.
  const std::string most = expected.substr(0, expected.find(']') + 1);
  const std::string least = expected.substr(expected.find(']') + 2);
  // Removes spaces and newlines so that Python's list text "[1, 2]" becomes the compact JSON form
  // "[1,2]".
  auto compact = [](std::string s) {
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    s.erase(std::remove(s.begin(), s.end(), '\n'), s.end());
    return s;
  };
  EXPECT_NE(shownORB.find("\"most\":" + compact(most)), std::string::npos) << shownORB << expected;
  EXPECT_NE(shownORB.find("\"least\":" + compact(least)), std::string::npos)
      << shownORB << expected;
  // Program 1 is in the catalogue, so instrument_set reads 1.
  EXPECT_EQ(shownORB.substr(0, 2), "1\n");

  // TEK: the best answer first and the worst last in every frame of program
  // 73's key: every percentage is 100 and every first choice counts in row 4.
  const auto key = TTEKKey::FromFile(home + "/System/TEKKEY.DAT", 73);
  ASSERT_GT(key->FrameCount(), 0);
  std::string ranks;
  for (int f = 1; f <= key->FrameCount(); ++f) {
    if (f > 1) ranks += " ";
    // Frames are separated by spaces and the four answers within a frame by commas.
    for (int a = 1; a <= 4; ++a) ranks += (a > 1 ? "," : "") + std::to_string(key->KeyValue(f, a));
  }
  const std::string tek = newRecord({"--program", "73", "--first", "Bo", "--last", "Ek", "--sex",
                                     "M", "--categories", "1,2,3,4", "--answers", ranks},
                                    "tek.rec");
  const std::string shownTEK = ShowScores(tek, home);
  const int cats = key->CategoryCount();
  std::string rows = "[";
  // Expected rows: rows 1..3 hold 100 in columns 0..cats. In row 4, column c counts the frames of
  // category c + 1 and column cats counts all frames. Rows 5..7 stay 0. For example, cats 2 with
  // frames in categories 1, 1, 2 gives row 4 [2,1,3,0,0,0,0,0].
  for (int row = 1; row <= 7; ++row) {
    std::vector<int> values(8, 0);
    for (int c = 0; c <= cats; ++c) {
      if (row <= 3) values[static_cast<std::size_t>(c)] = 100;
      if (row == 4) {
        int frames = 0;
        for (int f = 1; f <= key->FrameCount(); ++f)
          frames += c == cats || key->Category(f) == c + 1;
        values[static_cast<std::size_t>(c)] = frames;
      }
    }
    rows += (row > 1 ? "," : "") + Json(values);
  }
  rows += "]";
  EXPECT_EQ(shownTEK, "4\nTEK {\"results\":" + rows + ",\"sales_categories\":[1,2,3,4]}\n");
}

// ---------------------------------------------------------------- derived

namespace {

// "derived" of `record show FILE` as Python's json module reads it, one line
// per member "<key> <value as JSON, sorted>", with VANTORA_HOME as in
// ShowScores.
std::string ShowDerived(const std::string& path, const std::string& home) {
  // Same environment handling as ShowScores, but it prints only the "derived" object. A record
  // with nothing derived gives empty output.
  return testsupport::RunPython(R"(
import json, os, subprocess, sys
env = dict(os.environ)
env.pop('VANTORA_HOME', None)
if sys.argv[3]: env['VANTORA_HOME'] = sys.argv[3]
p = subprocess.run([sys.argv[1], 'record', 'show', sys.argv[2]], capture_output=True, env=env,
                   check=True)
d = json.loads(p.stdout.decode('utf-8'))['derived']
for key in sorted(d):
    print(key, json.dumps(d[key], sort_keys=True, separators=(',', ':')))
)",
                                {VTA_CLI_PATH, path, home});
}

// A real as Python prints it (the values here are multiples of 1/8).
std::string Real(double v) {
  // %g prints 0.125 as "0.125" and 3 as "3". The added ".0" turns whole values into Python's float
  // form, "3.0".
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  std::string out = text;
  if (out.find('.') == std::string::npos) out += ".0";
  return out;
}

template <std::size_t N>
std::string Reals(const std::array<double, N>& values) {
  std::string out = "[";
  for (std::size_t i = 0; i < N; ++i) out += (i ? "," : "") + Real(values[i]);
  return out + "]";
}

std::string StyleLine(const char* key, const Derived::TGraphBlock& b) {
  // An unavailable block prints null. Otherwise the four members are written in sorted key order.
  if (!b.Available) return std::string(key) + " null\n";
  return std::string(key) + " {\"primary\":" + std::to_string(b.Primary) +
         ",\"secondary\":" + std::to_string(b.Secondary) +
         ",\"top_above\":" + std::to_string(b.TopAbove) +
         ",\"top_overall\":" + std::to_string(b.TopOverall) + "}\n";
}

// Yields all four positions or nothing. A single missing position makes the whole graph's derived
// members null.
std::optional<std::array<int, 4>> Whole(const std::array<std::optional<int>, 4>& p) {
  std::array<int, 4> out{};
  for (std::size_t i = 0; i < 4; ++i) {
    if (!p[i]) return std::nullopt;
    out[i] = *p[i];
  }
  return out;
}

std::string FeatureLine(const char* key, const std::array<int, 4>& counts, int graph) {
  // Both feature sets are computed with the third argument false. Whether the member is null is
  // decided by the specific features alone.
  const auto specific = Derived::SpecificFeatures(counts, graph, false);
  const auto general = Derived::GeneralFeatures(counts, graph, false);
  if (!specific) return std::string(key) + " null\n";
  return std::string(key) + " {\"general\":" + Reals(*general) +
         ",\"specific\":" + Reals(*specific) + "}\n";
}

// The ORB members of "derived" as the library computes them from these
// counts with the program's options, in key order.
std::string DerivedORBLines(const TORBScores& s, bool option1, bool option23) {
  const Disc::TDiscValues v = Disc::Compute(s);
  const auto blocks = Derived::ClassifyAll(s, option1, option23);
  const auto p1 = Whole(v.Position1);
  const auto p2 = Whole(v.Position2);
  const auto wheel = [](const char* key, const std::optional<std::array<int, 4>>& p, bool w60) {
    if (!p) return std::string(key) + " null\n";
    if (!w60)
      return std::string(key) + " {\"position\":" + std::to_string(Derived::WheelPosition48(*p)) +
             "}\n";
    const int position = Derived::WheelPosition60(*p);
    return std::string(key) + " {\"position\":" + std::to_string(position) +
           ",\"sector\":" + std::to_string(Derived::Sector(position)) + "}\n";
  };
  return FeatureLine("features1", v.Graph1, 1) + FeatureLine("features2", v.Graph2, 2) +
         "job_indicators " + (p2 ? Reals(Derived::JobIndicators(*p2)) : std::string("null")) +
         "\n" + StyleLine("style1", blocks[0]) + StyleLine("style2", blocks[1]) +
         StyleLine("style3", blocks[2]) + wheel("wheel1", p1, true) + wheel("wheel2", p2, true) +
         wheel("wheel48_1", p1, false) + wheel("wheel48_2", p2, false);
}

// A copy of the demo installation in `dir`, so that the catalogue decides
// the layout (program 1: set 1, 243: set 2, 3: set 3, 11: set 5).
std::string DemoHome(const testsupport::TTempDir& dir) {
  // The copy uses overwrite_existing, so calling this twice in one directory replaces the files
  // rather than failing.
  const std::string home = dir.Path() + "/home";
  std::filesystem::copy(
      VTA_DEMO_HOME, home,
      std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  return home;
}

TRecImage ORBRespondent(int16_t progNo, const TORBScores& counts) {
  // An instrument set 1 block holding the given counts unchanged, for a program chosen by the
  // caller.
  TInstrumentBlock block(1);
  block.ORB()->LoadDirect(counts);
  return Respondent(progNo, 1, block, false);
}

}  // namespace

TEST(RecordShowDerived, BehaviouralStyleIndicesOfEachGraph) {
  testsupport::TTempDir dir;
  const std::string home = DemoHome(dir);
  struct {
    const char* Name;
    TORBScores Counts;
    const char* Published;  // a member the published cases fix, or ""
  } const cases[] = {
      // Graph I with D alone at 50 or above: wheel position 1 (CONDUCTOR).
      {"OnlyDAbove", {{20, 1, 2, 1}, {1, 5, 5, 5}}, "wheel1 {\"position\":1,\"sector\":1}\n"},
      {"Midlines", {{7, 4, 5, 4}, {5, 4, 6, 6}}, ""},
      {"NoPositionWhenAllHigh",
       {{10, 10, 4, 0}, {0, 0, 0, 0}},
       "wheel2 {\"position\":0,\"sector\":0}\n"},
      // Damaged: "Most" D 200 and "Least" C 30 have no plotting position and
      // no segment: nothing of any graph is available.
      {"Damaged", {{200, 1, 1, 1}, {1, 1, 1, 30}}, "features1 null\n"},
  };
  // Each case must match the library's full result. Published is also searched, and an empty
  // Published adds no check because find("") returns 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = dir.Write("r.rec", ORBRespondent(1, c.Counts).ToBytes());
    const std::string shown = ShowDerived(path, home);
    EXPECT_EQ(shown, DerivedORBLines(c.Counts, true, false));
    EXPECT_NE(shown.find(c.Published), std::string::npos) << shown;
  }
  // The damaged counts again, this time checking that every ORB-derived member prints null.
  const std::string path =
      dir.Write("r.rec", ORBRespondent(1, {{200, 1, 1, 1}, {1, 1, 1, 30}}).ToBytes());
  const std::string damaged = ShowDerived(path, home);
  for (const char* key : {"style1", "style2", "style3", "wheel1", "wheel2", "wheel48_1",
                          "wheel48_2", "features1", "features2", "job_indicators"}) {
    EXPECT_NE(damaged.find(std::string(key) + " null\n"), std::string::npos) << key << damaged;
  }
}

// The program's "P14" decides graph I's classification, its "P15" graphs II
// and III: a signed program file with both switched changes the output.
TEST(RecordShowDerived, TheProgramsOptionsDecideTheClassification) {
  testsupport::TTempDir dir;
  const std::string home = DemoHome(dir);
  // Graph I: C below leads, D, I, S above; graph II: D below leads.
  const TORBScores counts{{7, 4, 5, 3}, {15, 1, 1, 1}};
  const std::string path = dir.Write("r.rec", ORBRespondent(1, counts).ToBytes());
  const std::string installed = ShowDerived(path, home);
  EXPECT_EQ(installed, DerivedORBLines(counts, true, false));

  // Path of program 1's file, used by ProgramFileChecksum.
  const std::string prg = home + "/System/PRG0001.DAT";
  std::string text = dir.Read("home/System/PRG0001.DAT");
  // Replaces the first match and requires that one exists. Including "\r\n" keeps "P14=1" from
  // matching a longer value such as "P14=10".
  const auto swap = [&](const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  };
  swap("P14=1\r\n", "P14=0\r\n");
  swap("P15=0\r\n", "P15=1\r\n");
  // Everything from "P00=" on is dropped and the file is written without it. ProgramFileChecksum
  // then reads that body, and the P00 line is appended with the new checksum.
  text.erase(text.find("P00="));
  dir.Write("home/System/PRG0001.DAT", text);
  const std::optional<int> checksum = ProgramFileChecksum(prg);
  ASSERT_TRUE(checksum);
  dir.Write("home/System/PRG0001.DAT", text + "P00=" + std::to_string(*checksum) + "\r\n");
  const std::string switched = ShowDerived(path, home);
  // With both options switched, the output must equal the library's result for option1 false and
  // option23 true, and must differ from the installed output.
  EXPECT_EQ(switched, DerivedORBLines(counts, false, true));
  EXPECT_NE(switched, installed);
  EXPECT_NE(switched.find("style1 {\"primary\":2,\"secondary\":8,"), std::string::npos) << switched;
  EXPECT_NE(installed.find("style1 {\"primary\":8,\"secondary\":2,"), std::string::npos)
      << installed;
}

TEST(RecordShowDerived, ValuesAndWorkEnvironment) {
  testsupport::TTempDir dir;
  const std::string home = DemoHome(dir);
  {
    // Totals 62 for the first value and 38 for the other five. The expected levels, ranks and
    // zones also fix the tie order.
    TInstrumentBlock block(2);
    for (int n = 1; n <= 6; ++n) block.RHO()->SetDirect(n, n == 1 ? 62 : 38);
    const std::string path = dir.Write("rho.rec", Respondent(243, 2, block, false).ToBytes());
    // The. 62 is level 1, zone 1 with remainder -38; the five at 38 tie in
    // the order Uti., Ind., Tra., Aes., Soc.
    EXPECT_EQ(ShowDerived(path, home),
              "values_level [1,3,4,4,3,3]\n"
              "values_rank [1,2,5,6,3,4]\n"
              "values_zone [[1,-38],[5,-1],[2,-6],[4,-4],[4,-3],[3,-4]]\n");
  }
  {
    TInstrumentBlock block(3);
    const int totals[] = {14, 35, 56, 35};
    for (int n = 1; n <= 4; ++n) block.HAB()->SetDirect(n, totals[n - 1]);
    block.HABSubject = kHABSubjectJob;
    const std::string path = dir.Write("hab.rec", Respondent(3, 3, block, false).ToBytes());
    // HAB derives without an installation, since block type 3 decides alone. Totals 14, 35, 56, 35
    // are expected to give dominant 1 and positions [100,50,0,50].
    EXPECT_EQ(ShowDerived(path, ""), "hab {\"dominant\":1,\"position\":[100,50,0,50]}\n");
  }
  {
    // Set 5: the present environment not answered (totals 0) has no positions.
    TInstrumentBlock block(5);
    for (int n = 1; n <= 8; ++n) block.ORB()->SetDirect(n, 3);
    const int ideal[] = {30, 40, 30, 40};
    for (int n = 1; n <= 4; ++n) block.HABIdeal()->SetDirect(n, ideal[n - 1]);
    block.HABIdealSelected = true;
    const std::string path = dir.Write("b6.rec", Respondent(11, 5, block, false).ToBytes());
    // With no installation, block type 5 shows the ideal environment and the ORB wheels. The
    // present environment, with totals 0, is null.
    const std::string shown = ShowDerived(path, "");
    EXPECT_NE(shown.find("hab_ideal {\"dominant\":1,\"position\":[62,38,62,38]}\n"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("hab_present null\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("wheel1 "), std::string::npos) << shown;
  }
  {
    // A record without questionnaires derives nothing.
    TRecImage image = SampleRespondent();
    image.SetBlockType(0);
    const std::string path = dir.Write("none.rec", image.ToBytes());
    // Block type 0 gives an empty "derived" object, so ShowDerived prints nothing.
    EXPECT_EQ(ShowDerived(path, ""), "");
  }
}

TEST(RecordShowDerived, HelpDocumentsTheCodes) {
  // The top-level help must document the "derived" member names and the wheel's style words listed
  // here.
  const TCliRun run = RunCli({"--help"});
  for (const char* text :
       {"\"derived\"", "style1", "top_overall", "wheel48_1", "CONDUCTOR", "IMPLEMENTOR",
        "job_indicators", "values_zone", "hab_ideal", "dominant"}) {
    EXPECT_NE(run.Out.find(text), std::string::npos) << text;
  }
}
