/*
 * The "averages" command reads its options, opens the database and resolves the selection of
 * records. With --json it adds each record to an accumulator for the chosen instrument and prints
 * the counts and averages as JSON. Otherwise it checks the output path, loads the report texts of
 * the print language and draws the average graph report into a PDF or ops device, which is then
 * written out. Both ways return failure when records of the selection were missing.
 */
#include "app/cli/AverageCommands.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/cli/CliSupport.h"
#include "app/cli/DbCommands.h"
#include "app/cli/GroupArgs.h"
#include "app/cli/JsonWriter.h"
#include "app/cli/PrintArgs.h"
#include "config/LangTable.h"
#include "config/Startup.h"
#include "group/Statis.h"
#include "group/rptAvg.h"
#include "platform/CodePage.h"
#include "platform/PathResolver.h"
#include "records/Progs.h"
#include "records/ScoreTEK.h"
#include "render/PdfDevice.h"
#include "report/RptContext.h"
#include "store/VtaIter.h"

namespace cli {

namespace {

constexpr std::size_t kAnyCount = std::numeric_limits<std::size_t>::max() / 4;

// Works for any range of values that convert to int32_t.
template <typename T>
void WriteArray(TJsonWriter& json, std::string_view key, const T& values) {
  json.Key(key);
  json.BeginArray();
  for (const auto value : values) json.Number(static_cast<int32_t>(value));
  json.EndArray();
}

void WritePositions(TJsonWriter& json, std::string_view key,
                    const std::array<std::optional<int>, 4>& positions) {
  json.Key(key);
  json.BeginArray();
  // Writes the four slots in order, null where no position is set.
  for (const std::optional<int>& p : positions) {
    if (p) {
      json.Number(static_cast<int32_t>(*p));
    } else {
      json.Null();
    }
  }
  json.EndArray();
}

void WriteAverages(TJsonWriter& json, const group::TAvgResult& r, TSettings& settings) {
  json.Key("averages");
  // With no record included the key holds null and no object is opened.
  if (r.Included == 0) {
    json.Null();
    return;
  }
  json.BeginObject();
  // The keys inside the object depend on the instrument.
  switch (r.Instrument) {
    case group::TAvgInstrument::Disc:
      WriteArray(json, "most", r.Most);
      WriteArray(json, "least", r.Least);
      WriteArray(json, "difference", r.Difference);
      WritePositions(json, "position1", r.Position1);
      WritePositions(json, "position2", r.Position2);
      WritePositions(json, "position3", r.Position3);
      break;
    case group::TAvgInstrument::Values:
      WriteArray(json, "totals", r.ValueTotals);
      WriteArray(json, "rank", r.Values.Rank);
      WriteArray(json, "level", r.Values.Level);
      break;
    case group::TAvgInstrument::Environment:
      WriteArray(json, "totals", r.EnvironmentTotals);
      WriteArray(json, "position", r.Environment.Position);
      json.Key("dominant");
      json.Number(static_cast<int32_t>(r.Environment.Dominant));
      break;
    case group::TAvgInstrument::Sales: {
      json.Key("rows");
      json.BeginArray();
      for (const auto& row : r.SalesRows) {
        json.BeginArray(/*inline*/);
        for (const int32_t value : row) json.Number(value);
        json.EndArray();
      }
      json.EndArray();
      const std::unique_ptr<TTEKKey> key = TTEKKey::FromFile(
          platform::ResolvePath(settings.Config().ProgramDir(), "System/TEKKEY.DAT"),
          r.SalesProgram);
      // The letters are cut to the key's category count: with "ABCDEF" and a count of 4 the output
      // is "ABCD".
      std::string letters = key->CategoryLetters();
      letters.resize(std::min(letters.size(), static_cast<size_t>(key->CategoryCount())));
      json.Key("categories");
      json.String(letters);
      break;
    }
  }
  json.EndObject();
}

int Averages(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Work that throws runs inside Guarded, which is given the error stream.
  return Guarded(err, [&] {
    std::optional<group::TAvgInstrument> instrument;
    std::optional<std::string> title;
    bool ignoreStats = false;
    bool json = false;
    const TGroupArgs a =
        ParseGroupArgs("averages", args, [&](const std::string& arg, const TArgValue& value) {
          if (arg == "--instrument") {
            const std::string& name = value();
            instrument = group::AvgInstrumentOfName(name);
            if (!instrument) {
              throw EUsage("--instrument takes disc, values, environment or sales, not '" + name +
                           "'");
            }
          } else if (arg == "--title") {
            title = value();
          } else if (arg == "--ignore-stats") {
            ignoreStats = true;
          } else if (arg == "--json") {
            json = true;
          } else {
            return false;
          }
          return true;
        });
    // The instrument has no default, so the command stops here without one.
    if (!instrument) throw EUsage("--instrument disc|values|environment|sales is needed");

    TCliDatabase cli = OpenCliDatabase();
    TSettings& settings = *cli.Settings;
    const TResolvedSelection selected = ResolveSelection(cli, a.Selection, err);
    RequireMembers(selected);
    // Records flagged by statistics are included if the flag is given or the stored option says
    // so.
    const bool includeAll = ignoreStats || group::StoredIgnoreStats(settings.WorkingOptions());
    const TProgList* programs = RegisteredProgramList(settings);
    const std::string base = "average-" + std::string(group::AvgInstrumentName(*instrument));

    if (json) {
      group::TAvgAccumulator sums(*instrument, includeAll);
      for (const TSelected& record : selected.Records) {
        sums.Add(record.Image,
                 programs != nullptr ? programs->InstrumentSetOf(record.Image.ProgNo()) : 0);
      }
      const group::TAvgResult r = sums.Result();
      TJsonWriter writer(out);
      writer.BeginObject();
      writer.Key("instrument");
      writer.String(group::AvgInstrumentName(*instrument));
      writer.Key("included");
      writer.Number(r.Included);
      writer.Key("skipped");
      writer.Number(r.Skipped);
      writer.Key("damaged");
      writer.Number(r.Damaged);
      WriteAverages(writer, r, settings);
      writer.EndObject();
      writer.Finish();
      // The JSON is still printed when some requested records were missing, but the exit code is a
      // failure.
      return selected.Missing ? kExitFailure : kExitOk;
    }

    const int32_t language = PrintLanguage(a.Output, settings);
    const uint8_t paper = PrintPaper(a.Output, settings);
    const std::string path = GroupOutputPath(a.Output, base);
    // The check comes before drawing, so an existing file fails the command at once without
    // --force.
    if (!a.Output.Force && PathExists(path)) {
      throw std::runtime_error(path + " exists (--force replaces it)");
    }
    // Report texts 58 and 59 in the report language where it is installed.
    try {
      settings.LoadMessages(LanguageCode(language));
    } catch (const std::exception&) {
      // A language whose texts are not installed falls back to the default messages.
      settings.LoadMessages();
    }

    const std::unique_ptr<store::TRecIterator> iterator = SelectionIterator(selected);
    group::TAvgGraphJob job;
    job.Instrument = *instrument;
    job.IgnoreStats = includeAll;
    if (title) {
      // Typed as UTF-8; the report prints the language's code page.
      job.Title = LanguageCodePageObject(language).FromUtf8(*title);
    } else {
      // The dialog's latest title, kept in the options' code page.
      const std::vector<std::string> titles = group::AvgGraphTitles(settings.WorkingOptions());
      // Only the first stored title is used.
      if (!titles.empty()) job.Title = titles.front();
    }
    job.Iterator = iterator.get();
    job.Programs = programs;
    job.PaperSize = paper;
    job.Texts = settings.Loc() != nullptr ? &settings.Loc()->Report() : nullptr;

    group::TAvgGraphReport report(language, report::ReportContextOf(settings),
                                  settings.WorkingOptions());
    const std::unique_ptr<render::TPdfDeviceBase> device = MakeGroupDevice(a.Output);
    report.SetDevice(*device);
    report.Start(&job);
    // A failed drawing becomes an exception carrying the report's error text.
    if (!report.DrawDocument()) throw std::runtime_error(report.ErrorText());
    WriteGroupReport(*device, a.Output, base, out);
    return selected.Missing ? kExitFailure : kExitOk;
  });
}

constexpr TCommand kCommands[] = {
    {"averages",
     "--instrument disc|values|environment|sales [--title T] [--ignore-stats] [--json] "
     "[--lang CODE] [--paper letter|a4] [--format pdf|ops] [--out DIR] [--force] "
     "(RECID...|--all|--saved NAME|--search FILE) [--program N]...",
     "a group's average graph of one questionnaire, DIR/average-<instrument>.pdf (.ops):\n"
     "      the DISC graphs of the average counts (sets 1, 5, 9), the values graph (2, 9),\n"
     "      the work-environment graph (3) or the sales-situation rows (4); --json prints\n"
     "      the averages instead of writing a file",
     0, &Averages, kAnyCount},
};

}  // namespace

// A view over the static table, valid for the whole run.
std::span<const TCommand> AverageCommands() {
  return kCommands;
}

}  // namespace cli
