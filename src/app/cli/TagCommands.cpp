/*
 * Implements the tags verbs over the installation's tag database. List, export and import each
 * open a TTagSession, which opens the database and prepares the tag settings and tag information.
 * Disk parses a readable source and writes a tag disk file without opening anything. Export and
 * import check their arguments or input file before the session is opened. Export also checks
 * every identity before writing, so a bad one writes nothing. Import reads the tag information
 * again after merging.
 */
#include "app/cli/TagCommands.h"

#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <optional>

#include "app/cli/CliSupport.h"
#include "app/cli/DbCommands.h"
#include "app/cli/JsonWriter.h"
#include "app/cli/ProgramCommands.h"
#include "config/ConfigU.h"
#include "config/OptionsU.h"
#include "config/Startup.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "store/TagsDB.h"
#include "store/TagsU.h"
#include "store/VtaDB.h"

namespace cli {

namespace {

// The installation, its database and the tag informations, as the program has
// them after start-up.
struct TTagSession {
  // Members initialise in declaration order, so the database is opened before the constructor body
  // checks it and builds Tags, TagSettings and Info on it.
  TCliDatabase Cli = OpenCliDatabase();
  std::unique_ptr<TVtaTagDatabase> Tags;
  std::unique_ptr<TOptionsTagSettings> TagSettings;
  TTagInformation Info;

  TTagSession() {
    // A database that did not open stops every verb that uses the session, with the reindex
    // message.
    if (!Cli.DB->IsOpen()) throw std::runtime_error(ReindexMessage(*Cli.DB));
    TSettings& settings = *Cli.Settings;
    const TConfig& config = settings.Config();
    Tags = std::make_unique<TVtaTagDatabase>(*Cli.DB);
    TagSettings =
        std::make_unique<TOptionsTagSettings>(settings.Options(), &settings.WorkingOptions());
    InitTags(*Tags, *TagSettings, config.Resolve(config.FilePath(12)), Info);
  }
};

// A tag file holds whole records; more than this many is no tag file.
constexpr std::size_t kMaxTagFileBytes = 64u * 1024 * 1024;

int List(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    bool json = false;
    for (const std::string& arg : args) {
      if (arg != "--json") throw EUsage("tags list: unknown option " + arg);
      json = true;
    }
    TTagSession session;
    const TRecID current = session.TagSettings->CurrentTag();
    std::vector<TRecImage> tags;
    // Positions that cannot be read, or that hold no tag record, are skipped without a message.
    for (int32_t position : session.Tags->TagPositions()) {
      TRecImage image;
      if (session.Tags->GetRecord(position, image) && IsTagImage(image)) tags.push_back(image);
    }
    // Moves the distributor tag to the end while the other tags keep the order TagPositions gave
    // them.
    std::stable_partition(tags.begin(), tags.end(),
                          [](const TRecImage& t) { return t.RecID() != kDistributorTagID; });
    if (json) {
      TJsonWriter writer(out);
      writer.BeginArray();
      for (const TRecImage& tag : tags) {
        writer.BeginObject(true);
        writer.Key("recid");
        writer.String(tag.RecID().KeyText());
        writer.Key("name");
        writer.String(Utf8(TagText(tag, TTagLine::Name)));
        writer.Key("company");
        writer.String(Utf8(TagText(tag, TTagLine::Company)));
        writer.Key("current");
        writer.Bool(tag.RecID() == current);
        writer.Key("distributor");
        writer.Bool(tag.RecID() == kDistributorTagID);
        writer.EndObject();
      }
      writer.EndArray();
      writer.Finish();
      return kExitOk;
    }
    // Stored names may hold line breaks or terminal escapes: shown escaped.
    for (const TRecImage& tag : tags) {
      out << tag.RecID().KeyText() << "  ";
      if (tag.RecID() == kDistributorTagID) {
        out << "(distributor) " << Printable(Utf8(TagText(tag, TTagLine::Company)));
      } else {
        out << Printable(Utf8(TagText(tag, TTagLine::Name))) << (tag.RecID() == current ? "*" : "");
      }
      out << '\n';
    }
    return kExitOk;
  });
}

// Accepts exactly 16 hex digits in either case. The first eight give the first part of the
// identity and the last eight the second, e.g. "0000000A000000FF" gives {10, 255}. Anything else
// gives nullopt.
std::optional<TRecID> ParseRecID(const std::string& text) {
  if (text.size() != 16) return std::nullopt;
  for (char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return TRecID{static_cast<uint32_t>(std::stoul(text.substr(0, 8), nullptr, 16)),
                static_cast<uint32_t>(std::stoul(text.substr(8), nullptr, 16))};
}

int Export(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    std::vector<TRecID> ids;
    // args[0] is the file. Every further argument must parse as an identity before anything is
    // opened, or the verb is a usage error.
    for (std::size_t i = 1; i < args.size(); ++i) {
      const std::optional<TRecID> id = ParseRecID(args[i]);
      if (!id)
        throw EUsage("tags export: " + args[i] + " is not a record identity (16 hex digits)");
      ids.push_back(*id);
    }
    CheckOutputFile("tags export: FILE", args[0]);
    TTagSession session;
    std::vector<int32_t> positions;
    // All identities are checked before ExportTags runs, so one distributor tag or unknown
    // identity leaves no file behind.
    for (const TRecID& id : ids) {
      if (id == kDistributorTagID) {
        // A tag file never brings a distributor tag (import refuses one).
        throw std::runtime_error("tags export: " + id.KeyText() +
                                 " is the distributor tag, which travels only on a tag disk "
                                 "('tags disk'); nothing written");
      }
      int32_t position = 0;
      TRecImage image;
      if (!session.Tags->LoadByID(position, image, id) || !IsTagImage(image)) {
        throw std::runtime_error("tags export: there is no tag " + id.KeyText() +
                                 "; nothing written");
      }
      positions.push_back(position);
    }
    ExportTags(*session.Tags, positions, args[0]);
    // The count is of identities given, repeats included.
    out << positions.size() << " tags exported to " << args[0] << '\n';
    return kExitOk;
  });
}

int Import(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    const std::string bytes = ReadInputFile(args[0], kMaxTagFileBytes);
    // An empty file, or one whose size is not a multiple of the record size, is a usage error
    // raised before the database is opened. For example, 2048 bytes give two records.
    if (bytes.empty() || bytes.size() % kRecImageSize != 0) {
      throw EUsage("tags import: " + args[0] +
                   (bytes.empty() ? " is empty: it holds no tag records"
                                  : " holds " + std::to_string(bytes.size()) +
                                        " bytes, not a whole number of 1024-byte records"));
    }
    std::vector<TRecImage> images(bytes.size() / kRecImageSize);
    for (std::size_t i = 0; i < images.size(); ++i)
      std::memcpy(images[i].Bytes().data(), bytes.data() + i * kRecImageSize, kRecImageSize);
    TTagSession session;
    const TTagImportResult result = ImportTagRecords(*session.Tags, images);
    LoadTagInformation(*session.Tags, *session.TagSettings, session.Info);
    out << result.Merged << " tags taken in, " << result.Refused << " records refused";
    if (result.NotTried > 0) out << ", " << result.NotTried << " not tried";
    out << '\n';
    for (const std::string& fault : result.Faults)
      PrintError(err, "tags import: " + Printable(Utf8(fault)));
    if (result.NotTried > 0) {
      PrintError(err, "tags import: stopped at the write error above; the remaining " +
                          std::to_string(result.NotTried) + " records were not tried");
    }
    // The exit code follows the refused count alone.
    return result.Refused == 0 ? kExitOk : kExitFailure;
  });
}

int Disk(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    // A readable source is a few lines.
    const std::string source = ReadInputFile(args[0], 64 * 1024);
    CheckOutputFile("tags disk: OUT", args[1]);
    TTagDisk disk;
    // Parse errors in the source become usage errors, prefixed with the source's path.
    try {
      disk = ParseTagSource(source);
    } catch (const ETagError& e) {
      throw EUsage(args[0] + ": " + e.what());
    }
    // OUT was checked before parsing, so an unusable output path is reported even when the source
    // is faulty.
    WriteTagDisk(args[1], disk.Tag, disk.Distributor);
    out << args[1] << ": tag " << disk.Tag.RecID().KeyText()
        << (disk.Distributor ? " and the distributor tag\n" : ", no distributor tag\n");
    return kExitOk;
  });
}

constexpr TCommand kCommands[] = {
    {"tags list", "[--json]", "the tags of the database in name order, '*' after the current one",
     0, &List, 1},
    {"tags export", "FILE TAGID...", "write the tags with these identities to a tag file", 2,
     &Export, 100000},
    {"tags import", "FILE", "merge the tags of a tag file (other record kinds are refused)", 1,
     &Import},
    {"tags disk", "SOURCE OUT", "write a tag disk file (TAGDATA.DAT) from its readable source", 2,
     &Disk},
};

}  // namespace

std::span<const TCommand> TagCommands() {
  return kCommands;
}

}  // namespace cli
