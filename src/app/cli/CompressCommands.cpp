#include "app/cli/CompressCommands.h"

#include <charconv>
#include <cstdio>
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

constexpr std::size_t kAnyCount = std::numeric_limits<std::size_t>::max() / 4;

// Options and positional arguments of one verb.
struct TOptions {
  std::optional<uint32_t> Key;
  std::optional<TMethod> Method;
  std::optional<std::string> Base;
  bool Force = false;
  std::vector<std::string> Positional;
};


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
  const uint64_t limit = negative ? (uint64_t{1} << 31) : UINT32_MAX;
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || value > limit) {
    throw EUsage("bad key '" + text +
                 "' (a 32-bit number: decimal, 0x hexadecimal or negative; or \"report\")");
  }
  return negative ? static_cast<uint32_t>(0u - static_cast<uint32_t>(value))
                  : static_cast<uint32_t>(value);
}

TMethod ParseMethod(const std::string& text) {
  if (text.size() == 1 && text[0] >= '0' && text[0] <= '4' && text[0] != '3') {
    return *Compress::MethodFromNumber(static_cast<unsigned>(text[0] - '0'));
  }
  throw EUsage("bad method '" + text + "' (0 stored, 1 run-length, 2 LZHUF, 4 lh5)");
}

// `allowed` lists the options the verb takes ("--key", "--method", ...).
TOptions ParseOptions(const std::vector<std::string>& args,
                      std::initializer_list<std::string_view> allowed) {
  TOptions o;
  auto takes = [&](std::string_view name) {
    for (std::string_view a : allowed) {
      if (a == name) return true;
    }
    return false;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.size() > 2 && a.compare(0, 2, "--") == 0 && takes(a)) {
      if (a == "--force") {
        o.Force = true;
        continue;
      }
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

std::string ReadInput(const std::string& path) {
  std::optional<std::string> bytes = platform::ReadWholeFile(path);
  if (!bytes) throw std::runtime_error(path + ": no such file");
  return std::move(*bytes);
}


int Pack(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    const TOptions o = ParseOptions(args, {"--method", "--key"});
    if (o.Positional.size() != 2) throw EUsage("pack takes IN OUT");
    const std::string data = ReadInput(o.Positional[0]);
    TCompress compress;
    compress.Key = o.Key.value_or(0);
    std::string packed;
    const uint32_t coded = compress.Compress(data, packed, o.Method.value_or(TMethod::Lh5));
    platform::WriteFileAtomic(o.Positional[1], packed);
    out << o.Positional[1] << ": " << data.size() << " bytes packed to " << coded << " ("
        << Compress::MethodId(Compress::ReadHeader(packed).Method) << ")\n";
    return kExitOk;
  });
}

int Unpack(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    const TOptions o = ParseOptions(args, {"--key"});
    if (o.Positional.size() != 2) throw EUsage("unpack takes IN OUT");
    const std::string packed = ReadInput(o.Positional[0]);
    const Compress::TStreamHeader header = Compress::ReadHeader(packed);
    TCompress compress;
    compress.Key = o.Key.value_or(0);
    const std::string data =
        compress.Expand(std::string_view(packed).substr(Compress::kHeaderSize), header);
    platform::WriteFileAtomic(o.Positional[1], data);
    out << o.Positional[1] << ": " << data.size() << " bytes\n";
    return kExitOk;
  });
}

int ArchiveCreate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    const TOptions o = ParseOptions(args, {"--method", "--key", "--base"});
    if (o.Positional.size() < 2) throw EUsage("archive create takes OUT FILE...");
    TCompress compress;
    compress.Key = o.Key.value_or(0);
    compress.TargetPath = o.Base.value_or("");
    const std::vector<std::string> files(o.Positional.begin() + 1, o.Positional.end());
    compress.CompressFiles(o.Positional[0], files, o.Method.value_or(TMethod::Lh5));
    out << o.Positional[0] << ": " << compress.ListArchive(o.Positional[0]).size() << " entries\n";
    return kExitOk;
  });
}

std::string DosDateText(uint32_t v) {
  const uint32_t date = v >> 16, time = v & 0xFFFFu;
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u", (date >> 9) + 1980,
                (date >> 5) & 15u, date & 31u, time >> 11, (time >> 5) & 63u, (time & 31u) * 2);
  return text;
}

int ArchiveList(const std::vector<std::string>& args, std::ostream& out, std::ostream&) {
  TCompress compress;
  const std::string archive = ReadInput(args[0]);
  const Compress::TStreamHeader header = Compress::ReadHeader(archive);
  const std::vector<Compress::TArchiveEntry> entries = Compress::ReadEntries(archive);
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
    TCompress compress;
    compress.Key = o.Key.value_or(0);
    compress.TargetPath = o.Positional[1];
    compress.MakeDirectories = true;
    compress.OverwriteFiles = o.Force;
    compress.ExpandFiles(o.Positional[0]);
    out << o.Positional[1] << ": " << compress.ListArchive(o.Positional[0]).size() << " entries\n";
    return kExitOk;
  });
}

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

std::span<const TCommand> CompressCommands() {
  return kCommands;
}

}  // namespace cli
