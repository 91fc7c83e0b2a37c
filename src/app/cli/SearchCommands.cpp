/*
 * Holds the `search` verbs run, show, list, save and delete. A definition comes either from a file
 * or standard input, or from a saved name. A file or standard input is read up to a size limit,
 * converted line by line from UTF-8 into the options' code page by ToAnsiLines, and parsed by
 * TQueryTree::Parse, with every problem printed before one refusal. A saved name is resolved in a
 * TQueryDefinitions built over the options. Run evaluates the tree on each respondent of a
 * name-ordered query and takes its read lock anew every ten records. Show prints the items as
 * indented text or JSON, while save and delete change the saved definitions and write the options
 * file through SaveOptions. LoadDefinition, QueryContextOf and CatalogueProgramOf sit outside the
 * anonymous namespace, so other verbs can use them.
 */
#include "app/cli/SearchCommands.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <iterator>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/CliSupport.h"
#include "app/cli/DbCommands.h"
#include "app/cli/JsonWriter.h"
#include "config/LangTable.h"
#include "config/Startup.h"
#include "platform/CodePage.h"
#include "records/Progs.h"
#include "records/VtaRec.h"
#include "store/QueryDefs.h"
#include "store/QueryTree.h"
#include "store/VtaDB.h"

namespace cli {

namespace {

using store::TQueryDefinitions;
using store::TQueryTree;

// Thrown when the command line is well formed but the request cannot be met: an unknown saved
// name, an existing name without --force, a closed database, or an options file that cannot be
// written.
class ERefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A definition typed by hand is a few lines; anything larger is no definition.
constexpr std::size_t kMaxDefinitionBytes = std::size_t{1} << 20;

// The command line of a search verb: its flags, its valued options and the
// rest in order.
struct TSearchArgs {
  // Programs keeps every --program value in the given order, unchecked here. Saved and Lang may
  // each be given only once.
  std::vector<std::string> Positional;
  bool Json = false;
  bool Force = false;
  std::vector<std::string> Programs;
  std::optional<std::string> Saved;
  std::optional<std::string> Lang;
};

TSearchArgs ParseArgs(const std::string& verb, const std::vector<std::string>& args,
                      const std::set<std::string_view>& options, const std::string& synopsis) {
  TSearchArgs parsed;
  // An option missing from `options` is handled by the dash test below, so a --program given to
  // `search show` is refused as unknown rather than taken.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool known = options.count(arg) > 0;
    if (known && (arg == "--program" || arg == "--saved" || arg == "--lang")) {
      if (i + 1 >= args.size()) throw EUsage(verb + ": " + arg + " needs a value");
      const std::string& value = args[++i];
      if (arg == "--program") {
        parsed.Programs.push_back(value);
      } else {
        std::optional<std::string>& slot = arg == "--saved" ? parsed.Saved : parsed.Lang;
        if (slot) throw EUsage(verb + ": " + arg + " is given twice");
        slot = value;
      }
    } else if (known && arg == "--json") {
      parsed.Json = true;
    } else if (known && arg == "--force") {
      parsed.Force = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw EUsage(verb + " takes " + synopsis + ", not '" + arg + "'");
    } else {
      parsed.Positional.push_back(arg);
    }
  }
  return parsed;
}

// --saved excludes any positional argument. Without --saved, exactly one positional is required,
// and "-" chooses standard input.
TDefinitionArg DefinitionOf(const std::string& verb, const TSearchArgs& args,
                            const std::string& synopsis) {
  if (args.Saved) {
    if (!args.Positional.empty())
      throw EUsage(verb + ": give either FILE, - or --saved NAME (" + synopsis + ")");
    return {TDefinitionArg::TKind::Saved, *args.Saved};
  }
  if (args.Positional.size() != 1)
    throw EUsage(verb + " takes " + synopsis + " (DEF is FILE, - or --saved NAME)");
  const std::string& def = args.Positional.front();
  if (def == "-") return {TDefinitionArg::TKind::Stdin, "-"};
  return {TDefinitionArg::TKind::File, def};
}

// The bytes of standard input, at most `maxBytes`.
std::string ReadStandardInput(std::size_t maxBytes) {
  std::string bytes;
  char buffer[65536];
  // The loop goes on while full buffers arrive and runs once more for the last short read, where
  // read fails but gcount is above zero. The check after each append refuses input even one byte
  // over the limit.
  while (std::cin.read(buffer, sizeof buffer) || std::cin.gcount() > 0) {
    bytes.append(buffer, static_cast<std::size_t>(std::cin.gcount()));
    if (bytes.size() > maxBytes)
      throw EUsage("standard input is too large for a search definition (at most " +
                   std::to_string(maxBytes) + " bytes)");
  }
  return bytes;
}

// The length of the UTF-8 sequence a lead byte starts (1 for a stray byte, so
// that it is taken alone and refused).
std::size_t SequenceLength(unsigned char lead) {
  // Lead bytes decide the length, for example 0xC3 gives 2 and 0xE2 gives 3. Continuation bytes
  // 0x80..0xBF, 0xC0, 0xC1 and 0xF5..0xFF give 1.
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  return 1;
}

// The lines of a definition file in the options' code page, and the lines
// that could not be taken into it. Lines the reader skips (blank, "#") are
// not converted, so a comment may hold any character.
struct TAnsiLines {
  std::vector<std::string> Lines;
  std::vector<store::TQueryProblem> Problems;  // texts in UTF-8
};

// "#" counts only in the first column. An empty line, or one of spaces and tabs only, is skipped
// too.
bool SkippedLine(std::string_view line) {
  if (!line.empty() && line.front() == '#') return true;
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

TAnsiLines ToAnsiLines(std::string_view utf8) {
  const platform::TCodePage& ansi = platform::TCodePage::Ansi();
  if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);  // a byte-order mark
  TAnsiLines result;
  int number = 0;
  while (!utf8.empty()) {
    // A final "\n" adds no empty line, because the loop stops once the view is empty: "a\nb\n"
    // gives the two lines "a" and "b".
    const std::size_t end = utf8.find('\n');
    std::string_view line = utf8.substr(0, end);
    utf8.remove_prefix(end == std::string_view::npos ? utf8.size() : end + 1);
    // A file written on Windows ends its lines with CR LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++number;
    if (SkippedLine(line)) {
      // Every line, skipped or not, puts exactly one entry into Lines, so an entry's position
      // matches its line `number`.
      result.Lines.emplace_back(line);
      continue;
    }
    std::string converted;
    std::string bad;
    // The options file would end the stored line there, and the item would
    // come back damaged.
    if (line.find_first_of(std::string_view("\r\0", 2)) != std::string_view::npos)
      bad = "a carriage return or NUL inside the line, which a saved definition cannot keep";
    for (std::size_t at = 0; at < line.size();) {
      // The length is clipped to the bytes left, so a sequence cut off at the line's end is taken
      // as one character and fails the test below.
      const std::size_t length =
          std::min(SequenceLength(static_cast<unsigned char>(line[at])), line.size() - at);
      const std::string_view character = line.substr(at, length);
      at += length;
      const std::string byte = ansi.FromUtf8(character, '\0');
      // A character is kept only if it becomes one byte, not '\0', that converts back to the same
      // UTF-8. Anything else becomes '?' and the line is a problem.
      if (byte.size() == 1 && byte[0] != '\0' && ansi.ToUtf8(byte) == character) {
        converted += byte;
        continue;
      }
      converted += '?';
      // Only the first bad character of a line is described. The UTF-16 round trip tells a
      // well-formed character the code page lacks from bytes that are not UTF-8 at all.
      if (bad.empty()) {
        const bool valid = character != std::string_view("\0", 1) &&
                           platform::Utf16ToUtf8(platform::Utf8ToUtf16(character)) == character;
        bad = valid ? "the character '" + std::string(character) +
                          "' is not in the options' code page " + std::to_string(ansi.Number())
                    : "bytes that are no UTF-8 text";
      }
    }
    // A line gets at most one conversion problem. Its converted text is still pushed, so the lines
    // after it keep their numbers.
    if (!bad.empty()) result.Problems.push_back({number, bad});
    result.Lines.push_back(std::move(converted));
  }
  return result;
}

// Reads and checks a definition file (or standard input); each problem is
// one line on `err`, and then the whole is refused (exit 2).
TQueryTree ParseDefinitionFile(const TDefinitionArg& def, std::ostream& err) {
  const bool stdinput = def.Kind == TDefinitionArg::TKind::Stdin;
  const std::string name = stdinput ? "standard input" : def.Value;
  // The same limit applies to a file and to standard input.
  const std::string bytes = stdinput ? ReadStandardInput(kMaxDefinitionBytes)
                                     : ReadInputFile(def.Value, kMaxDefinitionBytes);
  TAnsiLines lines = ToAnsiLines(bytes);
  std::vector<store::TQueryProblem> problems;
  TQueryTree tree = TQueryTree::Parse(lines.Lines, problems);
  // Parse's own problems of a line that could not be converted are about the
  // '?' put in; the conversion problem is the one to tell.
  std::set<int> unconverted;
  for (const store::TQueryProblem& p : lines.Problems) unconverted.insert(p.Line);
  // The conversion problems are in UTF-8 already; Parse's quote the lines
  // in the options' code page.
  for (const store::TQueryProblem& p : problems) {
    // Parse's problems are dropped for lines that already failed conversion. The others are turned
    // into UTF-8 so that every text printed is UTF-8.
    if (unconverted.count(p.Line) == 0) lines.Problems.push_back({p.Line, Utf8(p.Text)});
  }
  if (lines.Problems.empty()) return tree;
  std::stable_sort(lines.Problems.begin(), lines.Problems.end(),
                   [](const auto& a, const auto& b) { return a.Line < b.Line; });
  for (const store::TQueryProblem& p : lines.Problems) {
    PrintError(err, p.Line > 0 ? name + ": line " + std::to_string(p.Line) + ": " + p.Text
                               : name + ": " + p.Text);
  }
  // Every problem has been printed by now. The one EUsage counts them, for example "(3 problems)"
  // or "(1 problem)".
  throw EUsage(name + " is not a usable search definition (" +
               std::to_string(lines.Problems.size()) + " problem" +
               (lines.Problems.size() == 1 ? "" : "s") + ")");
}

// A to z upper-cased, as saved names are compared.
std::string UpperAscii(std::string_view text) {
  // Only the bytes a..z change. Letters of the code page beyond ASCII keep their case.
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// A name the user typed, in the options' code page, without blanks around it
// (the options file keeps none around a "QueryList" line or a section name,
// so " NIGHT" would be saved as, and replace, "NIGHT"); nullopt when it holds
// a character that code page lacks (no saved name can hold one).
std::optional<std::string> AnsiName(const std::string& utf8) {
  const platform::TCodePage& ansi = platform::TCodePage::Ansi();
  // A NUL in the result, from a character the code page lacks or a NUL in the input, or a failed
  // round trip, gives nullopt.
  std::string name = ansi.FromUtf8(utf8, '\0');
  if (name.find('\0') != std::string::npos || ansi.ToUtf8(name) != utf8) return std::nullopt;
  // Only spaces are trimmed: "  NIGHT " becomes "NIGHT". A name of spaces alone becomes "",
  // because npos is clamped to the size and the whole string is erased.
  name.erase(0, std::min(name.size(), name.find_first_not_of(' ')));
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

// The section a saved name stands for, as the window finds it: a name of
// "QueryList" in any case, the scratch name, or the current definition's
// name (auto-saved "DEFAULT" is current without being listed).
std::string SectionOfSaved(const TQueryDefinitions& defs, const std::string& utf8Name) {
  // The scratch name is tried first, then the listed names through FindName, then the current
  // section's name compared by UpperAscii. An empty name never matches the current section, and an
  // unconvertible name falls straight to the refusal.
  const std::optional<std::string> name = AnsiName(utf8Name);
  if (name) {
    if (*name == store::kQueryScratchName) return TQueryDefinitions::ScratchSection();
    const std::string found = defs.FindName(*name);
    if (!found.empty()) return TQueryDefinitions::SectionOf(found);
    const std::string current = defs.CurrentSection();
    if (!name->empty() && UpperAscii(TQueryDefinitions::NameOf(current)) == UpperAscii(*name))
      return current;
  }
  throw ERefused("no saved search named '" + utf8Name + "' (see 'vantora-cli search list')");
}

}  // namespace

// A saved definition is read through a clone of the options made by CloneOptions(0). The
// TQueryDefinitions here therefore works on that copy, not on settings.Options().
TQueryTree LoadDefinition(const TDefinitionArg& def, TSettings& settings, std::ostream& err) {
  if (def.Kind != TDefinitionArg::TKind::Saved) return ParseDefinitionFile(def, err);
  const std::unique_ptr<TOptions> copy = settings.Options().CloneOptions(0);
  TQueryDefinitions defs(*copy);
  std::string section = SectionOfSaved(defs, def.Value);
  return defs.Load(section);
}

// The program's instrument set comes from the registered catalogue. A program it lacks, or no
// catalogue at all, gives nullopt. Dates use the screen language's short format.
store::TQueryContext QueryContextOf(TSettings& settings) {
  store::TQueryContext context;
  const TProgList* list = RegisteredProgramList(settings);
  context.InstrumentSetOf = [list](int16_t progNo) -> std::optional<int> {
    const TProgInfo* program = list != nullptr ? list->Find(progNo) : nullptr;
    if (program == nullptr) return std::nullopt;
    return program->InstrumentSet;
  };
  context.ShortDateFormat = LanguageDateFormat(settings.Options().ScreenLanguage());
  return context;
}

int32_t CatalogueProgramOf(const std::string& verb, const std::string& text, TSettings& settings) {
  // At most five digits are allowed, so stoi never overflows. "007" gives 7, while "99999" passes
  // this test and fails the range test below.
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
    throw EUsage(verb + ": --program needs a whole program number, not '" + text + "'");
  const int32_t number = std::stoi(text);
  if (number < 1 || number > 32767)
    throw EUsage(verb + ": --program " + text + " is out of range (1..32767)");
  const TProgList* list = RegisteredProgramList(settings);
  if (list == nullptr || list->IndexOf(number) < 0)
    throw EUsage(verb + ": --program " + text + " is not in the catalogue");
  return number;
}

namespace {

// ------------------------------------------------------------------ run

std::string SexText(uint8_t sex) {
  if (sex == 1) return "M";
  if (sex == 0) return "F";
  return std::to_string(sex);
}

// Reads up to `capacity` text units at `offset` of the image and writes them as a UTF-8 JSON
// string.
void WriteText(TJsonWriter& json, std::string_view key, const TRecImage& image, std::size_t offset,
               std::size_t capacity) {
  json.Key(key);
  json.String(platform::Utf16ToUtf8(image.TextUnits(offset, capacity)));
}

// A match as an object: 'record show''s values, "created" as 'db list'.
void WriteMatch(TJsonWriter& json, const TRecImage& image) {
  json.BeginObject(/*inlineLayout=*/true);
  json.Key("recid");
  json.String(image.RecID().KeyText());
  json.Key("prog_no");
  json.Number(static_cast<int32_t>(image.ProgNo()));
  WriteText(json, "last_name", image, RecOffset::kLastName, RecCapacity::kLastName);
  WriteText(json, "first_name", image, RecOffset::kFirstName, RecCapacity::kFirstName);
  WriteText(json, "company", image, RecOffset::kCompany, RecCapacity::kCompany);
  WriteText(json, "position", image, RecOffset::kPosition, RecCapacity::kPosition);
  json.Key("sex");
  json.String(SexText(image.Sex()));
  json.Key("company_no");
  json.Number(static_cast<int32_t>(image.CompanyNo()));
  json.Key("dept_no");
  json.Number(static_cast<int32_t>(image.DeptNo()));
  WriteText(json, "search_codes", image, RecOffset::kSearchCodes, RecCapacity::kSearchCodes);
  json.Key("created");
  json.String(ListStampText(image.DateTime()));
  json.EndObject();
}

constexpr std::string_view kRunSynopsis = "[--program N]... [--json] DEF";

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    const TSearchArgs parsed = ParseArgs("search run", args, {"--program", "--json", "--saved"},
                                         std::string(kRunSynopsis));
    const TDefinitionArg def = DefinitionOf("search run", parsed, std::string(kRunSynopsis));
    // A file is checked before the database is opened: a bad one costs nothing.
    std::optional<TQueryTree> typed;
    // Only a file or standard input is parsed this early. A saved definition needs the settings,
    // so it is loaded after the database is open.
    if (def.Kind != TDefinitionArg::TKind::Saved) typed = ParseDefinitionFile(def, err);
    TCliDatabase cli = OpenCliDatabase();
    std::vector<int32_t> programs;
    for (const std::string& text : parsed.Programs)
      programs.push_back(CatalogueProgramOf("search run", text, *cli.Settings));
    const TQueryTree tree = typed ? std::move(*typed) : LoadDefinition(def, *cli.Settings, err);
    const store::TQueryContext context = QueryContextOf(*cli.Settings);
    store::TVtaDB& db = *cli.DB;
    // A closed database is refused with its reindex message before any query is made.
    if (!db.IsOpen()) throw ERefused(ReindexMessage(db));
    // Without --program the whole name index is walked. Otherwise the query holds only the
    // catalogue programs given.
    auto query = programs.empty() ? db.QueryByKey(store::kKeyName)
                                  : db.QueryByPrograms(store::kKeyName, programs, TRecID{});
    TJsonWriter json(out);
    if (parsed.Json) json.BeginArray();
    TRecImage image;
    int32_t read = 0;
    int32_t matched = 0;
    int unreadable = 0;
    // Ten records under one read lock, as the search window reads them.
    struct TReadHold {
      store::TVtaDB& DB;
      ~TReadHold() { DB.EndRead(); }
    } hold{db};
    for (int32_t i = 0; i < query->Count(); ++i) {
      // The lock is dropped and taken again at 0, 10, 20 and so on. A run of 25 entries therefore
      // reads in three periods of at most ten records.
      if (i % 10 == 0) {
        db.EndRead();
        db.BeginRead();
      }
      // As 'db list': an entry whose slot holds no live respondent is named,
      // and the search goes on with the others.
      if (!query->GetRecord(i, image) || image.U32(0) != 0 || image.Kind() != kKindRespondent) {
        PrintError(err, "warning: an index entry points at slot " + std::to_string(query->Ref(i)) +
                            ", which holds no live respondent record; it was not searched (run "
                            "'vantora-cli db check', then 'vantora-cli reindex')");
        ++unreadable;
        continue;
      }
      ++read;
      if (!tree.Evaluate(image, context)) continue;
      ++matched;
      if (parsed.Json) {
        WriteMatch(json, image);
      } else {
        WriteListLine(out, image);
      }
    }
    if (parsed.Json) {
      json.EndArray();
      json.Finish();
    }
    // The tally goes to stderr, so stdout holds only the list lines or the JSON.
    err << matched << " of " << read << " records match\n";
    return unreadable == 0 ? kExitOk : kExitFailure;
  });
}

// ------------------------------------------------------------------ show

// The texts of the display lines in language `code` ("" the screen language)
// and the code page they are written in.
struct TShowTexts {
  store::TQueryTexts Texts;
  // Points at the object LanguageCodePageObject returns for the language, and DisplayLine's text
  // is converted to UTF-8 with it.
  const platform::TCodePage* CodePage = nullptr;
};

// Loads the messages of --lang, which must match an installed form language by the code page's
// SameText, or the messages of the screen language. It then takes the field, operator, group and
// sex texts from them.
TShowTexts TextsOf(TSettings& settings, const std::optional<std::string>& lang) {
  if (lang) {
    // Only an installed language, as 'text --lang' takes it.
    bool installed = false;
    std::string names;
    for (const TFileRes& res : settings.Languages().FormLanguages().Items()) {
      names += (names.empty() ? "" : ", ") + Utf8(res.LangExt);
      installed = installed || platform::TCodePage::Ansi().SameText(res.LangExt, *lang);
    }
    if (!installed)
      throw EUsage("search show: the language '" + *lang +
                   "' is not installed; installed: " + (names.empty() ? "none" : names));
    settings.LoadMessages(*lang);
  } else {
    settings.LoadMessages();
  }
  const std::string code = lang ? *lang : settings.ScreenCode();
  // The language index is looked up from the code upper-cased in the code page, and it chooses
  // both the date format and the code page.
  const int language = InternalLanguageIndex(platform::TCodePage::Ansi().Upper(code));
  TLoc& loc = *settings.Loc();
  TShowTexts show;
  for (int i = 0; i < store::kQueryFieldCount; ++i)
    show.Texts.FieldNames.push_back(loc.DBField().Text(i));
  for (int i = 0; i < store::kQueryOperatorCount; ++i)
    show.Texts.OperatorNames.push_back(loc.Search().Text(23 + i));
  show.Texts.GroupPrefix = loc.Search().Text(3);
  show.Texts.GroupSuffix = loc.Search().Text(4);
  show.Texts.RangeValue = loc.Search().Text(22);
  show.Texts.ShortDateFormat = LanguageDateFormat(language);
  show.Texts.Female = loc.Common().Text(29);
  show.Texts.Male = loc.Common().Text(28);
  show.CodePage = &LanguageCodePageObject(language);
  return show;
}

void WriteNumbers(TJsonWriter& json, std::string_view key, const std::vector<int32_t>& values) {
  json.Key(key);
  json.BeginArray();
  for (const int32_t v : values) json.Number(v);
  json.EndArray();
}

// A group item has a null value. A wheel item writes its natural and adapted lists. The three
// range types write parallel "low" and "high" arrays. Any other field writes its value as a
// string.
void WriteItemValue(TJsonWriter& json, const store::TCondition& c) {
  json.Key("value");
  if (c.IsGroup()) {
    json.Null();
    return;
  }
  const int32_t type = store::FieldTypeOf(c.Field);
  if (type == store::kQueryWheel) {
    json.BeginObject(/*inlineLayout=*/true);
    const std::vector<int> natural = c.Range.Natural();
    const std::vector<int> adapted = c.Range.Adapted();
    WriteNumbers(json, "natural", std::vector<int32_t>(natural.begin(), natural.end()));
    WriteNumbers(json, "adapted", std::vector<int32_t>(adapted.begin(), adapted.end()));
    json.EndObject();
  } else if (type == store::kQueryDiscRange || type == store::kQueryValuesRange ||
             type == store::kQueryRange) {
    std::vector<int32_t> low, high;
    // Range entries are numbered from 1 to Count, not from 0.
    for (int i = 1; i <= c.Range.Count(); ++i) {
      low.push_back(c.Range.Low(i));
      high.push_back(c.Range.High(i));
    }
    json.BeginObject(/*inlineLayout=*/true);
    WriteNumbers(json, "low", low);
    WriteNumbers(json, "high", high);
    json.EndObject();
  } else {
    json.String(Utf8(c.Value));
  }
}

constexpr std::string_view kShowSynopsis = "DEF [--lang CODE] [--json]";

// Show needs settings but no database. --json refuses --lang because the JSON holds item numbers
// and values, not display texts.
int Show(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    const TSearchArgs parsed =
        ParseArgs("search show", args, {"--lang", "--json", "--saved"}, std::string(kShowSynopsis));
    const TDefinitionArg def = DefinitionOf("search show", parsed, std::string(kShowSynopsis));
    TSettings settings(CliSource());
    const TQueryTree tree = LoadDefinition(def, settings, err);
    if (parsed.Json) {
      if (parsed.Lang) throw EUsage("search show: --lang is for the display lines, not --json");
      TJsonWriter json(out);
      json.BeginArray();
      for (int i = 0; i < tree.Count(); ++i) {
        const store::TQueryItem& item = tree.Item(i);
        const store::TCondition& c = item.Condition;
        json.BeginObject(/*inlineLayout=*/true);
        json.Key("level");
        json.Number(static_cast<int32_t>(item.Level));
        json.Key("group");
        json.Bool(c.IsGroup());
        json.Key("operator");
        json.Number(c.Operator);
        json.Key("field");
        if (c.IsGroup()) {
          json.Null();
        } else {
          json.Number(c.Field);
        }
        WriteItemValue(json, c);
        json.Key("disabled");
        json.Number(c.Disabled);
        json.EndObject();
      }
      json.EndArray();
      json.Finish();
      return kExitOk;
    }
    const TShowTexts show = TextsOf(settings, parsed.Lang);
    for (int i = 0; i < tree.Count(); ++i) {
      // The indent is two blanks per level below the first: level 1 gets none and level 3 gets
      // four.
      const std::string indent(static_cast<std::size_t>(2 * (tree.Item(i).Level - 1)), ' ');
      out << indent << Printable(show.CodePage->ToUtf8(tree.DisplayLine(i, show.Texts))) << '\n';
    }
    return kExitOk;
  });
}

// ------------------------------------------------- list, save, delete

int List(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // A name gets "*" when its section is the current one. The JSON "current" is written even when
  // that section is not listed, such as the auto-saved one.
  return Guarded(err, [&] {
    const TSearchArgs parsed = ParseArgs("search list", args, {"--json"}, "[--json]");
    if (!parsed.Positional.empty())
      throw EUsage("search list takes [--json], not '" + parsed.Positional.front() + "'");
    TSettings settings(CliSource());
    const TQueryDefinitions defs(settings.Options());
    const std::vector<std::string> names = defs.Names();
    const std::string current = defs.CurrentSection();
    if (parsed.Json) {
      TJsonWriter json(out);
      json.BeginObject();
      json.Key("saved");
      json.BeginArray();
      for (const std::string& name : names) json.String(Utf8(name));
      json.EndArray();
      json.Key("current");
      json.String(Utf8(TQueryDefinitions::NameOf(current)));
      json.EndObject();
      json.Finish();
      return kExitOk;
    }
    for (const std::string& name : names) {
      out << Printable(Utf8(name)) << (TQueryDefinitions::SectionOf(name) == current ? "*" : "")
          << '\n';
    }
    return kExitOk;
  });
}

// Writes the options file now; a failed write is the verb's failure (exit 1).
void SaveOptions(TOptions& options) {
  try {
    options.SaveCreatingFolder();
  } catch (const std::exception& e) {
    // Dropped, so that the options are not tried again (and failed again)
    // when the settings close.
    try {
      // Reloading from disk drops the unsaved change.
      options.LoadFromFile(options.FileName());
    } catch (const std::exception&) {
      // Unreadable as well: the write has failed already, which is what is said.
    }
    throw ERefused(std::string("the options file could not be written: ") + e.what());
  }
}

int Save(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
  return Guarded(err, [&] {
    // The definition is parsed before the settings are opened, so a bad file is reported and the
    // options are left untouched.
    const TSearchArgs parsed = ParseArgs("search save", args, {"--force"}, "NAME FILE [--force]");
    if (parsed.Positional.size() != 2) throw EUsage("search save takes NAME FILE [--force]");
    const std::string& utf8Name = parsed.Positional[0];
    const std::string& file = parsed.Positional[1];
    TQueryTree tree = ParseDefinitionFile(
        {file == "-" ? TDefinitionArg::TKind::Stdin : TDefinitionArg::TKind::File, file}, err);
    TSettings settings(CliSource());
    TQueryDefinitions defs(settings.Options());
    const std::optional<std::string> name = AnsiName(utf8Name);
    // A name that cannot be put into the code page is treated like any refused name.
    const store::TQueryNameCheck check =
        name ? defs.CheckName(*name) : store::TQueryNameCheck::Refused;
    if (check == store::TQueryNameCheck::Refused)
      throw EUsage("search save: the name '" + utf8Name +
                   "' cannot be used (a search name is 1 to " +
                   std::to_string(store::kQueryMaxNameLength) +
                   " characters of the options' code page, no control characters, not '" +
                   std::string(store::kQueryScratchName) + "')");
    if (check == store::TQueryNameCheck::Exists && !parsed.Force)
      throw ERefused("search save: a search named '" + Utf8(defs.FindName(*name)) +
                     "' exists already; --force replaces it");
    // Saving under a name does not open it: the window's current definition
    // stays what it was.
    const std::string current = defs.CurrentSection();
    defs.SaveAs(*name, tree);
    // SaveAs may make the new definition current. The section that was current before is put back,
    // so saving never switches the window's definition.
    if (defs.CurrentSection() != current) defs.SetCurrentSection(current);
    SaveOptions(settings.Options());
    return kExitOk;
  });
}

int Delete(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
  return Guarded(err, [&] {
    const std::string& utf8Name = args[0];
    const std::optional<std::string> name = AnsiName(utf8Name);
    // The scratch name is refused before any settings are opened.
    if (name && *name == store::kQueryScratchName)
      throw EUsage("search delete: '" + utf8Name +
                   "' is the scratch search, which is never deleted");
    TSettings settings(CliSource());
    TQueryDefinitions defs(settings.Options());
    const std::string found = name ? defs.FindName(*name) : std::string();
    if (found.empty())
      throw ERefused("search delete: no saved search named '" + utf8Name +
                     "' (see 'vantora-cli search list')");
    // A false result from Delete is reported the same way, as the scratch search.
    if (!defs.Delete(found))
      throw EUsage("search delete: '" + utf8Name +
                   "' is the scratch search, which is never deleted");
    SaveOptions(settings.Options());
    return kExitOk;
  });
}

constexpr TCommand kCommands[] = {
    {"search run", kRunSynopsis,
     "the respondents a search definition selects, in name order, as 'db list' prints them\n"
     "      (--json: recid, prog_no, last_name, first_name, company, position, sex,\n"
     "      company_no, dept_no, search_codes, created); \"N of M records match\" on stderr.\n"
     "      DEF is FILE, - (standard input) or --saved NAME; a file holds one item a line\n"
     "      in its stored form (UTF-8; blank and # lines skipped)",
     1, &Run, 64},
    {"search show", kShowSynopsis,
     "a search definition as the search window shows it (two blanks per level), or as JSON:\n"
     "      level, group, operator, field, value, disabled per item in outline order",
     1, &Show, 4},
    {"search list", "[--json]", "the saved searches, \"*\" after the current one", 0, &List, 1},
    {"search save", "NAME FILE [--force]",
     "save a search definition under NAME (upper-cased); --force replaces a saved one", 2, &Save,
     1},
    {"search delete", "NAME", "delete a saved search", 1, &Delete},
};

}  // namespace

std::span<const TCommand> SearchCommands() {
  return kCommands;
}

}  // namespace cli
