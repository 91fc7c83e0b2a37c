/*
 * Runs the report verbs: rpt compile and rpt lint compile report sources, while rpt sections and
 * rpt show read a text and index already installed under the program folder. Compile and lint
 * parse every source name before compiling anything. They then handle the sources one by one,
 * reporting a failing one and going on, so the exit code is a failure if any source failed.
 * Sections and show load the settings, pick a language, open both files through TInstalledText,
 * look sections up and turn a bad lookup into a message with SectionProblem. Output is plain or
 * tab-separated lines, or one JSON object through TJsonWriter with --json.
 */
#include "app/cli/ReportCommands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <optional>

#include "app/cli/CliSupport.h"
#include "app/cli/JsonWriter.h"
#include "config/LangTable.h"
#include "config/Startup.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/PathResolver.h"
#include "report/RptSource.h"
#include "report/TextPers.h"
#include "report/TextU.h"

namespace cli {

namespace {

// Used in the command table where the count of further words has no fixed bound, as with any
// number of sources.
constexpr std::size_t kAnyCount = std::numeric_limits<std::size_t>::max() / 4;

struct TOptions {
  // Set by --plain: the compiled text is then written without LockReportText.
  bool Plain = false;
  bool Force = false;
  std::vector<std::string> Positional;
};

// A "--" ends option parsing, so a later source whose name begins with "-" is taken as positional.
// --plain and --force are known only when takesOutputOptions is set; for lint they are unknown
// options. A lone "-" is positional.
TOptions ParseOptions(const std::vector<std::string>& args, bool takesOutputOptions) {
  TOptions o;
  bool positionalOnly = false;
  for (const std::string& a : args) {
    if (!positionalOnly && a == "--") {
      positionalOnly = true;
    } else if (!positionalOnly && takesOutputOptions && a == "--plain") {
      o.Plain = true;
    } else if (!positionalOnly && takesOutputOptions && a == "--force") {
      o.Force = true;
    } else if (!positionalOnly && a.size() > 1 && a[0] == '-') {
      throw EUsage("unknown option '" + a + "'");
    } else {
      o.Positional.push_back(a);
    }
  }
  return o;
}

// The parsed names of all sources; any bad one refuses the whole command.
std::vector<report::TSourceName> SourceNames(const std::vector<std::string>& sources) {
  // Names come back in the order of the sources, so names[i] belongs to sources[i] in the callers.
  std::vector<report::TSourceName> names;
  for (const std::string& source : sources) {
    std::optional<report::TSourceName> name = report::ParseSourceName(source);
    if (!name) {
      throw EUsage(source +
                   ": not a report source name BASE.EXT.txt (EXT a language's report code such as "
                   "US or GR; ARF for the Arabic text for women)");
    }
    names.push_back(*name);
  }
  return names;
}

// Compiles one source; prints its errors and returns nothing when refused.
std::optional<report::TCompiledSource> Compile(const std::string& source,
                                               const report::TSourceName& name, std::ostream& err) {
  // The language is the one that the source's name carries in its EXT part.
  report::TCompiledSource compiled = report::CompileReportSource(source, name.Language);
  if (compiled.Errors.empty()) return compiled;
  for (const report::TSourceError& e : compiled.Errors) err << Printable(e.Text()) << '\n';
  return std::nullopt;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  // stat follows a symbolic link, so a link to a folder counts as a folder.
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Exists(const std::string& path) {
  struct stat info {};
  // lstat does not follow a link, so a dangling link still counts as existing and blocks a write
  // without --force.
  return ::lstat(path.c_str(), &info) == 0;
}

void MakeFolder(const std::string& path) {
  if (IsFolder(path)) return;
  std::error_code ec;
  // Makes only the last level; the parent must exist, which RptCompile checks for HOME.
  std::filesystem::create_directory(path, ec);
  // The second IsFolder catches a path that exists as something other than a folder.
  if (ec || !IsFolder(path)) throw std::runtime_error(path + ": cannot make the folder");
}

// Writes a report text and its index as a pair: when the index cannot be
// written, the text goes back to what it was (or away, if it is new), so the
// installation never holds a text whose index points elsewhere.
void WritePair(const std::string& textFile, const std::string& text, const std::string& indexFile,
               const std::string& index) {
  constexpr std::size_t kMaxOldText = std::size_t{64} << 20;
  // Read before the overwrite so that it can be put back; an empty result means the text is
  // removed on failure.
  const std::optional<std::string> oldText = platform::ReadWholeFile(textFile, kMaxOldText);
  platform::WriteFileAtomic(textFile, text);
  try {
    platform::WriteFileAtomic(indexFile, index);
  } catch (...) {
    if (oldText) {
      platform::WriteFileAtomic(textFile, *oldText);
    } else {
      ::unlink(textFile.c_str());
    }
    // Rethrown so that the caller reports the source as failed; if restoring or removing throws,
    // that exception leaves instead.
    throw;
  }
}

// Every source name is parsed and then HOME is checked, both before any compiling, and either one
// refuses the whole command. Each source is then compiled and written on its own: with three
// sources where the second has errors, the first and third are written and the result is still
// kExitFailure. The Text and System folders under HOME are made only when a source gets as far as
// writing.
int RptCompile(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    const TOptions o = ParseOptions(args, true);
    if (o.Positional.size() < 2) throw EUsage("rpt compile takes HOME SOURCE...");
    const std::string& home = o.Positional[0];
    const std::vector<std::string> sources(o.Positional.begin() + 1, o.Positional.end());
    const std::vector<report::TSourceName> names = SourceNames(sources);
    if (!IsFolder(home)) throw EUsage(home + " is not a folder");
    const std::string textFolder = (std::filesystem::path(home) / "Text").string();
    const std::string indexFolder = (std::filesystem::path(home) / "System").string();
    int result = kExitOk;
    for (std::size_t i = 0; i < sources.size(); ++i) {
      try {
        std::optional<report::TCompiledSource> compiled = Compile(sources[i], names[i], err);
        if (!compiled) {
          result = kExitFailure;
          continue;
        }
        const std::string textFile =
            (std::filesystem::path(textFolder) / names[i].TextFileName()).string();
        const std::string indexFile =
            (std::filesystem::path(indexFolder) / names[i].IndexFileName()).string();
        if (!o.Force) {
          bool refused = false;
          // Both files are checked, and each one that exists is named before the source is
          // skipped.
          for (const std::string& file : {textFile, indexFile}) {
            if (Exists(file)) {
              err << Printable(sources[i]) << ": " << Printable(file)
                  << " exists (--force replaces it)\n";
              refused = true;
            }
          }
          if (refused) {
            result = kExitFailure;
            continue;
          }
        }
        MakeFolder(textFolder);
        MakeFolder(indexFolder);
        // The text is locked unless --plain; the index is written as compiled either way.
        WritePair(textFile, o.Plain ? compiled->Text : report::LockReportText(compiled->Text),
                  indexFile, compiled->Index);
        out << Printable(textFile) << '\n' << Printable(indexFile) << '\n';
      } catch (const std::exception& e) {
        err << Printable(sources[i]) << ": " << e.what() << '\n';
        result = kExitFailure;
      }
    }
    return result;
  });
}

// Needs no HOME and reads no settings: each source is compiled and its section count printed, and
// errors reach err through Compile.
int RptLint(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    const TOptions o = ParseOptions(args, false);
    if (o.Positional.empty()) throw EUsage("rpt lint takes SOURCE...");
    const std::vector<report::TSourceName> names = SourceNames(o.Positional);
    int result = kExitOk;
    for (std::size_t i = 0; i < names.size(); ++i) {
      std::optional<report::TCompiledSource> compiled = Compile(o.Positional[i], names[i], err);
      if (!compiled) {
        result = kExitFailure;
        continue;
      }
      out << Printable(o.Positional[i]) << ": " << compiled->Sections.size() << " sections\n";
    }
    return result;
  });
}

// --- Reading installed report texts ----------------------------------------------

// The options of "rpt sections" and "rpt show".
struct TReadOptions {
  std::vector<std::string> Positional;
  // Unset means the report code from the settings.
  std::optional<std::string> Lang;
  bool Female = false;
  bool Json = false;
  bool Raw = false;
  bool FullNames = false;
  std::string First, Last, OtherFirst, OtherLast;
};

// The options after --json exist only for show; for sections they are unknown. --sex takes M or F
// in either case and leaves Female false for M. The --lang value is checked later, in
// RequestedLanguage. A "--" is an unknown option here, while a lone "-" is positional.
TReadOptions ParseReadOptions(const std::vector<std::string>& args, bool show) {
  TReadOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw EUsage(a + " needs a value");
      return args[++i];
    };
    if (a == "--lang") {
      o.Lang = value();
    } else if (a == "--sex") {
      const std::string& sex = value();
      if (sex != "M" && sex != "F" && sex != "m" && sex != "f") {
        throw EUsage("--sex takes M or F, not '" + sex + "'");
      }
      o.Female = sex == "F" || sex == "f";
    } else if (a == "--json") {
      o.Json = true;
    } else if (show && a == "--raw") {
      o.Raw = true;
    } else if (show && a == "--full-names") {
      o.FullNames = true;
    } else if (show && a == "--first") {
      o.First = value();
    } else if (show && a == "--last") {
      o.Last = value();
    } else if (show && a == "--other-first") {
      o.OtherFirst = value();
    } else if (show && a == "--other-last") {
      o.OtherLast = value();
    } else if (a.size() > 1 && a[0] == '-') {
      throw EUsage("unknown option '" + a + "'");
    } else {
      o.Positional.push_back(a);
    }
  }
  return o;
}

// A report base name as programs name their texts: letters, digits, "_", "-".
void CheckBase(const std::string& base) {
  // An empty base is refused, and so is any '.', '/' or space, so the base cannot add a folder or
  // an extension.
  bool good = !base.empty();
  for (char c : base) {
    good = good && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-');
  }
  if (!good) throw EUsage("'" + base + "' is not a report base name (letters, digits, _ and -)");
}

// The language asked for: an internal code in any case, else the report language.
int RequestedLanguage(const TReadOptions& o, TSettings& settings) {
  const platform::TCodePage& ansi = platform::TCodePage::Ansi();
  // Upper-cased through the ANSI code page, so "--lang gr" matches "GR"; the settings' code is
  // upper-cased the same way.
  const std::string code = ansi.Upper(o.Lang ? *o.Lang : settings.ReportCode());
  const int language = InternalLanguageIndex(code);
  if (language < 0) {
    std::string codes;
    // Lists every internal code in index order, separated by spaces, for the message.
    for (int i = 0; i < kLanguageCount; ++i) codes += (i == 0 ? "" : " ") + LanguageCode(i);
    // The message shows --lang as typed, or else the settings' code after upper-casing.
    throw EUsage("'" + (o.Lang ? *o.Lang : code) + "' is not a language code (" + codes + ")");
  }
  return language;
}

// An installed report text and its index, opened as report assembly opens them.
struct TInstalledText {
  // The resolved paths, the language actually used and whether it fell back.
  report::TReportFiles Files;
  report::TSectionIndex Index;
  report::TCompressedTextFile Text;
};

// Opens both files; a missing or unreadable one throws (exit 1) naming it.
void OpenInstalledText(TInstalledText& installed, const TSettings& settings, const TReadOptions& o,
                       int language) {
  // The base is the first positional word; the language and the sex decide which files resolve.
  installed.Files = report::ResolveReportFiles(settings.Config().ProgramDir(), o.Positional[0],
                                               language, o.Female);
  // The index is loaded before the text is opened, so when both are missing the index is the one
  // named.
  installed.Index = report::TSectionIndex::Load(installed.Files.IndexFile);
  installed.Text.Open(installed.Files.TextFile);
}

std::string StatusName(report::TSectionStatus status) {
  switch (status) {
    case report::TSectionStatus::Ok:
      return "ok";
    case report::TSectionStatus::Stale:
      return "stale";
    case report::TSectionStatus::Missing:
      return "missing";
  }
  // Reached only for a value outside the three statuses.
  return "missing";
}

// Why section `key` of `installed` cannot be shown (UTF-8), or "".
std::string SectionProblem(const TInstalledText& installed, const std::string& key,
                           const report::TSectionBlock& block) {
  // The code page of the language actually resolved, which differs from the requested one after a
  // fall-back.
  const platform::TCodePage& page = LanguageCodePageObject(installed.Files.Language);
  const uint32_t offset = installed.Index.Offset(key);
  switch (block.Status) {
    case report::TSectionStatus::Ok:
      return "";
    case report::TSectionStatus::Stale:
      return key + ": " + installed.Files.IndexFile + " points at section '" +
             page.ToUtf8(block.FoundKey) + "' (offset " + std::to_string(offset) +
             "); compile the report text again";
    case report::TSectionStatus::Missing:
      break;
  }
  // An offset of 0 is read as the index having no offset for the key; any other offset names the
  // text file instead.
  if (offset == 0) return key + ": no section offset in " + installed.Files.IndexFile;
  return key + ": no section at offset " + std::to_string(offset) + " of " +
         installed.Files.TextFile;
}

// Every index entry is looked up before anything is printed. A problem is written to err as it is
// found, yet its row is still listed with its status, and the verb then exits with kExitFailure.
int RptSections(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    const TReadOptions o = ParseReadOptions(args, false);
    if (o.Positional.size() != 1) throw EUsage("rpt sections takes BASE");
    CheckBase(o.Positional[0]);
    TSettings settings(CliSource());
    const int requested = RequestedLanguage(o, settings);
    TInstalledText installed;
    OpenInstalledText(installed, settings, o, requested);
    const platform::TCodePage& page = LanguageCodePageObject(installed.Files.Language);
    auto utf8 = [&](std::string_view bytes) { return page.ToUtf8(bytes); };

    // Rewinds and reads the first line as the company line before any lookup moves the read
    // position.
    installed.Text.Rewind();
    const std::string companyLine = installed.Text.ReadLine();
    struct TRow {
      report::TSectionIndexEntry Entry;
      report::TSectionBlock Block;
    };
    std::vector<TRow> rows;
    int result = kExitOk;
    for (const report::TSectionIndexEntry& entry : installed.Index.Entries()) {
      TRow row{entry, report::LookupSection(installed.Text, installed.Index, entry.Key)};
      const std::string problem = SectionProblem(installed, entry.Key, row.Block);
      if (!problem.empty()) {
        PrintError(err, problem);
        result = kExitFailure;
      }
      rows.push_back(std::move(row));
    }

    // Beyond the plain columns, the JSON form adds the file paths, the fall-back flag, the company
    // line, the SECTIONNAME option and the key found at the offset.
    if (o.Json) {
      TJsonWriter json(out);
      json.BeginObject();
      json.Key("base");
      json.String(o.Positional[0]);
      json.Key("language");
      json.String(LanguageCode(installed.Files.Language));
      json.Key("fell_back");
      json.Bool(installed.Files.FellBack);
      json.Key("text_file");
      json.String(installed.Files.TextFile);
      json.Key("index_file");
      json.String(installed.Files.IndexFile);
      json.Key("company_line");
      json.String(utf8(companyLine));
      json.Key("sections");
      json.BeginArray();
      for (const TRow& row : rows) {
        json.BeginObject(/*inlineLayout=*/true);
        json.Key("key");
        json.String(utf8(row.Entry.Key));
        json.Key("title");
        json.String(utf8(row.Entry.Title));
        json.Key("offset");
        json.Number(row.Entry.Offset);
        json.Key("type");
        json.String(utf8(report::OptionValue(row.Block.Options, "SECTIONTYPE")));
        json.Key("name");
        json.String(utf8(report::OptionValue(row.Block.Options, "SECTIONNAME")));
        json.Key("status");
        json.String(StatusName(row.Block.Status));
        json.Key("found_key");
        json.String(utf8(row.Block.FoundKey));
        json.EndObject();
      }
      json.EndArray();
      json.EndObject();
      json.Finish();
      return result;
    }
    // Plain form: key, offset, section type, status and title, separated by tabs.
    for (const TRow& row : rows) {
      out << Printable(utf8(row.Entry.Key)) << '\t' << row.Entry.Offset << '\t'
          << Printable(utf8(report::OptionValue(row.Block.Options, "SECTIONTYPE"))) << '\t'
          << StatusName(row.Block.Status) << '\t' << Printable(utf8(row.Entry.Title)) << '\n';
    }
    return result;
  });
}

// A name given on the command line in the report language's code page; a
// character that page cannot hold is refused.
std::string NameArgument(const std::string& option, const std::string& utf8,
                         const platform::TCodePage& page) {
  // Characters the page cannot hold become '\0'. The round trip back to UTF-8 also catches a
  // character that converts to a different one. An empty name passes as empty bytes.
  std::string bytes = page.FromUtf8(utf8, '\0');
  if (bytes.find('\0') != std::string::npos || page.ToUtf8(bytes) != utf8) {
    throw EUsage(option + " '" + utf8 + "' holds a character code page " +
                 std::to_string(page.Number()) + " cannot hold");
  }
  return bytes;
}

// A personalised line as UTF-8, the copyright byte shown as its sign.
std::string ShownLine(std::string_view bytes, const platform::TCodePage& page) {
  std::string shown;
  for (char c : page.ToUtf8(bytes)) {
    if (c == '\x1F') {
      shown += "\u00A9";
    } else {
      shown += c;
    }
  }
  return shown;
}

// The names are converted only after the files are opened, since the code page is that of the
// language found, not the one asked for. The alternatives are set before LookupSection, and the
// body is read straight after the lookup from the same text object. A section problem gives
// kExitFailure with nothing printed to out.
int RptShow(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    const TReadOptions o = ParseReadOptions(args, true);
    if (o.Positional.size() != 2) throw EUsage("rpt show takes BASE KEY");
    CheckBase(o.Positional[0]);
    const std::string& key = o.Positional[1];
    TSettings settings(CliSource());
    const int requested = RequestedLanguage(o, settings);
    TInstalledText installed;
    OpenInstalledText(installed, settings, o, requested);
    // The names in the code page of the text they go into (after a fall-back,
    // that of the default language).
    const int language = installed.Files.Language;
    const platform::TCodePage& page = LanguageCodePageObject(language);
    const std::string first = NameArgument("--first", o.First, page);
    const std::string last = NameArgument("--last", o.Last, page);
    const std::string otherFirst = NameArgument("--other-first", o.OtherFirst, page);
    const std::string otherLast = NameArgument("--other-last", o.OtherLast, page);
    // Without --raw the lines are read as a report reads them: alternatives
    // chosen by sex.
    installed.Text.EnableAlternatives(!o.Raw);
    // The first alternative is chosen for a male respondent, the other for a female one.
    installed.Text.SetFirstAlternative(!o.Female);
    const report::TSectionBlock block = report::LookupSection(installed.Text, installed.Index, key);
    const std::string problem = SectionProblem(installed, key, block);
    if (!problem.empty()) {
      PrintError(err, problem);
      return kExitFailure;
    }
    const std::vector<std::string> body = report::ReadSectionBody(installed.Text);

    const report::TNameContext names = report::MakeNameContext(!o.Female, first, last, language);
    std::vector<std::string> options;
    std::vector<std::string> lines;
    for (const std::string& option : block.Options) {
      if (o.Raw) {
        options.push_back(report::ToSourceText(option, language));
        continue;
      }
      // Only the value after the first '=' is personalised. With no '=', find gives npos and npos
      // + 1 wraps to 0, so the whole option is personalised and the kept prefix is empty.
      const std::size_t equals = option.find('=');
      // Names are inserted first, and then the result is personalised with the same name context.
      const std::string value = report::PersonaliseString(
          report::InsertNames(option.substr(equals + 1), names.FirstName, names.LastName, language,
                              o.FullNames, otherFirst, otherLast),
          names);
      options.push_back(ShownLine(option.substr(0, equals + 1) + value, page));
    }
    for (const std::string& line : body) {
      // --raw gives the source text; otherwise each line is personalised and then converted for
      // display.
      lines.push_back(o.Raw ? report::ToSourceText(line, language)
                            : ShownLine(report::PersonaliseString(line, names), page));
    }

    if (o.Json) {
      TJsonWriter json(out);
      json.BeginObject();
      json.Key("base");
      json.String(o.Positional[0]);
      json.Key("key");
      json.String(key);
      json.Key("type");
      json.String(page.ToUtf8(report::OptionValue(block.Options, "SECTIONTYPE")));
      json.Key("language");
      json.String(LanguageCode(language));
      json.Key("fell_back");
      json.Bool(installed.Files.FellBack);
      json.Key("offset");
      json.Number(installed.Index.Offset(key));
      json.Key("options");
      json.BeginArray();
      for (const std::string& line : options) json.String(line);
      json.EndArray();
      json.Key("lines");
      json.BeginArray();
      for (const std::string& line : lines) json.String(line);
      json.EndArray();
      json.EndObject();
      json.Finish();
      return kExitOk;
    }
    for (const std::string& line : options) out << Printable(line) << '\n';
    // A "]" line separates the options from the body lines in the plain form.
    out << "]\n";
    for (const std::string& line : lines) out << Printable(line) << '\n';
    return kExitOk;
  });
}

// In each entry, the number before the handler equals the required positional words and the last
// one the further words the usage allows. For example, rpt sections takes BASE plus up to 5 words:
// --lang CODE, --sex M|F and --json.
constexpr TCommand kCommands[] = {
    {"rpt compile", "[--plain] [--force] HOME SOURCE...",
     "compile report sources into HOME/Text and HOME/System", 2, &RptCompile, kAnyCount},
    {"rpt lint", "SOURCE...", "check report sources, writing nothing", 1, &RptLint, kAnyCount},
    {"rpt sections", "BASE [--lang CODE] [--sex M|F] [--json]",
     "the sections of an installed report text and whether each is found", 1, &RptSections, 5},
    {"rpt show",
     "BASE KEY [--lang CODE] [--sex M|F] [--first A] [--last B] [--other-first A] "
     "[--other-last B] [--full-names] [--raw] [--json]",
     "one section of an installed report text, personalised as a report prints it", 2, &RptShow,
     15},
};

}  // namespace

std::span<const TCommand> ReportCommands() {
  return kCommands;
}

}  // namespace cli
