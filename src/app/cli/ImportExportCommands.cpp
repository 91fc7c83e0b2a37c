/*
 * Implements the export and import verbs. Both gather format choices through TakeCommon, fill the
 * gaps from a saved format named by --format and then from defaults, and check the field list
 * before any record work. Export picks its records either as a program query or by marking the
 * resolved selection and querying only the marked records; it then streams them through the
 * interchange exporter. Import reads the whole file, parses every line before anything is stored,
 * and stores the batch in one call. After a success both keep the run's format in the options
 * file, and ImportExportCommands hands the two verbs to the command table.
 */
#include "app/cli/ImportExportCommands.h"

#include <sys/stat.h>

#include <optional>
#include <stdexcept>

#include "app/cli/CliSupport.h"
#include "app/cli/DbCommands.h"
#include "app/cli/GroupArgs.h"
#include "app/cli/PrintArgs.h"
#include "app/cli/SearchCommands.h"
#include "config/OptionsU.h"
#include "config/Startup.h"
#include "interchange/ExportFormats.h"
#include "interchange/ImpExpU.h"
#include "interchange/Importer.h"
#include "platform/CodePage.h"
#include "records/Progs.h"
#include "store/VtaDB.h"
#include "store/VtaIter.h"

namespace cli {

namespace {

// The size cap passed to ReadInputFile: 256 × 1024 × 1024 = 268435456 bytes.
constexpr std::size_t kMaxImportFile = 256u * 1024u * 1024u;
// A quarter of the largest std::size_t, given as the last field of both command entries below.
constexpr std::size_t kAnyCount = static_cast<std::size_t>(-1) / 4;

// The choices a command line makes, before a saved format fills the gaps.
struct TChoices {
  std::optional<std::string> Format;
  std::optional<impexp::TLayout> Layout;
  std::optional<impexp::TFieldList> Fields;
  std::optional<std::string> Save;
};

// Returns false for anything it does not know, so the caller can try its own options. A bad layout
// name or field list is a usage error, with the parser's problem text for the fields.
bool TakeCommon(const std::string& verb, const std::string& arg, const TArgValue& value,
                TChoices& c) {
  if (arg == "--format") {
    c.Format = value();
  } else if (arg == "--layout") {
    c.Layout = impexp::LayoutFromName(value());
    if (!c.Layout) throw EUsage(verb + ": --layout is comma, tab or fixed");
  } else if (arg == "--fields") {
    std::string problem;
    c.Fields = impexp::TFieldList::Parse(value(), &problem);
    if (!c.Fields) throw EUsage(verb + ": --fields: " + problem);
  } else if (arg == "--save") {
    c.Save = value();
  } else {
    return false;
  }
  return true;
}

// Converts the UTF-8 name to the ANSI code page, with '\x7f' standing in for any character that
// code page lacks, and lets FormatName validate the result. The reserved "last format" name is
// refused, since KeepFormat always writes that one itself.
std::string AnsiName(const std::string& verb, const std::string& option, const std::string& utf8) {
  const std::string ansi = platform::TCodePage::Ansi().FromUtf8(utf8, '\x7f');
  const std::optional<std::string> name = impexp::FormatName(ansi);
  if (!name || *name == impexp::kLastFormatName)
    throw EUsage(verb + ": " + option + " '" + utf8 +
                 "': a format name is 1 to 40 characters without '[' or ']' (not '" +
                 std::string(impexp::kLastFormatName) + "')");
  return *name;
}

// The saved format --format names (exit 1 when there is none).
std::optional<impexp::TFormat> SavedFormat(const std::string& verb, TOptions& options,
                                           impexp::TDirection direction, const TChoices& c) {
  if (!c.Format) return std::nullopt;
  const std::string ansi = platform::TCodePage::Ansi().FromUtf8(*c.Format, '\x7f');
  const std::optional<std::string> name = impexp::FormatName(ansi);
  std::optional<impexp::TFormat> f;
  if (name) f = impexp::LoadFormat(options, direction, *name);
  if (!f)
    throw std::runtime_error(verb + ": no saved " +
                             (direction == impexp::TDirection::Export ? "export" : "import") +
                             " format named '" + *c.Format + "'");
  return f;
}

// Keeps the run's choices: always as LAST FORMAT, under NAME with --save.
void KeepFormat(TOptions& options, impexp::TDirection direction, const impexp::TFormat& format,
                const std::optional<std::string>& saveName) {
  impexp::SaveLastFormat(options, direction, format);
  if (saveName) {
    impexp::TFormat named = format;
    named.Name = *saveName;
    impexp::SaveFormat(options, direction, named);
  }
  try {
    options.SaveCreatingFolder();
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("the options file could not be written: ") + e.what());
  }
}

// Passes false to ParseGroupArgs, so -o and --force are handled by the verb's own handler and the
// print options are not accepted.
int Export(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    const std::string verb = "export";
    TChoices c;
    bool force = false;
    std::optional<std::string> file;
    const TGroupArgs a = ParseGroupArgs(
        verb, args,
        [&](const std::string& arg, const TArgValue& value) {
          if (TakeCommon(verb, arg, value, c)) return true;
          if (arg == "-o") {
            file = value();
            return true;
          }
          if (arg == "--force") {
            force = true;
            return true;
          }
          return false;
        },
        false);
    if (!file) throw EUsage("export: -o FILE is needed");
    CheckOutputFile("-o", *file);
    // The --save name is checked before the database opens, so a bad name costs no database work.
    const std::optional<std::string> saveName =
        c.Save ? std::optional<std::string>(AnsiName(verb, "--save", *c.Save)) : std::nullopt;

    TCliDatabase cli = OpenCliDatabase();
    TSettings& settings = *cli.Settings;
    TOptions& options = settings.Options();
    const std::optional<impexp::TFormat> saved =
        SavedFormat(verb, options, impexp::TDirection::Export, c);

    impexp::TFormat format;
    // Precedence: command line, then saved format, then comma layout and an empty field list.
    format.Layout = c.Layout ? *c.Layout : saved ? saved->Layout : impexp::TLayout::Comma;
    format.Fields = c.Fields ? *c.Fields : saved ? saved->Fields : impexp::TFieldList();
    if (format.Fields.Empty())
      throw EUsage("export: no fields (give --fields LIST or a --format that has them)");
    // FirstNotOffered returns the first listed field outside the mask; a nonzero result is
    // reported by number and name.
    const int mask = impexp::FieldMask(true, options.Super());
    if (const int n = format.Fields.FirstNotOffered(mask))
      throw EUsage("export: field " + std::to_string(n) + " (" +
                   std::string(impexp::FieldInfo(n)->Name) +
                   ") is not offered for export here (the extended fields need GLOBAL/Super)");

    store::TVtaDB& db = *cli.DB;
    if (!db.IsOpen()) throw std::runtime_error(ReindexMessage(db));
    std::unique_ptr<store::TVtaQuery> query;
    const TGroupSelection& s = a.Selection;
    // Only --all with exactly one --program is recorded in the format as a program export; every
    // other selection goes through ResolveSelection and becomes "selected records".
    if (s.All && s.Programs.size() == 1) {
      const int32_t program = CatalogueProgramOf(verb, s.Programs[0], settings);
      format.Records = impexp::kRecordsProgram;
      format.Program = program;
      query = db.QueryByPrograms(2, {program}, TRecID{});
    } else {
      const TResolvedSelection group = ResolveSelection(cli, s, err);
      if (group.Missing) throw std::runtime_error("export: a record identity is unknown");
      format.Records = impexp::kRecordsSelected;
      // The selected records in name order, as the marked set gives them.
      db.Marked().Clear();
      for (const TSelected& r : group.Records) db.Marked().Set(r.Position, true);
      query = db.QueryByKey(2)->MarkedOnly();
    }
    // An empty selection fails here, before the output file is checked or created.
    if (query->Count() == 0) throw std::runtime_error("export: no records selected");
    // The file's existence is tested with stat; only --force lets an existing file be replaced.
    struct stat st {};
    if (!force && ::stat(file->c_str(), &st) == 0)
      throw std::runtime_error("export: " + *file + " exists (--force replaces it)");

    TProgList* programs = RegisteredProgramList(settings);
    if (!programs) throw std::runtime_error("export: the program catalogue is not loaded");
    // The iterator takes ownership of the query.
    store::TVtaIterator iterator(std::move(query));
    impexp::TExporter exporter(*file, *programs, platform::TCodePage::Ansi().Number(), {},
                               format.Layout);
    const int32_t written = exporter.Export(iterator, format.Fields);
    // Commit comes after all records are written; the count printed is what Export returned.
    exporter.Commit();
    format.File = platform::TCodePage::Ansi().FromUtf8(*file);
    KeepFormat(options, impexp::TDirection::Export, format, saveName);
    out << *file << ": " << written << " records\n";
    return kExitOk;
  });
}

// Import walks its own arguments: one positional FILE, plus the common options, --program and
// --use-data.
int Import(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    const std::string verb = "import";
    TChoices c;
    std::optional<std::string> program;
    bool useData = false;
    std::optional<std::string> file;
    WalkArgs(args, [&](const std::string& arg, const TArgValue& value) {
      if (TakeCommon(verb, arg, value, c)) return;
      if (arg == "--program") {
        program = value();
      } else if (arg == "--use-data") {
        useData = true;
      } else if (arg.size() > 1 && arg[0] == '-') {
        throw EUsage("import: unknown option '" + arg + "'");
      } else if (file) {
        throw EUsage("import takes one FILE");
      } else {
        file = arg;
      }
    });
    if (!file) throw EUsage("import: FILE is needed");
    // --program and --use-data choose the record source and cannot both be given.
    if (program && useData) throw EUsage("import: give --program N or --use-data, not both");
    const std::optional<std::string> saveName =
        c.Save ? std::optional<std::string>(AnsiName(verb, "--save", *c.Save)) : std::nullopt;
    // The whole file is read, up to kMaxImportFile, before the database is opened, so an
    // unreadable or oversized file fails first.
    const std::string text = ReadInputFile(*file, kMaxImportFile);

    TCliDatabase cli = OpenCliDatabase();
    TSettings& settings = *cli.Settings;
    TOptions& options = settings.Options();
    const std::optional<impexp::TFormat> saved =
        SavedFormat(verb, options, impexp::TDirection::Import, c);

    impexp::TFormat format;
    format.Layout = c.Layout ? *c.Layout : saved ? saved->Layout : impexp::TLayout::Comma;
    format.Fields = c.Fields ? *c.Fields : saved ? saved->Fields : impexp::TFieldList();
    if (format.Fields.Empty())
      throw EUsage("import: no fields (give --fields LIST or a --format that has them)");
    // Record source: --program, then --use-data, then the saved format's choice; with none of
    // these the run is a usage error.
    if (program) {
      format.Records = impexp::kRecordsProgram;
      format.Program = CatalogueProgramOf(verb, *program, settings);
    } else if (useData) {
      format.Records = impexp::kRecordsSelected;
    } else if (saved) {
      format.Records = saved->Records;
      format.Program = saved->Program;
    } else {
      throw EUsage("import: give --program N, --use-data or a --format that says which");
    }

    TProgList* programs = RegisteredProgramList(settings);
    if (!programs) throw std::runtime_error("import: the program catalogue is not loaded");
    impexp::TImportSettings is;
    is.Layout = format.Layout;
    is.Fields = format.Fields;
    is.Records = format.Records;
    is.Program = format.Program;
    // The options' tag becomes the import's TRecID, with SN and RN each cast to uint32_t.
    const TTagId tag = options.Tag();
    is.Tag = TRecID{static_cast<uint32_t>(tag.SN), static_cast<uint32_t>(tag.RN)};
    // The assembled settings are checked against the loaded catalogue before any line is parsed.
    if (const std::string problem = impexp::CheckImportSettings(is, *programs); !problem.empty())
      throw EUsage("import: " + problem);

    // Every line is parsed before anything is stored. Each problem is printed as FILE:LINE:
    // reason, and even one bad line stops the run with exit 2.
    const impexp::TImportBatch batch = impexp::ReadImport(text, is, *programs);
    if (!batch.Problems.empty()) {
      for (const impexp::TImportProblem& p : batch.Problems)
        err << *file << ':' << p.Line << ": " << Printable(Utf8(p.Reason)) << '\n';
      throw EUsage("import: " + std::to_string(batch.Problems.size()) +
                   " bad line(s), nothing stored");
    }
    if (batch.Records.empty()) throw EUsage("import: " + *file + " holds no records");
    store::TVtaDB& db = *cli.DB;
    // The database is checked only after the input has been fully validated.
    if (!db.IsOpen()) throw std::runtime_error(ReindexMessage(db));
    std::vector<TRecID> ids;
    try {
      // A storage failure names the line that caused it; the message states that no record was
      // kept.
      ids = impexp::StoreImport(db, batch);
    } catch (const impexp::EImportStore& e) {
      throw std::runtime_error(*file + ":" + std::to_string(e.Line) +
                               ": the record could not be stored (" + e.what() +
                               "), nothing was kept");
    }
    // Identities are printed only after StoreImport returned for the whole batch.
    for (const TRecID& id : ids) out << id.KeyText() << '\n';
    format.File = platform::TCodePage::Ansi().FromUtf8(*file);
    KeepFormat(options, impexp::TDirection::Import, format, saveName);
    return kExitOk;
  });
}

// Each entry holds the verb, its usage, its description, 0, its handler and kAnyCount.
constexpr TCommand kCommands[] = {
    {"export",
     "[--format NAME] [--layout comma|tab|fixed] [--fields LIST] [--save NAME] [--force] -o FILE "
     "SELECTION",
     "write fields of the selected respondents to a text file, one line each", 0, &Export,
     kAnyCount},
    {"import",
     "[--format NAME] [--layout L] [--fields LIST] [--program N|--use-data] [--save NAME] FILE",
     "store each line of a text file as a new respondent (all lines checked first)", 0, &Import,
     kAnyCount},
};

}  // namespace

std::span<const TCommand> ImportExportCommands() {
  return kCommands;
}

}  // namespace cli
