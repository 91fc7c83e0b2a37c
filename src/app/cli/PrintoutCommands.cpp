/*
 * Implements printout. ParseGroupArgs reads the shared output and selection options; its handler
 * takes nothing, so there are no options of this verb's own. The selection is resolved and
 * required to have members, the message texts for the chosen language are loaded, and a
 * group::TPrnRespReport builds onto the device that WriteGroupReport writes out. Missing RECIDs do
 * not stop the output but turn the exit code into a failure afterwards.
 */
#include "app/cli/PrintoutCommands.h"

#include <exception>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/cli/CliSupport.h"
#include "app/cli/DbCommands.h"
#include "app/cli/GroupArgs.h"
#include "app/cli/PrintArgs.h"
#include "config/LangTable.h"
#include "config/LocU.h"
#include "config/OptionsU.h"
#include "config/Startup.h"
#include "group/rptResp.h"
#include "records/Progs.h"
#include "render/PdfDevice.h"
#include "store/VtaIter.h"

namespace cli {

namespace {

constexpr std::size_t kAnyCount = std::numeric_limits<std::size_t>::max() / 4;
constexpr const char* kDocument = "instrument-responses";

int Printout(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    const TGroupArgs a = ParseGroupArgs("printout", args,
                                        [](const std::string&, const TArgValue&) { return false; });

    TCliDatabase cli = OpenCliDatabase();
    TSettings& settings = *cli.Settings;
    // The printout speaks the screen language; --lang names another one.
    int32_t language = settings.Options().ScreenLanguage();
    // PrintLanguage would fall back to the report code, so it is called only when --lang is given;
    // without it the screen language stands.
    if (a.Output.Lang) language = PrintLanguage(a.Output, settings);
    const TResolvedSelection selected = ResolveSelection(cli, a.Selection, err);
    RequireMembers(selected);
    const uint8_t paper = PrintPaper(a.Output, settings);
    const std::string path = GroupOutputPath(a.Output, kDocument);
    // Checked before the messages load and the report builds, so a refusal leaves the existing
    // file untouched.
    if (!a.Output.Force && PathExists(path)) {
      throw std::runtime_error(path + " exists (--force replaces it)");
    }
    try {
      settings.LoadMessages(LanguageCode(language));
    } catch (const std::exception&) {
      // A language without its message texts prints in the installed one.
      settings.LoadMessages();
      // The language falls back too, so the date format and the report match the texts actually
      // loaded.
      language = settings.Options().ScreenLanguage();
    }

    group::TRespJob job;
    job.Selection = SelectionIterator(selected);
    job.Programs = RegisteredProgramList(settings);
    job.Texts = settings.Loc() != nullptr ? &settings.Loc()->Report() : nullptr;
    job.DateFormat = LanguageDateFormat(language);
    job.PaperSize = paper;

    group::TPrnRespReport report(language);
    const std::unique_ptr<render::TPdfDeviceBase> device = MakeGroupDevice(a.Output);
    report.SetDevice(*device);
    report.Start(&job);
    if (!report.Build()) {
      // The report's error text is in the language's code page and is converted to UTF-8 for the
      // terminal.
      throw std::runtime_error(LanguageCodePageObject(language).ToUtf8(report.ErrorText()));
    }
    WriteGroupReport(*device, a.Output, kDocument, out);
    // Unknown RECIDs count only after the document is written: the output stands, but the exit
    // code is 1.
    return selected.Missing ? kExitFailure : kExitOk;
  });
}

constexpr TCommand kCommands[] = {
    {"printout",
     "[--lang CODE] [--paper letter|a4] [--format pdf|ops] [--out DIR] [--force] "
     "(RECID...|--all|--saved NAME|--search FILE) [--program N]...",
     "the answers of the selected respondents as entered, one page each, in selection\n"
     "      order: DIR/instrument-responses.pdf (.ops); --lang is the language of its texts\n"
     "      (default the screen language)",
     0, &Printout, kAnyCount},
};

}  // namespace

std::span<const TCommand> PrintoutCommands() {
  return kCommands;
}

}  // namespace cli
