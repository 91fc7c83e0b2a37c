// The report source compiler: what it refuses (every check, with the file and
// line it names), the source file names it accepts, and randomly generated
// valid sources whose compiled text is read back through the report reader
// and compared with an expectation built here from the generator's own model
// of each line. Option seeding from a compiled index closes the file.

#include "report/RptSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "config/LangTable.h"
#include "config/OptionsU.h"
#include "config/VTAKonst.h"
#include "report/TextU.h"
#include "support/TempDir.h"

namespace {

using report::CompileReportSource;
using report::TCompiledSource;
using report::TSectionStatus;

using TFiles = std::map<std::string, std::string>;

// Includes resolve from this file's directory, so "shared/none.inc" is read as
// "rep/shared/none.inc", and "../MAIN.txt" from rep/inc comes back to this file.
const std::string kMain = "rep/MAIN.txt";

int Language(const std::string& ext) {
  const int language = InternalLanguageIndex(ext);
  // InternalLanguageIndex gives a negative index for an unknown extension; the expectation flags
  // such a table entry, while the value is still passed on.
  EXPECT_GE(language, 0) << ext;
  return language;
}

TCompiledSource Compile(const TFiles& files, const std::string& ext = "US") {
  // The reader returns nullopt for any path absent from the map, which produces the include that
  // cannot be read; files is captured by reference and is read only during the call.
  return CompileReportSource(kMain, Language(ext), [&files](const std::string& path) {
    const auto it = files.find(path);
    return it == files.end() ? std::nullopt : std::optional<std::string>(it->second);
  });
}

std::string AllErrors(const TCompiledSource& compiled) {
  std::string all;
  // Each error goes on its own indented line, for failure messages.
  for (const report::TSourceError& e : compiled.Errors) all += "\n  " + e.Text();
  return all;
}

// A company line and one complete section "S" of type `type`; the body starts
// at line 6.
std::string Head(const std::string& type = "T") {
  // The company line holds "|" after other text, which is accepted; a line that starts with "|"
  // and has text after it is refused.
  return "Co|Line two\n+ Title\nSECTIONKEY=S\nSECTIONTYPE=" + type + "\n]\n";
}

std::string Repeat(const std::string& line, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += line;
  return out;
}

// A section's option block holding `count` options in all.
std::string WithOptions(int count) {
  std::string out = "Co\n+ Title\nSECTIONKEY=S\nSECTIONTYPE=T\n";
  for (int i = 3; i <= count; ++i) out += "OPTION" + std::to_string(i) + "=x\n";
  return out + "]\n";
}

// A statement block of `count` statements.
std::string Statements(int count) {
  // Each statement has code E and a {Name} token; a block is refused above 120 statements, or
  // above 9 in a TWASTERS section.
  return "%%statements\n" + Repeat("E | {Name} acts.\n", count) + "%%end\n";
}

// --- What the compiler refuses ---------------------------------------------------

struct TRefusal {
  const char* Name;
  TFiles Files;
  std::string Ext;    // the language the source is compiled for
  std::string File;   // where the error is reported
  int Line;           // 0: the file as a whole
  const char* Says;   // a fragment of the message
  std::size_t Count;  // how many errors the source has in all
};

TRefusal Refused(const char* name, const std::string& source, int line, const char* says,
                 std::size_t count = 1, const std::string& ext = "US") {
  // The fault is expected in the main file itself.
  return {name, {{kMain, source}}, ext, kMain, line, says, count};
}

TEST(RptSourceChecks, EveryCheckNamesItsFileAndLineAndNothingIsWritten) {
  // 1024 a plus a two-byte UTF-8 e-acute make 1025 code-page bytes; behind "PAR1=", the same 1024
  // a make an option line of 1029.
  const std::string kilo(1024, 'a');
  // Ten sections that compile, so that a late fault has much to throw away.
  std::string manyGood = "Co\n";
  for (int i = 0; i < 10; ++i) {
    manyGood += "+ Page " + std::to_string(i) + "\nSECTIONKEY=P" + std::to_string(i) +
                "\nSECTIONTYPE=T\n]\nText of {Name}.\n";
  }
  const std::vector<TRefusal> cases = {
      // Option lines.
      Refused("empty option line", "Co\n+ T\nSECTIONKEY=S\n\nSECTIONTYPE=T\n]\n", 4,
              "empty line among the section's options"),
      Refused("blank option line", "Co\n+ T\nSECTIONKEY=S\n  \t\nSECTIONTYPE=T\n]\n", 4,
              "empty line among"),
      Refused("option without =", "Co\n+ T\nSECTIONKEY=S\nSECTIONTYPE=T\nNOVALUE\n]\n", 5,
              "not KEY=VALUE"),
      Refused("option with an empty key", "Co\n+ T\nSECTIONKEY=S\nSECTIONTYPE=T\n=1\n]\n", 5,
              "not KEY=VALUE"),
      Refused("lower-case option key", "Co\n+ T\nSECTIONKEY=S\nSECTIONTYPE=T\nIndent=1\n]\n", 5,
              "\"Indent\" holds a lower-case letter"),
      Refused("option key with a dash", "Co\n+ T\nSECTIONKEY=S\nSECTIONTYPE=T\nLINE-SP=1\n]\n", 5,
              "keys are A-Z, 0-9 and _"),
      Refused("option key with a blank", "Co\n+ T\nSECTIONKEY=S\nSECTIONTYPE=T\nLINE SP=1\n]\n", 5,
              "not KEY=VALUE"),
      Refused("151 options", WithOptions(151), 2 + 151, "more than 150 options"),
      // Keys, types and titles.
      Refused("no SECTIONKEY", "Co\n+ T\nSECTIONTYPE=T\n]\n", 2, "without SECTIONKEY"),
      Refused("no SECTIONTYPE", "Co\n+ T\nSECTIONKEY=S\n]\n", 2, "without SECTIONTYPE"),
      Refused("blank SECTIONTYPE", "Co\n+ T\nSECTIONKEY=S\nSECTIONTYPE= \n]\n", 2,
              "without SECTIONTYPE"),
      Refused("SECTIONKEY twice in a section",
              "Co\n+ T\nSECTIONKEY=S\nSECTIONTYPE=T\nSECTIONKEY=R\n]\n", 5, "used twice"),
      Refused("SECTIONKEY in two sections", Head() + "+ Other\nSECTIONKEY=S\nSECTIONTYPE=T\n]\n", 7,
              "the SECTIONKEY S is used twice"),
      Refused("SECTIONKEY with a dash", "Co\n+ T\nSECTIONKEY=A-B\nSECTIONTYPE=T\n]\n", 3,
              "SECTIONKEY of letters, digits and _"),
      Refused("empty SECTIONKEY", "Co\n+ T\nSECTIONKEY=  \nSECTIONTYPE=T\n]\n", 3,
              "SECTIONKEY of letters"),
      Refused("empty title", "Co\n+   \nSECTIONKEY=S\nSECTIONTYPE=T\n]\n", 2, "without a title"),
      Refused("title with a comma", "Co\n+ Goals, plans\nSECTIONKEY=S\nSECTIONTYPE=T\n]\n", 2,
              "title holding"),
      Refused("title with a quote", "Co\n+ The \"best\"\nSECTIONKEY=S\nSECTIONTYPE=T\n]\n", 2,
              "title holding"),
      // Lines the engine would take for block starts.
      Refused("text after [", Head() + "[ A paragraph.\n", 6, "read as a block start"),
      Refused("text after |", Head() + "|x\n", 6, "read as a block start"),
      Refused("company line starting [", "[Co\n", 1, "read as a block start"),
      // Length, counted in code-page bytes: 1024 a and one e-acute.
      Refused("1025 bytes", Head() + kilo + "\xC3\xA9\n", 6, "a line of 1025 bytes"),
      Refused("1025-byte option line",
              "Co\n+ T\nSECTIONKEY=S\nSECTIONTYPE=T\nPAR1=" + kilo + "\n]\n", 5,
              "a line of 1029 bytes"),
      // Characters.
      Refused("o double acute in US", Head() + "Gy\xC5\x91r\n", 6,
              "U+0151 is not in code page 1252"),
      Refused("g breve in HU", Head() + "Da\xC4\x9F\n", 6, "U+011F is not in code page 1250", 1,
              "HU"),
      Refused("o double acute in a title", "Co\n+ Gy\xC5\x91r\nSECTIONKEY=S\nSECTIONTYPE=T\n]\n", 2,
              "U+0151"),
      Refused("control character", Head() + "a\x01z\n", 6, "control character (U+0001)"),
      Refused("raw alternatives mark", Head() + "\x18he/she\x18\n", 6,
              "control character (U+0018)"),
      Refused("DEL", Head() + "a\x7Fz\n", 6, "control character (U+007F)"),
      Refused("cut UTF-8 sequence", Head() + "a\xC3(\n", 6, "not valid UTF-8"),
      Refused("overlong UTF-8", Head() + "\xC0\xAF\n", 6, "not valid UTF-8"),
      Refused("UTF-8 surrogate", Head() + "\xED\xA0\x80\n", 6, "not valid UTF-8"),
      Refused("UTF-8 at the end of a line", Head() + "end\xE2\x82\n", 6, "not valid UTF-8"),
      // Tokens.
      Refused("{he}", Head() + "{he} acts.\n", 6, "unknown token \"{he}\""),
      Refused("{name}", Head() + "{name} acts.\n", 6, "unknown token"),
      Refused("{Copy}", Head() + "{Copy} 2026\n", 6, "unknown token"),
      Refused("{ without }", Head() + "a {Name\n", 6, "without its \"}\""),
      Refused("} alone", Head() + "a } b\n", 6, "\"}\" without its \"{\""),
      Refused("brace inside alternatives", Head() + "{a/{b}}\n", 6, "unknown token"),
      Refused("{He} inside a word", Head() + "x{He} acts.\n", 6, "{He} must start a word"),
      Refused("{Name's} after a bracket", Head() + "({Name's} goals)\n", 6,
              "{Name's} must start a word"),
      Refused("{Name} inside an option value",
              "Co\n+ T\nSECTIONKEY=S\nSECTIONTYPE=T\nHEADINGTEXT=for:{Name}\n]\n", 5,
              "{Name} must start a word"),
      Refused("bad token in a statement", Head() + "%%statements\nE | {Him} acts.\n%%end\n", 7,
              "unknown token"),
      // Statement blocks.
      Refused("121 statements", Head() + Statements(121), 6,
              "121 statements in a block (at most 120)"),
      Refused("10 statements in TWASTERS", Head("TWASTERS") + Statements(10), 6,
              "10 statements in a block (at most 9 in TWASTERS)"),
      Refused("empty block", Head() + "%%statements\n%%end\n", 6, "an empty statement block"),
      Refused("block of comments only", Head() + "%%statements\n%% none yet\n%%end\n", 6,
              "an empty statement block"),
      Refused("statement without |", Head() + "%%statements\nE {Name} acts.\n%%end\n", 7,
              "without \"|\""),
      Refused("empty statement", Head() + "%%statements\nE |   \n%%end\n", 7, "an empty statement"),
      Refused("code Z", Head() + "%%statements\nEZ | x\n%%end\n", 7, "\"Z\" is not one of"),
      Refused("code 9", Head() + "%%statements\n9 | x\n%%end\n", 7, "\"9\" is not one of"),
      Refused("code 0", Head() + "%%statements\n0 | x\n%%end\n", 7, "\"0\" is not one of"),
      Refused("lower-case code", Head() + "%%statements\ne | x\n%%end\n", 7, "\"e\" is not one of"),
      Refused("statement starting [", Head() + "%%statements\nE | [x\n%%end\n", 7,
              "must not start with"),
      // Header parts.
      Refused("header part with two digits",
              "Co\n+ T\nSECTIONKEY=S\nSECTIONTYPE=T\nSECTIONHEADER=12abc\n]\n", 5,
              "starting with two digits"),
      Refused("second header part with two digits",
              "Co\n+ T\nSECTIONKEY=S\nSECTIONTYPE=T\nSECTIONHEADER=1Report|22 Goals\n]\n", 5,
              "starting with two digits"),
      Refused("text after -R",
              "Co\n+ T\nSECTIONKEY=S\nSECTIONTYPE=T\nSECTIONHEADER=1A|2Title-R x\n]\n", 5,
              "text after \"-R\""),
      Refused("text after -TM",
              "Co\n+ T\nSECTIONKEY=S\nSECTIONTYPE=T\nSECTIONHEADER=2Title-TM more\n]\n", 5,
              "text after \"-TM\""),
      // British printing.
      Refused("ensure in a US text", Head() + "We ensure it.\n", 6, "\"ensure\""),
      Refused("Ensures in a US text", Head() + "It ENSURES that.\n", 6, "\"ensure\""),
      Refused("ensure in a US title", "Co\n+ To Ensure Success\nSECTIONKEY=S\nSECTIONTYPE=T\n]\n",
              2, "\"ensure\""),
      Refused("ensure in a US option", "Co\n+ T\nSECTIONKEY=S\nSECTIONTYPE=T\nPAR1=to ensure\n]\n",
              5, "\"ensure\""),
      Refused("ensure in a US statement", Head() + "%%statements\n | {He} will ensure it.\n%%end\n",
              7, "\"ensure\""),
      // The shape of the file.
      Refused("section marker as the last line", Head() + "Body\n+ Last\n", 7,
              "a section marker as the last line"),
      Refused("options without ]", "Co\n+ T\nSECTIONKEY=S\nSECTIONTYPE=T\n", 2,
              "options are not closed"),
      Refused("options ended by the next section",
              "Co\n+ T\nSECTIONKEY=S\nSECTIONTYPE=T\n+ U\nSECTIONKEY=U\nSECTIONTYPE=T\n]\n", 2,
              "options are not closed"),
      Refused("section as the company line", "+ Title\nSECTIONKEY=S\nSECTIONTYPE=T\n]\n", 1,
              "the company line, not a section"),
      Refused("%%statements before any section", "Co\n%%statements\nE | x\n%%end\n", 2,
              "%%statements outside a section body", 2),
      Refused("%%statements inside a block",
              Head() + "%%statements\nE | a\n%%statements\nE | b\n%%end\n", 8,
              "%%statements inside a statement block"),
      Refused("%%end alone", Head() + "%%end\n", 6, "%%end without %%statements"),
      Refused("block open at the end", Head() + "%%statements\nE | a\n", 6,
              "%%statements without %%end"),
      Refused("unknown directive", Head() + "%%inclde x.inc\n", 6,
              "unknown directive \"%%inclde\""),
      Refused("directive in another case", Head() + "%%Statements\n", 6, "unknown directive"),
      Refused("%%end with text after it", Head() + "%%statements\nE | a\n%%end of block\n", 8,
              "takes nothing after it"),
      Refused("%%include without a name", Head() + "%%include  \n", 6, "needs a file name"),
      Refused("missing include", Head() + "%%include shared/none.inc\n", 6,
              "cannot read the included file \"rep/shared/none.inc\""),
      Refused("file including itself", Head() + "%%include MAIN.txt\n", 6, "includes itself"),
      Refused("empty source", "", 0, "an empty source"),
      Refused("double-byte NP", Head(), 0, "double-byte", 1, "NP"),
      Refused("double-byte CH", Head(), 0, "double-byte", 1, "CH"),
      Refused("one bad line after ten good sections", manyGood + "{Nmae} acts.\n", 52,
              "unknown token"),
      // Included files: the error names the included file and its own line.
      {"error inside an included file",
       {{kMain, Head() + "Body\n%%include shared/tips.inc\n"},
        {"rep/shared/tips.inc", "%% shared tips\nA tip.\n{name} may plan.\n"}},
       "US",
       "rep/shared/tips.inc",
       3,
       "unknown token",
       1},
      {"include cycle through two files",
       {{kMain, Head() + "%%include inc/a.inc\n"},
        {"rep/inc/a.inc", "From a.\n%%include b.inc\n"},
        {"rep/inc/b.inc", "%%include ../inc/a.inc\n"}},
       "US",
       "rep/inc/b.inc",
       1,
       "includes itself",
       1},
      {"included file including the source",
       {{kMain, Head() + "%%include inc/a.inc\n"}, {"rep/inc/a.inc", "%%include ../MAIN.txt\n"}},
       "US",
       "rep/inc/a.inc",
       1,
       "includes itself",
       1},
  };
  for (const TRefusal& c : cases) {
    SCOPED_TRACE(c.Name);
    const TCompiledSource compiled = Compile(c.Files, c.Ext);
    // Each source must give exactly its stated number of errors, usually one.
    EXPECT_EQ(compiled.Errors.size(), c.Count) << AllErrors(compiled);
    bool found = false;
    for (const report::TSourceError& e : compiled.Errors) {
      // A matching error needs the same file and line and a message holding the fragment; other
      // errors may come in any order.
      if (e.File == c.File && e.Line == c.Line && e.Message.find(c.Says) != std::string::npos) {
        found = true;
        const std::string where =
            c.Line == 0 ? c.File + ": " : c.File + ":" + std::to_string(c.Line) + ": ";
        EXPECT_EQ(e.Text(), where + e.Message);
      }
    }
    EXPECT_TRUE(found) << "wanted " << c.File << ":" << c.Line << ": ..." << c.Says << "..."
                       << AllErrors(compiled);
    // Any error leaves both the text and the index empty, even where ten sections compiled before
    // the fault.
    EXPECT_TRUE(compiled.Text.empty());
    EXPECT_TRUE(compiled.Index.empty());
  }
}

// The other side of each limit, and constructs that look like faults but are not.
TEST(RptSourceChecks, SourcesAtTheLimitsCompile) {
  // 1023 a and the e-acute make 1024 code-page bytes, the longest line accepted, though it is 1025
  // bytes of UTF-8.
  const std::string kilo(1023, 'a');
  struct TCase {
    const char* Name;
    std::string Source;
    std::string Ext;
  };
  // The code-page check follows the language (HU takes o double acute, TK takes g breve), the
  // "ensure" check applies to US but not to GR, and the nine-statement limit holds for the exact
  // type TWASTERS but not for TWASTERS2.
  const std::vector<TCase> cases = {
      {"1024 code-page bytes (1025 in UTF-8)", Head() + kilo + "\xC3\xA9\n", "US"},
      {"euro sign in US", Head() + "\xE2\x82\xAC 5\n", "US"},
      {"o double acute in HU", Head() + "Gy\xC5\x91r\n", "HU"},
      {"g breve in TK", Head() + "Da\xC4\x9F\n", "TK"},
      {"ensure in a GR text", Head() + "ensure\n", "GR"},
      {"ensure in a GR title", "Co\n+ To Ensure Success\nSECTIONKEY=S\nSECTIONTYPE=T\n]\n", "GR"},
      {"insure in US", Head() + "We insure and make sure.\n", "US"},
      {"150 options", WithOptions(150), "US"},
      {"120 statements", Head() + Statements(120), "US"},
      {"9 statements in TWASTERS", Head("TWASTERS") + Statements(9), "US"},
      {"120 statements in a TWASTERS lookalike", Head("TWASTERS2") + Statements(120), "US"},
      {"[ and | alone", Head() + "|\n[\n]\n", "US"},
      {"statement without codes, with an identifier",
       Head() + "%%statements\n | S1: {He} acts.\n"
                "%%end\n",
       "US"},
      {"header signs at the end",
       "Co\n+ T\nSECTIONKEY=S\nSECTIONTYPE=T\n"
       "SECTIONHEADER=1Report|2Title-R|2Name-TM /2|1A-R/3\n]\n",
       "US"},
      {"tokens after a tab and literal braces", Head() + "x\t{He} {{He}} {Name's} {/s} {a b/}\n",
       "US"},
      {"BOM and CR LF",
       "\xEF\xBB\xBF"
       "Co\r\n+ T\r\nSECTIONKEY=S\r\nSECTIONTYPE=T\r\n]\r\n",
       "US"},
      {"comments and a tab after a directive",
       Head() + "%%\n%%\tnote\n%%statements\t\nE | a\n%%end\n", "US"},
      {"no sections at all", "Co only\n", "US"},
      {"Arabic letter in AR", Head() + "\xD8\xB9\n", "AR"},
  };
  for (const TCase& c : cases) {
    const TCompiledSource compiled = Compile({{kMain, c.Source}}, c.Ext);
    EXPECT_TRUE(compiled.Errors.empty()) << c.Name << AllErrors(compiled);
    // A source without errors must also yield text, even one that holds only a company line.
    EXPECT_FALSE(compiled.Text.empty()) << c.Name;
  }
}

// --- Source file names -------------------------------------------------------------

TEST(RptSourceNames, BaseLanguageAndTheWomensText) {
  // The defaults let each refused name give just its name and false.
  struct TCase {
    const char* Name;
    bool Accepted;
    const char* Base = "";
    const char* Ext = "";
    bool Female = false;
    const char* TextFile = "";
    const char* IndexFile = "";
  };
  // Accepted names are base.EXT.txt with an upper-case known extension and a lower-case ".txt".
  // Directories are dropped, and the base may hold "_" and "-" but no blank or dot. A trailing F
  // marks the women's text, accepted for AR but refused for US and GR.
  const TCase cases[] = {
      {"TEXTDEMO.US.txt", true, "TEXTDEMO", "US", false, "RPTTEXTDEMO.US", "PGNTEXTDEMO.US"},
      {"reports/shared/Lead_2-b.GR.txt", true, "Lead_2-b", "GR", false, "RPTLead_2-b.GR",
       "PGNLead_2-b.GR"},
      {"/abs/X.HU.txt", true, "X", "HU", false, "RPTX.HU", "PGNX.HU"},
      {"X.ARF.txt", true, "X", "AR", true, "RPTX.ARF", "PGNX.ARF"},
      {"X.AR.txt", true, "X", "AR", false, "RPTX.AR", "PGNX.AR"},
      {"X.ES.txt", true, "X", "ES", false, "RPTX.ES", "PGNX.ES"},
      {"X.USF.txt", false},
      {"X.GRF.txt", false},
      {"X.UK.txt", false},
      {"X.DE.txt", false},
      {"X.us.txt", false},
      {"a b.US.txt", false},
      {"X.Y.US.txt", false},
      {".US.txt", false},
      {"X.US", false},
      {"X.US.TXT", false},
      {"X.US.txt.bak", false},
      {"X..txt", false},
      {"X.txt", false},
      {"dir.US.txt/X", false},
  };
  for (const TCase& c : cases) {
    const std::optional<report::TSourceName> name = report::ParseSourceName(c.Name);
    ASSERT_EQ(name.has_value(), c.Accepted) << c.Name;
    if (!name) continue;
    EXPECT_EQ(name->Base, c.Base) << c.Name;
    EXPECT_EQ(name->Ext, c.Ext) << c.Name;
    EXPECT_EQ(name->Female, c.Female) << c.Name;
    // Language is looked up from the extension without the F, so X.ARF has the index of AR.
    EXPECT_EQ(name->Language, InternalLanguageIndex(c.Ext)) << c.Name;
    // The output names put RPT and PGN before the base and keep the full extension, F included.
    EXPECT_EQ(name->TextFileName(), c.TextFile) << c.Name;
    EXPECT_EQ(name->IndexFileName(), c.IndexFile) << c.Name;
  }
}

// --- Random valid sources read back through the report reader ------------------------

// One piece of a generated line: its source spelling, the bytes it compiles
// to, and what the reader gives with the first or second alternative chosen.
struct TPiece {
  std::string Source;
  std::string Raw;
  std::string First;
  std::string Second;
};

// A generated line as the reader gives it in each of its three ways.
struct TExpected {
  std::string Raw;
  std::string First;
  std::string Second;

  // Mode 0 is the raw line with alternatives off, 1 the first alternative and 2 the second,
  // matching the reader settings in the round-trip test.
  const std::string& In(int mode) const { return mode == 0 ? Raw : mode == 1 ? First : Second; }
};

// A line without alternatives reads the same in every mode.
TExpected Same(const std::string& bytes) {
  return {bytes, bytes, bytes};
}

struct TGenSection {
  std::string Key;
  std::string Title;               // code-page bytes
  std::vector<TExpected> Options;  // as LookupSection gives them
  std::vector<TExpected> Body;     // every line after "]"
};

class TGenerator {
 public:
  // All randomness comes from one mt19937 seeded per round, so a failing round can be rerun from
  // its number alone.
  TGenerator(uint32_t seed, std::string ext) : random_(seed), ext_(std::move(ext)) {}

  // The result is uniform in 0..n-1, so n must be at least 1.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  // Returns true in about percent calls out of a hundred.
  bool Chance(int percent) { return Pick(100) < percent; }

  // A word in the source's language: its UTF-8 spelling and its bytes.
  TPiece Word() {
    // The words mix in punctuation such as ";", "!", "=", "%" and brackets, which compile
    // unchanged; none holds a comma or a double quote, so every word may also serve in a title.
    static const char* const kWords[] = {"plan", "team",  "goal", "Anna", "quick", "steady",
                                         "work", "notes", "fair", "calm", "it's",  "1-2",
                                         "a",    "x;y",   "ok!",  "(so)", "50%",   "A=B"};
    struct TChar {
      const char* Utf8;
      const char* Bytes;
    };
    // Bytes from Python's cp1252 and cp1250 codecs.
    static const TChar kWestern[] = {{"\xC3\xA9", "\xE9"},
                                     {"\xC3\xBC", "\xFC"},
                                     {"\xE2\x82\xAC", "\x80"},
                                     {"\xE2\x80\x94", "\x97"}};
    static const TChar kCentral[] = {
        {"\xC5\x91", "\xF5"}, {"\xC5\xB1", "\xFB"}, {"\xC3\xA9", "\xE9"}, {"\xE2\x82\xAC", "\x80"}};
    // In 15 of 100 words a non-ASCII character is drawn instead, from the HU table for HU and from
    // the other table for US and GR, so each character drawn is one the language's code page
    // holds.
    if (Chance(15)) {
      const TChar& c = ext_ == "HU" ? kCentral[Pick(4)] : kWestern[Pick(4)];
      return Plain(c.Utf8, c.Bytes);
    }
    const std::string w = kWords[Pick(sizeof kWords / sizeof kWords[0])];
    return Plain(w, w);
  }

  // The same bytes stand in all three readings.
  static TPiece Plain(const std::string& source, const std::string& bytes) {
    return {source, bytes, bytes, bytes};
  }

  // Alternatives of two or three choices, any of them possibly empty or
  // holding blanks.
  TPiece Alternatives() {
    std::vector<std::string> source, bytes;
    // Two choices in 70 of 100 runs, three otherwise.
    const int count = Chance(70) ? 2 : 3;
    for (int i = 0; i < count; ++i) {
      std::string s, b;
      // Zero to two words, so a choice may be empty or hold inner blanks.
      const int words = Pick(3);
      for (int k = 0; k < words; ++k) {
        if (k > 0) {
          s += ' ';
          b += ' ';
        }
        const TPiece w = Word();
        s += w.Source;
        b += w.Raw;
      }
      source.push_back(s);
      bytes.push_back(b);
    }
    TPiece p;
    p.Source = "{" + source[0];
    // The compiled run keeps the slashes and swaps the braces for the 0x18 marks that the raw
    // reading shows.
    p.Raw = "\x18" + bytes[0];
    for (std::size_t i = 1; i < source.size(); ++i) {
      p.Source += "/" + source[i];
      p.Raw += "/" + bytes[i];
    }
    p.Source += "}";
    p.Raw += "\x18";
    // The reader gives only the chosen alternative, so a third choice is seen only in the raw
    // reading.
    p.First = bytes[0];
    p.Second = bytes[1];
    return p;
  }

  // A run of words, blanks and tokens that holds no "ensure" and starts with
  // neither a blank nor "[", "|", "+", "]" or "%".
  std::vector<TPiece> Text(int maxPieces) {
    // Draws again until the run holds no "ensure" and does not start with a blank; a rejected draw
    // just costs another draw.
    while (true) {
      std::vector<TPiece> pieces;
      // Tokens that must start a word ({He}, {Name} and {Name's}) are drawn only while wordStart
      // holds. A blank is drawn only after something else, so two blanks never follow each other.
      bool wordStart = true;
      const int count = 1 + Pick(maxPieces);
      for (int i = 0; i < count; ++i) {
        const int kind = Pick(12);
        // Three of the twelve kinds give a blank, mostly a space and sometimes a tab; at a word
        // start those kinds fall through to a word.
        if (kind <= 2 && !wordStart) {
          pieces.push_back(Chance(80) ? Plain(" ", " ") : Plain("\t", "\t"));
          wordStart = true;
          continue;
        }
        if (kind == 3 && wordStart) {
          static const char* const kNames[] = {"He", "Name", "Name's"};
          // Each token compiles to the single code byte at its own index here.
          static const char kCodes[] = {'\x14', '\x17', '\x16'};
          const int t = Pick(3);
          pieces.push_back(Plain("{" + std::string(kNames[t]) + "}", std::string(1, kCodes[t])));
        } else if (kind == 4) {
          // The lower-case {copy} is a known token, unlike {Copy}.
          pieces.push_back(Plain("{copy}", "\x1F"));
        } else if (kind == 5) {
          pieces.push_back(Alternatives());
        } else if (kind == 6) {
          // A doubled brace compiles to one literal brace.
          pieces.push_back(Chance(50) ? Plain("{{", "{") : Plain("}}", "}"));
        } else {
          pieces.push_back(Word());
        }
        wordStart = false;
      }
      std::string all;
      for (const TPiece& p : pieces) all += p.Raw;
      // Folding the joined raw bytes to lower case also catches "Ensure", "ENSURE" and a match
      // that spans two pieces.
      for (char& c : all) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (all.find("ensure") == std::string::npos && pieces.front().Raw != " " &&
          pieces.front().Raw != "\t") {
        return pieces;
      }
    }
  }

  static TExpected Join(const std::vector<TPiece>& pieces, std::string& source,
                        const std::string& prefix = "") {
    TExpected e{prefix, prefix, prefix};
    for (const TPiece& p : pieces) {
      source += p.Source;
      e.Raw += p.Raw;
      e.First += p.First;
      e.Second += p.Second;
    }
    return e;
  }

  std::string Blanks() {
    // The empty string fills two of the six slots, so a third of calls add nothing.
    static const char* const kBlanks[] = {"", "", " ", "  ", "\t", " \t"};
    return kBlanks[Pick(6)];
  }

  // A line of the source file, maybe preceded by a comment.
  void Add(std::vector<std::string>& lines, const std::string& line) {
    // About 8 of 100 lines get a comment line first. Comments are not checked for tokens or block
    // starts and add no line to the compiled text, so the expectation ignores them.
    if (Chance(8)) lines.push_back(Chance(50) ? "%%" : "%% a note {He} [ for writers");
    lines.push_back(line);
  }

  std::mt19937 random_;
  std::string ext_;
};

struct TGenerated {
  TFiles Files;
  std::string Company;
  std::vector<TGenSection> Sections;
  std::string Text;  // the expected report text
};

// The source lines and the expected report lines are built side by side, in the order the compiler
// writes them.
TGenerated Generate(TGenerator& g, int round) {
  TGenerated out;
  std::vector<std::string> main;
  std::vector<TExpected> lines;  // every line of the report text

  std::string company;
  // The company line is a text run of up to six pieces and is written first.
  const TExpected companyLine = TGenerator::Join(g.Text(6), company);
  g.Add(main, company);
  lines.push_back(companyLine);

  const int sectionCount = 1 + g.Pick(8);
  for (int s = 0; s < sectionCount; ++s) {
    // A section goes into an included file now and then.
    const bool included = g.Chance(20);
    const std::string incName = "inc/s" + std::to_string(s) + ".inc";
    std::vector<std::string> own;
    std::vector<std::string>& src = included ? own : main;

    TGenSection section;
    // The index s keeps keys unique within a round, so no round trips the duplicate-key check; the
    // suffixes only vary the spelling.
    section.Key = "K" + std::to_string(s) + (g.Chance(50) ? "_x" : "") +
                  (g.Chance(30) ? "b" + std::to_string(round) : "");
    std::string title;
    // One to three words; the source keeps UTF-8, while Title collects the code-page bytes the
    // index should hold.
    for (int w = 1 + g.Pick(3); w > 0; --w) {
      const TPiece word = g.Word();
      if (!title.empty()) {
        title += ' ';
        section.Title += ' ';
      }
      title += word.Source;
      section.Title += word.Raw;
    }
    // Blanks around the title are trimmed, and the title line itself compiles to "+KEY", with the
    // title going to the index instead.
    g.Add(src, "+" + g.Blanks() + title + g.Blanks());
    lines.push_back(Same("+" + section.Key));

    const bool wasters = g.Chance(15);
    const std::string type = wasters ? "TWASTERS" : "GENCHAR";
    std::vector<std::pair<std::string, TExpected>> options;
    // The blanks stay in the compiled option line, while the key found in the index is the trimmed
    // one.
    const std::string keyValue = g.Blanks() + section.Key + g.Blanks();
    options.push_back({"SECTIONKEY=" + keyValue, Same("SECTIONKEY=" + keyValue)});
    options.push_back({"SECTIONTYPE=" + type, Same("SECTIONTYPE=" + type)});
    if (g.Chance(40)) {
      // Each header part starts with a single digit, and "-R" may only end a part.
      const std::string header = "1Report|2Part " + std::to_string(s) + (g.Chance(50) ? "-R" : "");
      options.push_back({"SECTIONHEADER=" + header, Same("SECTIONHEADER=" + header)});
    }
    for (int o = g.Pick(6); o > 0; --o) {
      // Pick(40) can repeat an OPT key; repeated keys other than SECTIONKEY compile and keep their
      // order.
      const std::string key = "OPT" + std::to_string(g.Pick(40)) + "=";
      std::string source = key;
      // One value in ten is empty, leaving "OPTn=" alone.
      TExpected e = g.Chance(10) ? Same(key) : TGenerator::Join(g.Text(8), source, key);
      options.push_back({source, e});
    }
    // Any order, SECTIONKEY and SECTIONTYPE included.
    std::shuffle(options.begin(), options.end(), g.random_);
    // Each option line is copied as it stands into both the report text and the options
    // LookupSection returns.
    for (const auto& [source, expected] : options) {
      g.Add(src, source);
      lines.push_back(expected);
      section.Options.push_back(expected);
    }
    g.Add(src, "]");
    lines.push_back(Same("]"));

    // Zero to six body items per section.
    for (int item = g.Pick(7); item > 0; --item) {
      std::vector<TExpected> body;
      const int kind = g.Pick(10);
      if (kind < 5) {
        std::string source;
        // Leading and trailing blanks on a plain text line are kept in the output.
        const std::string lead = g.Chance(20) ? g.Blanks() : "";
        const std::string trail = g.Chance(20) ? g.Blanks() : "";
        TExpected e = TGenerator::Join(g.Text(10), source, lead);
        source = lead + source + trail;
        e.Raw += trail;
        e.First += trail;
        e.Second += trail;
        g.Add(src, source);
        body.push_back(e);
      } else if (kind == 5) {
        // These lines pass through unchanged: an empty or blank line, "[", "|" or "]" alone, and
        // "\C".
        static const char* const kFixedLines[] = {"", "[", "|", "   ", "\\C", "]"};
        const std::string fixed = kFixedLines[g.Pick(6)];
        g.Add(src, fixed);
        body.push_back(Same(fixed));
      } else {
        // One to nine statements in TWASTERS and one to twelve elsewhere, inside both limits.
        const int n = 1 + g.Pick(wasters ? 9 : 12);
        g.Add(src, "%%statements");
        std::vector<std::string> codes;
        std::vector<TExpected> statements;
        // Digits 1..8 and letters A..Y, 33 in all; the checks refuse 0, 9, Z and lower case.
        static const std::string kCodes = "12345678ABCDEFGHIJKLMNOPQRSTUVWXY";
        for (int k = 0; k < n; ++k) {
          std::string code;
          // Zero to three code characters, so statements without codes occur.
          for (int c = g.Pick(4); c > 0; --c) code += kCodes[static_cast<std::size_t>(g.Pick(33))];
          std::string statement;
          // The identifier "Sk: " is kept as the start of the statement text.
          const std::string id = g.Chance(20) ? "S" + std::to_string(k) + ": " : "";
          std::vector<TPiece> pieces = g.Text(8);
          while (pieces.back().Raw == " " || pieces.back().Raw == "\t") pieces.pop_back();
          TExpected e = TGenerator::Join(pieces, statement, id);
          g.Add(src,
                g.Blanks() + code + g.Blanks() + "|" + g.Blanks() + id + statement + g.Blanks());
          codes.push_back(code);
          statements.push_back(e);
        }
        g.Add(src, "%%end");
        // A block compiles to "[", the statement count, one line per code string, then one per
        // statement; codes "E" and "" with two texts give "[", "2", "E", "", text 1, text 2.
        body.push_back(Same("["));
        body.push_back(Same(std::to_string(n)));
        for (const std::string& c : codes) body.push_back(Same(c));
        for (const TExpected& e : statements) body.push_back(e);
      }
      for (const TExpected& e : body) {
        lines.push_back(e);
        section.Body.push_back(e);
      }
    }
    if (included) {
      // The include directive takes the section's place in the main file, and the included file
      // ends every line with "\n".
      main.push_back("%%include " + incName);
      std::string file;
      for (const std::string& l : own) file += l + "\n";
      out.Files["rep/" + incName] = file;
    }
    out.Sections.push_back(section);
  }

  // One line end serves the whole main file, and about one file in five starts with a byte order
  // mark.
  const std::string eol = g.Chance(50) ? "\r\n" : "\n";
  std::string file = g.Chance(20) ? "\xEF\xBB\xBF" : "";
  for (std::size_t i = 0; i < main.size(); ++i) {
    file += main[i];
    // A file may end without a line end, unless that would lose an empty last line.
    if (i + 1 < main.size() || main[i].empty() || g.Chance(80)) file += eol;
  }
  out.Files[kMain] = file;
  // Every compiled line ends in CR LF, whatever line ends the source used.
  for (const TExpected& e : lines) out.Text += e.Raw + "\r\n";
  return out;
}

TEST(RptSourceRoundTrip, RandomSourcesReadBackThroughTheReader) {
  const char* const kLanguages[] = {"US", "GR", "HU"};
  // 200 rounds cycle through US, GR and HU.
  for (int round = 0; round < 200; ++round) {
    const std::string ext = kLanguages[round % 3];
    TGenerator g(20261213u + static_cast<uint32_t>(round), ext);
    const TGenerated source = Generate(g, round);
    SCOPED_TRACE("round " + std::to_string(round) + " (" + ext + ")\n" + source.Files.at(kMain));
    const TCompiledSource compiled = Compile(source.Files, ext);
    ASSERT_TRUE(compiled.Errors.empty()) << AllErrors(compiled);
    // The whole compiled text must equal the expectation byte for byte before the index is read.
    ASSERT_EQ(compiled.Text, source.Text);

    const report::TSectionIndex index(compiled.Index);
    const std::vector<report::TSectionIndexEntry> entries = index.Entries();
    ASSERT_EQ(entries.size(), source.Sections.size());
    ASSERT_EQ(compiled.Sections.size(), source.Sections.size());
    for (std::size_t s = 0; s < entries.size(); ++s) {
      const TGenSection& want = source.Sections[s];
      EXPECT_EQ(entries[s].Key, want.Key);
      EXPECT_EQ(entries[s].Title, want.Title);
      EXPECT_EQ(entries[s].Offset, compiled.Sections[s].Offset);
      // Each offset points at the "+KEY" line, that is "+", the key and CR LF, hence the key size
      // plus 3.
      EXPECT_EQ(
          compiled.Text.compare(entries[s].Offset, want.Key.size() + 3, "+" + want.Key + "\r\n"),
          0);
    }

    // Raw lines, then the first and the second alternative of every run.
    for (int mode = 0; mode < 3; ++mode) {
      report::TCompressedTextFile file;
      // With alternatives off the reader gives raw lines; with them on, SetFirstAlternative picks
      // the first or the second choice.
      file.EnableAlternatives(mode != 0);
      file.SetFirstAlternative(mode == 1);
      file.OpenText(compiled.Text);
      for (std::size_t s = 0; s < entries.size(); ++s) {
        const TGenSection& want = source.Sections[s];
        SCOPED_TRACE("section " + want.Key + " mode " + std::to_string(mode));
        // LookupSection leaves the file just after the options, so the reads below give the body.
        const report::TSectionBlock block = report::LookupSection(file, index, want.Key);
        ASSERT_EQ(block.Status, TSectionStatus::Ok);
        EXPECT_EQ(block.FoundKey, want.Key);
        std::vector<std::string> options;
        for (const TExpected& e : want.Options) options.push_back(e.In(mode));
        EXPECT_EQ(block.Options, options);
        // A body runs to the next section's offset, or to the end of the text for the last
        // section.
        const uint32_t end = s + 1 < entries.size() ? entries[s + 1].Offset
                                                    : static_cast<uint32_t>(compiled.Text.size());
        std::vector<std::string> body, expected;
        while (file.Position() < end && !file.Eof()) body.push_back(file.ReadLine());
        for (const TExpected& e : want.Body) expected.push_back(e.In(mode));
        EXPECT_EQ(body, expected);
      }
    }
  }
}

// The index lookup ignores letter case, so two keys differing only in case
// must not both be accepted: one of the two sections could never be found.
TEST(RptSourceChecks, KeysDifferingOnlyInCaseFindTheirOwnSection) {
  const TCompiledSource compiled = Compile({{kMain,
                                             "Co\n+ One\nSECTIONKEY=Intro\nSECTIONTYPE=T\n]\none\n"
                                             "+ Two\nSECTIONKEY=INTRO\nSECTIONTYPE=T\n]\ntwo\n"}});
  if (!compiled.Errors.empty()) {
    // Refused: the second key is the one reported.
    EXPECT_EQ(compiled.Errors.front().Line, 8) << AllErrors(compiled);
    return;
  }
  const report::TSectionIndex index(compiled.Index);
  for (const auto& [key, body] : {std::pair<std::string, std::string>{"Intro", "one"},
                                  std::pair<std::string, std::string>{"INTRO", "two"}}) {
    report::TCompressedTextFile file;
    file.OpenText(compiled.Text);
    const report::TSectionBlock block = report::LookupSection(file, index, key);
    EXPECT_EQ(block.Status, TSectionStatus::Ok) << key;
    EXPECT_EQ(block.FoundKey, key) << "the lookup of " << key << " finds another section";
    // The first line after the options is the body, "one" or "two".
    EXPECT_EQ(file.ReadLine(), body) << key;
  }
}

// --- Option seeding from a compiled index -------------------------------------------

// A program whose definition file is a compiled index gets one option per
// section, KEY=offset, so that every page starts selected in source order.
TEST(RptSourceSeeding, ACompiledIndexSeedsOneOptionPerSection) {
  testsupport::TTempDir dir;
  // The titles hold "=", a token and an accented letter between blanks, and all of them compile.
  const TCompiledSource compiled =
      Compile({{kMain,
                "Co\n+ Introduction\nSECTIONKEY=INTRO\nSECTIONTYPE=INTRO\n]\nText.\n"
                "+ Pros = cons and {Name}'s goals\nSECTIONKEY=GOALS\nSECTIONTYPE=T\n]\n"
                "+  Caf\xC3\xA9 talk \nSECTIONKEY=CAFE\nSECTIONTYPE=T\n]\n{He} talks.\n"}});
  ASSERT_TRUE(compiled.Errors.empty()) << AllErrors(compiled);
  ASSERT_EQ(compiled.Sections.size(), 3u);
  // The index is written where seeding looks for it: System/PGN, then the program code RSEED, then
  // the extension.
  dir.Write("System/PGNRSEED.US", compiled.Index);

  const TKonst konst(dir.File("System/DEFAULTS.INI"));
  TOptions options(&konst), working(&konst);
  std::vector<std::string> asked;
  // The path callback records each spelling it is asked for and maps backslashes to slashes for
  // the file system.
  SeedOptions(
      options, working, konst, {{"RSEED", "Seed report"}},
      [&](std::string_view spelling) {
        asked.emplace_back(spelling);
        std::string path(spelling);
        for (char& c : path) c = c == '\\' ? '/' : c;
        return dir.File(path);
      },
      dir.File("System/DEFAULTS.INI"), [](const TSeedProgram&) {});
  // The index is asked for once, in its backslash spelling.
  EXPECT_EQ(asked, std::vector<std::string>{"System\\PGNRSEED.US"});

  std::vector<std::string> expected;
  for (const report::TSourceSection& s : compiled.Sections) {
    // Offsets are above 0 because the company line comes before every section.
    EXPECT_GT(s.Offset, 0u) << s.Key;
    expected.push_back(s.Key + "=" + std::to_string(s.Offset));
  }
  std::vector<std::string> seeded, seededWorking;
  options.ReadSection("RSEEDPGO", seeded);
  working.ReadSection("RSEEDPGO", seededWorking);
  // Both option sets get the same KEY=offset lines, in source order, under RSEEDPGO.
  EXPECT_EQ(seeded, expected);
  EXPECT_EQ(seededWorking, expected);
}

}  // namespace
