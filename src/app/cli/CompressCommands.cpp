/*
 * Implements the compression verbs (pack, unpack and archive create, list and extract) on top of
 * TCompress and returns them as a table of commands. Each verb runs inside Guarded, parses its
 * arguments with ParseOptions, checks its output name and inputs before any work, and reads
 * compressed input through ReadCompressedInput. That function checks the header before it reads
 * the whole file. Decoding runs inside DecodingInput, which turns damaged data into an EUsage
 * naming the file. Results are written with WriteFileAtomic, and one summary line goes to `out`.
 */
#include "app/cli/CompressCommands.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>

#include "app/cli/CliSupport.h"
#include "app/cli/JsonWriter.h"
#include "interchange/Compress.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"

namespace cli {

namespace {

using Compress::TCompress;
using Compress::TMethod;

// Used as the upper count for archive create's FILE list, a count no command line reaches.
constexpr std::size_t kAnyCount = std::numeric_limits<std::size_t>::max() / 4;

// Options and positional arguments of one verb.
struct TOptions {
  // Unset, every verb that takes --key uses key 0.
  std::optional<uint32_t> Key;
  // Unset, pack and archive create use lh5.
  std::optional<TMethod> Method;
  // Unset, archive create passes an empty TargetPath.
  std::optional<std::string> Base;
  bool Force = false;
  // Every argument that is not an option or its value, in the order given.
  std::vector<std::string> Positional;
};

// Accepts "report", decimal, 0x/0X hexadecimal or '-' followed by decimal. A minus sign leaves the
// base at 10, so "-0x10" fails when parsing stops at 'x'. A bare "0x" is parsed as decimal and
// fails the same way.
uint32_t ParseKey(const std::string& text) {
  if (text == "report") return Compress::kReportTextKey;
  std::string_view s = text;
  bool negative = false;
  int base = 10;
  if (!s.empty() && s.front() == '-') {
    negative = true;
    s.remove_prefix(1);
  } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  uint64_t value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
  // A negative number may reach 2^31, so "-2147483648" is the lowest; a positive one may reach
  // 0xFFFFFFFF.
  const uint64_t limit = negative ? (uint64_t{1} << 31) : UINT32_MAX;
  // An empty digit string, a non-digit, trailing characters or a value over the limit are all
  // refused. from_chars on an unsigned type also refuses a second '-'.
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || value > limit) {
    throw EUsage("bad key '" + text +
                 "' (a 32-bit number: decimal, 0x hexadecimal or negative; or \"report\")");
  }
  // Negation modulo 2^32 gives the two's complement: "-1" yields 0xFFFFFFFF and "-2147483648"
  // yields 0x80000000.
  return negative ? static_cast<uint32_t>(0u - static_cast<uint32_t>(value))
                  : static_cast<uint32_t>(value);
}

TMethod ParseMethod(const std::string& text) {
  // Only the single characters 0, 1, 2 and 4 are taken; 3 and anything longer are refused. The
  // dereference relies on MethodFromNumber knowing each of these four.
  if (text.size() == 1 && text[0] >= '0' && text[0] <= '4' && text[0] != '3') {
    return *Compress::MethodFromNumber(static_cast<unsigned>(text[0] - '0'));
  }
  throw EUsage("bad method '" + text + "' (0 stored, 1 run-length, 2 LZHUF, 4 lh5)");
}

// `allowed` lists the options the verb takes ("--key", "--method", ...).
TOptions ParseOptions(const std::vector<std::string>& args,
                      std::initializer_list<std::string_view> allowed) {
  TOptions o;
  // True when the verb lists `name` among the options it takes.
  auto takes = [&](std::string_view name) {
    for (std::string_view a : allowed) {
      if (a == name) return true;
    }
    return false;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Only an exact "--name" that the verb lists is an option. A "--name" that the verb does not
    // list falls to the unknown-option branch below.
    if (a.size() > 2 && a.compare(0, 2, "--") == 0 && takes(a)) {
      if (a == "--force") {
        o.Force = true;
        continue;
      }
      // The next argument is taken as the value verbatim, even if it starts with '-', so "--key
      // -1" works. When an option is repeated, the last value wins.
      if (i + 1 >= args.size()) throw EUsage(a + " needs a value");
      const std::string& value = args[++i];
      if (a == "--key") o.Key = ParseKey(value);
      if (a == "--method") o.Method = ParseMethod(value);
      if (a == "--base") o.Base = value;
    } else if (a.size() > 1 && a[0] == '-' && !(a.size() > 1 && a[1] >= '0' && a[1] <= '9')) {
      throw EUsage("unknown option '" + a + "'");
    } else {
      o.Positional.push_back(a);
    }
  }
  return o;
}

// Input limits, checked before anything is read. A stream's data is expanded
// in memory and can be at most kMaxExpandSize, so a larger file can neither
// be packed usefully nor be a stream of ours (whose coded form is never larger
// than its data). Archives are read whole; 2 GB is far above any backup.
constexpr std::size_t kMaxPackInput = Compress::kMaxExpandSize;
// A stream file holds its header plus coded data no larger than the data it expands to.
constexpr std::size_t kMaxStreamFile = Compress::kMaxExpandSize + Compress::kHeaderSize;
// 2 << 30 bytes, which is 2 GiB.
constexpr std::size_t kMaxArchiveFile = std::size_t{2} << 30;

enum class TWanted { Stream, Archive };

// The header of `bytes`, read from `path`; a file that is not what the verb
// takes is unusable input and says so in plain words.
Compress::TStreamHeader HeaderOf(const std::string& path, std::string_view bytes, TWanted wanted) {
  // The length check comes first so that HasSignature and ReadHeader only ever see at least a full
  // header.
  if (bytes.size() < Compress::kHeaderSize || !Compress::HasSignature(bytes)) {
    throw EUsage(path + " is not a compressed file of this program (" + Compress::kMsgBadHeader +
                 ")");
  }
  Compress::TStreamHeader header;
  // A header that has the signature but fails to parse is reported as unusable input under the
  // file's name.
  try {
    header = Compress::ReadHeader(bytes);
  } catch (const Compress::ECompressError& e) {
    throw EUsage(path + ": " + e.what());
  }
  // Archives are told from single streams only by the header's ArchiveType.
  if (wanted == TWanted::Archive && header.ArchiveType != Compress::kArchiveMulti) {
    throw EUsage(path + " is a single compressed stream, not an archive (use unpack)");
  }
  if (wanted == TWanted::Stream && header.ArchiveType == Compress::kArchiveMulti) {
    throw EUsage(path + " is an archive, not a single stream (use archive list or extract)");
  }
  return header;
}

// The whole of a compressed input file. Its header is read and checked first,
// so a large file that is not one of ours is refused without reading it all.
std::string ReadCompressedInput(const std::string& path, std::size_t maxBytes, TWanted wanted) {
  // Only the first kHeaderSize bytes are read and checked here. The result is discarded; callers
  // that need the header parse it again from the whole file.
  HeaderOf(path, ReadInputHead(path, maxBytes, Compress::kHeaderSize), wanted);
  return ReadInputFile(path, maxBytes);
}

// Runs `work` on the data read from `path`: coded data that turns out damaged
// makes the file unusable input (exit 2, named); any other failure (a missing
// key is a refusal, a write a failure of the work) stays as it is.
template <typename F>
auto DecodingInput(const std::string& path, F&& work) {
  try {
    // The return type is whatever `work` returns, so a value from Expand or ReadEntries passes
    // straight through.
    return work();
  } catch (const Compress::ECompressError& e) {
    // Only these four faults mean the input itself is damaged. Every other ECompressError, and
    // every other exception, is rethrown unchanged.
    switch (e.Fault()) {
      case Compress::TCompressFault::BadTable:
      case Compress::TCompressFault::Truncated:
      case Compress::TCompressFault::Overrun:
      case Compress::TCompressFault::BadChecksum:
        throw EUsage(path + ": " + e.what());
      default:
        throw;
    }
  }
}

// Every file to be stored must be a readable regular file of at most the size
// a stream can hold; checked before the archive is touched.
void CheckFilesToStore(const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    // stat follows symbolic links, so a link to a regular file is accepted and the size checked is
    // the target's.
    struct stat info {};
    if (file.empty()) throw EUsage("an empty file name was given");
    if (::stat(file.c_str(), &info) != 0) {
      // A missing file, or a path through something that is not a folder, gets the short message.
      // Other errors, such as a lack of permission, carry strerror's text.
      if (errno == ENOENT || errno == ENOTDIR) throw EUsage(file + ": no such file");
      throw EUsage("Cannot open " + file + ": " + std::strerror(errno));
    }
    if (S_ISDIR(info.st_mode)) throw EUsage(file + " is a folder, not a file");
    if (!S_ISREG(info.st_mode)) throw EUsage(file + " is not a regular file");
    // The cast lets the signed st_size be compared with the unsigned limit; a regular file's size
    // is never negative.
    if (static_cast<unsigned long long>(info.st_size) > kMaxPackInput) {
      throw EUsage(file + " is too large (" + std::to_string(info.st_size) + " bytes, at most " +
                   std::to_string(kMaxPackInput) + ")");
    }
  }
}

// Reads IN whole, compresses it into memory and writes OUT atomically.
int Pack(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    const TOptions o = ParseOptions(args, {"--method", "--key"});
    if (o.Positional.size() != 2) throw EUsage("pack takes IN OUT");
    // OUT is checked before IN is read, so a bad OUT fails without reading a large input.
    CheckOutputFile("OUT", o.Positional[1]);
    const std::string data = ReadInputFile(o.Positional[0], kMaxPackInput);
    TCompress compress;
    compress.Key = o.Key.value_or(0);
    std::string packed;
    // The returned coded size is the one printed. It is the size of the coded data and can differ
    // from packed.size().
    const uint32_t coded = compress.Compress(data, packed, o.Method.value_or(TMethod::Lh5));
    platform::WriteFileAtomic(o.Positional[1], packed);
    // The method is read back from the written header rather than taken from the option, because
    // data that does not shrink is stored as method 0 whatever was asked.
    out << o.Positional[1] << ": " << data.size() << " bytes packed to " << coded << " ("
        << Compress::MethodId(Compress::ReadHeader(packed).Method) << ")\n";
    return kExitOk;
  });
}

int Unpack(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    const TOptions o = ParseOptions(args, {"--key"});
    if (o.Positional.size() != 2) throw EUsage("unpack takes IN OUT");
    CheckOutputFile("OUT", o.Positional[1]);
    // The header is checked against the file's first bytes before the whole stream is read.
    const std::string packed =
        ReadCompressedInput(o.Positional[0], kMaxStreamFile, TWanted::Stream);
    const Compress::TStreamHeader header = HeaderOf(o.Positional[0], packed, TWanted::Stream);
    TCompress compress;
    compress.Key = o.Key.value_or(0);
    const std::string data = DecodingInput(o.Positional[0], [&] {
      // Expand takes the coded bytes after the header together with the parsed header, which
      // supplies the method and what else it needs to decode.
      return compress.Expand(std::string_view(packed).substr(Compress::kHeaderSize), header);
    });
    platform::WriteFileAtomic(o.Positional[1], data);
    out << o.Positional[1] << ": " << data.size() << " bytes\n";
    return kExitOk;
  });
}

int ArchiveCreate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    const TOptions o = ParseOptions(args, {"--method", "--key", "--base"});
    if (o.Positional.size() < 2) throw EUsage("archive create takes OUT FILE...");
    CheckOutputFile("OUT", o.Positional[0]);
    TCompress compress;
    compress.Key = o.Key.value_or(0);
    // TargetPath holds the base folder here, against which the stored names are made relative.
    compress.TargetPath = o.Base.value_or("");
    const std::vector<std::string> files(o.Positional.begin() + 1, o.Positional.end());
    // Every FILE is checked before OUT is looked at or written, so one bad name changes nothing.
    CheckFilesToStore(files);
    // An existing OUT is updated, so it must be an archive; anything else is
    // left alone.
    struct stat info {};
    // lstat is used, so a symbolic link at OUT also counts as existing and must lead to an
    // archive. A missing OUT is simply created.
    if (::lstat(o.Positional[0].c_str(), &info) == 0) {
      try {
        HeaderOf(o.Positional[0],
                 ReadInputHead(o.Positional[0], kMaxArchiveFile, Compress::kHeaderSize),
                 TWanted::Archive);
      } catch (const EUsage& e) {
        // The reason is kept and the note added, so the user knows the existing file was not
        // touched.
        throw EUsage(std::string(e.what()) + "; it exists and was left as it is");
      }
    }
    compress.CompressFiles(o.Positional[0], files, o.Method.value_or(TMethod::Lh5));
    // The count is read back from the written archive, so it includes entries already kept in an
    // updated archive.
    out << o.Positional[0] << ": " << compress.ListArchive(o.Positional[0]).size() << " entries\n";
    return kExitOk;
  });
}

// Splits an MS-DOS packed date and time: the high 16 bits hold the date (year since 1980 in bits 9
// to 15, month in 5 to 8, day in 0 to 4), and the low 16 bits hold hours in 11 to 15, minutes in 5
// to 10 and seconds halved in 0 to 4. A seconds field of 10 therefore prints as 20.
std::string DosDateText(uint32_t v) {
  const uint32_t date = v >> 16, time = v & 0xFFFFu;
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u", (date >> 9) + 1980,
                (date >> 5) & 15u, date & 31u, time >> 11, (time >> 5) & 63u, (time & 31u) * 2);
  return text;
}

// Declared ahead so that ArchiveList can call it inside its Guarded lambda.
int ListEntries(const std::vector<std::string>& args, std::ostream& out);

int ArchiveList(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] { return ListEntries(args, out); });
}

// Takes args[0] as the archive path as written, without option parsing. The archive is read whole,
// its header is parsed for the archive-level fields, and the entries are parsed under
// DecodingInput.
int ListEntries(const std::vector<std::string>& args, std::ostream& out) {
  const std::string archive = ReadCompressedInput(args[0], kMaxArchiveFile, TWanted::Archive);
  const Compress::TStreamHeader header = HeaderOf(args[0], archive, TWanted::Archive);
  const std::vector<Compress::TArchiveEntry> entries =
      DecodingInput(args[0], [&] { return Compress::ReadEntries(archive); });
  TJsonWriter json(out);
  json.BeginObject();
  json.Key("method");
  json.String(Compress::MethodId(header.Method));
  json.Key("size");
  json.Number(header.Size);
  json.Key("locked");
  json.Bool(header.Locked());
  json.Key("entries");
  json.BeginArray();
  for (const Compress::TArchiveEntry& e : entries) {
    json.BeginObject(/*inlineLayout=*/true);
    json.Key("name");
    // Stored names are converted from the ANSI code page to UTF-8 before they go into the JSON.
    json.String(platform::TCodePage::Ansi().ToUtf8(e.Name));
    json.Key("date");
    json.String(DosDateText(e.DosDateTime));
    json.Key("attributes");
    json.Number(static_cast<uint32_t>(e.Attributes));
    json.Key("size");
    json.Number(e.Size);
    json.Key("coded_size");
    json.Number(e.CodedSize);
    json.Key("method");
    json.Number(static_cast<uint32_t>(e.MethodNumber));
    json.Key("checksum");
    json.Number(e.Checksum);
    json.Key("locked");
    json.Bool(e.Locked());
    json.Key("position");
    json.Number(e.Position);
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
  json.Finish();
  return kExitOk;
}

int ArchiveExtract(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    const TOptions o = ParseOptions(args, {"--key", "--force"});
    if (o.Positional.size() != 2) throw EUsage("archive extract takes ARCHIVE DIR");
    // An empty DIR is refused with a hint to use "."; a DIR that does not exist yet is allowed,
    // because MakeDirectories creates it.
    if (o.Positional[1].empty()) throw EUsage("DIR: an empty folder name (use . for this folder)");
    TCompress compress;
    compress.Key = o.Key.value_or(0);
    compress.TargetPath = o.Positional[1];
    compress.MakeDirectories = true;
    compress.OverwriteFiles = o.Force;
    // The archive is read and its header checked before DIR is examined, so a bad archive is
    // reported first.
    const std::string archive =
        ReadCompressedInput(o.Positional[0], kMaxArchiveFile, TWanted::Archive);
    struct stat info {};
    // An existing DIR must be a folder; stat follows links, so a link to a folder passes.
    if (::stat(o.Positional[1].c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
      throw EUsage(o.Positional[1] + " is not a folder");
    }
    DecodingInput(o.Positional[0], [&] { compress.ExpandArchive(archive); });
    // The archive is parsed a second time only to count its entries for the summary.
    out << o.Positional[1] << ": " << Compress::ReadEntries(archive).size() << " entries\n";
    return kExitOk;
  });
}

// The order of the entries here is the order CompressCommands hands out.
constexpr TCommand kCommands[] = {
    {"pack", "[--method 0|1|2|4] [--key K] IN OUT", "compress IN into the stream OUT", 2, &Pack, 4},
    {"unpack", "[--key K] IN OUT", "expand the stream IN into OUT", 2, &Unpack, 2},
    {"archive create", "[--method M] [--key K] [--base DIR] OUT FILE...",
     "create or update the archive OUT", 2, &ArchiveCreate, kAnyCount},
    {"archive list", "ARCHIVE", "the archive's entries as JSON", 1, &ArchiveList},
    {"archive extract", "[--key K] [--force] ARCHIVE DIR", "write every entry below DIR", 2,
     &ArchiveExtract, 3},
};

}  // namespace

// The span refers to the static table, so it stays valid for the life of the program.
std::span<const TCommand> CompressCommands() {
  return kCommands;
}

}  // namespace cli
