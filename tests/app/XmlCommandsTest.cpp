// vantora-cli xml format runs as a real process: bytes in, the writer's
// layout out, parse errors as unusable input.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

// Puts the built program's path first and the test's arguments after it, then runs it as a
// separate process, so the exit code, standard output and standard error are each seen as a user
// would see them.
testsupport::TProgramRun RunCli(const std::vector<std::string>& args) {
  std::vector<std::string> argv{VTA_CLI_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return testsupport::RunProgram(argv);
}

TEST(XmlFormatCommand, WritesTheDocumentInOurLayout) {
  testsupport::TTempDir dir;
  struct TCase {
    std::string Input;
    std::string Output;
  };
  // Each case is the file's bytes and the exact standard output expected. The first shows the
  // layout: attributes in double quotes, CRLF line ends, each child on its own line indented two
  // spaces, and text kept on its element's line. An empty file gives empty output and still exits
  // 0.
  const TCase cases[] = {
      {"<?xml version='1.0'?>\n<r><a x='1'>t &amp; u</a><b/></r>",
       "<?xml version=\"1.0\"?>\r\n<r>\r\n  <a x=\"1\">t &amp; u</a>\r\n  <b/>\r\n</r>\r\n"},
      // Bytes above 127 pass unchanged; a reference above 255 goes through the code page.
      {"<a>caf\xE9 &#8364;</a><b/>", "<a>caf\xE9 \x80</a>\r\n<b/>\r\n"},
      {"", ""},
  };
  for (const TCase& c : cases) {
    // Failure reports carry the input, so a failing case can be told apart from the others in the
    // loop.
    SCOPED_TRACE(c.Input);
    const auto run = RunCli({"xml", "format", dir.Write("in.xml", c.Input)});
    EXPECT_EQ(run.Code, 0) << run.Err;
    EXPECT_EQ(run.Out, c.Output);
    EXPECT_EQ(run.Err, "");
  }
}

TEST(XmlFormatCommand, UnusableInputExitsTwoWithTheParsersText) {
  testsupport::TTempDir dir;
  struct TCase {
    std::string Path;
    std::string Error;
  };
  const std::string bad = dir.Write("bad.xml", "<a></b>");
  std::string nested;
  // A thousand unclosed elements: the expected error is about depth, not about the missing end
  // tags, so the depth limit must be reached before the end of input.
  for (int i = 0; i < 1000; ++i) nested += "<e>";
  dir.Write("nested.xml", nested);
  const TCase cases[] = {
      {bad, "vantora-cli: " + bad + ": invalid closing tag expecting /a, found /b\n"},
      {dir.File("nested.xml"),
       "vantora-cli: " + dir.File("nested.xml") + ": elements nested too deeply\n"},
      {dir.Write("ent.xml", "<a>&nbsp;</a>"),
       "vantora-cli: " + dir.File("ent.xml") + ": unknown entity: &nbsp;\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    const auto run = RunCli({"xml", "format", c.Path});
    EXPECT_EQ(run.Code, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, c.Error);
  }
  // A missing file and the directory itself are both unusable input. Only the exit code and the
  // presence of the path in the message are checked, not the wording.
  for (const std::string& path : {dir.File("missing.xml"), dir.Path()}) {
    const auto run = RunCli({"xml", "format", path});
    EXPECT_EQ(run.Code, 2) << path;
    EXPECT_NE(run.Err.find(path), std::string::npos) << run.Err;
  }
  // Leaving out the file argument also exits 2.
  EXPECT_EQ(RunCli({"xml", "format"}).Code, 2);
}

TEST(XmlFormatCommand, AFullStandardOutputIsOneError) {
  testsupport::TTempDir dir;
  const std::string in = dir.Write("in.xml", "<a>t</a>");
  // The shell sends standard output to /dev/full, where every write fails. The expected result is
  // exit 1, not the 2 used for bad input, with one fixed message. The paths are single-quoted so
  // spaces in them survive.
  const auto run = testsupport::RunProgram(
      {"/bin/sh", "-c", std::string("'") + VTA_CLI_PATH + "' xml format '" + in + "' >/dev/full"});
  EXPECT_EQ(run.Code, 1);
  EXPECT_EQ(run.Err, "vantora-cli: cannot write to standard output\n");
}

}  // namespace
