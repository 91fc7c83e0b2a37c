// vantora-cli's search verbs as real processes on a fresh copy of the demo
// installation: what each refusal exits with, the problems of a hand-written
// definition with their lines, the rules of saved names in the options file,
// the window's display lines, and the records a definition selects compared
// with what 'db list' and 'record show' say about the same records.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "DemoCli.h"
#include "config/Cfg2.h"

namespace {

using testsupport::Has;
using testsupport::Lines;
using testsupport::RunProgram;
using testsupport::TProgramRun;

// Reads in binary mode so the options file's "\r\n" line ends survive for byte-for-byte
// comparison. A file that cannot be opened yields an empty string rather than an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A respondent as 'db list' prints it, split into what the tests look at.
struct TListed {
  // The whole printed line, kept so 'search run' output can be compared with 'db list' output
  // verbatim.
  std::string Line;
  // Sixteen upper-case hex digits, the form 'record show' and 'db get' take as an identity.
  std::string RecID;
  int Program = 0;
  // Whatever the pattern's greedy group settles on before ", ", which for ordinary names is the
  // last name.
  std::string LastName;
};

// A line that does not match fails the test but is skipped, so the lines that did parse are still
// checked by the caller.
std::vector<TListed> Listed(const std::string& out) {
  std::vector<TListed> listed;
  // Fields are separated by exactly two spaces: identity, program number, "last, first", sex as M,
  // F or ?, then a created token with no blanks. The pattern is static, so it is compiled once for
  // every call.
  static const std::regex kLine(R"(^([0-9A-F]{16})  (\d+)  (.*), .*  [MF?]  \S*$)");
  for (const std::string& line : Lines(out)) {
    std::smatch m;
    EXPECT_TRUE(std::regex_match(line, m, kLine)) << line;
    // After a failed regex_match the match results are empty, so this is the mismatch case.
    if (m.empty()) continue;
    listed.push_back({line, m[1], std::stoi(m[2]), m[3]});
  }
  return listed;
}

// a to z upper-cased, as conditions compare text.
std::string UpperAscii(std::string text) {
  // Only bytes 'a' to 'z' change, so a multi-byte letter such as the UTF-8 for u-umlaut stays as
  // it is. For example, "Berger" becomes "BERGER", which contains "ER".
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// A definition: the root group and its lines.
constexpr const char* kLastNameHasEr = ":A000:G013\n\t:A000:F001:T009:V002eR\n";

// Builds on the demo fixture's Cli, dir_ and home_. Each test starts from its own copy of the
// installation, so saves made in one test never reach another.
class TSearchCli : public testsupport::TDemoCliTest {
 protected:
  // Like Cli, but also feeds input on standard input. This is needed for definitions given as "-";
  // file cases pass "" here.
  TProgramRun CliIn(const std::vector<std::string>& args, const std::string& input) const {
    // The program path goes first so that it becomes argv[0] of the child.
    std::vector<std::string> argv{VTA_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    // VANTORA_HOME points the child at this test's copy, so the options file and database it
    // touches are the ones the test reads back.
    return RunProgram(argv, {{"VANTORA_HOME", home_}}, input);
  }
  // A definition file in the test's folder.
  std::string Definition(const std::string& name, const std::string& text) const {
    // Re-using a name overwrites the earlier file, because WriteFile truncates.
    const std::string path = dir_.File(name);
    WriteFile(path, text);
    return path;
  }
  std::string Options() const { return home_ + "/OPTIONS.INI"; }
};

// ---------------------------------------------------------------- exit codes

TEST_F(TSearchCli, EveryRefusalHasItsExitCodeAndLeavesTheOptionsFileAsItWas) {
  // "bad" starts with a condition instead of a group, which the problems test shows is refused
  // with "not a group".
  const std::string good = Definition("good.txt", kLastNameHasEr);
  const std::string bad = Definition("bad.txt", ":A000:F001:T009:V001A\n");
  // One saved name to collide with.
  ASSERT_EQ(Cli({"search", "save", "taken", good}).Code, 0);
  // A snapshot taken after the one save, so every refusal below must leave the file byte for byte
  // as it is now.
  const std::string before = ReadFile(Options());
  ASSERT_TRUE(Has(before, "[qryTAKEN]")) << before;

  struct TCase {
    const char* Name;
    std::vector<std::string> Args;
    int Code;
    const char* Err;
  };
  // Malformed requests and unusable definitions exit with 2. A well-formed request that names a
  // missing saved search or an existing name exits with 1.
  const TCase cases[] = {
      {"run without DEF", {"search", "run"}, 2, "search run takes"},
      {"run with two files", {"search", "run", good, good}, 2, "DEF is FILE, - or --saved NAME"},
      {"run with a file and a name", {"search", "run", good, "--saved", "TAKEN"}, 2, "either"},
      {"--saved without its name", {"search", "run", "--saved"}, 2, "--saved needs a value"},
      {"a program that is no number",
       {"search", "run", "--program", "1x", good},
       2,
       "whole program number"},
      {"a program not in the catalogue",
       {"search", "run", "--program", "5", good},
       2,
       "--program 5 is not in the catalogue"},
      {"an unknown option", {"search", "run", "--fast", good}, 2, "not '--fast'"},
      {"a missing file", {"search", "run", good + ".none"}, 2, "no such file"},
      {"a folder", {"search", "show", dir_.Path()}, 2, "is a folder"},
      {"a file with problems", {"search", "run", bad}, 2, "not a usable search definition"},
      {"an unknown saved name",
       {"search", "run", "--saved", "NOPE"},
       1,
       "no saved search named 'NOPE'"},
      {"show in a language not installed",
       {"search", "show", good, "--lang", "XX"},
       2,
       "'XX' is not installed"},
      {"--lang with --json", {"search", "show", good, "--lang", "US", "--json"}, 2, "--lang"},
      {"list with an argument", {"search", "list", "all"}, 2, "search list takes [--json]"},
      {"save: an existing name",
       {"search", "save", "Taken", good},
       1,
       "'TAKEN' exists already; --force replaces it"},
      {"save: the scratch name", {"search", "save", "*", good}, 2, "cannot be used"},
      {"save: an empty name", {"search", "save", "", good}, 2, "cannot be used"},
      {"save: 29 characters", {"search", "save", std::string(29, 'N'), good}, 2, "cannot be used"},
      {"save: a control character", {"search", "save", "A\tB", good}, 2, "cannot be used"},
      {"save: outside the code page",
       {"search", "save", "\xCE\xA9mega", good},
       2,
       "cannot be used"},
      {"save: a file with problems", {"search", "save", "NEW", bad}, 2, "not a usable"},
      {"save: a missing file", {"search", "save", "NEW", good + ".none"}, 2, "no such file"},
      {"delete: the scratch name", {"search", "delete", "*"}, 2, "scratch search"},
      {"delete: the scratch name in blanks", {"search", "delete", " * "}, 2, "scratch search"},
      {"delete: an unknown name", {"search", "delete", "NOPE"}, 1, "no saved search named"},
      {"delete: too many names", {"search", "delete", "A", "B"}, 2, "search delete takes"},
  };
  // Each case checks three things: a message on stderr, nothing on stdout, and the options file
  // unchanged. The 28-character save after the loop then marks the boundary against the refused
  // 29.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TProgramRun run = Cli(c.Args);
    EXPECT_EQ(run.Code, c.Code) << run.Err;
    EXPECT_TRUE(Has(run.Err, c.Err)) << run.Err;
    EXPECT_EQ(run.Out, "");
    // Re-read for every case, so a refusal that wrote anything is caught at the case that wrote
    // it.
    EXPECT_EQ(ReadFile(Options()), before);
  }
  // The longest name Save As takes is accepted.
  EXPECT_EQ(Cli({"search", "save", std::string(28, 'N'), good}).Code, 0);
}

// ---------------------------------------------------------------- problems

TEST_F(TSearchCli, AFileWithProblemsNamesEachWithItsLineAndIsRefused) {
  // Each case lists the problems in the order they must be reported.
  struct TCase {
    const char* Name;
    std::string Text;
    // "line N: part of the problem", in order; line 0 for the whole file.
    std::vector<std::pair<int, std::string>> Problems;
  };
  // With no leading tab this is level 1. Each tab adds a level, as the JSON test's "level" values
  // show.
  const std::string root = ":A000:G013\n";
  // One condition at level 2. After the ":V", three digits give the value's length in characters,
  // here "001" followed by "A".
  const std::string cond = "\t:A000:F001:T009:V001A\n";
  const TCase cases[] = {
      {"no item", "# nothing here\n\n   \n", {{0, "no item"}}},
      {"a first item that is no group", ":A000:F001:T009:V001A\n", {{1, "not a group"}}},
      {"a level jump", root + "\t\t:A000:F001:T009:V001A\n", {{2, "level jump"}}},
      {"an item below a condition",
       root + cond + "\t\t:A000:F002:T009:V001B\n",
       {{3, "below a condition"}}},
      {"a condition after a subgroup",
       root + "\t:A000:G014\n\t\t:A000:F001:T009:V001A\n" + cond,
       {{4, "after a subgroup"}}},
      {"a group without items", root + cond + "\t:A000:G014\n", {{3, "group without items"}}},
      {"a field out of the table", root + "\t:A000:F012:T009:V001A\n", {{2, "field 12"}}},
      {"an operator out of the table", root + "\t:A000:F001:T016:V001A\n", {{2, "operator 16"}}},
      {"an operator not offered", root + "\t:A000:F001:T000:V001A\n", {{2, "not offered"}}},
      {"a group operator that is none", ":A000:G009\n" + cond, {{1, "not a group operator"}}},
      {"a date that is no day",
       root + "\t:A000:F008:T000:V0102026-02-30\n",
       {{2, "not a real date"}}},
      {"a date in another form",
       root + "\t:A000:F008:T000:V00803/05/26\n",
       {{2, "not a real date"}}},
      {"a count range of 15 numbers",
       root + "\t:A000:F009:T006:V0300~0~0~0~0~0~0~0~9~9~9~9~9~9~9~\n",
       {{2, "exactly 16 numbers"}}},
      {"a values range with a word",
       root + "\t:A000:F010:T006:V0241~2~3~4~5~x~7~8~9~1~2~3~\n",
       {{2, "exactly 12 numbers"}}},
      {"a wheel position 61", root + "\t:A000:F011:T006:V003A~}\n", {{2, "wheel range"}}},
      {"a wrong value length", root + "\t:A000:F001:T009:V004ABC\n", {{2, "value length 4"}}},
      {"lengths count characters",
       root + "\t:A000:F001:T009:V004\xC3\x9C\xC3\x9F\n",
       {{2, "value length 4 is not the 2 characters"}}},
      {"a character outside the code page",
       root + "\t:A000:F001:T009:V001\xCE\xA9\n",
       {{2, "'\xCE\xA9' is not in the options' code page 1252"}}},
      {"bytes that are no UTF-8", root + "\t:A000:F001:T009:V001\xFF\n", {{2, "no UTF-8"}}},
      // Saved, the line would end there and the value come back empty.
      {"a carriage return inside a value",
       root + "\t:A000:F002:T009:V003a\rb\n",
       {{2, "carriage return"}}},
      {"skipped lines still count",
       "# heading\n\n" + root + "\t:A000:F001:T000:V001A\n",
       {{4, "not offered"}}},
      {"every problem of a file",
       root + "\t:A000:F001:T000:V001A\n" + cond + "\t:A000:F005:T009:V001A\n",
       {{2, "not offered"}, {4, "not offered"}}},
  };
  // Every case writes problem.txt again. The loop stays correct only because WriteFile truncates.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = Definition("problem.txt", c.Text);
    // The same text is checked from a file and from "-". Only the name in the message changes, to
    // "standard input".
    for (const bool stdinput : {false, true}) {
      const TProgramRun run =
          stdinput ? CliIn({"search", "show", "-"}, c.Text) : Cli({"search", "show", path});
      const std::string name = stdinput ? "standard input" : path;
      EXPECT_EQ(run.Code, 2) << run.Err;
      EXPECT_EQ(run.Out, "");
      const std::vector<std::string> lines = Lines(run.Err);
      // One line per problem, then the refusal.
      ASSERT_EQ(lines.size(), c.Problems.size() + 1) << run.Err;
      for (std::size_t i = 0; i < c.Problems.size(); ++i) {
        const auto& [line, part] = c.Problems[i];
        const std::string where =
            "vantora-cli: " + name + (line > 0 ? ": line " + std::to_string(line) + ": " : ": ");
        // rfind(where, 0) == 0 tests that the message starts with the prefix.
        EXPECT_EQ(lines[i].rfind(where, 0), 0u) << lines[i];
        EXPECT_TRUE(Has(lines[i], part)) << lines[i];
      }
    }
  }
}

TEST_F(TSearchCli, WhatAFileMayHoldIsRead) {
  struct TCase {
    const char* Name;
    std::string Text;
    std::string Shown;
  };
  // In the third case the byte-order mark, the "\r\n" ends and the leading "|" of the stored
  // options form are all stripped before parsing. A "|" inside the value stays, giving "a|b". The
  // last case shows that a value's length prefix, 006, decides where it ends, so ":G014~" is not
  // read as a tag.
  const TCase cases[] = {
      {"a comment may hold any character", "# \xCE\xA9 \xFF\n:A000:G013\n\t:A000:F001:T009:V001A\n",
       "Group: all conditions must match (see below)\n  Last name contains A\n"},
      {"lengths count characters", ":A000:G013\n\t:A000:F001:T009:V002\xC3\x9C\xC3\x9F\n",
       "Group: all conditions must match (see below)\n  Last name contains \xC3\x9C\xC3\x9F\n"},
      {"Windows line ends, a byte-order mark, the stored form's \"|\"",
       "\xEF\xBB\xBF|:A000:G014\r\n|\t:A000:F002:T007:V003a|b\r\n",
       "Group: at least one condition must match (see below)\n  Company is exactly a|b\n"},
      {"a value that looks like tags stays a value", ":A000:G013\n\t:A000:F003:T009:V006:G014~\n",
       "Group: all conditions must match (see below)\n  Position contains :G014~\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Only the printed outline is compared; the exit code guards against a refusal that prints
    // nothing.
    const TProgramRun run = Cli({"search", "show", Definition("ok.txt", c.Text)});
    EXPECT_EQ(run.Code, 0) << run.Err;
    EXPECT_EQ(run.Out, c.Shown);
  }
}

// ---------------------------------------------------------------- show

// Every kind of item, two levels of groups, a disabled group.
constexpr const char* kEveryKind =
    "# every kind of item\n"
    ":A001:G013\n"
    "\t:A000:F001:T009:V003SMI\n"
    "\t:A000:F008:T004:V0102026-03-05\n"
    "\t:A000:F009:T006:V0400~0~0~0~0~0~0~0~20~17~19~15~21~19~19~16~\n"
    "\t:A000:F011:T006:V005AB~|Z\n"
    "\t:A001:G014\n"
    "\t\t:A002:F007:T009:V002SM\n"
    "\t\t:A002:F004:T000:V0011\n"
    "\t\t:A002:F010:T006:V03610~10~10~10~10~10~75~75~75~75~75~75~\n";

// The definition's root is disabled (A001), yet show still prints it and every nested line.
TEST_F(TSearchCli, ShowPrintsTheWindowsLinesInTheLanguageAskedFor) {
  const std::string path = Definition("every.txt", kEveryKind);
  const TProgramRun us = Cli({"search", "show", path});
  ASSERT_EQ(us.Code, 0) << us.Err;
  EXPECT_EQ(us.Out,
            "Group: all conditions must match (see below)\n"
            "  Last name contains SMI\n"
            "  Date created is at least 3-5-2026\n"
            "  Behavioral counts is within the range (range)\n"
            "  Wheel positions is within the range (range)\n"
            "  Group: at least one condition must match (see below)\n"
            "    Codes contains SM\n"
            "    Gender equals Male\n"
            "    Values totals is within the range (range)\n");
  EXPECT_EQ(Cli({"search", "show", path, "--lang", "us"}).Out, us.Out);

  // German: the texts of the German message file, the German date.
  const auto text = [&](const std::string& section, int n) {
    const TProgramRun run = Cli({"text", section, std::to_string(n), "--lang", "GR"});
    EXPECT_EQ(run.Code, 0) << run.Err;
    return Lines(run.Out).at(0);
  };
  const TProgramRun gr = Cli({"search", "show", path, "--lang", "GR"});
  ASSERT_EQ(gr.Code, 0) << gr.Err;
  const std::vector<std::string> lines = Lines(gr.Out);
  // One output line per item, nine in all, matching the nine non-comment lines of kEveryKind.
  ASSERT_EQ(lines.size(), 9u) << gr.Out;
  EXPECT_EQ(lines[0], text("Search", 3) + " " + text("Search", 36) + " " + text("Search", 4));
  EXPECT_EQ(lines[1], "  " + text("DBField", 1) + " " + text("Search", 32) + " SMI");
  // The stored value 2026-03-05 prints as "5.3.2026" in German, against "3-5-2026" in US: the
  // order changes, the separators change and no zeros are padded.
  EXPECT_EQ(lines[2], "  " + text("DBField", 8) + " " + text("Search", 27) + " 5.3.2026");
  EXPECT_EQ(lines[3],
            "  " + text("DBField", 9) + " " + text("Search", 29) + " " + text("Search", 22));
  // Item 7 is the gender condition with value "1", which US prints as "Male". Here it must come
  // from the Common section's text 28.
  EXPECT_EQ(lines[7], "    " + text("DBField", 4) + " " + text("Search", 23) + " " + text("Common", 28));
  // Without this check, a GR output that silently fell back to US could still pass the lines built
  // above.
  EXPECT_NE(lines[1], Lines(us.Out)[1]);
}

// Items appear in file order, one flat array. "level" is the tab count plus one, and "disabled" is
// the number after ":A". Range values become "low"/"high" arrays or "natural"/"adapted" pairs. The
// 40 characters after "V040" split into eight low and eight high numbers.
TEST_F(TSearchCli, ShowJsonGivesEveryItemInOutlineOrder) {
  const TProgramRun run = Cli({"search", "show", Definition("every.txt", kEveryKind), "--json"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(
      run.Out,
      R"([{"level": 1, "group": true, "operator": 13, "field": null, "value": null, "disabled": 1}, )"
      R"({"level": 2, "group": false, "operator": 9, "field": 1, "value": "SMI", "disabled": 0}, )"
      R"({"level": 2, "group": false, "operator": 4, "field": 8, "value": "2026-03-05", "disabled": 0}, )"
      R"({"level": 2, "group": false, "operator": 6, "field": 9, "value": {"low": [0, 0, 0, 0, 0, 0, 0, 0], "high": [20, 17, 19, 15, 21, 19, 19, 16]}, "disabled": 0}, )"
      R"({"level": 2, "group": false, "operator": 6, "field": 11, "value": {"natural": [1, 2], "adapted": [60, 26]}, "disabled": 0}, )"
      R"({"level": 2, "group": true, "operator": 14, "field": null, "value": null, "disabled": 1}, )"
      R"({"level": 3, "group": false, "operator": 9, "field": 7, "value": "SM", "disabled": 2}, )"
      R"({"level": 3, "group": false, "operator": 0, "field": 4, "value": "1", "disabled": 2}, )"
      R"({"level": 3, "group": false, "operator": 6, "field": 10, "value": {"low": [10, 10, 10, 10, 10, 10], "high": [75, 75, 75, 75, 75, 75]}, "disabled": 2}])"
      "\n");
}

// ---------------------------------------------------------------- saved

TEST_F(TSearchCli, SavedNamesFollowTheWindowsRules) {
  const std::string first = Definition("first.txt", kLastNameHasEr);
  const std::string second = Definition("second.txt", ":A000:G013\n\t:A000:F000:T011:V001a\n");
  const TProgramRun initial = Cli({"search", "list", "--json"});
  ASSERT_EQ(initial.Code, 0) << initial.Err;
  const std::string current =
      std::regex_replace(initial.Out, std::regex(R"([\s\S]*"current": ("[^"]*")[\s\S]*)"), "$1");

  // Saved under the upper-cased name, in the stored form, without becoming
  // current.
  const TProgramRun save = Cli({"search", "save", "night shift", first});
  ASSERT_EQ(save.Code, 0) << save.Err;
  const std::string options = ReadFile(Options());
  EXPECT_TRUE(Has(options, "[qryNIGHT SHIFT]\r\n|:A000:G013\r\n|\t:A000:F001:T009:V002eR\r\n"))
      << options;
  const TProgramRun listed = Cli({"search", "list"});
  // The leading "\n" forces a whole-line match, so the check fails if "NIGHT SHIFT" appears only
  // inside a longer line.
  EXPECT_TRUE(Has("\n" + listed.Out, "\nNIGHT SHIFT\n")) << listed.Out;
  const TProgramRun json = Cli({"search", "list", "--json"});
  EXPECT_TRUE(Has(json.Out, "\"NIGHT SHIFT\"")) << json.Out;
  // Saving must not move the current marker, so current is the value read before the save.
  EXPECT_TRUE(Has(json.Out, "\"current\": " + current)) << json.Out;

  // Read in any case; reading writes nothing.
  const std::string stored = ReadFile(Options());
  // Saved names are found regardless of case, and running one gives exactly what running its file
  // gives.
  const TProgramRun byName = Cli({"search", "run", "--saved", "Night Shift"});
  ASSERT_EQ(byName.Code, 0) << byName.Err;
  EXPECT_EQ(byName.Out, Cli({"search", "run", first}).Out);
  EXPECT_EQ(Cli({"search", "show", "--saved", "nIGHT sHIFT", "--json"}).Out,
            Cli({"search", "show", first, "--json"}).Out);
  // The scratch name and the current one (not listed) are found too; a
  // definition never saved reads as the default one, still writing nothing.
  const TProgramRun scratch = Cli({"search", "show", "--saved", "*"});
  EXPECT_EQ(scratch.Code, 0) << scratch.Err;
  const TProgramRun currentRun =
      Cli({"search", "show", "--saved", current.substr(1, current.size() - 2)});
  EXPECT_EQ(currentRun.Code, 0) << currentRun.Err;
  // A name that was never saved is refused with exit 1, and, like the other reads, it writes
  // nothing.
  EXPECT_EQ(Cli({"search", "show", "--saved", "NEVER SAVED"}).Code, 1);
  EXPECT_EQ(ReadFile(Options()), stored);

  // Replaced only with --force, and listed once (blanks around a name are
  // not kept by the options file, so they name the same definition).
  EXPECT_EQ(Cli({"search", "save", "NIGHT SHIFT", second}).Code, 1);
  EXPECT_EQ(Cli({"search", "save", " NIGHT SHIFT ", second}).Code, 1);
  EXPECT_EQ(Cli({"search", "save", "   ", second}).Code, 2);
  ASSERT_EQ(Cli({"search", "save", "Night shift", second, "--force"}).Code, 0);
  EXPECT_EQ(Cli({"search", "show", "--saved", "night shift", "--json"}).Out,
            Cli({"search", "show", second, "--json"}).Out);
  const std::vector<std::string> names = Lines(Cli({"search", "list"}).Out);
  EXPECT_EQ(std::count(names.begin(), names.end(), "NIGHT SHIFT"), 1)
      << Cli({"search", "list"}).Out;

  // The current one is marked; deleting it makes the scratch one current.
  {
    // Marks NIGHT SHIFT as current directly in the options file, as the window would. The block
    // ends after Save(), so the file is written before the next CLI run reads it.
    Cfg2::TSectionedConfigFile file(Options(), 0);
    file.WriteString("Search", "CurrentQuery", "qryNIGHT SHIFT");
    file.Save();
  }
  // In the plain list, a trailing "*" marks the current name.
  EXPECT_TRUE(Has("\n" + Cli({"search", "list"}).Out, "\nNIGHT SHIFT*\n"));
  EXPECT_TRUE(Has(Cli({"search", "list", "--json"}).Out, "\"current\": \"NIGHT SHIFT\""));
  // Saving another name leaves the current one current.
  ASSERT_EQ(Cli({"search", "save", "DAY SHIFT", first}).Code, 0);
  EXPECT_TRUE(Has(Cli({"search", "list", "--json"}).Out, "\"current\": \"NIGHT SHIFT\""));
  // Deletion trims and upper-cases the name as saving does. Deleting the current one makes the
  // scratch "*" current, while DAY SHIFT is kept.
  const TProgramRun removed = Cli({"search", "delete", "night Shift "});
  ASSERT_EQ(removed.Code, 0) << removed.Err;
  const TProgramRun after = Cli({"search", "list", "--json"});
  EXPECT_TRUE(Has(after.Out, "\"current\": \"*\"")) << after.Out;
  EXPECT_FALSE(Has(after.Out, "NIGHT SHIFT")) << after.Out;
  EXPECT_TRUE(Has(after.Out, "\"DAY SHIFT\"")) << after.Out;
  EXPECT_FALSE(Has(ReadFile(Options()), "[qryNIGHT SHIFT]"));
  // Once deleted, the name is unknown to both delete and run, which exit with 1.
  EXPECT_EQ(Cli({"search", "delete", "NIGHT SHIFT"}).Code, 1);
  EXPECT_EQ(Cli({"search", "run", "--saved", "NIGHT SHIFT"}).Code, 1);
}

TEST_F(TSearchCli, AnOptionsFileThatCannotBeWrittenFailsTheWriteOnceAndKeepsTheFile) {
  // runuser needs root, so for other users the test is skipped instead of failing.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  const std::string path = Definition("night.txt", kLastNameHasEr);
  ASSERT_EQ(Cli({"search", "save", "NIGHT", path}).Code, 0);
  const std::string other = Definition("other.txt", ":A000:G014\n\t:A000:F002:T009:V001B\n");
  // 'nobody' reads the installation but may not write its folder or options.
  namespace fs = std::filesystem;
  // The test folder gains read and search rights for others, so 'nobody' can reach home_ inside
  // it.
  fs::permissions(dir_.Path(), fs::perms::others_exec | fs::perms::others_read,
                  fs::perm_options::add);
  // Clearing all bits and then adding these gives owner rwx and read/search for group and others.
  // Nobody but the owner may create files in home_.
  fs::permissions(home_, fs::perms::all, fs::perm_options::remove);
  fs::permissions(home_,
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec,
                  fs::perm_options::add);
  // The options file becomes read-only for everyone.
  fs::permissions(Options(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                  fs::perm_options::replace);
  const std::string before = ReadFile(Options());
  // runuser drops to 'nobody', and env sets VANTORA_HOME, because RunProgram is called here
  // without an environment.
  const auto asNobody = [&](std::vector<std::string> args) {
    std::vector<std::string> argv = {
        "/usr/sbin/runuser",     "-u",        "nobody", "--", "/usr/bin/env",
        "VANTORA_HOME=" + home_, VTA_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv);
  };
  // The three ways a verb writes: a new save, a forced replace and a delete. Each must fail with 1
  // and leave the file as it was.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"search", "save", "DAY", path},
        std::vector<std::string>{"search", "save", "NIGHT", other, "--force"},
        std::vector<std::string>{"search", "delete", "NIGHT"}}) {
    SCOPED_TRACE(args[1] + " " + args[2]);
    const TProgramRun run = asNobody(args);
    EXPECT_EQ(run.Code, 1) << run.Err;
    // Said once: the settings do not try the failed write again on closing.
    EXPECT_EQ(Lines(run.Err).size(), 1u) << run.Err;
    EXPECT_TRUE(Has(run.Err, "the options file could not be written")) << run.Err;
    EXPECT_EQ(ReadFile(Options()), before);
  }
  // Reading still works without write rights, and the list shows the name saved before the rights
  // were taken away.
  const TProgramRun list = asNobody({"search", "list"});
  EXPECT_EQ(list.Code, 0) << list.Err;
  EXPECT_TRUE(Has("\n" + list.Out, "\nNIGHT\n")) << list.Out;
}

// ---------------------------------------------------------------- run

// The 'db list' lines whose last name holds "ER" (a to z in any case).
std::vector<TListed> WithEr(const std::vector<TListed>& all) {
  std::vector<TListed> picked;
  for (const TListed& r : all)
    if (Has(UpperAscii(r.LastName), "ER")) picked.push_back(r);
  return picked;
}

// Each row ends in "\n", the shape of 'search run' output on stdout.
std::string Joined(const std::vector<TListed>& rows) {
  std::string text;
  for (const TListed& r : rows) text += r.Line + "\n";
  return text;
}

TEST_F(TSearchCli, RunListsTheMatchesAsDbListDoesAndCountsThem) {
  const std::vector<TListed> all = Listed(Cli({"db", "list"}).Out);
  // These bounds make the filter meaningful: more than one record matches, and not every record
  // does.
  ASSERT_GT(all.size(), 20u);
  const std::vector<TListed> expected = WithEr(all);
  ASSERT_GT(expected.size(), 1u);
  ASSERT_LT(expected.size(), all.size());
  // The count goes to stderr, so stdout holds only the listed lines. With 9 matches among 30
  // records it reads "9 of 30 records match\n".
  const std::string count =
      std::to_string(expected.size()) + " of " + std::to_string(all.size()) + " records match\n";

  struct TCase {
    const char* Name;
    std::vector<std::string> Args;
    std::string Input;
  };
  const std::string file = Definition("er.txt", kLastNameHasEr);
  // All three sources must give the same lines and count. In the third, the disabled condition
  // asks for a last name exactly "NOBODY", which matches nothing (see none.txt). If it were
  // evaluated, the result would be empty.
  const TCase same[] = {
      {"a file", {file}, ""},
      {"standard input", {"-"}, kLastNameHasEr},
      // The root is evaluated even when disabled; a disabled item is left out.
      {"a disabled root and a disabled condition",
       {Definition("disabled.txt",
                   ":A001:G013\n\t:A000:F001:T009:V002er\n\t:A001:F001:T007:V006NOBODY\n")},
       ""},
  };
  for (const TCase& c : same) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> args{"search", "run"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TProgramRun run = CliIn(args, c.Input);
    EXPECT_EQ(run.Code, 0) << run.Err;
    EXPECT_EQ(run.Out, Joined(expected));
    EXPECT_EQ(run.Err, count);
  }

  // Narrowed to two programs, as db list narrows to each.
  std::vector<TListed> narrowed;
  std::size_t inPrograms = 0;
  for (const TListed& r : all) {
    if (r.Program != 1 && r.Program != 3) continue;
    ++inPrograms;
    if (Has(UpperAscii(r.LastName), "ER")) narrowed.push_back(r);
  }
  const TProgramRun two = Cli({"search", "run", "--program", "1", "--program", "3", file});
  EXPECT_EQ(two.Code, 0) << two.Err;
  EXPECT_EQ(two.Out, Joined(narrowed));
  EXPECT_EQ(two.Err, std::to_string(narrowed.size()) + " of " + std::to_string(inPrograms) +
                         " records match\n");

  // No match is no failure.
  const std::string none = Definition("none.txt", ":A000:G013\n\t:A000:F001:T007:V006NOBODY\n");
  // No match still exits 0. The JSON form is an empty array, and the count's denominator is every
  // record.
  const TProgramRun empty = Cli({"search", "run", "--json", none});
  EXPECT_EQ(empty.Code, 0) << empty.Err;
  EXPECT_EQ(empty.Out, "[]\n");
  EXPECT_EQ(empty.Err, "0 of " + std::to_string(all.size()) + " records match\n");
}

// A member of 'record show''s output ("key": value on a line of its own).
std::string Member(const std::string& json, const std::string& key) {
  std::smatch m;
  const std::regex member("\n  \"" + key + "\": (\"(?:[^\"\\\\]|\\\\.)*\"|-?[0-9]+)");
  EXPECT_TRUE(std::regex_search(json, m, member)) << key;
  return m.empty() ? "" : m[1].str();
}

TEST_F(TSearchCli, RunJsonGivesTheRecordShowValuesOfEachMatch) {
  // Both conditions must hold. Lower-case "rossi" still matches, so the comparison ignores a-to-z
  // case.
  const std::string path = Definition(
      "rossi.txt", ":A000:G013\n\t:A000:F001:T007:V005rossi\n\t:A000:F000:T007:V005SOFIA\n");
  const TProgramRun run = Cli({"search", "run", "--json", path});
  ASSERT_EQ(run.Code, 0) << run.Err;
  const TProgramRun line = Cli({"search", "run", path});
  const std::vector<TListed> one = Listed(line.Out);
  ASSERT_EQ(one.size(), 1u) << line.Out;
  // The created value is the last field of the 'db list' line, after its final two spaces.
  const std::string created = one[0].Line.substr(one[0].Line.rfind("  ") + 2);

  const std::string image = dir_.File("rossi.rec");
  // The matched record is exported and shown, and its values are copied in the key order 'search
  // run --json' prints.
  ASSERT_EQ(Cli({"db", "get", one[0].RecID, "-o", image}).Code, 0);
  const TProgramRun show = Cli({"record", "show", image});
  ASSERT_EQ(show.Code, 0) << show.Err;
  std::string expected = "[{\"recid\": \"" + one[0].RecID + "\"";
  for (const char* key : {"prog_no", "last_name", "first_name", "company", "position", "sex",
                          "company_no", "dept_no", "search_codes"})
    expected += std::string(", \"") + key + "\": " + Member(show.Out, key);
  expected += ", \"created\": \"" + created + "\"}]\n";
  EXPECT_EQ(run.Out, expected);
  EXPECT_TRUE(Has(run.Out, "\"company\": \"Bluehill Insurance\"")) << run.Out;
  EXPECT_EQ(run.Err,
            "1 of " + std::to_string(Listed(Cli({"db", "list"}).Out).size()) + " records match\n");
}

// Damages one slot, then runs a search that selects everything. The run must name that slot and
// still list the rest.
TEST_F(TSearchCli, AnUnreadableRecordIsNamedAndTheRestListed) {
  const std::vector<TListed> all = Listed(Cli({"db", "list"}).Out);
  // Slot 5 no longer holds a live record: its header word is not 0.
  {
    // Opened for both reading and writing so that one byte is changed in place without truncating
    // the file.
    std::fstream dat(home_ + "/DATABASE.DAT", std::ios::in | std::ios::out | std::ios::binary);
    // Slots are 1024 bytes long, the size of a sample image, so slot 5 starts at byte 5 × 1024 =
    // 5120.
    dat.seekp(5 * 1024);
    dat.put('\x01');
  }
  // A root without active items selects every record it reads.
  const std::string path = Definition("all.txt", ":A000:G013\n\t:A001:F001:T007:V000\n");
  const TProgramRun run = Cli({"search", "run", path});
  // Exit 1 reports the unreadable slot, while the remaining records are still printed and counted.
  EXPECT_EQ(run.Code, 1);
  EXPECT_TRUE(Has(run.Err, "slot 5")) << run.Err;
  EXPECT_EQ(Lines(run.Out).size(), all.size() - 1);
  EXPECT_TRUE(Has(run.Err, std::to_string(all.size() - 1) + " of " +
                               std::to_string(all.size() - 1) + " records match"))
      << run.Err;
}

}  // namespace
