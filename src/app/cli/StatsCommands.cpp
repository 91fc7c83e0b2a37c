/*
 * Implements the stats verb. Options parsed on top of the shared group arguments choose one of
 * five reports. The selected records are then either counted here and printed as JSON, or handed
 * to a report object that draws the chosen report on a PDF or dump device. The JSON path feeds
 * each record image to a TStatsCounter and writes its total, male and female counts through
 * WriteGroup, WriteTables and WriteArray. The file path fills a TStatsJob, then calls SetDevice,
 * Start and Build in that order before WriteGroupReport writes the result.
 */
#include "app/cli/StatsCommands.h"

#include <limits>
#include <memory>
#include <string>

#include "app/cli/CliSupport.h"
#include "app/cli/DbCommands.h"
#include "app/cli/GroupArgs.h"
#include "app/cli/JsonWriter.h"
#include "app/cli/PrintArgs.h"
#include "config/LangTable.h"
#include "config/Startup.h"
#include "group/Statis.h"
#include "records/Progs.h"
#include "render/PdfDevice.h"
#include "report/RptContext.h"
#include "store/VtaIter.h"

namespace cli {

namespace {

// The last field of the stats entry in kCommands: a quarter of the largest size_t, far beyond any
// real argument list.
constexpr std::size_t kAnyCount = std::numeric_limits<std::size_t>::max() / 4;

struct TReportChoice {
  std::string_view Name;  // --report
  std::string_view File;  // the file written
  group::TStatsKind Kind;
};
// The first entry, disc, is the report used when --report is not given. Names are unique, so a
// lookup matches at most one.
constexpr TReportChoice kReports[] = {
    {"disc", "statistics-disc", group::TStatsKind::Disc},
    {"window", "statistics", group::TStatsKind::Window},
    {"wheel60", "wheel60", group::TStatsKind::Wheel60},
    {"wheel48", "wheel48", group::TStatsKind::Wheel48},
    {"values-wheel", "values-wheel", group::TStatsKind::ValuesWheel},
};

// Reads a --groups value into three flags that all start false. Each comma-separated word must be
// total, male or female, and a word may repeat. The loop runs while at <= size so the word after
// the last comma is read. For "male,female" it reads 0..4, then 5..11, after which at becomes 12
// and the loop stops. An empty value, an empty word ("total,,male" or a trailing comma) or any
// other word is a usage error.
group::TGenderChoice ParseGroups(const std::string& text) {
  group::TGenderChoice choice{false, false, false};
  std::size_t at = 0;
  while (at <= text.size()) {
    // find gives npos for the last word, and min turns that into the end of the text.
    const std::size_t end = std::min(text.find(',', at), text.size());
    const std::string word = text.substr(at, end - at);
    if (word == "total") {
      choice.Total = true;
    } else if (word == "male") {
      choice.Male = true;
    } else if (word == "female") {
      choice.Female = true;
    } else {
      throw EUsage("--groups takes total, male and female separated by commas, not '" + text + "'");
    }
    at = end + 1;
  }
  return choice;
}

// Writes key, then an array holding every element cast to int32_t, so it takes any iterable of
// numbers.
void WriteArray(TJsonWriter& json, std::string_view key, const auto& values) {
  json.Key(key);
  json.BeginArray();
  for (const auto value : values) json.Number(static_cast<int32_t>(value));
  json.EndArray();
}

// Per graph, writes the four factor counts above the line and those below it, each with its
// percentage of the group count. The low count is the group count minus the high count: 10 records
// with 7 high give low 3. Then come the pattern counts and the slot matrices.
void WriteTables(TJsonWriter& json, const group::TGroupCounts& g) {
  json.Key("graphs");
  json.BeginArray();
  for (const group::TGraphCounts& graph : g.Graphs) {
    json.BeginObject();
    std::array<int32_t, 4> low{};
    std::array<int32_t, 4> highPercent{};
    std::array<int32_t, 4> lowPercent{};
    for (std::size_t f = 0; f < 4; ++f) {
      low[f] = g.Count - graph.High[f];
      highPercent[f] = group::Percent(graph.High[f], g.Count);
      lowPercent[f] = group::Percent(low[f], g.Count);
    }
    WriteArray(json, "high", graph.High);
    WriteArray(json, "high_percent", highPercent);
    WriteArray(json, "low", low);
    WriteArray(json, "low_percent", lowPercent);
    std::array<int32_t, group::kPatternCount> patternPercent{};
    for (std::size_t p = 0; p < patternPercent.size(); ++p) {
      patternPercent[p] = group::Percent(graph.Patterns[p], g.Count);
    }
    WriteArray(json, "patterns", graph.Patterns);
    WriteArray(json, "patterns_percent", patternPercent);
    // Two passes over the same matrix: first the raw counts, then each row as a percentage of its
    // own diagonal cell Slots[p][p].
    for (const bool percent : {false, true}) {
      json.Key(percent ? "slots_percent" : "slots");
      json.BeginArray();
      for (std::size_t p = 0; p < group::kSlotCount; ++p) {
        // A copy of the row, so the percentage pass can overwrite it while still reading the raw
        // diagonal from graph.Slots.
        std::array<int32_t, group::kSlotCount> row = graph.Slots[p];
        if (percent) {
          for (std::size_t s = 0; s < row.size(); ++s) {
            row[s] = group::Percent(graph.Slots[p][s], graph.Slots[p][p]);
          }
        }
        json.BeginArray();
        for (const int32_t value : row) json.Number(value);
        json.EndArray();
      }
      json.EndArray();
    }
    json.EndObject();
  }
  json.EndArray();
}

// Writes the group's record count, then the fields of the report kind; the switch covers all five
// kinds.
void WriteGroup(TJsonWriter& json, group::TStatsKind kind, const group::TGroupCounts& g) {
  json.BeginObject();
  json.Key("count");
  json.Number(g.Count);
  switch (kind) {
    case group::TStatsKind::Window:
    case group::TStatsKind::Disc:
      WriteTables(json, g);
      break;
    case group::TStatsKind::Wheel60:
    case group::TStatsKind::Wheel48:
      WriteArray(json, "graph1", g.Graph1);
      WriteArray(json, "graph2", g.Graph2);
      WriteArray(json, "none", g.None);
      break;
    case group::TStatsKind::ValuesWheel:
      WriteArray(json, "first", g.Values.First);
      WriteArray(json, "second", g.Values.Second);
      WriteArray(json, "third", g.Values.Third);
      break;
  }
  json.EndObject();
}

int Stats(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    const TReportChoice* choice = &kReports[0];
    bool ignoreStats = false;
    std::optional<group::TGenderChoice> genders;
    bool json = false;
    const TGroupArgs a =
        ParseGroupArgs("stats", args, [&](const std::string& arg, const TArgValue& value) {
          if (arg == "--report") {
            const std::string& name = value();
            // Reset before the lookup so that an unknown name is caught even though the default
            // was already set.
            choice = nullptr;
            for (const TReportChoice& r : kReports) {
              if (r.Name == name) choice = &r;
            }
            if (choice == nullptr) {
              throw EUsage("--report takes disc, window, wheel60, wheel48 or values-wheel, not '" +
                           name + "'");
            }
          } else if (arg == "--ignore-stats") {
            ignoreStats = true;
          } else if (arg == "--groups") {
            genders = ParseGroups(value());
          } else if (arg == "--json") {
            json = true;
          } else {
            return false;
          }
          return true;
        });
    // Checked once all arguments are parsed, so the order of --report and --ignore-stats does not
    // matter, and before the database is opened.
    if (ignoreStats && choice->Kind == group::TStatsKind::Window) {
      throw EUsage(
          "--report window counts only the records marked for statistics: no "
          "--ignore-stats");
    }

    TCliDatabase cli = OpenCliDatabase();
    TSettings& settings = *cli.Settings;
    const TResolvedSelection selected = ResolveSelection(cli, a.Selection, err);
    RequireMembers(selected);
    // The window report always counts only the marked records. The other kinds take every record
    // when the command line or the stored option asks for it.
    const bool includeAll = choice->Kind != group::TStatsKind::Window &&
                            (ignoreStats || group::StoredIgnoreStats(settings.WorkingOptions()));
    const TProgList* programs = RegisteredProgramList(settings);
    // Maps a record's program to its instrument set, or to 0 when no program list is registered.
    const group::TInstrumentSetOf setOf = [programs](int16_t program) {
      return programs != nullptr ? programs->InstrumentSetOf(program) : 0;
    };

    // The JSON path counts in this process and writes no file, so it checks no output path and
    // loads no texts. It prints all three groups whatever --groups says.
    if (json) {
      group::TStatsCounter counter(choice->Kind, includeAll, setOf);
      for (const TSelected& record : selected.Records) counter.Add(record.Image);
      const group::TStatsCounts& counts = counter.Counts();
      TJsonWriter writer(out);
      writer.BeginObject();
      writer.Key("report");
      writer.String(choice->Name);
      writer.Key("selected");
      writer.Number(counts.Selected);
      writer.Key("excluded");
      writer.Number(counts.Excluded);
      writer.Key("damaged");
      writer.Number(counts.Damaged);
      writer.Key("groups");
      writer.BeginObject();
      writer.Key("total");
      WriteGroup(writer, choice->Kind, counts.Total());
      writer.Key("male");
      WriteGroup(writer, choice->Kind, counts.Male);
      writer.Key("female");
      WriteGroup(writer, choice->Kind, counts.Female);
      writer.EndObject();
      writer.EndObject();
      writer.Finish();
      return selected.Missing ? kExitFailure : kExitOk;
    }

    const int32_t language = PrintLanguage(a.Output, settings);
    const uint8_t paper = PrintPaper(a.Output, settings);
    const std::string path = GroupOutputPath(a.Output, std::string(choice->File));
    // Refused before any work is done, so an existing report is replaced only with --force.
    if (!a.Output.Force && PathExists(path)) {
      throw std::runtime_error(path + " exists (--force replaces it)");
    }
    // The tables' texts in the report language where it is installed.
    try {
      settings.LoadMessages(LanguageCode(language));
    } catch (const std::exception&) {
      settings.LoadMessages();
    }

    // job holds raw pointers to this iterator, the program list and the texts, so they must stay
    // alive until Build and WriteGroupReport finish. Here they live to the end of the lambda.
    const std::unique_ptr<store::TRecIterator> iterator = SelectionIterator(selected);
    group::TStatsJob job;
    job.Kind = choice->Kind;
    job.IncludeAll = includeAll;
    // An explicit --groups takes precedence over the stored choice.
    job.Genders = genders ? *genders : group::StoredGenderChoice(settings.WorkingOptions());
    job.Iterator = iterator.get();
    job.Programs = programs;
    job.PaperSize = paper;
    // Null when no localisation is loaded.
    job.Texts = settings.Loc() != nullptr ? &settings.Loc()->Statistics() : nullptr;

    std::unique_ptr<group::TStatsReportBase> report;
    const report::TConfigInfo context = report::ReportContextOf(settings);
    // Every kind gets a report object, so report is set before SetDevice. wheel60 and wheel48
    // share one class and differ only in job.Kind.
    switch (choice->Kind) {
      case group::TStatsKind::Window:
        report =
            std::make_unique<group::TStatsReport>(language, context, settings.WorkingOptions());
        break;
      case group::TStatsKind::Disc:
        report =
            std::make_unique<group::TDISCStatsReport>(language, context, settings.WorkingOptions());
        break;
      case group::TStatsKind::Wheel60:
      case group::TStatsKind::Wheel48:
        report = std::make_unique<group::TWheelStatsReport>(language, context,
                                                            settings.WorkingOptions());
        break;
      case group::TStatsKind::ValuesWheel:
        report = std::make_unique<group::TRHOWheelStatsReport>(language, context,
                                                               settings.WorkingOptions());
        break;
    }
    const std::unique_ptr<render::TPdfDeviceBase> device = MakeGroupDevice(a.Output);
    report->SetDevice(*device);
    report->Start(&job);
    // A failed build throws with the report's error text before anything is written.
    if (!report->Build()) throw std::runtime_error(report->ErrorText());
    WriteGroupReport(*device, a.Output, std::string(choice->File), out);
    // A selection that named unknown records still yields the report of the rest, but exits with
    // failure.
    return selected.Missing ? kExitFailure : kExitOk;
  });
}

constexpr TCommand kCommands[] = {
    {"stats",
     "[--report disc|window|wheel60|wheel48|values-wheel] [--ignore-stats] "
     "[--groups total,male,female] [--json] [--lang CODE] [--paper letter|a4] [--format pdf|ops] "
     "[--out DIR] [--force] (RECID...|--all|--saved NAME|--search FILE) [--program N]...",
     "a group's statistics report: DISC tables (disc: sets 1, 5, 9; window: set 1),\n"
     "      the behavioural wheels (wheel60, wheel48) or the values wheel; --json prints\n"
     "      the figures of the total, male and female groups instead of writing a file",
     0, &Stats, kAnyCount},
};

}  // namespace

std::span<const TCommand> StatsCommands() {
  return kCommands;
}

}  // namespace cli
