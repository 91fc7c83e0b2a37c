// Every verb of vantora-cli that reads or writes a file, run as a real process
// against each kind of file a careless or hostile user can hand it: missing,
// empty, cut short, a sparse giant, a device, a folder, a link to nothing; an
// output that cannot be written (an empty name, a folder, a file-size limit);
// and an installation folder the user may not write. Each row states the exit
// code the usage text promises (2 unusable input or command line, 1 a refused
// or failed operation), a part of the message, and that nothing changed: the
// installation and the work folder (inputs and outputs) are compared entry by
// entry before and after, so a half-written output or a left-over temporary
// file fails the row as surely as a damaged database.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/FolderState.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TTempDir;

// How the command is run.
enum class TAs {
  User,           // as this process
  FileSizeLimit,  // under a file-size limit, as on a full disk: writes fail with EFBIG
  Nobody,         // as user nobody, with the installation folder read-only
};

struct TRow {
  std::string Name;               // the verb and what is wrong
  std::vector<std::string> Args;  // "@H" the installation, "@W" the work folder
  int Code;
  std::string Fragment;  // part of the message
  TAs As = TAs::User;
  // Damages the world before the run (home, work); may be empty.
  std::function<void(const std::string&, const std::string&)> Prepare = {};
  // FileSizeLimit: the limit in the shell's blocks of 512 bytes.
  std::uintmax_t Blocks = 0;
};

struct TRun {
  int Code = -1;
  std::string Err;
};

std::string Replace(std::string text, const std::string& home, const std::string& work) {
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"@H", home}, {"@W", work}}) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
      text.replace(at, from.size(), to);
    }
  }
  return text;
}

// Runs vantora-cli through the POSIX shell, which sets the limits. A CPU-time
// limit bounds every run, so a verb that would churn through a 2 GiB input
// ends as a failed row (killed by a signal) instead of holding up the suite.
// The work folder is the current folder too, so a verb that writes where it
// should not (an empty name read as ".") is caught by "nothing changed".
TRun Cli(const std::string& home, const std::vector<std::string>& args, TAs as = TAs::User,
         std::uintmax_t blocks = 0, const std::string& cwd = {}) {
  std::string limits = "ulimit -t 10; ";
  if (as == TAs::FileSizeLimit) limits += "ulimit -f " + std::to_string(blocks) + "; ";
  std::vector<std::string> argv = {"/bin/sh", "-c", limits + "exec \"$0\" \"$@\""};
  if (as == TAs::Nobody) {
    argv.insert(argv.end(),
                {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  }
  argv.push_back(VTA_CLI_PATH);
  argv.insert(argv.end(), args.begin(), args.end());
  const testsupport::TProgramRun run =
      testsupport::RunProgram(argv, {{"VANTORA_HOME", home}}, {}, cwd);
  return {run.Code, run.ErrLine()};
}

// The database's dialog file records each open of the database (that is how
// stations find each other), so even a refused command may rewrite it; it
// holds no data and is left out of "nothing changed".
void ForgetDialogFile(testsupport::TFolderState& state) {
  state.erase("DATABASE.DIA");
}

// The first word of the first line of `text`.
std::string FirstWord(const std::string& text) {
  std::istringstream in(text);
  std::string word;
  in >> word;
  return word;
}

void SetWritable(const fs::path& path, bool writable) {
  const fs::perms bits = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  std::error_code ec;
  fs::permissions(path, bits, writable ? fs::perm_options::add : fs::perm_options::remove, ec);
  if (fs::is_directory(fs::symlink_status(path))) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path)) {
      if (!entry.is_symlink()) {
        fs::permissions(entry.path(), bits,
                        writable ? fs::perm_options::add : fs::perm_options::remove, ec);
      }
    }
  }
}

// The kinds of unusable file a verb may be handed where it reads one; the
// name is also the bad file's name in the work folder, which the message must
// name.
enum class TBad { Missing, Empty, Truncated, Oversized, Folder, DanglingLink, Device };

struct TBadKind {
  TBad Kind;
  const char* Name;
};

constexpr TBadKind kBadKinds[] = {
    {TBad::Missing, "missing"},     {TBad::Empty, "empty"},   {TBad::Truncated, "truncated"},
    {TBad::Oversized, "oversized"}, {TBad::Folder, "folder"}, {TBad::DanglingLink, "dangling-link"},
    {TBad::Device, "device"},
};

// Makes the bad file `path` of `kind`; `sample` is a good file of the kind
// the verb reads (cut in half for Truncated).
void MakeBad(TBad kind, const fs::path& path, const fs::path& sample) {
  switch (kind) {
    case TBad::Missing:
      break;
    case TBad::Empty:
      std::ofstream(path, std::ios::binary).flush();
      break;
    case TBad::Truncated:
      fs::copy_file(sample, path);
      fs::resize_file(path, fs::file_size(sample) / 2);
      break;
    case TBad::Oversized:
      // Sparse: 2 GiB that take no room, as `truncate -s 2G` makes them.
      std::ofstream(path, std::ios::binary).flush();
      fs::resize_file(path, std::uintmax_t{2} << 30);
      break;
    case TBad::Folder:
      fs::create_directory(path);
      break;
    case TBad::DanglingLink:
      fs::create_symlink("nowhere", path);
      break;
    // A device that never ends.
    case TBad::Device:
      fs::create_symlink("/dev/zero", path);
      break;
  }
}

// A verb that reads a file the user names ("@IN"), with the good file of its
// kind in the work folder, and the bad kinds that do not apply to it (an empty
// file to pack is a valid empty stream).
struct TInputVerb {
  std::vector<std::string> Args;
  const char* Sample;
  std::vector<TBad> Valid;
};

class CliHostileInputTest : public ::testing::Test {
 protected:
  // One seeded installation and the good files of every kind, copied for
  // each row.
  void SetUp() override {
    fs::copy(VTA_DEMO_HOME, master_.File("h"), fs::copy_options::recursive);
    fs::create_directory(master_.File("w"));
    // The first start seeds OPTIONS.INI and takes in the waiting tag disk;
    // after that a refused command has nothing of its own to write.
    ASSERT_EQ(Cli(Home(), {"tags", "list"}).Code, 0);
    ASSERT_EQ(Cli(Home(), {"db", "check"}).Code, 0);
    Cli(Home(), {"security", "show"});  // only for the files it makes; its verdict is not ours
    recId_ = FirstWord(RunOut({"db", "list"}));
    tagId_ = FirstWord(RunOut({"tags", "list"}));
    ASSERT_EQ(recId_.size(), 16u);
    ASSERT_EQ(tagId_.size(), 16u);
    const std::string w = master_.File("w");
    master_.Write("w/plain.txt", std::string(5000, 'x') + "\nsome text\n");
    master_.Write("w/sec.txt", "level=2\npassword3=admin\n");
    master_.Write("w/tags.txt", "[Tag]\nID=0000000A0000000B\nName=Cafe Noir\n");
    for (const std::vector<std::string>& make :
         {std::vector<std::string>{"db", "get", recId_, "-o", w + "/rec.bin"},
          {"tags", "export", w + "/tag.bin", tagId_},
          {"pack", w + "/plain.txt", w + "/stream.bin"},
          {"archive", "create", "--base", w, w + "/arc.lzh", w + "/plain.txt"}}) {
      const TRun run = Cli(Home(), make);
      ASSERT_EQ(run.Code, 0) << make[0] << ": " << run.Err;
    }
    master_.Write("w/old.out", "the user's own file\n");
  }

  std::string Home() const { return master_.File("h"); }

  std::string RunOut(const std::vector<std::string>& args) const {
    std::vector<std::string> argv{VTA_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::RunProgram(argv, {{"VANTORA_HOME", Home()}}).Out;
  }

  // Runs `row` on a fresh copy of the world; failures name the row.
  void Check(const TRow& row) const {
    SCOPED_TRACE(row.Name);
    TTempDir dir;
    const std::string home = dir.File("h");
    const std::string work = dir.File("w");
    fs::copy(master_.File("h"), home,
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    fs::copy(master_.File("w"), work,
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    if (row.Prepare) row.Prepare(home, work);
    if (row.As == TAs::Nobody) {
      fs::permissions(dir.Path(), fs::perms::all, fs::perm_options::add);
      SetWritable(home, false);
      fs::permissions(work, fs::perms::all, fs::perm_options::add);
      SetWritable(work, true);
    }
    testsupport::TFolderState homeBefore = testsupport::CaptureState(home);
    ForgetDialogFile(homeBefore);
    const testsupport::TFolderState workBefore = testsupport::CaptureState(work);
    std::vector<std::string> args;
    for (const std::string& arg : row.Args) args.push_back(Replace(arg, home, work));
    const TRun run = Cli(home, args, row.As, row.Blocks, work);
    testsupport::TFolderState homeAfter = testsupport::CaptureState(home);
    ForgetDialogFile(homeAfter);
    EXPECT_EQ(run.Code, row.Code) << run.Err;
    EXPECT_NE(run.Err.find(Replace(row.Fragment, home, work)), std::string::npos)
        << "message: " << run.Err;
    EXPECT_EQ(run.Err.find("vantora-cli: "), 0u) << "message: " << run.Err;
    EXPECT_EQ(testsupport::DescribeChanges(homeBefore, homeAfter), "") << "in the installation";
    EXPECT_EQ(testsupport::DescribeChanges(workBefore, testsupport::CaptureState(work)), "")
        << "in the work folder";
    if (row.As == TAs::Nobody) SetWritable(home, true);
  }

  TTempDir master_;
  std::string recId_;
  std::string tagId_;
};

// A verb handed an input file it cannot use refuses it by name with exit 2.
TEST_F(CliHostileInputTest, UnusableInputFilesAreRefusedByNameWithExitTwo) {
  const std::vector<TInputVerb> verbs = {
      {{"record", "show", "@IN"}, "rec.bin", {}},
      {{"record", "seal", "@IN"}, "rec.bin", {}},
      {{"db", "add", "@IN"}, "rec.bin", {}},
      {{"tags", "import", "@IN"}, "tag.bin", {}},
      {{"tags", "disk", "@IN", "@W/new.dat"}, "tags.txt", {}},
      // An empty source is a source whose every value takes its default.
      {{"security", "secdata", "@IN", "@W/new.dat"}, "sec.txt", {TBad::Empty}},
      {{"pack", "@IN", "@W/new.bin"}, "plain.txt", {TBad::Empty, TBad::Truncated}},
      {{"unpack", "@IN", "@W/new.bin"}, "stream.bin", {}},
      {{"archive", "list", "@IN"}, "arc.lzh", {}},
      {{"archive", "extract", "@IN", "@W/newdir"}, "arc.lzh", {}},
      {{"archive", "create", "--base", "@W", "@W/new.lzh", "@IN"},
       "plain.txt",
       {TBad::Empty, TBad::Truncated}},
  };
  for (const TInputVerb& verb : verbs) {
    for (const TBadKind& bad : kBadKinds) {
      if (std::find(verb.Valid.begin(), verb.Valid.end(), bad.Kind) != verb.Valid.end()) continue;
      TRow row;
      const std::string file = std::string("in-") + bad.Name;
      std::string words;
      for (const std::string& arg : verb.Args) {
        row.Args.push_back(arg == "@IN" ? "@W/" + file : arg);
        if (arg.front() != '@' && arg.front() != '-') words += arg + " ";
      }
      row.Name = words + "<" + bad.Name + ">";
      row.Code = 2;
      row.Fragment = file;
      const TBad kind = bad.Kind;
      const std::string sample = verb.Sample;
      row.Prepare = [kind, file, sample](const std::string&, const std::string& work) {
        MakeBad(kind, fs::path(work) / file, fs::path(work) / sample);
      };
      Check(row);
    }
  }
}

// An output that cannot be a file is a fault of the command line (exit 2); a
// write that fails (here a file-size limit, as on a full disk) exits 1, leaves
// the user's existing file as it was and no temporary file beside it.
TEST_F(CliHostileInputTest, OutputsThatCannotBeWrittenChangeNothing) {
  struct TWriter {
    const char* Verb;
    std::vector<std::string> Args;  // "@OUT" the output
    // What the message of a failed write names (the output's own name when
    // empty) and the limit in 512-byte blocks.
    const char* Named = "";
    std::uintmax_t Blocks = 0;
  };
  const std::vector<TWriter> writers = {
      {"record new",
       {"record", "new", "--program", "1", "--first", "A", "--sex", "F", "--answers",
        "1,4 2,3 3,1 4,2 1,2 2,1 3,4 4,3 1,3 2,4 3,2 4,1 1,4 2,3 3,1 4,2 1,2 2,1 3,4 4,3 1,3 2,4 "
        "3,2 4,1",
        "-o", "@OUT"}},
      // These open the database first (its dialog file takes a write): 512
      // bytes let that through and stop the 1024-byte image or tag.
      {"db get", {"db", "get", recId_, "-o", "@OUT"}, "", 1},
      {"tags export", {"tags", "export", "@OUT", tagId_}, "", 1},
      {"tags disk", {"tags", "disk", "@W/tags.txt", "@OUT"}},
      // The file is written under its lock beside it, which comes first.
      {"security secdata", {"security", "secdata", "@W/sec.txt", "@OUT"}, "old.LOK"},
      {"pack", {"pack", "@W/plain.txt", "@OUT"}},
      {"unpack", {"unpack", "@W/stream.bin", "@OUT"}},
      {"archive create", {"archive", "create", "--base", "@W", "@OUT", "@W/plain.txt"}},
  };
  auto with = [](const TWriter& writer, const std::string& out) {
    std::vector<std::string> args;
    for (const std::string& arg : writer.Args) args.push_back(arg == "@OUT" ? out : arg);
    return args;
  };
  for (const TWriter& writer : writers) {
    const std::string verb = writer.Verb;
    Check({verb + ": an empty output name", with(writer, ""), 2, "empty file name"});
    Check({verb + ": a folder as output", with(writer, "@W/outdir"), 2, "folder", TAs::User,
           [](const std::string&, const std::string& work) {
             fs::create_directory(fs::path(work) / "outdir");
           }});
    // The archive verb adds to an existing archive; every other replaces the file.
    const std::string out = verb == "archive create" ? "@W/new.out" : "@W/old.out";
    Check({verb + ": the write fails",
           with(writer, out),
           1,
           *writer.Named ? std::string(writer.Named) : out.substr(3),
           TAs::FileSizeLimit,
           {},
           writer.Blocks});
  }
  // Rewriting a file in place (also stopped half-way through the image), and
  // extracting below a folder.
  Check({"record seal: the write fails",
         {"record", "seal", "@W/rec.bin"},
         1,
         "rec.bin",
         TAs::FileSizeLimit});
  Check({"record seal: the write stops half-way",
         {"record", "seal", "@W/rec.bin"},
         1,
         "rec.bin",
         TAs::FileSizeLimit,
         {},
         1});
  Check({"record new: the write stops half-way",
         with(writers[0], "@W/old.out"),
         1,
         "old.out",
         TAs::FileSizeLimit,
         {},
         1});
  Check({"archive extract: the write fails",
         {"archive", "extract", "@W/arc.lzh", "@W/outdir"},
         1,
         "plain.txt",
         TAs::FileSizeLimit,
         [](const std::string&, const std::string& work) {
           fs::create_directory(fs::path(work) / "outdir");
         }});
  Check({"archive extract: a file as the folder",
         {"archive", "extract", "@W/arc.lzh", "@W/old.out"},
         2,
         "old.out"});
  Check({"archive extract: an empty folder name",
         {"archive", "extract", "@W/arc.lzh", ""},
         2,
         "empty folder name"});
}

// The verbs that write into the installation: a failed write (a full disk)
// is reported with exit 1 and leaves the database and settings as they were.
TEST_F(CliHostileInputTest, AFailedWriteIntoTheInstallationChangesNothing) {
  const std::vector<TRow> rows = {
      {"db add", {"db", "add", "@W/rec.bin"}, 1, "disk is full", TAs::FileSizeLimit},
      // The data file may not grow by the new record's slot.
      {"db add, the data file full",
       {"db", "add", "@W/rec.bin"},
       1,
       "disk is full",
       TAs::FileSizeLimit,
       {},
       fs::file_size(master_.File("h/DATABASE.DAT")) / 512},
      {"db delete", {"db", "delete", recId_}, 1, "disk is full", TAs::FileSizeLimit},
      {"reindex", {"reindex"}, 1, "disk is full", TAs::FileSizeLimit},
      {"tags import", {"tags", "import", "@W/tag.bin"}, 1, "disk is full", TAs::FileSizeLimit},
      {"security secdata",
       {"security", "secdata", "@W/sec.txt", "@H/System/SECDATA.DAT"},
       1,
       "SECDATA",
       TAs::FileSizeLimit},
  };
  for (const TRow& row : rows) Check(row);
}

// The installation's own files unusable: the verb fails (exit 1, as every
// start-up error does) and names the file; nothing is created in its place.
TEST_F(CliHostileInputTest, UnusableInstallationFilesAreNamed) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> verbs = {
      {{"db", "list"}, "DATABASE.DAT"},
      {{"db", "check"}, "DATABASE.DAT"},
      {{"reindex"}, "DATABASE.DAT"},
      {{"text", "Main", "1"}, "System/LOCDATA.US"},
  };
  for (const auto& [args, file] : verbs) {
    for (const TBad kind : {TBad::Missing, TBad::Folder, TBad::DanglingLink}) {
      // A missing database is a new, empty one.
      if (kind == TBad::Missing && file == "DATABASE.DAT") continue;
      const std::string name = fs::path(file).filename().string();
      const char* what = kind == TBad::Missing  ? "missing"
                         : kind == TBad::Folder ? "a folder"
                                                : "a dangling link";
      const std::string installed = file;
      std::string words;
      for (const std::string& arg : args) words += arg + " ";
      Check({words + "with " + file + " " + what, args, 1, name, TAs::User,
             [kind, installed](const std::string& home, const std::string&) {
               const fs::path path = fs::path(home) / installed;
               fs::remove(path);
               MakeBad(kind, path, path);
             }});
    }
  }
}

// An installation folder the user may not write (the program needs a
// writable one): the verbs that need to write say so (exit 1); those that
// only read work; nothing changes.
TEST_F(CliHostileInputTest, AReadOnlyInstallationIsReportedAndLeftAlone) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a command as another user";
  const std::vector<TRow> rows = {
      {"db list", {"db", "list"}, 1, "writable", TAs::Nobody},
      {"db check", {"db", "check"}, 1, "writable", TAs::Nobody},
      {"db get", {"db", "get", recId_, "-o", "@W/got.bin"}, 1, "writable", TAs::Nobody},
      {"db add", {"db", "add", "@W/rec.bin"}, 1, "writable", TAs::Nobody},
      {"db delete", {"db", "delete", recId_}, 1, "writable", TAs::Nobody},
      {"reindex", {"reindex"}, 1, "writable", TAs::Nobody},
      {"tags list", {"tags", "list"}, 1, "writable", TAs::Nobody},
      {"tags import", {"tags", "import", "@W/tag.bin"}, 1, "writable", TAs::Nobody},
      {"security show", {"security", "show"}, 1, "writable", TAs::Nobody},
      {"security secdata",
       {"security", "secdata", "@W/sec.txt", "@H/System/SECDATA.DAT"},
       1,
       "SECDATA",
       TAs::Nobody},
  };
  for (const TRow& row : rows) Check(row);
  // Reading the language texts needs no write.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"info"}, std::vector<std::string>{"text", "Main", "1"}}) {
    SCOPED_TRACE(args[0]);
    TTempDir dir;
    fs::copy(master_.File("h"), dir.File("h"), fs::copy_options::recursive);
    fs::permissions(dir.Path(), fs::perms::all, fs::perm_options::add);
    SetWritable(dir.File("h"), false);
    testsupport::TFolderState before = testsupport::CaptureState(dir.File("h"));
    const TRun run = Cli(dir.File("h"), args, TAs::Nobody, 0, dir.Path());
    testsupport::TFolderState after = testsupport::CaptureState(dir.File("h"));
    ForgetDialogFile(before);
    ForgetDialogFile(after);
    EXPECT_EQ(run.Code, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(testsupport::DescribeChanges(before, after), "");
    SetWritable(dir.File("h"), true);
  }
}

}  // namespace
