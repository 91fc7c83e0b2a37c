// Multi-file archives: layout (read back by Python's struct module), names
// that must never leave the target folder, updates of an existing archive,
// and extraction that writes nothing when any entry is bad.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CompressTestData.h"
#include "interchange/Compress.h"
#include "platform/AtomicFile.h"
#include "support/Python.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Compress::ECompressError;
using Compress::TCompress;
using Compress::TMethod;

// ErrorOf runs f and returns the what() text of an ECompressError. It returns "(no error)" if f
// returns normally; any other exception passes through to the test.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const ECompressError& e) {
    return e.what();
  }
  return "(no error)";
}

// An archive built by hand: entries stored (method 0) under any name.
std::string HandMadeArchive(const std::vector<std::pair<std::string, std::string>>& entries) {
  // out collects each entry record followed by its data. total adds up the unpacked sizes for the
  // header written in front.
  std::string out;
  uint32_t total = 0;
  for (const auto& [name, data] : entries) {
    Compress::TArchiveEntry e;
    e.Name = name;
    // With method 0 the coded data is the data itself, so CodedSize equals Size.
    e.Size = e.CodedSize = static_cast<uint32_t>(data.size());
    // The checksum is the sum of the unsigned bytes with no key added. This matches the Python
    // reader below, which adds the key (0 here) to the byte sum.
    for (char c : data) e.Checksum += static_cast<unsigned char>(c);
    e.DosDateTime = Compress::DosDateTimeFromTime(0);
    out += Compress::WriteEntryRecord(e) + data;
    total += e.Size;
  }
  Compress::TStreamHeader h;
  h.ArchiveType = Compress::kArchiveMulti;
  h.Size = total;
  // The header comes first, marked as a multi-file archive, with Size the total of all entries,
  // e.g. 4 + 3 = 7 for "fine" and "bad".
  return Compress::WriteHeader(h) + out;
}

TEST(Archive, LayoutReadByPython) {
  testsupport::TTempDir dir;
  const std::string text = compresstest::RealText(50000);
  dir.Write("base/Users/Ann/OPTIONS.INI", "[x]\nA=1\n");
  dir.Write("base/VtaBkUp.dat", text);
  dir.Write("base/empty.dat", "");
  TCompress c;
  // The key enters each entry's checksum, as the Python check (sum + 0x80000001) mod 2^32 shows.
  c.Key = 0x80000001u;
  c.TargetPath = dir.File("base");
  c.CompressFiles(dir.File("a.arc"),
                  {dir.File("base/VtaBkUp.dat"), dir.File("base/Users/Ann/OPTIONS.INI"),
                   dir.File("base/empty.dat")},
                  TMethod::Lzh);
  // Python reads a 21-byte header (signature, method name, total size, kind, checksum, lock). Each
  // entry follows as 25 bytes (name length, DOS time, attributes, sizes, method, checksum, lock),
  // then its cp1252 name and its coded data. A year of 2020 or later is expected from the file
  // times.
  const std::string report = testsupport::RunPython(R"(
import struct, sys
b = open(sys.argv[1], 'rb').read()
sig, method, size, kind, checksum, lock = struct.unpack('<5s3sIBII', b[:21])
print(sig == b'SPIS\x1a', method.decode(), size, kind, checksum, lock)
at = 21
while at < len(b):
    n, dt, attr, usize, csize, m, ck, lk = struct.unpack('<HIHIIBII', b[at:at+25])
    name = b[at+25:at+25+n].decode('cp1252')
    data = b[at+25+n:at+25+n+csize]
    ok = (sum(data) + 0x80000001) % 2**32 == ck
    print(name, usize, csize, m, ok, lk, (dt >> 25) + 1980 >= 2020)
    at += 25 + n + csize
print('end', at == len(b))
)",
                                                    {dir.File("a.arc")});
  const auto entries = c.ListArchive(dir.File("a.arc"));
  // entries[0].CodedSize is read back because the compressed length of the text is not fixed in
  // advance. The header size 50008 is 50000 + 8 + 0.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(report,
            "True LZH 50008 1 0 2\n"
            "VtaBkUp.dat 50000 " +
                std::to_string(entries[0].CodedSize) +
                " 2 True 2 True\n"
                "Users\\Ann\\OPTIONS.INI 8 8 0 True 2 True\n"
                "empty.dat 0 0 0 True 2 True\n"
                "end True\n");
}

TEST(Archive, RoundTripWithFoldersAndKey) {
  testsupport::TTempDir dir;
  const std::string text = compresstest::RealText(80000);
  const std::string random = compresstest::RandomBytes(3000);
  dir.Write("src/a/b/text.txt", text);
  dir.Write("src/random.bin", random);
  // The name is UTF-8 on disk but stored as cp1252, so \xC3\xBC becomes the single byte \xFC in
  // the archive.
  dir.Write("src/M\xC3\xBCller.txt", "umlaut");  // UTF-8 on disk, cp1252 in the archive
  for (TMethod method : {TMethod::Stored, TMethod::Rle, TMethod::Lzh, TMethod::Lh5}) {
    SCOPED_TRACE(static_cast<int>(method));
    TCompress c;
    c.Key = 0xDEADBEEFu;
    c.TargetPath = dir.File("src");
    // The archive is removed so that each method builds a new archive instead of updating the last
    // one.
    fs::remove(dir.File("x.arc"));
    c.CompressFiles(dir.File("x.arc"),
                    {dir.File("src/a/b/text.txt"), dir.File("src/random.bin"),
                     dir.File("src/M\xC3\xBCller.txt")},
                    method);
    const auto entries = c.ListArchive(dir.File("x.arc"));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].Name, "a\\b\\text.txt");
    EXPECT_EQ(entries[2].Name, "M\xFCller.txt");
    // Random data stays method 0 for every method tried; the other two entries use the method
    // chosen.
    EXPECT_EQ(entries[1].MethodNumber, 0);  // random data is stored
    TCompress x;
    x.Key = 0xDEADBEEFu;
    x.TargetPath = dir.File("out");
    // MakeDirectories is needed so that out/a/b is created for the first entry.
    x.MakeDirectories = true;
    x.ExpandFiles(dir.File("x.arc"));
    EXPECT_TRUE(dir.Read("out/a/b/text.txt") == text);
    EXPECT_TRUE(dir.Read("out/random.bin") == random);
    EXPECT_EQ(dir.Read("out/M\xC3\xBCller.txt"), "umlaut");
    // out is removed so that the next method expands into an empty folder.
    fs::remove_all(dir.File("out"));
  }
}

TEST(Archive, UpdateKeepsOtherEntriesAndReplacesSameNames) {
  testsupport::TTempDir dir;
  dir.Write("one.txt", "first version");
  dir.Write("two.txt", "two");
  TCompress c;
  c.TargetPath = dir.Path();
  c.CompressFiles(dir.File("u.arc"), {dir.File("one.txt"), dir.File("two.txt")}, TMethod::Lh5);
  dir.Write("ONE.TXT", "second version, longer");
  // The second job updates u.arc: ONE.TXT replaces one.txt because names match without regard to
  // case, and two.txt is kept.
  c.CompressFiles(dir.File("u.arc"), {dir.File("ONE.TXT")}, TMethod::Lh5);
  const auto entries = c.ListArchive(dir.File("u.arc"));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Name, "ONE.TXT");
  EXPECT_EQ(entries[1].Name, "two.txt");
  // The header Size is the new total: 22 bytes for "second version, longer" plus 3 for "two".
  EXPECT_EQ(Compress::ReadHeader(dir.Read("u.arc")).Size, 22u + 3u);
  TCompress x;
  x.TargetPath = dir.File("out");
  x.MakeDirectories = true;
  // Only entries named in the list are written, under their stored name, so out/ONE.TXT appears
  // and two.txt does not.
  x.ExpandFiles(dir.File("u.arc"), {"one.txt"});  // names match without regard to case
  EXPECT_EQ(dir.Read("out/ONE.TXT"), "second version, longer");
  EXPECT_FALSE(dir.Exists("out/two.txt"));
}

TEST(Archive, FilesOutsideTheFolderOrMissing) {
  testsupport::TTempDir dir;
  dir.Write("in/a.txt", "a");
  dir.Write("elsewhere.txt", "e");
  TCompress c;
  c.TargetPath = dir.File("in");
  // A file outside TargetPath is refused, and its error names the cause.
  EXPECT_NE(ErrorOf([&] {
              c.CompressFiles(dir.File("a.arc"), {dir.File("elsewhere.txt")}, TMethod::Lh5);
            }).find("is not inside"),
            std::string::npos);
  EXPECT_NE(
      ErrorOf([&] { c.CompressFiles(dir.File("a.arc"), {dir.File("in/none.txt")}, TMethod::Lh5); }),
      "(no error)");
  // Neither failed job may leave a.arc behind.
  EXPECT_FALSE(dir.Exists("a.arc"));
  // With ExceptionOnFileError false, the missing file is skipped and the archive holds only a.txt.
  c.ExceptionOnFileError = false;
  c.CompressFiles(dir.File("a.arc"), {dir.File("in/none.txt"), dir.File("in/a.txt")}, TMethod::Lh5);
  EXPECT_EQ(c.ListArchive(dir.File("a.arc")).size(), 1u);
}

TEST(Archive, EntryNamesNeverLeaveTheTargetFolder) {
  const struct {
    const char* Stored;
    // An empty Written value is the marker for a name that must throw ECompressError.
    const char* Written;  // "" = refused
  } cases[] = {
      {"sub\\file.txt", "sub/file.txt"},
      {"C:\\data\\file.txt", "data/file.txt"},  // the drive is dropped
      {"d:file.txt", "file.txt"},
      {".\\a\\.\\b.txt", "a/b.txt"},
      {"..\\evil.txt", ""},
      {"a\\..\\..\\evil.txt", ""},
      {"\\abs.txt", ""},
      {"/etc/evil", ""},
      {"C:\\..\\evil", ""},
      {"", ""},
      {"dir\\", "dir"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Stored);
    // Dropping drive letters and "." parts is allowed. Any "..", absolute root or empty name is
    // refused, even "C:\\..\\evil", where the drive would be dropped first.
    if (*c.Written != '\0') {
      EXPECT_EQ(Compress::SafeEntryPath(c.Stored), c.Written);
    } else {
      EXPECT_THROW(Compress::SafeEntryPath(c.Stored), ECompressError);
    }
  }
  // Through ExpandFiles: a bad name anywhere stops the job before any write.
  testsupport::TTempDir dir;
  // The good entry comes first, so the job is proven to check every name before writing the good
  // one.
  dir.Write("bad.arc", HandMadeArchive({{"good.txt", "fine"}, {"..\\escaped.txt", "bad"}}));
  TCompress x;
  x.TargetPath = dir.File("out");
  x.MakeDirectories = true;
  EXPECT_NE(ErrorOf([&] { x.ExpandFiles(dir.File("bad.arc")); }).find("leaves the target folder"),
            std::string::npos);
  EXPECT_FALSE(dir.Exists("out/good.txt"));
  // escaped.txt would land at dir itself, one level above out.
  EXPECT_FALSE(dir.Exists("escaped.txt"));
}

TEST(Archive, NothingIsWrittenWhenAnyEntryIsBad) {
  testsupport::TTempDir dir;
  dir.Write("src/a.txt", compresstest::RealText(10000));
  dir.Write("src/sub/b.txt", compresstest::RealText(20000));
  TCompress c;
  c.TargetPath = dir.File("src");
  c.CompressFiles(dir.File("g.arc"), {dir.File("src/a.txt"), dir.File("src/sub/b.txt")},
                  TMethod::Lh5);
  std::string damaged = dir.Read("g.arc");
  // The text files come to 30000 bytes before compression, and 100 bytes before the end falls in
  // b.txt's data, the last entry.
  damaged[damaged.size() - 100] ^= 0x55;  // inside the second entry's data
  dir.Write("d.arc", damaged);
  // The truncated copy loses the last 50 bytes of that same entry.
  dir.Write("t.arc", damaged.substr(0, damaged.size() - 50));
  for (const char* name : {"d.arc", "t.arc"}) {
    SCOPED_TRACE(name);
    TCompress x;
    x.TargetPath = dir.File("out");
    x.MakeDirectories = true;
    EXPECT_NE(ErrorOf([&] { x.ExpandFiles(dir.File(name)); }), "(no error)");
    // Even the out folder must not be created when an entry fails its check.
    EXPECT_FALSE(dir.Exists("out"));
  }
  // An existing file is refused before anything is written when overwriting is off.
  dir.Write("out/sub/b.txt", "mine");
  TCompress x;
  x.TargetPath = dir.File("out");
  x.MakeDirectories = true;
  x.OverwriteFiles = false;
  EXPECT_NE(ErrorOf([&] { x.ExpandFiles(dir.File("g.arc")); }).find("already exists"),
            std::string::npos);
  EXPECT_FALSE(dir.Exists("out/a.txt"));
  EXPECT_EQ(dir.Read("out/sub/b.txt"), "mine");
  // The same job then succeeds, replacing b.txt with the archived content.
  x.OverwriteFiles = true;  // restore overwrites by design
  x.ExpandFiles(dir.File("g.arc"));
  EXPECT_EQ(dir.Read("out/sub/b.txt"), dir.Read("src/sub/b.txt"));
}

TEST(Archive, WrongKeyAndNotAnArchive) {
  testsupport::TTempDir dir;
  dir.Write("src/a.txt", "locked content locked content");
  TCompress c;
  // The archive is locked with 0x80000000. Extracting without a key and with 0x80000001 gives the
  // same locked error.
  c.Key = 0x80000000u;
  c.TargetPath = dir.File("src");
  c.CompressFiles(dir.File("k.arc"), {dir.File("src/a.txt")}, TMethod::Rle);
  TCompress x;
  x.TargetPath = dir.File("out");
  x.MakeDirectories = true;
  EXPECT_EQ(ErrorOf([&] { x.ExpandFiles(dir.File("k.arc")); }),
            "File locked -- valid key required");
  x.Key = 0x80000001u;
  EXPECT_EQ(ErrorOf([&] { x.ExpandFiles(dir.File("k.arc")); }),
            "File locked -- valid key required");
  // A locked archive creates no output folder.
  EXPECT_FALSE(dir.Exists("out"));

  std::string single;
  // Compress on a string produces a single-file stream, which ListArchive refuses because it is
  // not of the multi type.
  TCompress().Compress("abc", single, TMethod::Stored);
  dir.Write("single.spk", single);
  EXPECT_EQ(ErrorOf([&] { x.ListArchive(dir.File("single.spk")); }),
            "Archive type must be caMulti");
  dir.Write("junk", "not an archive at all");
  EXPECT_EQ(ErrorOf([&] { x.ListArchive(dir.File("junk")); }),
            "Can't recognize compressed file header");
  // Updating a file that is not an archive fails and leaves it alone.
  EXPECT_EQ(
      ErrorOf([&] { c.CompressFiles(dir.File("junk"), {dir.File("src/a.txt")}, TMethod::Rle); }),
      "Can't recognize compressed file header");
  // A failed update leaves the existing file byte for byte as it was.
  EXPECT_EQ(dir.Read("junk"), "not an archive at all");
}

TEST(Archive, DatesBefore1980AreClamped) {
  testsupport::TTempDir dir;
  const std::string file = dir.Write("src/old.txt", "old");
  // 86400 * 400 seconds after the epoch is day 400, in 1971, before DOS time can start.
  const timeval times[2] = {{86400 * 400, 0}, {86400 * 400, 0}};  // February 1971
  ASSERT_EQ(::utimes(file.c_str(), times), 0);
  TCompress c;
  c.TargetPath = dir.File("src");
  c.CompressFiles(dir.File("o.arc"), {file}, TMethod::Stored);
  // Worked value: the date half is (1980 - 1980) << 9 | month 1 << 5 | day 1. Shifted into the
  // high 16 bits with time 0, that is 1 January 1980 at midnight.
  EXPECT_EQ(c.ListArchive(dir.File("o.arc"))[0].DosDateTime, (1u << 5 | 1u) << 16);
}

namespace extracttest {

namespace fs = std::filesystem;

// Every file below `root`, as "relative path=content" lines (links shown as
// "-> target"), sorted: what a test compares before and after a job. Mid-job,
// the job's own temporary files can be left out.
std::string Snapshot(const std::string& root, bool withTemporary = true) {
  std::vector<std::string> lines;
  // Lines are gathered for every entry below root: directories end in "/", files carry their full
  // content after "=".
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string rel = fs::relative(it->path(), root).string();
    // With withTemporary false, any path containing ".tmp-" is left out, which lets a mid-job
    // snapshot ignore the job's own temporaries.
    if (!withTemporary && rel.find(".tmp-") != std::string::npos) continue;
    if (it->is_symlink()) {
      // A link is recorded by its target and not descended into, so the snapshot never reaches
      // outside root.
      lines.push_back(rel + " -> " + fs::read_symlink(it->path()).string());
      it.disable_recursion_pending();
    } else if (it->is_directory()) {
      lines.push_back(rel + "/");
    } else {
      std::ifstream in(it->path(), std::ios::binary);
      std::ostringstream content;
      content << in.rdbuf();
      lines.push_back(rel + "=" + content.str());
    }
  }
  // Sorting makes the result independent of directory iteration order, so snapshots compare equal.
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

bool HasTemporaryFile(const std::string& root) {
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    // Any file or folder whose name contains ".tmp-" counts as a left-over temporary.
    if (e.path().filename().string().find(".tmp-") != std::string::npos) return true;
  }
  return false;
}

}  // namespace extracttest

// A forced extract that fails anywhere (a target that cannot be replaced, a
// full disk or a size limit on any entry, damaged data in the last entry)
// leaves every existing file byte for byte as it was, and no temporary file.
TEST(Archive, FailedForcedExtractChangesNothing) {
  testsupport::TTempDir dir;
  dir.Write("src/a.txt", "new A");
  dir.Write("src/sub/b.txt", compresstest::RealText(30000));
  dir.Write("src/z.bin", compresstest::RandomBytes(200000));
  TCompress c;
  c.TargetPath = dir.File("src");
  c.CompressFiles(dir.File("g.arc"),
                  {dir.File("src/a.txt"), dir.File("src/sub/b.txt"), dir.File("src/z.bin")},
                  TMethod::Lh5);
  std::string damaged = dir.Read("g.arc");
  // The random z.bin is stored as is, so this flip damages the last entry's data without hiding it
  // inside compressed bits.
  damaged[damaged.size() - 100] ^= 0x55;  // inside the last entry's data
  dir.Write("d.arc", damaged);

  const struct {
    const char* Name;
    const char* Archive;
    const char* Prepare;  // a folder made in place of this target, if any
    const char* FaultOn;  // a target whose write fails, if any
    int Errno;
    const char* Message;
  } cases[] = {
      {"folder_in_place_of_a_file", "g.arc", "sub/b.txt", "", 0, "is a folder"},
      {"disk_full_on_the_last_entry", "g.arc", "", "z.bin", ENOSPC,
       "Not enough disk space to expand z.bin"},
      {"size_limit_on_the_second_entry", "g.arc", "", "b.txt", EFBIG, "Cannot extract sub\\b.txt"},
      {"damaged_last_entry", "d.arc", "", "", 0, "Cannot extract z.bin"},
  };
  // Each case gets a fresh target with its own a.txt and z.bin to be replaced, plus
  // keep/other.txt, which no entry touches.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Name);
    testsupport::TTempDir out;
    out.Write("a.txt", "my own A");
    out.Write("z.bin", "my own Z");
    out.Write("keep/other.txt", "untouched");
    // A folder made at sub/b.txt stands where the second entry's file must go.
    if (*k.Prepare != '\0') fs::create_directories(out.File(k.Prepare));
    const std::string before = extracttest::Snapshot(out.Path());
    if (*k.FaultOn != '\0') {
      const std::string suffix = std::string("/") + k.FaultOn;
      // The write hook fails only paths ending in "/" + FaultOn, returning the case's errno, e.g.
      // ENOSPC for z.bin. Other paths return 0 and are written normally.
      platform::SetWriteFaultForTesting([suffix, err = k.Errno](const std::string& path) {
        const bool hit = path.size() >= suffix.size() &&
                         path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
        return hit ? err : 0;
      });
    }
    TCompress x;
    x.TargetPath = out.Path();
    x.MakeDirectories = true;
    x.OverwriteFiles = true;
    const std::string error = ErrorOf([&] { x.ExpandFiles(dir.File(k.Archive)); });
    // The hook is cleared right after the job so later cases and tests write normally.
    platform::SetWriteFaultForTesting({});
    EXPECT_NE(error.find(k.Message), std::string::npos) << error;
    // Besides its cause, each message must state that nothing was changed.
    EXPECT_NE(error.find("nothing was changed"), std::string::npos) << error;
    // The snapshot includes temporaries, so it also proves that no ".tmp-" file or extra folder
    // remains.
    EXPECT_EQ(extracttest::Snapshot(out.Path()), before);
    EXPECT_FALSE(extracttest::HasTemporaryFile(out.Path()));
  }
}

// Files already put in place are taken back when a later one cannot be: a
// replaced file gets its old content again, a new one is removed. The later
// target is spoiled while the job runs (from the progress callback), as
// another program could.
TEST(Archive, FailureWhilePlacingFilesPutsBackWhatWasReplaced) {
  testsupport::TTempDir dir;
  dir.Write("src/a.txt", "new A");
  dir.Write("src/b.txt", "new B");
  // 300000 bytes make the job long enough for OnProgress to fire between 5 and 100 percent.
  dir.Write("src/z.bin", compresstest::RealText(300000));  // long enough to report progress
  TCompress c;
  c.TargetPath = dir.File("src");
  c.CompressFiles(dir.File("g.arc"),
                  {dir.File("src/a.txt"), dir.File("src/b.txt"), dir.File("src/z.bin")},
                  TMethod::Lh5);
  const struct {
    const char* Name;
    bool Overwrite;
    bool MakeFolder;  // else a file appears at z.bin
    const char* Message;
  } cases[] = {
      {"forced_and_a_folder_appears", true, true, "is a folder"},
      {"not_forced_and_a_file_appears", false, false, "already exists"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Name);
    testsupport::TTempDir out;
    // Only the forced case has an a.txt to be replaced; in the other case every entry is new.
    if (k.Overwrite) out.Write("a.txt", "my own A");
    out.Write("keep.txt", "untouched");
    TCompress x;
    x.TargetPath = out.Path();
    x.MakeDirectories = true;
    x.OverwriteFiles = k.Overwrite;
    bool spoiled = false;
    std::string expected;
    // The target is spoiled once, mid-job: a folder, or a foreign file, appears at z.bin. The tree
    // is captured at that moment without the job's temporaries, and the final tree must equal that
    // capture.
    x.OnProgress = [&](int percent) {
      if (!spoiled && percent > 5 && percent < 100) {
        spoiled = true;
        if (k.MakeFolder) {
          fs::create_directory(out.File("z.bin"));
        } else {
          out.Write("z.bin", "someone else's");
        }
        expected = extracttest::Snapshot(out.Path(), /*withTemporary=*/false);
      }
      return 0;
    };
    const std::string error = ErrorOf([&] { x.ExpandFiles(dir.File("g.arc")); });
    // If no progress call came in the window, the case fails here instead of passing without
    // spoiling anything.
    ASSERT_TRUE(spoiled);
    EXPECT_NE(error.find(k.Message), std::string::npos) << error;
    EXPECT_NE(error.find("nothing was changed"), std::string::npos) << error;
    EXPECT_EQ(extracttest::Snapshot(out.Path()), expected);
    EXPECT_FALSE(extracttest::HasTemporaryFile(out.Path()));
  }
}

// A folder below the target that is a symbolic link is never written
// through, and a target that is a link is not replaced, even with
// overwriting on; the job is refused before anything is written.
TEST(Archive, NothingIsWrittenThroughALinkBelowTheTarget) {
  const struct {
    const char* Name;
    const char* Entry;  // stored name
    const char* Link;   // made below the target, pointing to ../outside[/victim]
    const char* LinkTo;
  } cases[] = {
      {"linked_folder", "System\\LANG.US", "System", "../outside"},
      {"linked_folder_deeper", "a\\b\\c.txt", "a/b", "../../outside"},
      {"linked_file", "victim.txt", "victim.txt", "../outside/victim.txt"},
      {"dangling_linked_file", "new.txt", "new.txt", "../outside/new.txt"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Name);
    testsupport::TTempDir dir;
    // first.txt precedes the entry that would go through the link, so a write of first.txt before
    // the check would show in the snapshot.
    dir.Write("x.arc", HandMadeArchive({{"first.txt", "one"}, {k.Entry, "payload"}}));
    dir.Write("outside/victim.txt", "the victim's own text");
    // out/a must exist for the deeper case's link out/a/b, whose ../../outside resolves from
    // out/a.
    fs::create_directories(dir.File("out/a"));
    // Each link is relative and points out of the target into dir/outside. In the dangling case
    // the target file does not exist.
    fs::create_symlink(k.LinkTo, dir.File(std::string("out/") + k.Link));
    const std::string outside = extracttest::Snapshot(dir.File("outside"));
    const std::string target = extracttest::Snapshot(dir.File("out"));
    // The link must be refused both with and without overwriting.
    for (bool overwrite : {false, true}) {
      TCompress x;
      x.TargetPath = dir.File("out");
      x.MakeDirectories = true;
      x.OverwriteFiles = overwrite;
      const std::string error = ErrorOf([&] { x.ExpandFiles(dir.File("x.arc")); });
      EXPECT_NE(error.find("is a symbolic link"), std::string::npos) << error;
      // The message must name the link path, then the entry it blocks.
      EXPECT_NE(error.find(std::string(k.Link) + " is a"), std::string::npos) << error;
      EXPECT_NE(error.find(std::string("Cannot extract ") + k.Entry), std::string::npos) << error;
      // Neither the folder behind the link nor the target may change, first.txt included.
      EXPECT_EQ(extracttest::Snapshot(dir.File("outside")), outside);
      EXPECT_EQ(extracttest::Snapshot(dir.File("out")), target);
    }
  }
}

// Entries that announce more in all than an archive can hold are refused
// before anything is decoded or written.
TEST(Archive, TotalAnnouncedSizeIsBounded) {
  std::string archive;
  Compress::TStreamHeader h;
  h.ArchiveType = Compress::kArchiveMulti;
  // h.Size is left at its default; only the entries announce sizes.
  archive = Compress::WriteHeader(h);
  for (int i = 0; i < 5; ++i) {
    Compress::TArchiveEntry e;
    e.Name = "big" + std::to_string(i) + ".bin";
    // Five entries of 2^30 bytes announce 5,368,709,120 bytes in all, more than 2^32.
    e.Size = 1u << 30;
    e.MethodNumber = 1;
    // Each entry has only three coded bytes, so the refusal rests on the announced sizes and not
    // on decoding them.
    const std::string coded = "\x00\x94\xff";
    e.CodedSize = static_cast<uint32_t>(coded.size());
    archive += Compress::WriteEntryRecord(e) + coded;
  }
  testsupport::TTempDir dir;
  TCompress x;
  x.TargetPath = dir.File("out");
  x.MakeDirectories = true;
  // ExpandArchive takes the archive bytes directly, and must refuse before the out folder is
  // created.
  EXPECT_NE(ErrorOf([&] { x.ExpandArchive(archive); }).find("more than an archive can hold"),
            std::string::npos);
  EXPECT_FALSE(dir.Exists("out"));
}

}  // namespace
