// vantora-cli backup and restore on copies of the demo installation, checked
// with tools of others: Python reads the header files and the records,
// liblhasa's -lh1- decoder expands the archive, Python writes a stored set.

#include <gtest/gtest.h>
#include <lhasa.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DemoCli.h"
#include "support/ChildProcess.h"
#include "support/FolderState.h"
#include "support/Python.h"

namespace {

using testsupport::FilesIn;
using testsupport::Has;
namespace fs = std::filesystem;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the file's contents; the temporary stream is flushed and closed at the end of the
// statement, before anyone reads the file again.
void WriteFile(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
}

// Little-endian 32-bit read of s[at..at+3], the order kStoredSetWriter packs with '<'; e.g. bytes
// 00 10 00 00 give 0x1000 = 4096. The caller must make sure at + 4 <= s.size().
uint32_t U32(const std::string& s, std::size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i)
    v = v << 8 | static_cast<uint8_t>(s[at + static_cast<std::size_t>(i)]);
  return v;
}

// Read position for the liblhasa callback: Bytes is borrowed and must outlive the decoder; At
// stays between 0 and Bytes->size().
struct TSource {
  const std::string* Bytes;
  std::size_t At = 0;
};

// Hands liblhasa the next min(len, remaining) coded bytes and advances At; once everything is
// handed out it returns 0, which the decoder takes as the end of input.
size_t ReadCallback(void* buf, size_t len, void* user) {
  auto* src = static_cast<TSource*>(user);
  const std::size_t n = std::min(len, src->Bytes->size() - src->At);
  std::memcpy(buf, src->Bytes->data() + src->At, n);
  src->At += n;
  return n;
}

// VtaBkUp.dat of a set's joined pieces, found by the archive layout and
// decoded by liblhasa (the LZHUF coding is LHarc's -lh1-).
std::string RecordsByLiblhasa(const std::string& folder) {
  // Pieces are joined in order BkVta.b1, b2, … up to the first number that does not exist, so a
  // gap ends the archive there.
  std::string archive;
  for (int n = 1; fs::exists(folder + "/BkVta.b" + std::to_string(n)); ++n)
    archive += ReadFile(folder + "/BkVta.b" + std::to_string(n));
  // The first 8 bytes are the archive's magic; the length 8 is passed explicitly, so exactly those
  // bytes are compared.
  EXPECT_EQ(archive.substr(0, 8), std::string("SPIS\x1a"
                                              "LZH",
                                              8));
  // Byte 12 follows the magic and a 4-byte total in the layout kStoredSetWriter packs ('<IBII'
  // after 8 bytes of magic), so entries begin at 8 + 13 = 21.
  EXPECT_EQ(archive[12], 1) << "a multi-file archive";
  // Each entry is a 25-byte header ('<HIHIIBII': 2+4+2+4+4+1+4+4), then its name, then its coded
  // data; the loop ends when fewer than 25 bytes remain.
  std::size_t at = 21;
  while (at + 25 <= archive.size()) {
    // The name length is the header's first 16-bit little-endian field; the original size sits at
    // offset 8, the coded size at 12 and the method byte at 16.
    const std::size_t nameLength = static_cast<uint8_t>(archive[at]) |
                                   static_cast<std::size_t>(static_cast<uint8_t>(archive[at + 1]))
                                       << 8;
    const uint32_t size = U32(archive, at + 8), coded = U32(archive, at + 12);
    const int method = archive[at + 16];
    const std::string name = archive.substr(at + 25, nameLength);
    const std::string data = archive.substr(at + 25 + nameLength, coded);
    // Stepping over the name and the coded data reaches the next header; entries other than
    // VtaBkUp.dat are skipped without being decoded.
    at += 25 + nameLength + coded;
    if (name != "VtaBkUp.dat") continue;
    // The program's own sets are expected to use method 2; the method-0 sets of kStoredSetWriter
    // are never read by this helper.
    EXPECT_EQ(method, 2);
    std::string type = "-lh1-";
    TSource source{&data};
    LHADecoder* decoder =
        lha_decoder_new(lha_decoder_for_name(type.data()), ReadCallback, &source, size);
    std::string out(size, '\0');
    std::size_t done = 0;
    // lha_decoder_read may return fewer bytes than asked, so it is called until size bytes are out
    // or it returns 0.
    while (done < size) {
      const std::size_t n =
          lha_decoder_read(decoder, reinterpret_cast<uint8_t*>(out.data()) + done, size - done);
      if (n == 0) break;
      done += n;
    }
    lha_decoder_free(decoder);
    // A decode that stops early leaves a shorter string, which the callers' length and equality
    // checks then report.
    out.resize(done);
    return out;
  }
  // Reached when no entry has the name, an archive with no entries included; the test is marked
  // failed but goes on with an empty string.
  ADD_FAILURE() << "no VtaBkUp.dat in the archive";
  return {};
}

// Writes a set whose archive is stored (method 0), as a tool of others would.
constexpr const char* kStoredSetWriter = R"(
import struct, sys, json
spec = json.load(open(sys.argv[1]))
folder = spec['folder']
entries = b''
total = 0
for name, path in spec['files']:
    data = open(path, 'rb').read()
    n = name.encode('cp1252')
    entries += struct.pack('<HIHIIBII', len(n), 0x5A210000, 0x20, len(data), len(data), 0,
                           sum(data) & 0xFFFFFFFF, 0) + n + data
    total += len(data)
archive = b'SPIS\x1aNON' + struct.pack('<IBII', total, 1, 0, 0) + entries
open(folder + '/BkVta.b1', 'wb').write(archive)
lines = ['DATE: %-22s WIN3' % '1/2/2027 03:04:05 PM', 'DATA SIZE = %d' % len(archive)]
for code, count, name in spec['entries']:
    lines.append('%-8s %05d %s' % (code, count, name))
open(folder + '/Backup1', 'wb').write(('\r\n'.join(lines) + '\r\n').encode('cp1252'))
)";

class TBackupCli : public testsupport::TDemoCliTest {
 protected:
  // Runs the built CLI with VANTORA_HOME set to home, so the same binary can work on any copy of
  // an installation.
  testsupport::TProgramRun At(const std::string& home, const std::vector<std::string>& args) const {
    std::vector<std::string> argv{VTA_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::RunProgram(argv, {{"VANTORA_HOME", home}});
  }

  // A second copy of the demo installation whose database is empty.
  std::string EmptyHome(const std::string& name) {
    // Copies the demo installation itself, not the fixture's home_, then deletes the database's
    // four files; an empty db list confirms the CLI then sees an empty database.
    const std::string home = dir_.File(name);
    fs::copy(VTA_DEMO_HOME, home, fs::copy_options::recursive);
    for (const char* ext : {".DAT", ".IX", ".RID", ".DIA"}) fs::remove(home + "/DATABASE" + ext);
    EXPECT_EQ(At(home, {"db", "list"}).Out, "");
    return home;
  }

  // Runs backup with the options in extra placed before the target folder; the printed JSON goes
  // into lastJson_, which the next call overwrites, so tests save it right after.
  std::string MakeSet(const std::string& name, const std::vector<std::string>& extra = {}) {
    const std::string folder = dir_.File(name);
    fs::create_directories(folder);
    std::vector<std::string> args{"backup"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(folder);
    const auto run = Cli(args);
    EXPECT_EQ(run.Code, 0) << run.Err;
    lastJson_ = run.Out;
    return folder;
  }

  // The database files and Users/ of a home: what a refused restore must not touch.
  static testsupport::TFolderState Protected(const std::string& home) {
    // Keys get the captured name as a prefix so entries of the two database files and Users/
    // cannot collide; DATABASE.RID and the dialog file are not part of it.
    testsupport::TFolderState state;
    for (const char* name : {"DATABASE.DAT", "DATABASE.IX", "Users"})
      for (auto& [key, value] : testsupport::CaptureState(home + "/" + name))
        state[std::string(name) + "/" + key] = value;
    return state;
  }

  // Only the top level of home is searched; any name starting with "BkTemp." counts as a left-over
  // work folder.
  static bool TempLeft(const std::string& home) {
    for (const std::string& name : FilesIn(home))
      if (name.starts_with("BkTemp.")) return true;
    return false;
  }

  std::string lastJson_;
};

TEST_F(TBackupCli, OneDiskSetReadByPythonAndLiblhasa) {
  const std::string set = MakeSet("set");
  // A one-disk set is exactly one header file and one archive piece.
  EXPECT_EQ(FilesIn(set), (std::vector<std::string>{"Backup1", "BkVta.b1"}));
  // The backup's JSON is written to a file so that the Python checks below can load it.
  const std::string json = dir_.Write("backup.json", lastJson_);
  // The header, column by column as blanks split it, against the JSON.
  EXPECT_EQ(testsupport::RunPython(R"(
import json, os, sys
folder, info = sys.argv[1], json.load(open(sys.argv[2]))
raw = open(folder + '/Backup1', 'rb').read().decode('cp1252')
assert raw.endswith('\r\n') and '\n' not in raw.replace('\r\n', '')
lines = raw.split('\r\n')[:-1]
assert lines[0].startswith('DATE: ') and lines[0].endswith(' WIN3'), lines[0]
assert lines[0][6:-5].strip() == info['date'], (lines[0], info['date'])
assert len(lines[0]) == 6 + 22 + 5 or len(info['date']) > 22
size = int(lines[1].split('=')[1])
assert lines[1] == 'DATA SIZE = %d' % size
assert size == os.path.getsize(folder + '/BkVta.b1') == info['data_size']
got = []
for line in lines[2:]:
    code, count, name = line.split(None, 2)
    got.append({'code': code, 'count': int(count), 'name': name,
                'program': int(code[4:]) if code.startswith('PROG') else 0})
    assert len(count) == 5 and line[8] == ' ', line
assert got == info['entries'], (got, info['entries'])
print('ok')
)",
                                   {set, json}),
            "ok\n");
  // The records, decoded by liblhasa: 1024 x the counts, each of its entry's
  // kind and program, every respondent of the database once.
  dir_.Write("records.dat", RecordsByLiblhasa(set));
  // The database listing gives the RECIDs that the records decoded from the set must match, each
  // exactly once.
  dir_.Write("list.json", Cli({"db", "list", "--json"}).Out);
  EXPECT_EQ(testsupport::RunPython(R"(
import json, struct, sys
data, info, listed = open(sys.argv[1], 'rb').read(), json.load(open(sys.argv[2])), json.load(open(sys.argv[3]))
assert len(data) == 1024 * sum(e['count'] for e in info['entries']), len(data)
at, ids = 0, []
for e in info['entries']:
    for i in range(e['count']):
        image = data[at:at + 1024]
        at += 1024
        kind = image[12]
        if e['code'].startswith('PROG'):
            assert kind == 1 and struct.unpack_from('<h', image, 13)[0] == e['program'], e
            ids.append('%08X%08X' % struct.unpack_from('<II', image, 4))
        else:
            assert e['code'] == 'STD' and kind == 4, (e, kind)
assert sorted(ids) == sorted(r['recid'] for r in listed)
print('ok')
)",
                                   {dir_.File("records.dat"), json, dir_.File("list.json")}),
            "ok\n");
}

TEST_F(TBackupCli, RoundTripIntoAnEmptyDatabaseAndOntoItself) {
  const std::string set = MakeSet("set");
  const std::string empty = EmptyHome("empty");
  // Restoring into a copy with an empty database must insert every record and replace none.
  const auto restored = At(empty, {"restore", set});
  ASSERT_EQ(restored.Code, 0) << restored.Err;
  EXPECT_TRUE(Has(restored.Out, "\"replaced\": 0,")) << restored.Out;
  EXPECT_TRUE(Has(restored.Out, "\"failed\": 0,"));
  EXPECT_EQ(At(empty, {"db", "list", "--json"}).Out, Cli({"db", "list", "--json"}).Out);
  EXPECT_EQ(At(empty, {"db", "check"}).Code, 0);
  // Every field a Super user may export is the same.
  std::string fields;
  // Builds "1,2,...,28", the field list handed to export.
  for (int field = 1; field <= 28; ++field)
    fields += (field > 1 ? "," : "") + std::to_string(field);
  // Super=1 goes under [GLOBAL] in both homes, right after the section's header line if it exists
  // or in a new section otherwise, so both exports run with the same setting.
  for (const std::string& home : {home_, empty}) {
    std::string options = ReadFile(home + "/OPTIONS.INI");
    const std::size_t global = options.find("[GLOBAL]");
    if (global == std::string::npos)
      options += "\r\n[GLOBAL]\r\nSuper=1\r\n";
    else
      options.insert(options.find('\n', global) + 1, "Super=1\r\n");
    WriteFile(home + "/OPTIONS.INI", options);
    // Each export writes to a file named after its home (home + ".txt"), outside the home folder.
    const auto run = At(home, {"export", "--fields", fields, "-o", home + ".txt", "--all"});
    ASSERT_EQ(run.Code, 0) << run.Err;
  }
  EXPECT_EQ(ReadFile(empty + ".txt"), ReadFile(home_ + ".txt"));
  // The size floor keeps two empty exports from passing the equality check above.
  EXPECT_GT(ReadFile(home_ + ".txt").size(), 1000u);
  // A backup of the restored database holds the same records, byte for byte.
  const std::string again = dir_.File("again");
  fs::create_directories(again);
  ASSERT_EQ(At(empty, {"backup", again}).Code, 0);
  // Backing up the restored database must give the same decoded VtaBkUp.dat as the original set,
  // byte for byte.
  EXPECT_EQ(RecordsByLiblhasa(again), RecordsByLiblhasa(set));
  // Onto itself: nothing new, nothing replaced, the files untouched.
  const auto before = Protected(home_);
  const auto onto = Cli({"restore", set});
  ASSERT_EQ(onto.Code, 0) << onto.Err;
  EXPECT_TRUE(Has(onto.Out, "\"inserted\": 0,\n  \"replaced\": 0,")) << onto.Out;
  EXPECT_EQ(testsupport::DescribeChanges(before, Protected(home_)), "");
  EXPECT_FALSE(TempLeft(home_));
}

TEST_F(TBackupCli, VolumeSizeSpreadsTheSetOverDisks) {
  // With a volume size of 4096 the set must span several disks. Every piece but the last must be
  // exactly 4096 bytes, and the pieces must sum to data_size. Every header after the first must
  // equal Backup1 from its second line on.
  const std::string set = MakeSet("set", {"--volume-size", "4096"});
  const std::string json = dir_.Write("backup.json", lastJson_);
  EXPECT_EQ(testsupport::RunPython(R"(
import json, os, sys
folder, info = sys.argv[1], json.load(open(sys.argv[2]))
n = info['disks']
assert n >= 2 and sorted(os.listdir(folder)) == sorted(
    ['Backup%d' % i for i in range(1, n + 1)] + ['BkVta.b%d' % i for i in range(1, n + 1)])
sizes = [os.path.getsize(folder + '/BkVta.b%d' % i) for i in range(1, n + 1)]
assert all(s == 4096 for s in sizes[:-1]) and 0 < sizes[-1] <= 4096, sizes
assert sum(sizes) == info['data_size']
first = open(folder + '/Backup1', 'rb').read().split(b'\r\n')
for i in range(2, n + 1):
    assert open(folder + '/Backup%d' % i, 'rb').read().split(b'\r\n')[1:] == first[1:]
print('ok')
)",
                                   {set, json}),
            "ok\n");
  // The multi-disk set restores into an empty copy and gives the same listing as the source.
  const std::string empty = EmptyHome("empty");
  ASSERT_EQ(At(empty, {"restore", set}).Code, 0);
  EXPECT_EQ(At(empty, {"db", "list", "--json"}).Out, Cli({"db", "list", "--json"}).Out);
}

TEST_F(TBackupCli, AStoredSetWrittenByPythonRestores) {
  // The test needs at least three program-1 records; each is fetched as an image and the images
  // are joined as the archive's only file.
  const auto ids = IdsByProgram()[1];
  ASSERT_GE(ids.size(), 3u);
  std::string records;
  for (const std::string& id : ids) {
    ASSERT_EQ(Cli({"db", "get", id, "-o", dir_.File("one.img")}).Code, 0);
    records += ReadFile(dir_.File("one.img"));
  }
  dir_.Write("py/VtaBkUp.dat", records);
  const std::string set = dir_.File("pyset");
  fs::create_directories(set);
  // The spec names the target folder, the files to store and one PROG0001 header entry whose count
  // equals the number of images.
  const std::string spec = dir_.Write(
      "spec.json", "{\"folder\": \"" + set + "\", \"files\": [[\"VtaBkUp.dat\", \"" +
                       dir_.File("py/VtaBkUp.dat") + "\"]], \"entries\": [[\"PROG0001\", " +
                       std::to_string(ids.size()) + ", \"One\"]]}");
  // The Python writer packs each file with method 0 and a byte-sum checksum, and writes Backup1 in
  // the header layout the program's sets use.
  testsupport::RunPython(kStoredSetWriter, {spec});
  const std::string empty = EmptyHome("empty");
  const auto run = At(empty, {"restore", set});
  ASSERT_EQ(run.Code, 0) << run.Err;
  // Every image of the stored set must be inserted, and the program-1 listing must match the
  // source.
  EXPECT_TRUE(Has(run.Out, "\"inserted\": " + std::to_string(ids.size()) + ",")) << run.Out;
  EXPECT_EQ(At(empty, {"db", "list", "--program", "1", "--json"}).Out,
            Cli({"db", "list", "--program", "1", "--json"}).Out);
}

TEST_F(TBackupCli, DamagedSetsChangeNothing) {
  // With 4096-byte volumes the good set is expected to have at least the four pieces that dataSize
  // below reads.
  const std::string good = MakeSet("good", {"--volume-size", "4096"});
  // Another set: the programs without the standards, also on several disks.
  std::string programs;
  // Builds the comma-separated list of every PROG code, e.g. program 3 gives "PROG0003"; without
  // STD, the other set's headers and pieces differ from the good one's.
  for (const auto& [program, list] : IdsByProgram()) {
    char code[16];
    std::snprintf(code, sizeof code, "PROG%04d", program);
    programs += (programs.empty() ? "" : ",") + std::string(code);
  }
  const std::string other = MakeSet("other", {"--volume-size", "4096", "--entries", programs});
  // The other set must span at least two disks for the foreign-disk case.
  ASSERT_TRUE(fs::exists(other + "/BkVta.b2"));
  const auto ids = IdsByProgram()[1];
  ASSERT_EQ(Cli({"db", "get", ids[0], "-o", dir_.File("one.img")}).Code, 0);
  const std::string image = ReadFile(dir_.File("one.img"));
  std::string asUser = image;
  // The same image with byte 12 set to 2, the byte the records check reads as the kind; the
  // mixed-set case pairs it with the original.
  asUser[12] = 2;
  dir_.Write("user.img", asUser);
  // A small file to slip into sets under unexpected entry names.
  dir_.Write("opts.ini", "[GLOBAL]\r\n");

  // Rewrites every Backup<n> through edit, up to the first missing number, so all disks get the
  // same change.
  auto header = [](const std::string& folder, const std::function<std::string(std::string)>& edit) {
    for (int n = 1; fs::exists(folder + "/Backup" + std::to_string(n)); ++n) {
      const std::string path = folder + "/Backup" + std::to_string(n);
      WriteFile(path, edit(ReadFile(path)));
    }
  };
  // Replaces only the first occurrence; when from is absent the text comes back unchanged, so a
  // case whose string is not in the header edits nothing.
  auto replace = [](std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  };
  // XOR with 0x41 always changes the byte, e.g. 0x00 becomes 0x41 and 0x41 becomes 0x00.
  auto flip = [](const std::string& path, std::size_t at) {
    std::string data = ReadFile(path);
    data[at] = static_cast<char>(data[at] ^ 0x41);
    WriteFile(path, data);
  };
  // Writes spec.json over any earlier one and runs the stored-set writer into folder; files is the
  // body of a JSON list of [name, path] pairs.
  auto pythonSet = [&](const std::string& folder, const std::string& files, int count) {
    const std::string spec =
        dir_.Write("spec.json", "{\"folder\": \"" + folder + "\", \"files\": [" + files +
                                    "], \"entries\": [[\"PROG0001\", " + std::to_string(count) +
                                    ", \"One\"]]}");
    testsupport::RunPython(kStoredSetWriter, {spec});
  };
  const std::string one = dir_.File("one.img"), user = dir_.File("user.img"),
                    opts = dir_.File("opts.ini");
  // The total of the four pieces as text, the number the headers show after "DATA SIZE = ".
  const std::string dataSize =
      std::to_string(fs::file_size(good + "/BkVta.b1") + fs::file_size(good + "/BkVta.b2") +
                     fs::file_size(good + "/BkVta.b3") + fs::file_size(good + "/BkVta.b4"));
  // Each case damages a copy of the good set in one way and names a fragment the error message
  // must contain.
  struct TCase {
    const char* Name;
    std::function<void(const std::string&)> Damage;  // on a copy of the good set
    const char* Says;
  };
  const std::vector<TCase> cases = {
      {"truncated piece",
       [&](const std::string& f) {
         // Piece 2 becomes one byte short.
         const std::string p = f + "/BkVta.b2";
         fs::resize_file(p, fs::file_size(p) - 1);
       },
       "incomplete"},
      {"missing piece", [&](const std::string& f) { fs::remove(f + "/BkVta.b3"); }, "BkVta.b3"},
      {"flipped coded byte", [&](const std::string& f) { flip(f + "/BkVta.b2", 1000); }, "damaged"},
      {"flipped entry byte", [&](const std::string& f) { flip(f + "/BkVta.b1", 21 + 9); },
       "damaged"},
      {"flipped header byte",
       [&](const std::string& f) {
         // Only disk 2's header is edited, so it no longer agrees with the other disks.
         WriteFile(f + "/Backup2", replace(ReadFile(f + "/Backup2"), "Sales", "Salez"));
       },
       "another backup set"},
      {"DATA SIZE + 1",
       [&](const std::string& f) {
         header(f, [&](std::string t) {
           // One more than the real total reads as missing data; the case below, one less, reads
           // as damage.
           return replace(t, "= " + dataSize, "= " + std::to_string(std::stoll(dataSize) + 1));
         });
       },
       "incomplete"},
      {"DATA SIZE - 1",
       [&](const std::string& f) {
         header(f, [&](std::string t) {
           return replace(t, "= " + dataSize, "= " + std::to_string(std::stoll(dataSize) - 1));
         });
       },
       "damaged"},
      {"counts off",
       [&](const std::string& f) {
         // "STD" padded to 8 columns and a 5-digit count, as '%-8s %05d' lays them out; raising 4
         // to 5 makes the header disagree with the records.
         header(f, [&](std::string t) { return replace(t, "STD      00004", "STD      00005"); });
       },
       "damaged"},
      {"foreign disk",
       [&](const std::string& f) {
         // Disk 2's header and piece are swapped for those of the other set, whose entries differ.
         fs::copy_file(other + "/Backup2", f + "/Backup2", fs::copy_options::overwrite_existing);
         fs::copy_file(other + "/BkVta.b2", f + "/BkVta.b2", fs::copy_options::overwrite_existing);
       },
       "another backup set"},
      {"WIN9",
       [&](const std::string& f) {
         // An unknown format marker at the end of the DATE line.
         header(f, [&](std::string t) { return replace(t, " WIN3\r", " WIN9\r"); });
       },
       "cannot read"},
      {"empty folder",
       [&](const std::string& f) {
         // Every file is removed, so no set is there at all.
         for (const std::string& name : FilesIn(f)) fs::remove(f + "/" + name);
       },
       "No backup was found"},
      {"a kind-2 image in a program entry",
       [&](const std::string& f) {
         for (const std::string& name : FilesIn(f)) fs::remove(f + "/" + name);
         dir_.Write("mixed.dat", image + asUser);
         // A stored set whose program entry holds the original image and the kind-2 one, with the
         // header claiming 2.
         pythonSet(f, "[\"VtaBkUp.dat\", \"" + dir_.File("mixed.dat") + "\"]", 2);
       },
       "kind 2"},
      {"name ..\\x",
       [&](const std::string& f) {
         for (const std::string& name : FilesIn(f)) fs::remove(f + "/" + name);
         // This case and the next two add a member whose name leaves the folder, names a database
         // file or climbs out of Users/; each must be refused before anything is written.
         pythonSet(f, "[\"VtaBkUp.dat\", \"" + one + "\"], [\"..\\\\x\", \"" + opts + "\"]", 1);
       },
       "unexpected name"},
      {"name DATABASE.DAT",
       [&](const std::string& f) {
         for (const std::string& name : FilesIn(f)) fs::remove(f + "/" + name);
         pythonSet(f, "[\"VtaBkUp.dat\", \"" + one + "\"], [\"DATABASE.DAT\", \"" + one + "\"]", 1);
       },
       "unexpected name"},
      {"name Users\\..\\System\\SECDATA.DAT",
       [&](const std::string& f) {
         for (const std::string& name : FilesIn(f)) fs::remove(f + "/" + name);
         pythonSet(f,
                   "[\"VtaBkUp.dat\", \"" + one +
                       "\"], [\"Users\\\\..\\\\System\\\\SECDATA.DAT\", \"" + opts + "\"]",
                   1);
       },
       "unexpected name"},
  };
  // One empty home serves every case; since none may change it, a single snapshot taken before the
  // loop covers them all.
  const std::string empty = EmptyHome("empty");
  const auto before = Protected(empty);
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string folder = dir_.File("case" + std::to_string(++n));
    // A non-recursive copy is enough because a set is a flat folder of files.
    fs::copy(good, folder);
    c.Damage(folder);
    const auto run = At(empty, {"restore", folder});
    // Stdout is printed only to explain a failure; the exit code must be 1 and stderr must carry
    // the fragment.
    EXPECT_EQ(run.Code, 1) << run.Out << run.Err;
    EXPECT_TRUE(Has(run.Err, c.Says)) << run.Err;
    EXPECT_EQ(testsupport::DescribeChanges(before, Protected(empty)), "");
    EXPECT_FALSE(TempLeft(empty));
  }
  // The undamaged set does change the database.
  ASSERT_EQ(At(empty, {"restore", good}).Code, 0);
  // The good set does change the snapshot, which shows the comparison above can see a change.
  EXPECT_NE(testsupport::DescribeChanges(before, Protected(empty)), "");
}

TEST_F(TBackupCli, RefusalsAndChoices) {
  struct TCase {
    std::vector<std::string> Args;
    int Code;
    const char* Says;
  };
  // "full" holds a file, so backup must refuse it; "lf" holds only lost+found, which the cases
  // treat as an empty target.
  fs::create_directories(dir_.File("full"));
  dir_.Write("full/x", "x");
  fs::create_directories(dir_.File("lf/lost+found"));
  // Code 2 marks a bad command line: an unknown entry, a volume size below 4096, the stray XYZ or
  // no source. Code 1 marks a refused operation: a missing or non-empty target, no sync data, no
  // set in the folder.
  const std::vector<TCase> cases = {
      {{"backup", dir_.File("missing")}, 1, "not ready"},
      {{"backup", dir_.File("full")}, 1, "not empty"},
      {{"backup", "--entries", "PROG9999", dir_.File("lf")}, 2, "PROG9999"},
      {{"backup", "--volume-size", "4095", dir_.File("lf")}, 2, "4096"},
      {{"backup", dir_.File("lf"), "XYZ"}, 2, "XYZ"},
      {{"restore"}, 2, "SOURCE"},
      {{"restore", "--sync"}, 1, "No data found"},
      {{"restore", dir_.File("lf")}, 1, "No backup was found"},
  };
  for (const TCase& c : cases) {
    std::string line;
    for (const std::string& arg : c.Args) line += arg + " ";
    SCOPED_TRACE(line);
    const auto run = Cli(c.Args);
    EXPECT_EQ(run.Code, c.Code) << run.Err;
    EXPECT_TRUE(Has(run.Err, c.Says)) << run.Err;
  }
  // None of the refused commands may write into the two folders.
  EXPECT_EQ(FilesIn(dir_.File("lf")), std::vector<std::string>{"lost+found"});
  EXPECT_EQ(FilesIn(dir_.File("full")), std::vector<std::string>{"x"});

  // RECIDs narrow the program entries; --entries picks entries.
  const auto ids = IdsByProgram()[1];
  fs::create_directories(dir_.File("narrow"));
  // RECIDs after the folder limit the program entries to those records: PROG0001 gets count 2,
  // PROG0003 drops out, the STD entry stays.
  const auto narrow = Cli({"backup", dir_.File("narrow"), ids[0], ids[1]});
  ASSERT_EQ(narrow.Code, 0) << narrow.Err;
  EXPECT_TRUE(Has(narrow.Out, "{\"code\": \"PROG0001\", \"program\": 1, \"count\": 2,"))
      << narrow.Out;
  EXPECT_FALSE(Has(narrow.Out, "PROG0003"));
  EXPECT_TRUE(Has(narrow.Out, "\"STD\""));
  const std::string set = MakeSet("set");
  const std::string empty = EmptyHome("empty");
  // An entry code the set does not have is a command-line error.
  EXPECT_EQ(At(empty, {"restore", "--entries", "PROG9999", set}).Code, 2);
  const auto before = Protected(empty);
  // --list reports the entries without restoring: no insert counts appear and the protected files
  // stay as captured.
  const auto list = At(empty, {"restore", "--list", set});
  EXPECT_EQ(list.Code, 0);
  EXPECT_TRUE(Has(list.Out, "\"restorable\": true, \"selected\": true"));
  EXPECT_FALSE(Has(list.Out, "inserted"));
  EXPECT_EQ(testsupport::DescribeChanges(before, Protected(empty)), "");
  // Restoring only STD inserts 4, yet db list still prints nothing afterwards.
  const auto some = At(empty, {"restore", "--entries", "STD", set});
  ASSERT_EQ(some.Code, 0) << some.Err;
  EXPECT_TRUE(Has(some.Out, "\"inserted\": 4,")) << some.Out;
  EXPECT_EQ(At(empty, {"db", "list"}).Out, "");
}

// Rows of db list --json, each as printed.
std::set<std::string> Rows(const std::string& json) {
  // Each '{'..'}' substring becomes one element; a row holds no nested braces, order is ignored
  // and equal rows collapse.
  std::set<std::string> rows;
  std::size_t at = 0;
  while ((at = json.find('{', at)) != std::string::npos) {
    const std::size_t end = json.find('}', at);
    rows.insert(json.substr(at, end - at + 1));
    at = end;
  }
  return rows;
}

TEST_F(TBackupCli, KilledRestoresLeaveOldOrRestoredRecords) {
  // The set: the demo and 800 more respondents (copies of one demo record
  // under new identities); the database restored into: the demo alone.
  const auto ids = IdsByProgram()[1];
  // The Python step writes 800 copies of one image, with the little-endian word at offset 8 set to
  // 0x100000 + i for i = 0..799.
  ASSERT_EQ(Cli({"db", "get", ids[0], "-o", dir_.File("one.img")}).Code, 0);
  testsupport::RunPython(R"(
import struct, sys
image = bytearray(open(sys.argv[1], 'rb').read())
out = bytearray()
for i in range(800):
    struct.pack_into('<I', image, 8, 0x100000 + i)
    out += image
open(sys.argv[2], 'wb').write(out)
)",
                         {dir_.File("one.img"), dir_.File("many.img")});
  const std::string bigHome = dir_.File("big");
  // bigHome is the fixture's home plus those records; the set is taken from it.
  fs::copy(home_, bigHome, fs::copy_options::recursive);
  ASSERT_EQ(At(bigHome, {"db", "add", dir_.File("many.img")}).Code, 0);
  const std::string set = dir_.File("set");
  fs::create_directories(set);
  ASSERT_EQ(At(bigHome, {"backup", set}).Code, 0);

  // The rows of home_ before any restore and the rows of bigHome, which a full restore reaches;
  // after a kill each row must be in one of the two sets.
  const std::set<std::string> oldRows = Rows(Cli({"db", "list", "--json"}).Out);
  const std::set<std::string> newRows = Rows(At(bigHome, {"db", "list", "--json"}).Out);
  std::vector<std::pair<std::string, std::string>> pristine;
  // The database files saved here are written back at the start of each round, so every kill
  // starts from the same state.
  for (const char* name : {"DATABASE.DAT", "DATABASE.IX", "DATABASE.RID"})
    pristine.emplace_back(home_ + "/" + name, ReadFile(home_ + "/" + name));
  auto reset = [&] {
    for (const auto& [path, data] : pristine) WriteFile(path, data);
  };
  // The uninterrupted result, and how long it takes.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Cli({"restore", set}).Code, 0);
  const auto full = std::chrono::steady_clock::now() - start;
  const std::string expected = Cli({"db", "list", "--json"}).Out;
  const int span =
      static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(full).count());

  // VANTORA_HOME is set in this process for the child restores below and removed after the rounds.
  setenv("VANTORA_HOME", home_.c_str(), 1);
  // A fixed seed gives the same delays on every run.
  std::mt19937 random(24);
  int interrupted = 0;
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    reset();
    {
      testsupport::TChildProcess child({VTA_CLI_PATH, "restore", set});
      // The delay is uniform in [0, span) microseconds, so most kills land while the restore is
      // still running.
      std::this_thread::sleep_for(
          std::chrono::microseconds(random() % static_cast<unsigned>(span)));
      child.Kill();
      // A nonzero wait status counts as an interrupted restore; one that finished before the kill
      // does not.
      interrupted += child.Wait() != 0;
    }
    // A kill may leave the index out of step with the data; reindex must be able to repair it, and
    // the check must pass afterwards.
    if (Cli({"db", "check"}).Code != 0) {
      ASSERT_EQ(Cli({"reindex"}).Code, 0);
    }
    ASSERT_EQ(Cli({"db", "check"}).Code, 0);
    // No row may mix old and new: each must match a row of the old database or of the set.
    for (const std::string& row : Rows(Cli({"db", "list", "--json"}).Out))
      ASSERT_TRUE(oldRows.contains(row) || newRows.contains(row)) << row;
    // Restoring again after the kill must reach exactly the uninterrupted result and leave no work
    // folder.
    const auto again = Cli({"restore", set});
    ASSERT_EQ(again.Code, 0) << again.Err;
    ASSERT_EQ(Cli({"db", "list", "--json"}).Out, expected);
    ASSERT_FALSE(TempLeft(home_));
  }
  unsetenv("VANTORA_HOME");
  EXPECT_GT(interrupted, 10) << "most kills should land inside a restore";
}

// A process of another tool that holds a lock (the maintenance semaphore, a
// work folder) until its input closes.
constexpr const char* kHolder = R"(
import fcntl, os, sys
kind, path = sys.argv[1], sys.argv[2]
if kind == 'shared':
    f = open(path, 'a+')
    fcntl.lockf(f, fcntl.LOCK_SH | fcntl.LOCK_NB)
else:
    f = os.open(path, os.O_RDONLY)
    fcntl.flock(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
print('held', flush=True)
sys.stdin.read()
)";

TEST_F(TBackupCli, UnderUserAccountsAnotherStationStopsBothCommands) {
  const std::string set = MakeSet("set");
  const std::string source = dir_.Write("secdata.txt", "level=2\n");
  // Writing SECDATA.DAT from "level=2" sets the security level the two commands then run under.
  ASSERT_EQ(Cli({"security", "secdata", source, home_ + "/System/SECDATA.DAT"}).Code, 0);
  // The holder takes a shared POSIX lock on VANTORA.LOK and prints "held" once it has it; waiting
  // for that line puts the checks after the lock.
  testsupport::TChildProcess other(
      {"/usr/bin/python3", "-c", kHolder, "shared", home_ + "/VANTORA.LOK"});
  ASSERT_EQ(other.ReadLine(), "held");
  fs::create_directories(dir_.File("out"));
  const auto backup = Cli({"backup", dir_.File("out")});
  EXPECT_EQ(backup.Code, 1);
  EXPECT_TRUE(Has(backup.Err, "cannot be backed up while another station")) << backup.Err;
  // A refused backup leaves its target empty.
  EXPECT_TRUE(fs::is_empty(dir_.File("out")));
  const auto before = Protected(home_);
  const auto restore = Cli({"restore", set});
  EXPECT_EQ(restore.Code, 1);
  EXPECT_TRUE(Has(restore.Err, "cannot be restored or imported while another station"))
      << restore.Err;
  EXPECT_EQ(testsupport::DescribeChanges(before, Protected(home_)), "");
  // Closing the holder's input ends it and frees the lock; the backup that then succeeds shows the
  // refusals came from the lock.
  other.CloseInput();
  other.Wait();
  EXPECT_EQ(Cli({"backup", dir_.File("out")}).Code, 0) << "alone, the backup runs";
}

TEST_F(TBackupCli, StaleWorkFoldersGoAndHeldOnesStay) {
  const std::string set = MakeSet("set");
  // A work folder left behind, holding a file; no process has it open.
  dir_.Write("home/BkTemp.stale1/VtaBkUp.dat", "left by a killed restore");
  fs::create_directories(home_ + "/BkTemp.live");
  // The holder opens the live folder and holds an exclusive flock on it for as long as it runs.
  testsupport::TChildProcess holder(
      {"/usr/bin/python3", "-c", kHolder, "folder", home_ + "/BkTemp.live"});
  ASSERT_EQ(holder.ReadLine(), "held");
  // Even --list clears stale work folders: the unlocked one must go, the locked one must stay.
  ASSERT_EQ(Cli({"restore", "--list", set}).Code, 0);
  EXPECT_FALSE(fs::exists(home_ + "/BkTemp.stale1"));
  EXPECT_TRUE(fs::exists(home_ + "/BkTemp.live")) << "a running command's folder stays";
}

TEST_F(TBackupCli, CtrlCLeavesTheFolderAsItWas) {
  const auto ids = IdsByProgram()[1];
  ASSERT_EQ(Cli({"db", "get", ids[0], "-o", dir_.File("one.img")}).Code, 0);
  // 3000 copies under new identities make the database big enough for a backup to take measurable
  // time.
  testsupport::RunPython(R"(
import random, struct, sys
image = bytearray(open(sys.argv[1], 'rb').read())
out = bytearray()
for i in range(3000):
    struct.pack_into('<I', image, 8, 0x100000 + i)
    out += image
open(sys.argv[2], 'wb').write(out)
)",
                         {dir_.File("one.img"), dir_.File("many.img")});
  ASSERT_EQ(Cli({"db", "add", dir_.File("many.img")}).Code, 0);
  const auto start = std::chrono::steady_clock::now();
  fs::create_directories(dir_.File("timing"));
  // A timed backup into "timing" sets span and gives the file list a finished backup must produce;
  // lost+found is added to match the targets below.
  ASSERT_EQ(Cli({"backup", "--volume-size", "8192", dir_.File("timing")}).Code, 0);
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
  setenv("VANTORA_HOME", home_.c_str(), 1);
  std::mt19937 random(5);
  std::vector<std::string> complete = FilesIn(dir_.File("timing"));
  complete.push_back("lost+found");
  std::sort(complete.begin(), complete.end());
  int stopped = 0, finished = 0;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string folder = dir_.File("stop" + std::to_string(round));
    // Each round's target already holds lost+found, which a stopped backup must leave as the
    // folder's only entry.
    fs::create_directories(folder + "/lost+found");
    std::vector<std::string> args{VTA_CLI_PATH, "backup", "--volume-size", "8192", folder};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Spawned directly with this process's environ, which now carries VANTORA_HOME, so SIGINT can
    // be sent to its pid.
    ASSERT_EQ(posix_spawn(&pid, VTA_CLI_PATH, nullptr, nullptr, argv.data(), environ), 0);
    // The delay is span/4 plus a random part below span/2 + 1 microseconds; e.g. span 40000 gives
    // 10000 to 30000.
    std::this_thread::sleep_for(std::chrono::microseconds(
        static_cast<long>(random() % static_cast<unsigned>(span / 2 + 1)) + span / 4));
    kill(pid, SIGINT);
    int status = 0;
    waitpid(pid, &status, 0);
    // Exit status 0 means the backup ended despite SIGINT; any signal or other code counts as
    // stopped.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      ++finished;
      EXPECT_EQ(FilesIn(folder), complete) << "a backup that ended has every file";
    } else {
      ++stopped;
      EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"lost+found"});
    }
    EXPECT_FALSE(TempLeft(home_));
  }
  unsetenv("VANTORA_HOME");
  EXPECT_GT(stopped, 0);
  // Printed so the mix of outcomes shows in the log.
  std::printf("Ctrl-C: %d backups stopped, %d finished\n", stopped, finished);
}

TEST_F(TBackupCli, TheSyncFolderIsASource) {
  const std::string set = MakeSet("set");
  const std::string empty = EmptyHome("empty");
  // An empty sync folder is not a source.
  fs::create_directories(empty + "/sync");
  const auto none = At(empty, {"restore", "--sync"});
  EXPECT_EQ(none.Code, 1);
  EXPECT_TRUE(Has(none.Err, "No data found")) << none.Err;
  // Copying the set's files into sync/ makes it one; the output then names the header format.
  for (const std::string& name : FilesIn(set))
    fs::copy_file(set + "/" + name, empty + "/sync/" + name);
  const auto run = At(empty, {"restore", "--sync"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_TRUE(Has(run.Out, "\"format\": \"WIN3\"")) << run.Out;
  EXPECT_EQ(At(empty, {"db", "list", "--json"}).Out, Cli({"db", "list", "--json"}).Out);
}

// A folder name is the file system's UTF-8 and is shown as given.
TEST_F(TBackupCli, TheSourceIsShownAsNamed) {
  // The folder name holds non-ASCII UTF-8 bytes and a space.
  const std::string set = MakeSet(
      "b\xC3\xA4"
      "ck \xE6\x97\xA5");
  const auto list = Cli({"restore", "--list", set});
  ASSERT_EQ(list.Code, 0) << list.Err;
  // The source path in the JSON must be the given bytes, unchanged.
  EXPECT_TRUE(Has(list.Out, "\"source\": \"" + set + "\",")) << list.Out;
}

}  // namespace
