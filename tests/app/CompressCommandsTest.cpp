// vantora-cli pack, unpack and archive run as real processes; archive list's
// JSON is read by Python's json module. Size limits are set by /bin/sh's
// ulimit, and two extracts at once and the memory a process used are run and
// measured by Python.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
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

// Runs the built vantora-cli binary (VTA_CLI_PATH) with the given arguments and working folder,
// and returns its exit code together with what it wrote to stderr and stdout, so each test can
// check the code and search the messages.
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

// Each case packs with its options, checks the method id stored in the stream, then unpacks and
// compares the result with the input byte for byte.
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
    // The test expects the three bytes at offset 5 of the packed stream to be the method id, so
    // the method actually chosen can be checked without unpacking.
    EXPECT_EQ(dir.Read("p.spk").substr(5, 3), c.MethodId);
    std::vector<std::string> unpack{"unpack"};
    // Only the --key pair is passed on to unpack; --method is not, so unpack must take the method
    // from the stream itself. The loop steps by two because options come in name/value pairs.
    for (std::size_t i = 0; i + 1 < c.Options.size(); i += 2) {
      if (c.Options[i] == "--key") unpack.insert(unpack.end(), {"--key", c.Options[i + 1]});
    }
    unpack.push_back(dir.File("p.spk"));
    unpack.push_back(dir.File("out.txt"));
    const TCliRun r = RunCli(unpack);
    ASSERT_EQ(r.Code, 0) << r.Err;
    // The strings are compared with EXPECT_TRUE rather than EXPECT_EQ, so a mismatch does not
    // print two 3000-line texts.
    EXPECT_TRUE(dir.Read("out.txt") == text);
  }
  // "-1" and "0xFFFFFFFF" are the same key.
  ASSERT_EQ(RunCli({"unpack", "--key", "0xFFFFFFFF", dir.File("p.spk"), dir.File("o2")}).Code, 0);
}

TEST(CompressCli, EmptyInputIsABareHeader) {
  testsupport::TTempDir dir;
  dir.Write("empty", "");
  ASSERT_EQ(RunCli({"pack", dir.File("empty"), dir.File("e.spk")}).Code, 0);
  // An empty input still produces a 21-byte stream. This is the same size as the position of the
  // first archive entry expected in ArchiveCreateListExtract.
  EXPECT_EQ(dir.Read("e.spk").size(), 21u);
  ASSERT_EQ(RunCli({"unpack", dir.File("e.spk"), dir.File("e.out")}).Code, 0);
  // An empty output file must still be created; a missing one would also read as "".
  EXPECT_TRUE(dir.Exists("e.out"));
  EXPECT_EQ(dir.Read("e.out"), "");
}

// Each bad invocation must exit with the expected code, print a reason that contains the expected
// text, and never create "out". Exit code 1 is used for key failures and code 2 for input or usage
// errors.
TEST(CompressCli, FailuresSayWhyAndWriteNothing) {
  testsupport::TTempDir dir;
  dir.Write("in.txt", SampleText());
  ASSERT_EQ(RunCli({"pack", "--key", "7", dir.File("in.txt"), dir.File("k.spk")}).Code, 0);
  const std::string packed = dir.Read("k.spk");
  // Cutting the keyed stream in half checks that a truncated locked stream is reported as locked
  // even when the right key 7 is given, not as truncated.
  dir.Write("cut.spk", packed.substr(0, packed.size() / 2));
  ASSERT_EQ(RunCli({"pack", dir.File("in.txt"), dir.File("u.spk")}).Code, 0);
  const std::string plain = dir.Read("u.spk");
  // Dropping only the last 3 bytes of an unkeyed stream should give the "ends early" message
  // instead.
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
       2,
       "Compressed data ends early -- data may be truncated"},
      {"not_a_stream",
       {"unpack", dir.File("junk.spk"), dir.File("out")},
       2,
       "Can't recognize compressed file header"},
      {"missing_input", {"unpack", dir.File("none.spk"), dir.File("out")}, 2, "no such file"},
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
    // The same "out" path is used for every case, so one stray file would also make each following
    // case fail.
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
  // 0x80000000 is 2147483648, the decimal key used to extract k.arc later. The two spellings must
  // select the same key.
  ASSERT_EQ(RunCli({"archive", "create", "--key", "0x80000000", "--base", dir.File("data"),
                    dir.File("k.arc"), dir.File("data/Users/Ann/OPTIONS.INI")})
                .Code,
            0);
  // Python parses the JSON from "archive list" and prints one line for the archive, then one line
  // per entry. C++ then checks those lines with plain substring searches.
  const std::string listed = testsupport::RunPython(R"(
import json, subprocess, sys
p = subprocess.run([sys.argv[1], 'archive', 'list', sys.argv[2]], capture_output=True, check=True)
d = json.loads(p.stdout.decode('utf-8'))
print(d['method'], d['size'], d['locked'])
for e in d['entries']:
    print(e['name'], e['size'], e['method'], e['locked'], e['position'])
)",
                                                    {VTA_CLI_PATH, dir.File("b.arc")});
  // The archive size is the sum of both inputs: the sample text plus the 11 bytes of
  // "[Main]\nA=1\n". Its method is LZH because it was created with --method 2.
  EXPECT_EQ(listed.substr(0, listed.find('\n')),
            "LZH " + std::to_string(SampleText().size() + 11) + " False");
  // The first entry is expected at position 21, right after a header the size of the bare stream
  // checked in EmptyInputIsABareHeader.
  EXPECT_NE(listed.find("\nVtaBkUp.dat " + std::to_string(SampleText().size()) + " 2 False 21\n"),
            std::string::npos)
      << listed;
  // Stored names use backslashes even though they were given with slashes. Extract still recreates
  // them as nested folders.
  EXPECT_NE(listed.find("\nUsers\\Ann\\OPTIONS.INI 11 0 False "), std::string::npos) << listed;

  ASSERT_EQ(RunCli({"archive", "extract", dir.File("b.arc"), dir.File("restore")}).Code, 0);
  EXPECT_EQ(dir.Read("restore/Users/Ann/OPTIONS.INI"), "[Main]\nA=1\n");
  EXPECT_TRUE(dir.Read("restore/VtaBkUp.dat") == SampleText());

  // A local edit makes the next extract find an existing file. Without --force it must fail with
  // code 1 and leave the edit in place.
  dir.Write("restore/VtaBkUp.dat", "local edit");
  TCliRun r = RunCli({"archive", "extract", dir.File("b.arc"), dir.File("restore")});
  EXPECT_EQ(r.Code, 1);
  EXPECT_NE(r.Err.find("already exists"), std::string::npos) << r.Err;
  EXPECT_EQ(dir.Read("restore/VtaBkUp.dat"), "local edit");
  ASSERT_EQ(RunCli({"archive", "extract", "--force", dir.File("b.arc"), dir.File("restore")}).Code,
            0);
  EXPECT_TRUE(dir.Read("restore/VtaBkUp.dat") == SampleText());

  // A wrong key must fail before anything is written, so not even the target folder "k" may
  // appear.
  r = RunCli({"archive", "extract", "--key", "1", dir.File("k.arc"), dir.File("k")});
  EXPECT_EQ(r.Code, 1);
  EXPECT_NE(r.Err.find("File locked -- valid key required"), std::string::npos) << r.Err;
  EXPECT_FALSE(dir.Exists("k"));
  ASSERT_EQ(
      RunCli({"archive", "extract", "--key", "2147483648", dir.File("k.arc"), dir.File("k")}).Code,
      0);
  EXPECT_EQ(dir.Read("k/Users/Ann/OPTIONS.INI"), "[Main]\nA=1\n");
}

// Bytes that do not compress.
std::string RandomText(std::size_t size) {
  // A fixed seed keeps the bytes the same on every run. Unsigned overflow wraps modulo 2^32. Only
  // the top 8 bits of the state are kept, because the low bits of this kind of generator repeat
  // quickly.
  std::string s(size, '\0');
  uint32_t x = 12345;
  for (char& c : s) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  return s;
}

// Every entry below `root`, files with their content, sorted.
std::string Listing(const std::string& root) {
  // Each line is a path relative to root, followed by "=content" for regular files. Folders appear
  // on their own line. Sorting makes the result independent of directory order.
  std::vector<std::string> lines;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    std::string line = std::filesystem::relative(e.path(), root).string();
    if (e.is_regular_file()) {
      std::ifstream in(e.path(), std::ios::binary);
      std::ostringstream content;
      content << in.rdbuf();
      line += "=" + content.str();
    }
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  std::string out;
  // Every line ends in "\n". A file whose content ends in a newline therefore gives a doubled
  // "\n\n", as the expected values in the tests show.
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// Under a file-size limit the second entry cannot be written: a forced
// extract keeps the user's own file, a plain one into an empty folder leaves
// it empty, and neither leaves a temporary file.
TEST(CompressCli, ExtractUnderAFileSizeLimitChangesNothing) {
  // big.bin's 300000 random bytes cannot be compressed below the size limit set below, while a.txt
  // is small enough to fit. This makes extraction fail only at the second entry.
  testsupport::TTempDir dir;
  dir.Write("arc/a.txt", "new A\n");
  dir.Write("arc/big.bin", RandomText(300000));
  ASSERT_EQ(RunCli({"archive", "create", "x.arc", "a.txt", "big.bin"}, dir.File("arc")).Code, 0);
  dir.Write("out/a.txt", "my own text\n");
  std::filesystem::create_directory(dir.File("empty"));
  const struct {
    const char* Name;
    std::vector<std::string> Options;
    const char* Folder;
    std::string Before;
  } cases[] = {
      {"forced", {"--force"}, "out", "a.txt=my own text\n\n"},
      {"into_an_empty_folder", {}, "empty", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // "sh -c" sets the file-size limit, then exec replaces the shell with the CLI, which keeps
    // that limit. The word after the script becomes $0, so "$0" "$@" reruns VTA_CLI_PATH with all
    // the remaining arguments.
    std::vector<std::string> argv{"/bin/sh",    "-c",      "ulimit -f 100; exec \"$0\" \"$@\"",
                                  VTA_CLI_PATH, "archive", "extract"};
    argv.insert(argv.end(), c.Options.begin(), c.Options.end());
    argv.push_back(dir.File("arc/x.arc"));
    argv.push_back(dir.File(c.Folder));
    const testsupport::TProgramRun r = testsupport::RunProgram(argv);
    EXPECT_EQ(r.Code, 1) << r.Err;
    EXPECT_NE(r.Err.find("Cannot extract big.bin"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("nothing was changed"), std::string::npos) << r.Err;
    // The folder must look exactly as before: the forced case keeps the user's own a.txt, and the
    // empty folder stays empty.
    EXPECT_EQ(Listing(dir.File(c.Folder)), c.Before);
  }
}

// unpack under a file-size limit fails with the system's reason and leaves
// neither its output nor a temporary file.
TEST(CompressCli, UnpackUnderAFileSizeLimitLeavesNothing) {
  testsupport::TTempDir dir;
  dir.Write("big.bin", RandomText(300000));
  ASSERT_EQ(RunCli({"pack", dir.File("big.bin"), dir.File("big.spk")}).Code, 0);
  std::filesystem::create_directory(dir.File("out"));
  const testsupport::TProgramRun r =
      testsupport::RunProgram({"/bin/sh", "-c", "ulimit -f 100; exec \"$0\" \"$@\"", VTA_CLI_PATH,
                               "unpack", dir.File("big.spk"), dir.File("out/big.bin")});
  EXPECT_EQ(r.Code, 1) << r.Err;
  // The expected text is the system's own message for a write past the file-size limit.
  EXPECT_NE(r.Err.find("File too large"), std::string::npos) << r.Err;
  EXPECT_EQ(Listing(dir.File("out")), "");
}

// On a nearly full disk (a 256 KB file system of its own, mounted in a
// private namespace; skipped where that is not allowed) an extract is refused
// when the entries cannot fit, and one that runs out of room part-way (small
// files take a whole page each) changes nothing either.
TEST(CompressCli, ExtractOntoAFullDiskChangesNothing) {
  testsupport::TTempDir dir;
  // The four 100000-byte random files add up to 400000 bytes, more than the 256 KB file system can
  // hold, so this extract should be refused before writing.
  std::vector<std::string> big{"archive", "create", "--base", dir.File("big"), dir.File("big.arc")};
  for (int i = 0; i < 4; ++i) {
    big.push_back(dir.Write("big/b" + std::to_string(i) + ".bin", RandomText(100000)));
  }
  ASSERT_EQ(RunCli(big).Code, 0);
  std::vector<std::string> many{"archive",
                                "create",
                                "--base",
                                dir.File("many"),
                                dir.File("many.arc"),
                                dir.Write("many/a.txt", "new A\n")};
  // The 150 files of 100 random bytes total only 15000 bytes, well under 256 KB. The test comment
  // says small files each take a whole page, and that per-file cost is what runs the disk out
  // part-way.
  for (int i = 0; i < 150; ++i) {
    many.push_back(dir.Write("many/m" + std::to_string(i) + ".txt", RandomText(100)));
  }
  ASSERT_EQ(RunCli(many).Code, 0);
  const std::string unshare = "/usr/bin/unshare";
  // The skip is checked only after both archives are built, so archive creation is still tested on
  // hosts without unshare.
  if (!std::filesystem::exists(unshare)) GTEST_SKIP() << "no " << unshare;
  std::filesystem::create_directory(dir.File("mnt"));
  // $1 is the mount point, $2 the CLI and $3 the archive. "exit 77" stops the script before "rc="
  // is printed, which is how the caller detects that mounting was not allowed.
  const char* const kScript = R"(
mount -t tmpfs -o size=256k none "$1" || exit 77
printf 'my own text\n' > "$1/a.txt"
"$2" archive extract --force "$3" "$1"
echo "rc=$?"
ls -A "$1"
cat "$1/a.txt"
)";
  for (const char* archive : {"big.arc", "many.arc"}) {
    SCOPED_TRACE(archive);
    // "--user --map-root-user --mount" gives the shell root inside a private mount namespace,
    // where it may mount tmpfs. The mount is private to that process, so each loop iteration
    // starts with a fresh, empty file system.
    const testsupport::TProgramRun r =
        testsupport::RunProgram({unshare, "--user", "--map-root-user", "--mount", "/bin/sh", "-c",
                                 kScript, "sh", dir.File("mnt"), VTA_CLI_PATH, dir.File(archive)});
    if (r.Out.find("rc=") == std::string::npos) {
      GTEST_SKIP() << "no private file system here: " << r.ErrLine();
    }
    // The extract must exit 1, and afterwards only the user's own a.txt may be on the disk, with
    // its content unchanged.
    EXPECT_EQ(r.Out, "rc=1\na.txt\nmy own text\n");
    EXPECT_NE(r.Err.find("Not enough disk space"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("nothing was"), std::string::npos) << r.Err;
  }
}

// A folder below the target that is a link to elsewhere is refused, and so
// is a target file that is a link; nothing is written on either side.
TEST(CompressCli, ExtractNeverWritesThroughALink) {
  testsupport::TTempDir dir;
  dir.Write("s2/System/LANG.US", "payload\n");
  dir.Write("s2/notes.txt", "new notes\n");
  ASSERT_EQ(RunCli({"archive", "create", "--base", dir.File("s2"), dir.File("y.arc"),
                    dir.File("s2/System/LANG.US")})
                .Code,
            0);
  ASSERT_EQ(RunCli({"archive", "create", "--base", dir.File("s2"), dir.File("n.arc"),
                    dir.File("s2/notes.txt")})
                .Code,
            0);
  std::filesystem::create_directories(dir.File("d2"));
  std::filesystem::create_directories(dir.File("outside"));
  dir.Write("outside/notes.txt", "the owner's notes\n");
  // d2/System points outside the target, so extracting System\LANG.US from y.arc would write into
  // "outside" if the link were followed.
  std::filesystem::create_directory_symlink("../outside", dir.File("d2/System"));
  // Even with --force, replacing notes.txt through this link would overwrite the owner's file in
  // "outside".
  std::filesystem::create_symlink("../outside/notes.txt", dir.File("d2/notes.txt"));
  const struct {
    const char* Name;
    std::vector<std::string> Args;
    const char* Link;
  } cases[] = {
      {"linked_folder", {"archive", "extract", dir.File("y.arc"), dir.File("d2")}, "d2/System"},
      {"linked_file_forced",
       {"archive", "extract", "--force", dir.File("n.arc"), dir.File("d2")},
       "d2/notes.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TCliRun r = RunCli(c.Args);
    EXPECT_EQ(r.Code, 1);
    EXPECT_NE(r.Err.find(std::string(c.Link) + " is a symbolic link"), std::string::npos) << r.Err;
    // Whichever case runs, "outside" must still hold only the owner's notes.
    EXPECT_EQ(Listing(dir.File("outside")), "notes.txt=the owner's notes\n\n");
  }
}

// Unusable input is exit code 2 and names the file; an existing OUT of
// archive create that is not an archive is left alone.
TEST(CompressCli, UnusableInputIsExitCode2AndNamesTheFile) {
  testsupport::TTempDir dir;
  dir.Write("text.txt", "plain text, not compressed\n");
  dir.Write("a/in.txt", "data");
  ASSERT_EQ(RunCli({"pack", dir.File("a/in.txt"), dir.File("s.spk")}).Code, 0);
  ASSERT_EQ(RunCli({"archive", "create", "--base", dir.File("a"), dir.File("x.arc"),
                    dir.File("a/in.txt")})
                .Code,
            0);
  const std::string none = dir.File("none");
  const std::string folder = dir.File("a");
  const std::string text = dir.File("text.txt");
  const struct {
    const char* Name;
    std::vector<std::string> Args;
    // The message must contain the full path exactly as passed, not just a base name.
    std::string Names;   // the file the message must name
    const char* Saying;  // and what it must say
  } cases[] = {
      {"pack_missing", {"pack", none, dir.File("o")}, none, "no such file"},
      {"pack_folder", {"pack", folder, dir.File("o")}, folder, "is a folder"},
      {"pack_device", {"pack", "/dev/zero", dir.File("o")}, "/dev/zero", "not a regular file"},
      {"unpack_missing", {"unpack", none, dir.File("o")}, none, "no such file"},
      {"unpack_folder", {"unpack", folder, dir.File("o")}, folder, "is a folder"},
      {"unpack_not_a_stream", {"unpack", text, dir.File("o")}, text, "not a compressed file"},
      {"unpack_an_archive",
       {"unpack", dir.File("x.arc"), dir.File("o")},
       dir.File("x.arc"),
       "is an archive"},
      {"list_missing", {"archive", "list", none}, none, "no such file"},
      {"list_folder", {"archive", "list", folder}, folder, "is a folder"},
      {"list_not_a_stream", {"archive", "list", text}, text, "not a compressed file"},
      {"list_a_stream",
       {"archive", "list", dir.File("s.spk")},
       dir.File("s.spk"),
       "single compressed stream, not an archive"},
      {"extract_missing", {"archive", "extract", none, dir.File("o")}, none, "no such file"},
      {"extract_not_a_stream",
       {"archive", "extract", text, dir.File("o")},
       text,
       "not a compressed file"},
      {"extract_into_a_file",
       {"archive", "extract", dir.File("x.arc"), text},
       text,
       "is not a folder"},
      {"create_missing_file", {"archive", "create", dir.File("o"), none}, none, "no such file"},
      {"create_over_text",
       {"archive", "create", text, dir.File("a/in.txt")},
       text,
       "not a compressed file"},
      {"create_over_a_stream",
       {"archive", "create", dir.File("s.spk"), dir.File("a/in.txt")},
       dir.File("s.spk"),
       "not an archive"},
  };
  // create_over_a_stream is given s.spk as its output, so its bytes are saved here to prove the
  // refusal left the file untouched.
  const std::string streamBefore = dir.Read("s.spk");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TCliRun r = RunCli(c.Args);
    EXPECT_EQ(r.Code, 2) << r.Err;
    EXPECT_NE(r.Err.find(c.Names), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find(c.Saying), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find("caMulti"), std::string::npos) << r.Err;
    // No case may leave "o" behind, whether "o" was its output or its target folder.
    EXPECT_FALSE(dir.Exists("o"));
  }
  EXPECT_EQ(dir.Read("text.txt"), "plain text, not compressed\n");
  EXPECT_EQ(dir.Read("s.spk"), streamBefore);
}

// Two extracts into one folder without --force, started together: one may
// win, the other fails and changes nothing; never do both succeed.
TEST(CompressCli, TwoExtractsIntoOneFolderCannotBothSucceed) {
  testsupport::TTempDir dir;
  std::vector<std::string> args{"archive", "create", "--method", "0", dir.File("x.arc")};
  for (int i = 0; i < 60; ++i) {
    const std::string name = "f" + std::to_string(i) + ".txt";
    args.push_back(dir.Write("src/" + name, "entry " + std::to_string(i) + "\n"));
  }
  // Inserts --base and its folder at index 4, right after "--method 0" and before the archive
  // path. The file arguments were collected first, in the loop above.
  args.insert(args.begin() + 4, {"--base", dir.File("src")});
  ASSERT_EQ(RunCli(args).Code, 0);
  // In each of six rounds, Python starts two extracts into the same new folder at once. It prints
  // their sorted exit codes, the number of files in the folder, and whether every file has its
  // expected content.
  const std::string result = testsupport::RunPython(R"(
import os, subprocess, sys
cli, arc, base = sys.argv[1:4]
for round in range(6):
    out = os.path.join(base, 'out%d' % round)
    runs = [subprocess.Popen([cli, 'archive', 'extract', arc, out], stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL) for _ in range(2)]
    codes = sorted(p.wait() for p in runs)
    names = sorted(os.listdir(out))
    whole = all(open(os.path.join(out, 'f%d.txt' % i)).read() == 'entry %d\n' % i
                for i in range(60))
    print(codes, len(names), whole)
)",
                                                    {VTA_CLI_PATH, dir.File("x.arc"), dir.Path()});
  std::istringstream lines(result);
  std::string line;
  int rounds = 0;
  while (std::getline(lines, line)) {
    ++rounds;
    // "[0, 1]" means exactly one extract succeeded. The 60 whole files show that the failed
    // extract did not damage the successful one's output.
    EXPECT_EQ(line, "[0, 1] 60 True");
  }
  // Counting the rounds catches a Python run that stopped early and printed fewer lines, which the
  // loop alone would let pass.
  EXPECT_EQ(rounds, 6) << result;
}

// Entries are decoded and written one small piece at a time: four entries of
// 64 MB of zeros each (a few hundred KB of run-length data, built by Python)
// extract whole with a peak resident size far below what holding them would take.
TEST(CompressCli, ExtractOfAHighlyCompressedArchiveUsesLittleMemory) {
  testsupport::TTempDir dir;
  // Python writes the archive bytes directly, runs the extract, then reads the peak resident size
  // of the waited-for child. On Linux that value is in kilobytes, so it is divided by 1024 to give
  // MB.
  const std::string result = testsupport::RunPython(R"(
import os, resource, struct, subprocess, sys
cli, d = sys.argv[1:3]
size = 64 << 20
n, rest = divmod(size - 1, 254)
coded = b'\0' + b'\x94\xff' * n + (b'\x94' + bytes([rest + 1]) if rest else b'')
entries = b''
for i in range(4):
    name = ('z%d.bin' % i).encode()
    entries += struct.pack('<HIHIIBII', len(name), 0x00210000, 0, size, len(coded), 1,
                           sum(coded) % 2**32, 0) + name + coded
header = b'SPIS\x1a' + b'RLE' + struct.pack('<IBII', 4 * size, 1, 0, 0)
with open(os.path.join(d, 'bomb.arc'), 'wb') as f:
    f.write(header + entries)
r = subprocess.run([cli, 'archive', 'extract', os.path.join(d, 'bomb.arc'), os.path.join(d, 'out')],
                   capture_output=True)
peak_mb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024
whole = True
for i in range(4):
    p = os.path.join(d, 'out', 'z%d.bin' % i)
    whole = whole and os.path.getsize(p) == size
    with open(p, 'rb') as f:
        while whole:
            chunk = f.read(1 << 20)
            if not chunk:
                break
            whole = chunk.count(0) == len(chunk)
print(r.returncode, whole, peak_mb)
)",
                                                    {VTA_CLI_PATH, dir.Path()});
  std::istringstream fields(result);
  // Starting the values at -1 makes missing or unparsable Python output fail the checks instead of
  // passing.
  int code = -1, peakMb = -1;
  std::string whole;
  fields >> code >> whole >> peakMb;
  EXPECT_EQ(code, 0) << result;
  EXPECT_EQ(whole, "True") << result;
  EXPECT_GT(peakMb, 0) << result;
  // Each entry is 64 << 20 = 67108864 bytes, so all four come to 256 MB. The coded data per entry
  // is only 1 + 2 * 264208 + 2 = 528419 bytes, because divmod(67108863, 254) gives 264208 with a
  // remainder of 31.
  EXPECT_LT(peakMb, 128) << result;  // all four held at once would be over 256
}

}  // namespace
