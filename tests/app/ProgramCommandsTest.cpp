// vantora-cli programs and record new, run as real processes on a copy of the
// demo installation. JSON is read by Python's json module, and the images that
// record new writes are decoded by a Python model of the stored layout (struct
// on the raw bytes), not by our own reader.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/Python.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

using testsupport::TTempDir;

struct TRun {
  int Code = -1;
  std::string Err;
  std::string Out;
};

// Builds argv with the CLI binary first and the given arguments after it in order, and runs it
// with VANTORA_HOME pointing at `home`, so the program reads the fixture's copy and not the demo
// installation itself.
TRun Cli(const std::string& home, const std::vector<std::string>& args) {
  std::vector<std::string> argv{VTA_CLI_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  const testsupport::TProgramRun run = testsupport::RunProgram(argv, {{"VANTORA_HOME", home}});
  return {run.Code, run.ErrLine(), run.Out};
}

// A key for program 73 with eight frames in two categories (written here, so
// the test does not depend on the demo key's contents).
constexpr char kTekKey[] =
    "[GENERAL73]\r\nMAXQ=8\r\nMAXCATS=2\r\n[CATEGORIES73]\r\nOpening\r\nClosing\r\n"
    "[ANSWERS73]\r\n12341\r\n21341\r\n34121\r\n43211\r\n12342\r\n21432\r\n31242\r\n41322\r\n"
    "[NORMS73]\r\nNORM1x1=50\r\nNORM1x2=60\r\n";

// Each test gets its own temporary copy of the demo installation, so edits one test makes
// (OPTIONS.INI, TEKKEY.DAT, a hand-changed program file) cannot reach another test.
class ProgramCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // overwrite_existing lets the copy replace files already present in the temporary directory
    // instead of failing on them.
    std::filesystem::copy(VTA_DEMO_HOME, dir_.Path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    // Without OPTIONS.INI the catalogue is listed under the default screen language; the catalogue
    // test writes its own OPTIONS.INI later to switch to German.
    std::filesystem::remove(dir_.File("OPTIONS.INI"));
    // Program 73 then has the eight-frame key above, which is why its answers elsewhere are
    // Ranked(8, 4); the damaged-key test takes the demo key from VTA_DEMO_HOME because this copy
    // is overwritten here.
    dir_.Write("System/TEKKEY.DAT", kTekKey);
  }
  const std::string& Home() const { return dir_.Path(); }
  // Returns a full path inside the temporary directory; checks made later with dir_.Exists use the
  // bare name of the same file.
  std::string File(const std::string& name) const { return dir_.File(name); }
  TTempDir dir_;
};

// 24 ORB items cycling through the twelve most/least pairs.
std::string OrbAnswers() {
  // These are all twelve ordered pairs of two different positions out of 1..4, so no item names
  // the same word as most and least, which record new refuses.
  const char* pairs[] = {"1,4", "2,3", "3,1", "4,2", "1,2", "2,1",
                         "3,4", "4,3", "1,3", "2,4", "3,2", "4,1"};
  std::string text;
  // The separator goes before every item but the first, and i % 12 runs through the list twice:
  // the text starts "1,4 2,3 3,1" and has 23 blanks. orbTail later drops exactly "1,4 ", four
  // characters.
  for (int i = 0; i < 24; ++i) text += (i ? " " : "") + std::string(pairs[i % 12]);
  return text;
}

// `n` items of `parts` ranks, each a rotation of 1..parts.
std::string Ranked(int n, int parts) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    if (i) text += ' ';
    for (int p = 0; p < parts; ++p) {
      if (p) text += ',';
      // Item i starts its ranks at i + 1 and wraps around, so each item holds every rank once; for
      // example Ranked(2, 4) gives "1,2,3,4 2,3,4,1".
      text += std::to_string((p + i) % parts + 1);
    }
  }
  return text;
}

// Decodes the image by the stored layout and compares it with the answers
// given; prints "ok" or what differs.
constexpr char kCheckImage[] = R"(
import struct, sys
path, set_no, prog, answers, status = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], int(sys.argv[5])
b = open(path, 'rb').read()
bad = []
def want(what, got, exp):
    if got != exp: bad.append('%s: %r != %r' % (what, got, exp))
want('size', len(b), 1024)
want('kind', b[12], 1)
want('prog', struct.unpack_from('<h', b, 13)[0], prog)
want('status', struct.unpack_from('<H', b, 316)[0], status)
want('block type', b[338], {1:1,2:1,6:1,8:1,9:1,3:2,4:3,5:6,7:5,11:7,14:8}[set_no])
parts = [p.strip() for p in answers.split(' / ')]
items = lambda t: [[int(x) for x in it.split(',')] for it in t.split()]
def packed4(off, its):
    for i, r in enumerate(its):
        v = b[off + i]
        want('packed item %d' % (i + 1), [(v >> s & 3) + 1 for s in (6, 4, 2, 0)], r)
def orb(its):
    for i, (m, l) in enumerate(its): want('orb item %d' % (i + 1), b[339 + i], m * 10 + l)
def rho(off, its):
    for i, r in enumerate(its):
        v = struct.unpack_from('<H', b, off + 2 * i)[0]
        want('rho item %d' % (i + 1), v, ((((r[0]*8+r[1])*8+r[2])*8+r[3])*8+r[4]))
    want('rho total', sum(b[off + 24: off + 30]), 252)
def hab(off, its, tot):
    packed4(off, its); want('hab total', sum(b[tot:tot + 4]), 140)
if set_no in (1, 7): orb(items(parts[0]))
if set_no in (8, 9): packed4(339, items(parts[0]))
if set_no in (2,): rho(371, items(parts[0]))
if set_no in (6, 9): rho(371, items(parts[1]))
if set_no == 6: orb(items(parts[0]))
if set_no == 3: hab(339, items(parts[0]), 353)
if set_no == 4: packed4(343, items(parts[0])); want('byte 461', b[461], 1 if prog == 174 else 0)
if set_no == 5:
    orb(items(parts[0]))
    want('present selected', b[407], 0 if parts[1] == '-' else 1)
    want('ideal selected', b[408], 0 if parts[2] == '-' else 1)
    if parts[1] != '-': hab(371, items(parts[1]), 385)
    if parts[2] != '-': hab(389, items(parts[2]), 403)
if set_no == 11: packed4(339, items(parts[0]))
if set_no == 14:
    for p, r in enumerate(items(parts[0])): want('axio profile %d' % (p + 1), list(b[339 + 18*p: 357 + 18*p]), r)
print('ok' if not bad else '; '.join(bad))
)";

// The Python prints the numbers of the visible list in their listed order, the sorted numbers of
// --all, the keys of one entry, and whether the visible list is ordered by list_code.
TEST_F(ProgramCommandsTest, ProgramsListsTheVisibleCatalogueInFamilyOrder) {
  const TRun visible = Cli(Home(), {"programs"});
  ASSERT_EQ(visible.Code, 0) << visible.Err;
  // Both JSON outputs go to Python as command-line arguments, the visible list first and the --all
  // list second.
  const std::string summary =
      testsupport::RunPython(R"(
import json, sys
v = json.loads(sys.argv[1]); a = json.loads(sys.argv[2])
print([p['number'] for p in v])
print(sorted(p['number'] for p in a))
print(sorted(v[0].keys()))
print([p['list_code'] for p in v] == sorted(p['list_code'] for p in v))
)",
                             {visible.Out, Cli(Home(), {"programs", "--all"}).Out});
  // The visible order follows list_code, not the program number, and --all adds 1243, which the
  // default language does not show.
  EXPECT_EQ(
      summary,
      "[1, 25, 723, 511, 243, 69, 120, 612, 3, 11, 73, 174, 724, 731, 735, 129, 52, 59]\n"
      "[1, 3, 11, 25, 52, 59, 69, 73, 120, 129, 174, 243, 511, 612, 723, 724, 731, 735, 1243]\n"
      "['instrument_set', 'list_code', 'name', 'number', 'short_name']\n"
      "True\n");
  // German screen language: the German values report takes 243's place.
  dir_.Write("OPTIONS.INI", "[LANG]\r\nScreen=4\r\n");
  const TRun german = Cli(Home(), {"programs"});
  // With Screen=4, 1243 is listed and 243 is not. The search for 243 includes the trailing comma
  // so that it matches only 243 as a whole value and not a longer number that starts with those
  // digits.
  EXPECT_NE(german.Out.find("\"number\": 1243"), std::string::npos);
  EXPECT_EQ(german.Out.find("\"number\": 243,"), std::string::npos);
  // A program file edited by hand (checksum broken) drops out.
  std::string text = dir_.Read("System/PRG0073.DAT");
  // "Sails" has the same length as "Sales", so only the content changes and the stored checksum no
  // longer matches. If the file held no "Sales", find would return npos and replace would throw
  // std::out_of_range.
  text.replace(text.find("Sales"), 5, "Sails");
  dir_.Write("System/PRG0073.DAT", text);
  // The changed program is dropped even from --all.
  EXPECT_EQ(Cli(Home(), {"programs", "--all"}).Out.find("\"number\": 73,"), std::string::npos);
}

TEST_F(ProgramCommandsTest, RecordNewWritesEveryEnterableSetAsStored) {
  struct TCase {
    int Program;
    int Set;
    std::vector<std::string> Extra;
    std::string Answers;
  };
  const std::string orb = OrbAnswers();
  // A set made of several questionnaires takes its answer parts joined by " / ", and "-" leaves a
  // part out. The two cases for program 11 leave out the second part and then the third, and the
  // checker then expects the matching byte to be 0.
  const std::vector<TCase> cases = {
      {1, 1, {"--sex", "F"}, orb},
      {243, 2, {"--sex", "M"}, Ranked(12, 6)},
      {3, 3, {"--subject", "person", "--position", "Buyer"}, Ranked(14, 4)},
      {73, 4, {"--sex", "M", "--categories", "1,2,3,4"}, Ranked(8, 4)},
      {11, 5, {"--sex", "F", "--education", "3,1"}, orb + " / - / " + Ranked(14, 4)},
      {11, 5, {"--sex", "F", "--education", "2"}, orb + " / " + Ranked(14, 4) + " / -"},
      {69, 6, {"--sex", "M"}, orb + " / " + Ranked(12, 6)},
      {25, 7, {"--sex", "F", "--role", "young-adult"}, orb},
      {723, 8, {"--sex", "M"}, Ranked(24, 4)},
      {120, 9, {"--sex", "F"}, Ranked(24, 4) + " / " + Ranked(12, 6)},
      {511, 11, {"--sex", "M"}, Ranked(12, 4)},
      {724, 14, {"--sex", "F"}, Ranked(4, 18)},
  };
  for (const TCase& c : cases) {
    const std::string out = File("rec" + std::to_string(c.Program) + ".img");
    std::vector<std::string> args = {
        "record",    "new",       "--program", std::to_string(c.Program),
        "--first",   "Jo",        "--last",    "Smith",
        "--include", "--answers", c.Answers,   "-o",
        out};
    // The options for the set go after -o, so their position on the command line does not matter.
    args.insert(args.end(), c.Extra.begin(), c.Extra.end());
    const TRun run = Cli(Home(), args);
    ASSERT_EQ(run.Code, 0) << c.Program << ": " << run.Err;
    // The checker gets the image path, the set number that picks its layout, the program, the
    // answers it decodes itself, and 18 as the expected value of the status word; print adds the
    // trailing newline.
    EXPECT_EQ(testsupport::RunPython(kCheckImage, {out, std::to_string(c.Set),
                                                   std::to_string(c.Program), c.Answers, "18"}),
              "ok\n")
        << "program " << c.Program;
    // The Python checker is independent of the CLI; record show finding the record valid also
    // confirms that the CLI's own reader accepts what it wrote.
    const TRun show = Cli(Home(), {"record", "show", out});
    EXPECT_NE(show.Out.find("\"valid\": true"), std::string::npos) << c.Program;
  }
}

TEST_F(ProgramCommandsTest, RecordNewTakesDirectScores) {
  const std::string out = File("scores.img");
  // The blanks around "Al" and " +12 " are accepted here, and -32768 is the lowest value a signed
  // 16-bit field holds; -32769 is refused later.
  const TRun run = Cli(Home(), {"record", "new", "--program", "69", "--first", "  Al ", "--last",
                                "B", "--sex", "M", "--company-no", " +12 ", "--dept-no", "-32768",
                                "--scores", "10,5,6,3,4,8,7,5 / 40,40,40,44,44,44", "-o", out});
  ASSERT_EQ(run.Code, 0) << run.Err;
  // The Python prints the two score blocks, the status word, whether the answer area is all zeros,
  // the first name read as UTF-16LE up to the first NUL, and the two signed 16-bit classification
  // numbers.
  const std::string check = testsupport::RunPython(R"(
import struct, sys
b = open(sys.argv[1], 'rb').read()
print(list(b[363:371]), list(b[395:401]), struct.unpack_from('<H', b, 316)[0], list(b[339:363]) == [0]*24)
print(b[15:45].decode('utf-16-le').split('\x00')[0], struct.unpack_from('<hh', b, 226))
)",
                                                   {out});
  // The status word is 0 for a record entered as direct scores, where it was 18 for entered
  // answers, and the name and company number come back trimmed ("Al", 12).
  EXPECT_EQ(check,
            "[10, 5, 6, 3, 4, 8, 7, 5] [40, 40, 40, 44, 44, 44] 0 True\n"
            "Al (12, -32768)\n");
}

// --compare K makes an environment compared with a person (kinds 5, 6, 8, 9:
// their DISC counts) or a second environment (3, 4, 7: its totals): the stored
// layout read by Python, and record show's account of it.
TEST_F(ProgramCommandsTest, RecordNewStoresTheComparedPerson) {
  const struct {
    std::string Kind, Scores, Stored;
  } cases[] = {{"5", "9,3,4,8,2,5,7,10", "[9, 3, 4, 8, 2, 5, 7, 10]"},
               {"3", "20,30,40,50", "[20, 30, 40, 50]"}};
  // The literal is split because "a" is a hex digit and would otherwise be read as part of the
  // \xad escape.
  const std::string maria =
      "Mar\xc3\xad"
      "a";  // stored as Windows-1252, read back as UTF-8
  for (const auto& c : cases) {
    const std::string out = File("compare" + c.Kind + ".img");
    // The same program-3 environment is written with each comparison kind, always with its own
    // scores 35,35,35,35.
    const TRun run = Cli(Home(), {"record",
                                  "new",
                                  "--program",
                                  "3",
                                  "--compare",
                                  c.Kind,
                                  "--position",
                                  "Team Lead",
                                  "--compare-first",
                                  maria,
                                  "--compare-last",
                                  "Lopez",
                                  "--compare-position",
                                  "Buyer",
                                  "--compare-sex",
                                  "F",
                                  "--compare-scores",
                                  c.Scores,
                                  "--scores",
                                  "35,35,35,35",
                                  "-o",
                                  out});
    ASSERT_EQ(run.Code, 0) << run.Err;
    // The Python reads the comparison kind as a signed 16-bit value, three UTF-16LE text fields,
    // one byte, and then either the eight counts or the four totals, depending on whether the kind
    // is 5.
    const std::string check = testsupport::RunPython(R"(
import struct, sys
b = open(sys.argv[1], 'rb').read()
text = lambda at, units: b[at:at + 2 * units].decode('utf-16-le').split('\x00')[0]
counts = sys.argv[2] == '5'
print(struct.unpack_from('<h', b, 357)[0], text(499, 15), text(529, 20), text(429, 35), b[591],
      list(b[583:591]) if counts else list(b[592:596]))
)",
                                                     {out, c.Kind});
    // The non-ASCII name comes back byte for byte as the UTF-8 that was passed in.
    EXPECT_EQ(check, c.Kind + " " + maria + " Lopez Buyer 0 " + c.Stored + "\n");
    const TRun show = Cli(Home(), {"record", "show", out});
    ASSERT_EQ(show.Code, 0) << show.Err;
    // record show's JSON is read from a file, and c.get takes whichever of 'counts' and 'totals'
    // the comparison kind stores.
    const std::string shown = testsupport::RunPython(R"(
import json, sys
r = json.loads(open(sys.argv[1]).read())
c = r['compared']
print(r['environment_form_kind'], c['first'], c['position'], c['sex'], c.get('counts', c.get('totals')))
)",
                                                     {[&] {
                                                       const std::string path = File("show.json");
                                                       // The temporary ofstream is flushed and closed at
                                                       // the end of this statement, so show.json is
                                                       // complete before the lambda returns its path to
                                                       // Python.
                                                       std::ofstream(path) << show.Out;
                                                       return path;
                                                     }()});
    EXPECT_EQ(shown, c.Kind + " " + maria + " Buyer F " + c.Stored + "\n");
  }
  // A record without a comparison shows none.
  const std::string job = File("job.img");
  // A job environment made without --compare, to check that record show then reports no
  // comparison.
  ASSERT_EQ(Cli(Home(), {"record", "new", "--program", "3", "--subject", "job", "--position",
                         "Clerk", "--scores", "35,35,35,35", "-o", job})
                .Code,
            0);
  const TRun show = Cli(Home(), {"record", "show", job});
  // Without --compare the form kind is 1 and "compared" is null.
  EXPECT_NE(show.Out.find("\"environment_form_kind\": 1"), std::string::npos);
  EXPECT_NE(show.Out.find("\"compared\": null"), std::string::npos);
}

// --seeds fixes the 30 statement seeds a report draws from: exactly 30 whole
// numbers 0..32767, stored in order (record show reads them back).
TEST_F(ProgramCommandsTest, RecordNewStoresGivenSeedsAndRefusesOthers) {
  // For example seedList(3, "5") gives "0,1129,5". With i at most 29, i * 1129 stays at or below
  // 32741, so the modulo never changes a value and each generated seed is in range; only `last` is
  // chosen per case.
  auto seedList = [](int count, const std::string& last) {
    std::string text;
    for (int i = 0; i < count - 1; ++i) text += std::to_string(i * 1129 % 32768) + ",";
    return text + last;
  };
  std::string stored;
  // These are the same 29 seeds written the way record show prints a JSON array, with ", " between
  // values.
  for (int i = 0; i < 29; ++i) stored += std::to_string(i * 1129 % 32768) + ", ";
  std::string zeros = "0", zeroTail;
  // `zeros` becomes thirty "0" separated by commas, and zeroTail holds the 29 ", 0" that follow
  // the first zero in record show's array.
  for (int i = 1; i < 30; ++i) {
    zeros += ",0";
    zeroTail += ", 0";
  }
  // Code is the expected exit status: 0 when the seeds are stored, 2 when they are refused. For a
  // refusal, Shown is only part of the message.
  const struct {
    const char* What;
    std::string Seeds;
    int Code;
    std::string Shown;  // the "seeds" array of record show, or part of the message
  } cases[] = {
      {"the highest seed last", seedList(30, "32767"), 0, "[" + stored + "32767]"},
      {"all zero", zeros, 0, "[0" + zeroTail + "]"},
      {"29 numbers", seedList(29, "5"), 2, "--seeds: 30 numbers expected, 29 given"},
      {"31 numbers", seedList(31, "5"), 2, "--seeds: 30 numbers expected, 31 given"},
      {"32768", seedList(30, "32768"), 2, "--seeds"},
      {"a negative seed", seedList(30, "-1"), 2, "--seeds"},
      {"no number", seedList(30, "x"), 2, "--seeds"},
  };
  const std::string out = File("seeds.img");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // The file is removed before each case, so the Exists check after a refusal tests this run and
    // not a file left by an earlier accepted case.
    std::filesystem::remove(out);
    const TRun run = Cli(Home(), {"record", "new", "--program", "1", "--first", "A", "--sex", "F",
                                  "--answers", OrbAnswers(), "--seeds", c.Seeds, "-o", out});
    EXPECT_EQ(run.Code, c.Code) << run.Err;
    if (c.Code != 0) {
      EXPECT_NE(run.Err.find(c.Shown), std::string::npos) << run.Err;
      EXPECT_FALSE(dir_.Exists("seeds.img"));
      continue;
    }
    const TRun show = Cli(Home(), {"record", "show", out});
    // The failure output is cut to the first 900 characters of the JSON.
    EXPECT_NE(show.Out.find("\"seeds\": " + c.Shown), std::string::npos) << show.Out.substr(0, 900);
    EXPECT_NE(show.Out.find("\"valid\": true"), std::string::npos);
  }
}

TEST_F(ProgramCommandsTest, WrongInputIsRefusedByNameAndNothingIsWritten) {
  const std::string orb = OrbAnswers();
  // Cases put a bad item in front of orbTail, so the bad item is item 1 and the count stays at 24;
  // orbTail alone has 23 items.
  const std::string orbTail = orb.substr(4);  // items 2..24
  struct TCase {
    const char* Fault;
    std::vector<std::string> Args;
    const char* Named;  // part of the message
  };
  // The pairs differ from accepted input only where the Fault says. For example, 9,3,4,9,...
  // changes the fourth count of the accepted 9,3,4,8,...; 40,40,40,44,44,45 adds to 253, where the
  // accepted RHO scores add to 252, the total the image checker expects; 40000 is above 32767, and
  // -32769 is below -32768, the range of the signed 16-bit classification field;
  // "Maximilianusxyzw" has 16 characters, one more than the 15 UTF-16 units the direct-scores
  // check reads for the first name.
  const std::vector<TCase> cases = {
      {"an unknown program",
       {"--program", "99", "--first", "A", "--sex", "M", "--answers", orb},
       "program 99"},
      {"a read-only set entered",
       {"--program", "612", "--first", "A", "--sex", "M", "--scores", "1"},
       "never entered"},
      {"scores for the skills questionnaire",
       {"--program", "73", "--first", "A", "--sex", "M", "--scores", "1,2"},
       "--scores"},
      {"scores for the attitude profiles",
       {"--program", "724", "--first", "A", "--sex", "M", "--scores", "1"},
       "--scores"},
      {"an empty first name",
       {"--program", "1", "--first", "  ", "--sex", "M", "--answers", orb},
       "--first"},
      {"no gender", {"--program", "1", "--first", "A", "--answers", orb}, "--sex"},
      {"gender given for a work environment",
       {"--program", "3", "--subject", "person", "--position", "P", "--first", "A", "--sex", "M",
        "--answers", Ranked(14, 4)},
       "--sex"},
      {"a job with names",
       {"--program", "3", "--subject", "job", "--position", "P", "--first", "A", "--answers",
        Ranked(14, 4)},
       "--first"},
      {"a work environment without position",
       {"--program", "3", "--subject", "job", "--answers", Ranked(14, 4)},
       "--position"},
      {"a compared environment without its scores",
       {"--program", "3", "--compare", "5", "--position", "P", "--scores", "35,35,35,35"},
       "--compare-scores"},
      {"compared counts that are no valid direct scores",
       {"--program", "3", "--compare", "6", "--position", "P", "--compare-scores",
        "9,3,4,9,2,5,7,10", "--scores", "35,35,35,35"},
       "--compare-scores"},
      {"compared totals given as counts",
       {"--program", "3", "--compare", "4", "--position", "P", "--compare-scores",
        "9,3,4,8,2,5,7,10", "--scores", "35,35,35,35"},
       "--compare-scores"},
      {"a comparison kind outside 3..9",
       {"--program", "3", "--compare", "2", "--position", "P", "--scores", "35,35,35,35"},
       "--compare"},
      {"a compared environment with own names",
       {"--program", "3", "--compare", "3", "--position", "P", "--first", "A", "--compare-scores",
        "35,35,35,35", "--scores", "35,35,35,35"},
       "--first"},
      {"both --compare and --subject",
       {"--program", "3", "--compare", "3", "--subject", "job", "--position", "P",
        "--compare-scores", "35,35,35,35", "--scores", "35,35,35,35"},
       "--compare"},
      {"compared names without --compare",
       {"--program", "3", "--subject", "job", "--position", "P", "--compare-first", "A", "--scores",
        "35,35,35,35"},
       "--compare-first"},
      {"--compare for another set",
       {"--program", "1", "--first", "A", "--sex", "M", "--compare", "3", "--answers", orb},
       "--compare"},
      {"role missing",
       {"--program", "25", "--first", "A", "--sex", "M", "--answers", orb},
       "--role"},
      {"role not one of the two",
       {"--program", "25", "--first", "A", "--sex", "M", "--role", "child", "--answers", orb},
       "--role"},
      {"education missing",
       {"--program", "11", "--first", "A", "--sex", "M", "--answers", orb + " / - / -"},
       "--education"},
      {"education box 4",
       {"--program", "11", "--first", "A", "--sex", "M", "--education", "4", "--answers",
        orb + " / - / -"},
       "--education"},
      {"an option of another set",
       {"--program", "1", "--first", "A", "--sex", "M", "--role", "parent", "--answers", orb},
       "--role"},
      {"most and least the same word",
       {"--program", "1", "--first", "A", "--sex", "M", "--answers", "2,2 " + orbTail},
       "ORB item 1"},
      {"a word position 5",
       {"--program", "1", "--first", "A", "--sex", "M", "--answers", "5,1 " + orbTail},
       "ORB item 1"},
      {"a negative word position",
       {"--program", "1", "--first", "A", "--sex", "M", "--answers", "-1,2 " + orbTail},
       "ORB item 1"},
      {"too few items",
       {"--program", "1", "--first", "A", "--sex", "M", "--answers", orbTail},
       "23 items"},
      {"a repeated rank",
       {"--program", "243", "--first", "A", "--sex", "M", "--answers",
        "1,1,2,3,4,5 " + Ranked(11, 6)},
       "RHO item 1"},
      {"a rank above the parts",
       {"--program", "243", "--first", "A", "--sex", "M", "--answers",
        Ranked(11, 6) + " 1,2,3,4,5,7"},
       "RHO item 12"},
      {"a questionnaire missing from a set of two",
       {"--program", "69", "--first", "A", "--sex", "M", "--answers", orb},
       "' / '"},
      {"direct scores that do not add up",
       {"--program", "243", "--first", "A", "--sex", "M", "--scores", "40,40,40,44,44,45"},
       "RHO score"},
      {"a direct score out of its box",
       {"--program", "1", "--first", "A", "--sex", "M", "--scores", "21,0,0,0,1,0,0,0"},
       "ORB score 1"},
      {"a first name longer than the field",
       {"--program", "1", "--first", "Maximilianusxyzw", "--sex", "M", "--answers", orb},
       "--first"},
      {"a classification number that would wrap",
       {"--program", "1", "--first", "A", "--sex", "M", "--company-no", "40000", "--answers", orb},
       "--company-no"},
      {"a classification number below the field",
       {"--program", "1", "--first", "A", "--sex", "M", "--dept-no", "-32769", "--answers", orb},
       "--dept-no"},
      {"a classification that is no number",
       {"--program", "1", "--first", "A", "--sex", "M", "--dept-no", "12b", "--answers", orb},
       "--dept-no"},
      {"sales categories out of range",
       {"--program", "73", "--first", "A", "--sex", "M", "--categories", "1,2,3,99", "--answers",
        Ranked(8, 4)},
       "--categories"},
      {"answers and scores together",
       {"--program", "1", "--first", "A", "--sex", "M", "--answers", orb, "--scores", "1"},
       "either"},
      {"an unknown option", {"--program", "1", "--colour", "red"}, "--colour"},
  };
  const std::string out = File("refused.img");
  for (const TCase& c : cases) {
    std::vector<std::string> args = {"record", "new"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    // -o goes last, after each case's own arguments.
    args.insert(args.end(), {"-o", out});
    const TRun run = Cli(Home(), args);
    // Every refusal must exit with 2, name the faulty option or item in its message, and leave no
    // output file behind.
    EXPECT_EQ(run.Code, 2) << c.Fault << ": " << run.Err;
    EXPECT_NE(run.Err.find(c.Named), std::string::npos) << c.Fault << ": " << run.Err;
    EXPECT_FALSE(dir_.Exists("refused.img")) << c.Fault;
  }
  // A skills program without a key in TEKKEY.DAT has no frames to answer.
  dir_.Write("System/TEKKEY.DAT", "[GENERAL999]\r\nMAXQ=1\r\n");
  const TRun noKey = Cli(Home(), {"record", "new", "--program", "73", "--first", "A", "--sex", "M",
                                  "--answers", Ranked(8, 4), "-o", out});
  EXPECT_EQ(noKey.Code, 2);
  EXPECT_NE(noKey.Err.find("TEKKEY.DAT"), std::string::npos) << noKey.Err;
}

// A sales-situation key cut short (a damaged copy, a full disk) leaves a
// category without frames; entering answers under it would seal a record
// whose results are all zeros. The file and what was cut are named instead.
TEST_F(ProgramCommandsTest, ADamagedSalesKeyIsRefusedByNameAndNothingIsWritten) {
  std::string demoKey;
  {
    // The fixture has already overwritten TEKKEY.DAT in dir_, so the demo key is copied into a
    // second temporary directory and read from there.
    testsupport::TTempDir demo;
    std::filesystem::copy_file(std::string(VTA_DEMO_HOME) + "/System/TEKKEY.DAT",
                               demo.File("TEKKEY.DAT"));
    demoKey = demo.Read("TEKKEY.DAT");
  }
  // The key must be longer than 256 bytes, so that cutting it at 256 really removes something.
  ASSERT_GT(demoKey.size(), 256u);
  dir_.Write("System/TEKKEY.DAT", demoKey.substr(0, 256));
  const std::string out = File("t.img");
  // Both the answers the program's questionnaire has and as many as the cut
  // key still holds are refused.
  for (const int items : {21, 8}) {
    SCOPED_TRACE(items);
    const TRun run = Cli(Home(), {"record", "new", "--program", "73", "--first", "A", "--last", "B",
                                  "--sex", "F", "--answers", Ranked(items, 4), "-o", out});
    EXPECT_EQ(run.Code, 2) << run.Err;
    // The message must name the file and the program and must say the key is damaged; the text
    // inside the parentheses is checked separately by the next two lines.
    EXPECT_NE(run.Err.find("System/TEKKEY.DAT: the key of program 73 is damaged ("),
              std::string::npos)
        << run.Err;
    EXPECT_NE(run.Err.find("of 21 frames read"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("a category owns no frame"), std::string::npos) << run.Err;
    EXPECT_FALSE(dir_.Exists("t.img"));
  }
  // The whole key works again.
  dir_.Write("System/TEKKEY.DAT", demoKey);
  const TRun whole = Cli(Home(), {"record", "new", "--program", "73", "--first", "A", "--last", "B",
                                  "--sex", "F", "--answers", Ranked(21, 4), "-o", out});
  EXPECT_EQ(whole.Code, 0) << whole.Err;
  EXPECT_TRUE(dir_.Exists("t.img"));
}

// The wizard's one-line fields cannot hold a control character, and a stored
// line break or terminal escape would break every listing of the database:
// each text option refuses one, naming the option and the character.
TEST_F(ProgramCommandsTest, ControlCharactersInTextFieldsAreRefusedByName) {
  // Shown is the code point the message must name. "\xC2\x85" is the UTF-8 form of U+0085, a C1
  // control; the "trailing tab" case also checks a tab at the end of the value, which trimming
  // blanks must not hide.
  struct {
    const char* Name;
    const char* Text;
    const char* Shown;
  } const characters[] = {
      {"line feed", "Li\nne", "U+000A"},   {"carriage return", "Li\rne", "U+000D"},
      {"tab", "Li\tne", "U+0009"},         {"escape", "\x1B[31mRed", "U+001B"},
      {"bell", "Be\x07ll", "U+0007"},      {"delete", "De\x7Fl", "U+007F"},
      {"trailing tab", "Tab\t", "U+0009"}, {"next line (C1)", "Ne\xC2\x85xt", "U+0085"},
  };
  // What is the wording the message uses for each option.
  struct {
    const char* Option;
    const char* What;
  } const fields[] = {
      {"--first", "a name"},           {"--last", "a name"},
      {"--company", "a company name"}, {"--position", "a position"},
      {"--codes", "the search codes"},
  };
  const std::string out = File("refused.img");
  for (const auto& field : fields) {
    // Each of the 5 text options is tried with each of the 8 characters, 40 runs in all.
    for (const auto& character : characters) {
      SCOPED_TRACE(std::string(field.Option) + " " + character.Name);
      std::vector<std::string> args = {"record", "new",       "--program",  "1",  "--sex",
                                       "F",      "--answers", OrbAnswers(), "-o", out};
      // Every other run needs a valid first name, because record new refuses a person without one.
      if (std::string(field.Option) != "--first") args.insert(args.end(), {"--first", "A"});
      args.insert(args.end(), {field.Option, character.Text});
      const TRun run = Cli(Home(), args);
      EXPECT_EQ(run.Code, 2) << run.Err;
      EXPECT_NE(run.Err.find(std::string(field.Option) + ": a control character (" +
                             character.Shown + ") cannot be stored in " + field.What),
                std::string::npos)
          << run.Err;
      EXPECT_FALSE(dir_.Exists("refused.img"));
    }
  }
  // Letters beyond ASCII that the code page holds are no control characters.
  const TRun accented =
      Cli(Home(), {"record", "new", "--program", "1", "--first", "Zo\xC3\xAB", "--last",
                   "M\xC3\xBCller", "--sex", "F", "--answers", OrbAnswers(), "-o", out});
  EXPECT_EQ(accented.Code, 0) << accented.Err;
  // A refused value the message quotes never reaches the terminal raw.
  const TRun quoted = Cli(Home(), {"record", "new", "--program", "1", "--first", "A", "--sex",
                                   "\x1B]0;title\x07", "--answers", OrbAnswers(), "-o", out});
  EXPECT_EQ(quoted.Code, 2);
  EXPECT_EQ(quoted.Err.find('\x1B'), std::string::npos) << quoted.Err;
  EXPECT_NE(quoted.Err.find("\\e]0;title\\x07"), std::string::npos) << quoted.Err;
}

// Numbers on the command line of record new are whole decimal numbers with an
// optional minus: anything a script might have produced by mistake (blanks, a
// plus sign, a fraction, a unit) is refused rather than read as something else.
TEST_F(ProgramCommandsTest, NumberOptionsTakeWholeDecimalNumbersOnly) {
  struct {
    const char* Fault;
    const char* Option;
    std::string Value;
    int Program;
  } const cases[] = {
      {"trailing letters", "--program", "1x", 1},
      {"a fraction", "--program", "1.5", 1},
      {"a leading blank", "--program", " 1", 1},
      {"a trailing blank", "--program", "1 ", 1},
      {"a trailing tab", "--program", "1\t", 1},
      {"a plus sign", "--program", "+1", 1},
      {"hexadecimal", "--program", "0x1", 1},
      {"empty", "--program", "", 1},
      {"beyond 64 bits", "--program", "99999999999999999999", 1},
      {"full-width digit", "--program", "\xEF\xBC\x91", 1},
      {"a blank in a category list", "--categories", "1, 2,3,4", 73},
      {"a unit in a category", "--categories", "1,2,3,4kg", 73},
      {"a blank in an education list", "--education", "1, 3", 11},
  };
  const std::string out = File("refused.img");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Fault);
    std::vector<std::string> args = {"record", "new", "--first", "A", "--sex", "F", "-o", out};
    const std::string program = std::to_string(c.Program);
    // --program values are tried with ORB answers; the other options run against program 73, whose
    // frames come from the fixture's key, or program 11, whose second and third parts are left out
    // with "-".
    if (std::string(c.Option) == "--program") {
      args.insert(args.end(), {"--program", c.Value, "--answers", OrbAnswers()});
    } else {
      args.insert(args.end(), {"--program", program, c.Option, c.Value, "--answers",
                               c.Program == 73 ? Ranked(8, 4) : OrbAnswers() + " / - / -"});
    }
    const TRun run = Cli(Home(), args);
    EXPECT_EQ(run.Code, 2) << run.Err;
    EXPECT_NE(run.Err.find(c.Option), std::string::npos) << run.Err;
    EXPECT_FALSE(dir_.Exists("refused.img"));
  }
  // A blank inside a list of direct scores is refused too, and the message quotes the item as
  // given (' 5') with its position, ORB score 2.
  const TRun scores = Cli(Home(), {"record", "new", "--program", "69", "--first", "A", "--sex", "M",
                                   "--scores", "10, 5,6,3,4,8,7,5 / 40,40,40,44,44,44", "-o", out});
  EXPECT_EQ(scores.Code, 2) << scores.Err;
  EXPECT_NE(scores.Err.find("ORB score 2: ' 5'"), std::string::npos) << scores.Err;
  EXPECT_FALSE(dir_.Exists("refused.img"));
}

// -o names the file to write: an empty name or a folder is a fault of the
// command line (exit 2), found before anything is made.
TEST_F(ProgramCommandsTest, AnOutputThatCannotBeAFileIsRefused) {
  // The folder is the second case's target, and the last check confirms nothing was written inside
  // it.
  std::filesystem::create_directory(File("folder"));
  struct {
    const char* Fault;
    std::string Output;
    const char* Named;
  } const cases[] = {
      {"an empty name", "", "-o: an empty file name"},
      {"a folder", File("folder"), "is a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Fault);
    const TRun run = Cli(Home(), {"record", "new", "--program", "1", "--first", "A", "--sex", "F",
                                  "--answers", OrbAnswers(), "-o", c.Output});
    EXPECT_EQ(run.Code, 2) << run.Err;
    EXPECT_NE(run.Err.find(c.Named), std::string::npos) << run.Err;
  }
  // Neither refused run created anything inside the folder.
  EXPECT_TRUE(std::filesystem::is_empty(File("folder")));
}

}  // namespace
