/*
 * Implements needs-assessment. ParseArgs turns the command line into TNeedsArgs, which holds the
 * shared print options plus program, tables, title and standard. NeedsAssessment then opens the
 * database, checks that the program is installed and of instrument set 4, gathers the standard and
 * the respondents, and hands a report::TNeedsAssessmentJob to a TTEKNAReport that draws onto a PDF
 * or recording device. Command-line faults are thrown as EUsage and run-time faults as
 * std::runtime_error, both inside Guarded. The path is printed on stdout only after Build
 * succeeds.
 */
#include "app/cli/NeedsCommands.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/cli/CliSupport.h"
#include "app/cli/DbCommands.h"
#include "app/cli/PrintArgs.h"
#include "app/cli/ReportPrintCommands.h"
#include "config/LangTable.h"
#include "config/Startup.h"
#include "platform/CodePage.h"
#include "records/Progs.h"
#include "render/Pdf.h"
#include "render/RecordDevice.h"
#include "report/RptContext.h"
#include "report/RptNeeds.h"
#include "store/TagsDB.h"
#include "store/TagsU.h"
#include "store/VtaDB.h"
#include "store/VtaIter.h"

namespace cli {

namespace {

constexpr std::size_t kAnyCount = std::numeric_limits<std::size_t>::max() / 4;
constexpr std::string_view kDocumentBase = "needs-assessment";

// Tables[i] selects table i+1, and all three are on unless --tables is given. An empty Standard
// means the key's norms ("dad"); otherwise it holds an upper-case RECID text.
struct TNeedsArgs : TPrintArgs {
  std::optional<int32_t> Program;
  std::array<bool, 3> Tables{true, true, true};
  std::string Title;
  std::optional<std::string> Standard;  // a RECID; none: "dad"
};

// The whole text must be digits in range. "12" gives 12, while "12x", "+12", "0" and "40000" are
// refused: from_chars stops early or fails, or the value falls outside 1..32767.
int32_t ParseProgram(const std::string& text) {
  int32_t number = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || number < 1 ||
      number > 32767) {
    throw EUsage("--program: '" + text + "' is not a program number (1..32767)");
  }
  return number;
}

// "1,3": the tables to print; each 1..3.
std::array<bool, 3> ParseTables(const std::string& text) {
  // Starts all false, so only the listed tables print: "1,3" sets the first and third. A repeated
  // number just sets its flag again. An empty part, as in "1,,3" or a trailing comma, is refused.
  std::array<bool, 3> tables{};
  size_t at = 0;
  while (true) {
    const size_t comma = text.find(',', at);
    const std::string part = text.substr(at, comma == std::string::npos ? comma : comma - at);
    if (part.size() != 1 || part[0] < '1' || part[0] > '3') {
      throw EUsage("--tables: '" + part + "' is not a table (1 primary, 2 primary and secondary, " +
                   "3 least effective)");
    }
    tables[static_cast<size_t>(part[0] - '1')] = true;
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return tables;
}

TNeedsArgs ParseArgs(const std::vector<std::string>& args) {
  TNeedsArgs a;
  WalkArgs(args, [&](const std::string& arg, const TArgValue& value) {
    if (arg == "--program") {
      a.Program = ParseProgram(value());
    } else if (arg == "--tables") {
      a.Tables = ParseTables(value());
    } else if (arg == "--title") {
      a.Title = value();
    } else if (arg == "--standard") {
      const std::string& standard = value();
      // "dad" in any letter case resets the standard, so it matches the default. WalkArgs already
      // refuses a second --standard.
      if (UpperAscii(standard) == "DAD") {
        a.Standard.reset();
      } else if (IsRecIdText(standard)) {
        a.Standard = UpperAscii(standard);
      } else {
        throw EUsage("--standard: '" + standard +
                     "' is neither dad nor a record identity (16 hex digits)");
      }
    } else if (!TakePrintArg(arg, value, a)) {
      throw EUsage("unknown option '" + arg + "'");
    }
  });
  // Checked after the walk so options may come in any order. CheckPrintArgs then requires either
  // RECIDs or --all, and refuses an --out that names a file.
  if (!a.Program) throw EUsage("--program N is needed (a program of instrument set 4)");
  CheckPrintArgs(a);
  return a;
}

int NeedsAssessment(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    const TNeedsArgs a = ParseArgs(args);

    TCliDatabase cli = OpenCliDatabase();
    // A database that is not open stops here with the text ReindexMessage builds from it, before
    // anything is read or written.
    if (!cli.DB->IsOpen()) throw std::runtime_error(ReindexMessage(*cli.DB));
    store::TVtaDB& db = *cli.DB;
    TSettings& settings = *cli.Settings;
    // The language is resolved before the program lookup, so a bad --lang is reported even when
    // the program is also unknown.
    const int32_t language = PrintLanguage(a, settings);
    const TProgList* programs = RegisteredProgramList(settings);
    const TProgInfo* program = programs != nullptr ? programs->Find(*a.Program) : nullptr;
    if (program == nullptr) {
      throw EUsage("--program: program " + std::to_string(*a.Program) + " is not installed");
    }
    if (program->InstrumentSet != 4) {
      throw EUsage("--program: program " + std::to_string(*a.Program) +
                   " is not a sales-situation program (instrument set 4)");
    }
    settings.LoadMessages();
    TVtaTagDatabase tags(db);
    TOptionsTagSettings tagSettings(settings.Options(), &settings.WorkingOptions());
    LoadPrintTags(tags, tagSettings, settings, err);
    const uint8_t paper = PrintPaper(a, settings);

    report::TNeedsAssessmentJob job;
    job.Program = *a.Program;
    job.Tables = a.Tables;
    // Typed as UTF-8; the report prints the language's code page, where a
    // character it lacks prints as '?' (a command line holds no NUL).
    job.Title = LanguageCodePageObject(language).FromUtf8(a.Title, '\0');
    // Because the replacement character is NUL, finding one proves a character was lost. A single
    // warning covers all of them.
    if (job.Title.find('\0') != std::string::npos) {
      std::replace(job.Title.begin(), job.Title.end(), '\0', '?');
      PrintError(err,
                 "warning: --title: characters outside the report language's code page "
                 "print as '?'");
    }
    job.Programs = programs;
    job.PaperSize = paper;
    job.Texts = settings.Loc() != nullptr ? &settings.Loc()->Report() : nullptr;
    // The standard record is looked up by identity. A missing record and a record
    // StoredSkillStandard does not accept are separate failures, and the parsed standard is moved
    // into the job.
    if (a.Standard) {
      int32_t position = 0;
      TRecImage image;
      if (!db.LoadByRecID(position, image, RecIdOfText(*a.Standard))) {
        throw std::runtime_error("--standard: " + *a.Standard + ": no such record");
      }
      std::optional<report::TSkillStandard> standard = report::StoredSkillStandard(image);
      if (!standard) {
        throw std::runtime_error("--standard: " + *a.Standard +
                                 ": not a sales-situation standard (a standard record of type 4)");
      }
      job.Standard = std::move(*standard);
    }

    // The respondents, in the order asked for.
    std::unique_ptr<store::TVtaQuery> query;
    // --all takes every record through the query on the name key. Otherwise each RECID is loaded
    // once to prove it exists, and its position is added in command-line order; TakePrintArg has
    // already dropped duplicates.
    if (a.All) {
      query = db.QueryByKey(store::kKeyName);
    } else {
      query = std::make_unique<store::TVtaQuery>(db);
      for (const std::string& text : a.RecIds) {
        int32_t position = 0;
        TRecImage image;
        if (!db.LoadByRecID(position, image, RecIdOfText(text))) {
          throw std::runtime_error(text + ": no such record");
        }
        query->Add(position);
      }
    }

    const std::string folder = MakeOutputFolder(a.Out);
    const std::string name = std::string(kDocumentBase) + (a.Ops ? ".ops" : ".pdf");
    const std::string path = folder + name;
    // The existing-file check comes before the device is made or the report runs, so a refusal
    // writes nothing and leaves the old file as it was.
    if (!a.Force && PathExists(path)) {
      throw std::runtime_error(path + " exists (--force replaces it)");
    }

    std::unique_ptr<render::TPdfDeviceBase> device;
    if (a.Ops) {
      device = std::make_unique<render::TRecordDevice>();
    } else {
      device = std::make_unique<render::TPdf>();
    }
    device->OutputDir = folder;
    device->OutputName = name;
    // The iterator takes over the query, and job.Iterator points at this local, so the job must
    // not be used after this block ends.
    store::TVtaIterator iterator(std::move(query));
    job.Iterator = &iterator;
    // Records the report leaves out are named on stderr by identity and reason. This is only
    // reported; it does not by itself make the command fail.
    job.LeftOut = [&err](const TRecID& id, const std::string& reason) {
      PrintError(err, id.KeyText() + ": " + reason);
    };

    report::TTEKNAReport rpt(language, report::ReportContextOf(settings),
                             settings.WorkingOptions());
    rpt.SetDevice(*device);
    // Progress lines go out only when stderr is a terminal, so a script capturing stderr sees just
    // warnings and left-out records.
    if (::isatty(STDERR_FILENO) == 1) {
      report::TReportCallbacks callbacks;
      callbacks.Section = [&](int32_t page, int32_t table) {
        err << "table " << table << " from page " << page << '\n';
      };
      rpt.SetCallbacks(0, 0, callbacks, 0, 0);
    }
    rpt.Start(&job);
    // The document is written (atomically) by Build only when it succeeds.
    if (!rpt.Build()) throw std::runtime_error(rpt.ErrorText());
    // std::endl flushes, so a caller reading stdout gets the path as soon as the document exists.
    out << path << std::endl;
    return kExitOk;
  });
}

constexpr TCommand kCommands[] = {
    {"needs-assessment",
     "--program N [--tables 1,2,3] [--title TEXT] [--standard dad|RECID] [--lang CODE] "
     "[--paper letter|a4] [--format pdf|ops] [--out DIR] [--force] (RECID...|--all)",
     "one needs-assessment document, DIR/needs-assessment.pdf (.ops), of the selected\n"
     "      respondents' sales-situation results against a standard, one table per\n"
     "      results row: 1 primary, 2 primary and secondary, 3 least effective (default all);\n"
     "      --standard dad (default) compares with the key's norms, RECID with a stored\n"
     "      type-4 standard; records outside the program's family are left out and named",
     0, &NeedsAssessment, kAnyCount},
};

}  // namespace

// The span views the static kCommands array, so it stays valid for the whole run.
std::span<const TCommand> NeedsCommands() {
  return kCommands;
}

}  // namespace cli
