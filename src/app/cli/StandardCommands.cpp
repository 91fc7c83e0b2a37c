/*
 * Implements the "standard" verbs: list, show, new, edit, delete and print. Each verb parses and
 * checks its arguments first, refusing bad ones with EUsage before anything is opened.
 * OpenStandards then opens the database and loads the message texts that StandardText uses for the
 * window's wording. Standards are read through group::LoadStandard and ListStandards and written
 * through group::SaveStandard; CheckSaved turns the save's result into an error. A new standard's
 * values come from averaging a resolved selection (group::BuildStandard) or from a values file
 * read strictly by ReadValues; a type 4 standard takes its column count from its program's
 * sales-situation key.
 */
#include "app/cli/StandardCommands.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/CliSupport.h"
#include "app/cli/DbCommands.h"
#include "app/cli/GroupArgs.h"
#include "app/cli/JsonWriter.h"
#include "app/cli/PrintArgs.h"
#include "config/LocU.h"
#include "config/MsgFormat.h"
#include "config/Startup.h"
#include "group/Stds.h"
#include "platform/CodePage.h"
#include "platform/PathResolver.h"
#include "records/Progs.h"
#include "records/ScoreTEK.h"
#include "render/Pdf.h"
#include "report/RptContext.h"
#include "store/VtaDB.h"

namespace cli {

namespace {

// The optional-argument limit for standard new, whose selection arguments vary in number; it is
// large enough to mean no limit.
constexpr std::size_t kAnyCount = std::numeric_limits<std::size_t>::max() / 4;
// Upper size of a values file read by ReadValues.
constexpr std::size_t kMaxValuesBytes = 64 * 1024;

// --- Arguments ------------------------------------------------------------------

int ParseType(const std::string& text) {
  // Exactly one character from '1' to '4', so "01" and "4 " are refused.
  if (text.size() != 1 || text[0] < '1' || text[0] > '4')
    throw EUsage("--type: '" + text + "' is not a standard type (1..4)");
  return text[0] - '0';
}

int32_t ParseProgramNumber(const std::string& text) {
  int32_t number = 0;
  // from_chars accepts neither a sign nor spaces, and the end check refuses "12x". "40000" parses
  // but exceeds 32767; "99999999999" fails with an out-of-range error; both are refused.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || number < 1 ||
      number > 32767)
    throw EUsage("--program: '" + text + "' is not a program number (1..32767)");
  return number;
}

TRecID ParseRecId(const std::string& text) {
  // Lower-case hex is accepted and upper-cased, so it finds the same key as upper case.
  if (!IsRecIdText(text)) throw EUsage("'" + text + "' is not a record identity (16 hex digits)");
  return RecIdOfText(UpperAscii(text));
}

// A typed name in the database's code page, trimmed and checked (exit 2).
std::string StandardName(const std::string& utf8) {
  // With '\0' as the replacement, any character the code page lacks shows up as '\0' and refuses
  // the name before trimming.
  const std::string ansi = platform::TCodePage::Ansi().FromUtf8(utf8, '\0');
  if (ansi.find('\0') != std::string::npos)
    throw EUsage("--name: a character the database cannot store");
  std::string name = group::TrimmedName(ansi);
  if (const std::string problem = group::NameProblem(name); !problem.empty())
    throw EUsage("--name: " + problem);
  return name;
}

// --- Texts ----------------------------------------------------------------------

std::string StandardText(TSettings& settings, int number, const std::string& fallback) {
  // Uses the built-in English fallback when no localisation is loaded or the number lies outside
  // its standard texts.
  const TLoc* loc = settings.Loc();
  if (loc == nullptr || number < 0 ||
      static_cast<std::size_t>(number) >= loc->Standard().Texts.size())
    return fallback;
  return loc->Standard().Text(number);
}

// --- Values files -----------------------------------------------------------------

// The category count of a program's key (type 4); 0 when it has none.
int CategoryCount(TSettings& settings, int32_t program) {
  // The key file is System/TEKKEY.DAT under the program directory, read for one program.
  const std::unique_ptr<TTEKKey> key = TTEKKey::FromFile(
      platform::ResolvePath(settings.Config().ProgramDir(), "System/TEKKEY.DAT"), program);
  return key->CategoryCount();
}

// Reads FILE into `standard`'s values: a line per row, "S1 S2" (types 1..3)
// or the category values (type 4); "#" and blank lines skipped. Every problem
// names its line; any makes an EUsage.
void ReadValues(const std::string& path, int categories, group::TStandard& standard,
                std::ostream& err) {
  const std::string text = ReadInputFile(path, kMaxValuesBytes);
  const int rows = group::StandardRows(standard.Type);
  // Types 1..3 read two columns (S1 S2); type 4 reads one column per category of the key.
  const int columns = standard.Type == group::kStdSkills ? categories : 2;
  const int32_t max = group::StandardValueMax(standard.Type);
  std::istringstream in(text);
  std::vector<std::string> problems;
  int row = 0;
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // "#" starts a comment (a row's name, say) that runs to the end of the line.
    if (const std::size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    // A line left blank after removing its comment is skipped without taking a row, although its
    // line number still counts for messages.
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    const std::string where = path + ":" + std::to_string(lineNumber) + ": ";
    // The row is counted before the line is checked, so a bad line still takes its slot and the
    // rows after it keep their positions.
    ++row;
    std::istringstream words(line);
    std::vector<std::string> cells;
    for (std::string word; words >> word;) cells.push_back(word);
    if (row > rows) {
      if (row == rows + 1)
        problems.push_back(where + "more than " + std::to_string(rows) + " rows");
      continue;
    }
    // A line with the wrong number of cells is reported once, and none of its cells is stored.
    if (static_cast<int>(cells.size()) != columns) {
      problems.push_back(where + std::to_string(cells.size()) + " values, " +
                         std::to_string(columns) + " expected");
      continue;
    }
    for (int c = 0; c < columns; ++c) {
      const std::string& cell = cells[static_cast<std::size_t>(c)];
      // Cells are read as hundredths: a cell read as 750 is stored as 750 and shown by show --json
      // as 7.5.
      const std::optional<int32_t> hundredths = group::ParseHundredths(cell);
      if (!hundredths) {
        problems.push_back(where + "'" + Printable(cell) + "' is not a number");
        continue;
      }
      const auto r = static_cast<std::size_t>(row - 1);
      const auto i = static_cast<std::size_t>(c);
      if (standard.Type == group::kStdSkills) {
        // Category values must be whole: 4200 hundredths is stored as 42, while 4250 is refused;
        // the upper limit comes from StandardValueMax.
        if (*hundredths % 100 != 0 || *hundredths / 100 > max) {
          problems.push_back(where + "'" + cell + "' is not a whole number 0..100");
          continue;
        }
        // Skills are indexed [row][category] but Series [series][row], so the two layouts are
        // transposed.
        standard.Skills[r][i] = static_cast<int16_t>(*hundredths / 100);
      } else {
        if (*hundredths > max) {
          problems.push_back(where + "'" + cell + "' is outside 0..10");
          continue;
        }
        standard.Series[i][r] = static_cast<int16_t>(*hundredths);
      }
    }
  }
  // Too few rows is reported only when nothing else went wrong, because earlier problems can
  // account for the missing rows.
  if (row < rows && problems.empty())
    problems.push_back(path + ": " + std::to_string(row) + " rows, " + std::to_string(rows) +
                       " expected");
  if (!problems.empty()) {
    // Every problem but the last goes to err; the last becomes the EUsage message. Cells already
    // stored stay in `standard`, but the throw stops the caller before it saves.
    for (std::size_t i = 0; i + 1 < problems.size(); ++i) PrintError(err, problems[i]);
    throw EUsage(problems.back());
  }
  // Columns beyond the key's categories stay zero.
  if (standard.Type == group::kStdSkills)
    for (auto& r : standard.Skills)
      for (std::size_t c = static_cast<std::size_t>(categories); c < r.size(); ++c) r[c] = 0;
}

// --- Output -----------------------------------------------------------------------

void WriteIdList(TJsonWriter& json, const std::vector<TRecID>& ids) {
  json.BeginArray();
  // Identities are written as their key text.
  for (const TRecID& id : ids) json.String(id.KeyText());
  json.EndArray();
}

void WriteStandard(TJsonWriter& json, const group::TStandard& s, bool values, int categories) {
  json.BeginObject();
  json.Key("recid");
  json.String(s.ID.KeyText());
  json.Key("name");
  json.String(Utf8(s.Name));
  json.Key("type");
  json.Number(s.Type);
  json.Key("program");
  json.Number(s.Program);
  json.Key("flags");
  json.Number(static_cast<int32_t>(s.Flags));
  json.Key("sources");
  WriteIdList(json, s.Sources);
  json.Key("created");
  json.String(ListStampText(s.Created));
  json.Key("changed");
  json.String(ListStampText(s.Changed));
  // Values are written only when asked for: show --json asks, list never does.
  if (values) {
    if (s.Type == group::kStdSkills) {
      json.Key("rows");
      json.BeginArray();
      for (const auto& row : s.Skills) {
        json.BeginArray();
        // Only the first `categories` columns are written, so columns beyond the key's categories
        // stay out of the JSON.
        for (int c = 0; c < categories; ++c) json.Number(row[static_cast<std::size_t>(c)]);
        json.EndArray();
      }
      json.EndArray();
    } else {
      const int rows = group::StandardRows(s.Type);
      for (std::size_t series = 0; series < 2; ++series) {
        json.Key(series == 0 ? "series1" : "series2");
        json.BeginArray();
        for (int r = 0; r < rows; ++r)
          json.Real(s.Series[series][static_cast<std::size_t>(r)] / 100.0);
        json.EndArray();
      }
    }
  }
  json.EndObject();
}

void WriteStandardLine(std::ostream& out, const group::TStandard& s) {
  // One line "RECID  type  name", the name made printable.
  out << s.ID.KeyText() << "  " << s.Type << "  " << Printable(Utf8(s.Name)) << '\n';
}

TCliDatabase OpenStandards() {
  TCliDatabase cli = OpenCliDatabase();
  // A database that is not open is refused with the reindex message.
  if (!cli.DB->IsOpen()) throw std::runtime_error(ReindexMessage(*cli.DB));
  // The message texts are loaded here, before any StandardText call, so the wording can come from
  // them.
  cli.Settings->LoadMessages();
  return cli;
}

group::TStandard RequireStandard(store::TVtaDB& db, const TRecID& id) {
  std::optional<group::TStandard> s = group::LoadStandard(db, id);
  // An unknown identity is a runtime error, not a usage error.
  if (!s) throw std::runtime_error(id.KeyText() + ": no such standard");
  return *s;
}

// The save's outcome as the window would say it; kSaved returns.
void CheckSaved(group::TSaveResult result, TSettings& settings, const group::TStandard& s,
                bool isNew) {
  // A bad name is a usage error (exit 2); a duplicate name, a missing standard and a failed write
  // are runtime errors (exit 1).
  switch (result) {
    case group::TSaveResult::kSaved:
      return;
    case group::TSaveResult::kDuplicate:
      // The %s in the text is filled with the standard's name.
      throw std::runtime_error(Utf8(msgformat::Fill(
          StandardText(settings, group::StdText::kDuplicateName,
                       "A standard named \"%s\" already exists. Please choose another name."),
          {s.Name})));
    case group::TSaveResult::kBadName:
      throw EUsage("--name: " + group::NameProblem(s.Name));
    case group::TSaveResult::kNotFound:
      throw std::runtime_error(s.ID.KeyText() + ": no such standard");
    case group::TSaveResult::kFailed:
      throw std::runtime_error(Utf8(isNew ? StandardText(settings, group::StdText::kInsertFailed,
                                                         "The new standard could not be saved.")
                                          : StandardText(settings, group::StdText::kUpdateFailed,
                                                         "The standard could not be updated.")));
  }
}

int ProgramCategories(TSettings& settings, const group::TStandard& s) {
  if (s.Type != group::kStdSkills) return 0;
  const int n = CategoryCount(settings, s.Program);
  // When the key gives no categories, the fixed kStdSkillCategories is used so the rows can still
  // be written.
  return n > 0 ? n : group::kStdSkillCategories;
}

// --- Verbs --------------------------------------------------------------------------

int List(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    // Type 0 lists every type.
    int type = 0;
    bool asJson = false;
    WalkArgs(args, [&](const std::string& arg, const TArgValue& value) {
      if (arg == "--type") {
        type = ParseType(value());
      } else if (arg == "--json") {
        asJson = true;
      } else {
        throw EUsage("unknown argument '" + arg + "'");
      }
    });
    TCliDatabase cli = OpenStandards();
    const std::vector<group::TStandard> list = group::ListStandards(*cli.DB, type);
    if (asJson) {
      TJsonWriter json(out);
      json.BeginArray();
      for (const group::TStandard& s : list) WriteStandard(json, s, false, 0);
      json.EndArray();
      json.Finish();
    } else {
      for (const group::TStandard& s : list) WriteStandardLine(out, s);
    }
    return kExitOk;
  });
}

int Show(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    std::optional<TRecID> id;
    bool asJson = false;
    // A plain loop rather than WalkArgs: the first word that looks like an identity is the RECID,
    // and a second one is refused as unknown.
    for (const std::string& arg : args) {
      if (arg == "--json") {
        asJson = true;
      } else if (!id && IsRecIdText(arg)) {
        id = ParseRecId(arg);
      } else {
        throw EUsage("unknown argument '" + arg + "'");
      }
    }
    if (!id) throw EUsage("RECID is needed");
    TCliDatabase cli = OpenStandards();
    TSettings& settings = *cli.Settings;
    const group::TStandard s = RequireStandard(*cli.DB, *id);
    if (asJson) {
      TJsonWriter json(out);
      WriteStandard(json, s, true, ProgramCategories(settings, s));
      json.Finish();
      return kExitOk;
    }
    // The text form builds the same report job as print and writes its lines instead of drawing
    // them.
    const group::TStdReportJob job = group::StdReportJobOf(
        s, group::StdTextsOf(*settings.Loc()), RegisteredProgramList(settings),
        settings.Config().ProgramDir(), cli.DB.get());
    for (const std::string& line :
         group::StandardReportLines(s, job.Texts, job.Letters, job.ProgramName, job.Sources))
      out << Printable(Utf8(line)) << '\n';
    return kExitOk;
  });
}

int New(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    std::optional<int> type;
    std::optional<int32_t> program;
    std::optional<std::string> name;
    std::optional<std::string> valuesFile;
    bool from = false;
    TGroupSelection selection;
    WalkArgs(args, [&](const std::string& arg, const TArgValue& value) {
      if (arg == "--type") {
        type = ParseType(value());
      } else if (arg == "--program") {
        const std::string& text = value();
        program = ParseProgramNumber(text);
        // The program text is also kept in the selection's Programs.
        selection.Programs.push_back(text);
      } else if (arg == "--name") {
        name = value();
      } else if (arg == "--values") {
        valuesFile = value();
      } else if (arg == "--from") {
        from = true;
      } else if (!from || !TakeSelectionArg(arg, value, selection)) {
        throw EUsage("unknown argument '" + arg + "'");
      }
    });
    if (!name) throw EUsage("--name NAME is needed");
    // Exactly one of --from and --values: giving both, or neither, is refused.
    if (from == valuesFile.has_value())
      throw EUsage("either --from SELECTION or --values FILE is needed");
    if (!type && !program) throw EUsage("--type N or --program P is needed");
    if (from) CheckSelection(selection);
    // The name is checked before the database is opened.
    const std::string ansiName = StandardName(*name);

    TCliDatabase cli = OpenStandards();
    TSettings& settings = *cli.Settings;
    const TProgList* programs = RegisteredProgramList(settings);
    if (programs == nullptr) throw std::runtime_error("the program catalogue could not be loaded");
    // When a program is given its own type decides, and a different --type is refused; without a
    // program, type 4 is refused because it needs a program's key.
    if (program) {
      const TProgInfo* info = programs->Find(*program);
      if (info == nullptr)
        throw EUsage("--program: program " + std::to_string(*program) + " is not installed");
      const int own = group::StandardTypeOf(*info);
      if (own == 0)
        throw EUsage("--program: program " + std::to_string(*program) + " has no standards");
      if (type && *type != own)
        throw EUsage("--type: program " + std::to_string(*program) + " takes standards of type " +
                     std::to_string(own));
      type = own;
    } else if (*type == group::kStdSkills) {
      throw EUsage("--type 4 needs --program P (a sales-situation program, instrument set 4)");
    }

    group::TStandard s;
    if (from) {
      TResolvedSelection chosen = ResolveSelection(cli, selection, err);
      // Refuses a selection that resolved to no records.
      RequireMembers(chosen);
      std::vector<TRecImage> images;
      for (const TSelected& r : chosen.Records) images.push_back(r.Image);
      group::TBuildResult built =
          group::BuildStandard(*type, program.value_or(0), images, *programs);
      // Records left out are each reported with a reason, but the build goes on with the rest.
      for (const group::TLeftOut& l : built.LeftOut)
        PrintError(err, l.ID.KeyText() + " " + Printable(Utf8(l.Name)) + ": " + l.Reason);
      if (!built.Standard) {
        throw std::runtime_error(
            Utf8(StandardText(settings, group::StdText::kNoneLeft,
                              "None of the selected records holds the values of this standard.")));
      }
      s = std::move(*built.Standard);
      s.Name = ansiName;
      CheckSaved(group::SaveStandard(*cli.DB, s), settings, s, true);
      out << s.ID.KeyText() << '\n';
      // The standard is saved even when some selected records were missing; exit 1 reports that
      // they were missing.
      return chosen.Missing ? kExitFailure : kExitOk;
    }
    s.Type = *type;
    s.Program = program.value_or(0);
    // Marks a standard whose values were typed in from a file rather than built from records.
    s.Flags = group::kStdFlagTyped;
    s.Name = ansiName;
    int categories = 0;
    if (s.Type == group::kStdSkills) {
      // Unlike show, a values file for type 4 needs a real category count; without a key the line
      // count cannot be checked, so the standard is refused.
      categories = CategoryCount(settings, s.Program);
      if (categories == 0)
        throw EUsage("--program: program " + std::to_string(s.Program) +
                     " has no sales-situation key (System/TEKKEY.DAT)");
    }
    ReadValues(*valuesFile, categories, s, err);
    CheckSaved(group::SaveStandard(*cli.DB, s), settings, s, true);
    out << s.ID.KeyText() << '\n';
    return kExitOk;
  });
}

int Edit(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    std::optional<TRecID> id;
    std::optional<std::string> name;
    std::optional<std::string> valuesFile;
    WalkArgs(args, [&](const std::string& arg, const TArgValue& value) {
      if (arg == "--name") {
        name = value();
      } else if (arg == "--values") {
        valuesFile = value();
      } else if (!id && IsRecIdText(arg)) {
        id = ParseRecId(arg);
      } else {
        throw EUsage("unknown argument '" + arg + "'");
      }
    });
    if (!id) throw EUsage("RECID is needed");
    if (!name && !valuesFile) throw EUsage("--name NAME or --values FILE is needed");
    // The new name is checked before the database is opened.
    const std::optional<std::string> ansiName =
        name ? std::optional<std::string>(StandardName(*name)) : std::nullopt;
    TCliDatabase cli = OpenStandards();
    TSettings& settings = *cli.Settings;
    group::TStandard s = RequireStandard(*cli.DB, *id);
    // Both changes are made in memory and saved in one SaveStandard call.
    if (ansiName) s.Name = *ansiName;
    if (valuesFile) {
      int categories = 0;
      if (s.Type == group::kStdSkills) {
        categories = CategoryCount(settings, s.Program);
        if (categories == 0)
          throw EUsage("program " + std::to_string(s.Program) +
                       " has no sales-situation key (System/TEKKEY.DAT)");
      }
      ReadValues(*valuesFile, categories, s, err);
      // Sets the typed flag and keeps the other flag bits.
      s.Flags = static_cast<uint16_t>(s.Flags | group::kStdFlagTyped);
    }
    // isNew is false, so a failed write is reported with the update text.
    CheckSaved(group::SaveStandard(*cli.DB, s), settings, s, false);
    out << s.ID.KeyText() << '\n';
    return kExitOk;
  });
}

int Delete(const std::vector<std::string>& args, std::ostream& /*out*/, std::ostream& err) {
  return Guarded(err, [&] {
    // The command table requires one argument, so args.at(0) is present.
    const TRecID id = ParseRecId(args.at(0));
    TCliDatabase cli = OpenStandards();
    // Loading first lets an unknown identity fail as "no such standard" and gives the failure text
    // a name to show.
    const group::TStandard s = RequireStandard(*cli.DB, id);
    if (!group::DeleteStandard(*cli.DB, id)) {
      throw std::runtime_error(
          Utf8(msgformat::Fill(StandardText(*cli.Settings, group::StdText::kDeleteFailed,
                                            "The standard \"%s\" could not be deleted."),
                               {s.Name})));
    }
    return kExitOk;
  });
}

int Print(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    std::optional<TRecID> id;
    TGroupOutput output;
    WalkArgs(args, [&](const std::string& arg, const TArgValue& value) {
      if (TakeOutputArg(arg, value, output)) return;
      if (!id && IsRecIdText(arg)) {
        id = ParseRecId(arg);
      } else {
        throw EUsage("unknown argument '" + arg + "'");
      }
    });
    if (!id) throw EUsage("RECID is needed");
    CheckOutput(output);
    TCliDatabase cli = OpenStandards();
    TSettings& settings = *cli.Settings;
    const group::TStandard s = RequireStandard(*cli.DB, *id);
    // The print language is taken before any --lang message texts are loaded.
    const int32_t language = PrintLanguage(output, settings);
    // The labels in the language asked for (its message texts).
    if (output.Lang) settings.LoadMessages(UpperAscii(*output.Lang));
    group::TStdReportJob job = group::StdReportJobOf(s, group::StdTextsOf(*settings.Loc()),
                                                     RegisteredProgramList(settings),
                                                     settings.Config().ProgramDir(), cli.DB.get());
    job.PaperSize = PrintPaper(output, settings);
    const std::unique_ptr<render::TPdfDeviceBase> device = MakeGroupDevice(output);
    group::TStdReport rpt(language, report::ReportContextOf(settings), settings.WorkingOptions());
    rpt.SetDevice(*device);
    rpt.Start(&job);
    // Refused before anything is drawn; the file is written only when whole.
    if (!output.Force && PathExists(GroupOutputPath(output, "standard-" + s.ID.KeyText())))
      throw std::runtime_error(GroupOutputPath(output, "standard-" + s.ID.KeyText()) +
                               " exists (--force replaces it)");
    // A failed draw reports the report's own error text.
    if (!rpt.Draw()) throw std::runtime_error(rpt.ErrorText());
    // Writes the output file as standard-RECID with the extension that --format chooses.
    WriteGroupReport(*device, output, "standard-" + s.ID.KeyText(), out);
    return kExitOk;
  });
}

// Each entry gives verb, synopsis, help text, number of required arguments and, last, how many
// further argument words may follow (list: "--type N --json" is three; print: nine).
constexpr TCommand kCommands[] = {
    {"standard list", "[--type N] [--json]",
     "the stored standards (of type N), one line \"RECID  type  name\" each, in name order", 0,
     &List, 3},
    {"standard show", "RECID [--json]",
     "one standard as it prints; --json: recid, name, type, program, flags, sources, created,\n"
     "      changed and its values (series1 and series2, or rows of the categories)",
     1, &Show, 1},
    {"standard new", "[--type N] [--program P] --name NAME (--from SELECTION | --values FILE)",
     "a new standard, its identity printed: --from averages the selected records (types\n"
     "      1-3: the feature indices, 4: the sales-situation results of P), --values reads a\n"
     "      line per row (\"S1 S2\" or the category values; blank lines and from \"#\" on\n"
     "      skipped);\n"
     "      the type defaults to P's (1 specific features, 2 sales, 3 general features,\n"
     "      4 sales-situation results)",
     0, &New, kAnyCount},
    {"standard edit", "RECID [--name NAME] [--values FILE]",
     "renames a standard or replaces its values (as for standard new)", 1, &Edit, 4},
    {"standard delete", "RECID", "deletes a standard", 1, &Delete},
    {"standard print",
     "RECID [--lang CODE] [--paper letter|a4] [--format pdf|ops] [--out DIR] [--force]",
     "prints a standard into DIR/standard-RECID.pdf (.ops)", 1, &Print, 9},
};

}  // namespace

std::span<const TCommand> StandardCommands() {
  return kCommands;
}

}  // namespace cli
