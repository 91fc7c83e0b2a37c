/*
 * Implements the selling-summary verb, which takes only the shared group arguments. It resolves
 * the selection and checks, by each record's instrument set, that the records fit the summary's
 * rule. It then builds one TBrExSumRpt from a TFullReportJob on a PDF or dump device, with dialog
 * data taken from the TEK key file. Records the report passes over are named on stderr and turn
 * the exit code into a failure.
 */
#include "app/cli/SummaryCommands.h"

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
#include "config/Startup.h"
#include "group/RptBrExSum.h"
#include "platform/PathResolver.h"
#include "records/Progs.h"
#include "records/ScoreTEK.h"
#include "render/PdfDevice.h"
#include "report/RptContext.h"
#include "store/VtaIter.h"

namespace cli {

namespace {

constexpr std::size_t kAnyCount = std::numeric_limits<std::size_t>::max() / 4;

int SellingSummary(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    // The callback accepts no option of its own, so every argument falls to ParseGroupArgs.
    const TGroupArgs a = ParseGroupArgs("selling-summary", args,
                                        [](const std::string&, const TArgValue&) { return false; });

    TCliDatabase cli = OpenCliDatabase();
    TSettings& settings = *cli.Settings;
    const TResolvedSelection selected = ResolveSelection(cli, a.Selection, err);
    RequireMembers(selected);
    const TProgList* programs = RegisteredProgramList(settings);
    const int32_t language = PrintLanguage(a.Output, settings);
    // The rule's message and the report texts in the print language where
    // it is installed.
    try {
      settings.LoadMessages(LanguageCode(language));
    } catch (const std::exception&) {
      settings.LoadMessages();
    }

    // One instrument set per record, in selection order; 0 when no program list is registered.
    std::vector<int32_t> sets;
    for (const TSelected& record : selected.Records) {
      sets.push_back(programs != nullptr ? programs->InstrumentSetOf(record.Image.ProgNo()) : 0);
    }
    if (!group::SellingSummarySelectionFits(sets)) {
      std::string message(group::kSellingSummaryRuleEnglish);
      if (settings.Loc() != nullptr) {
        const std::string text = settings.Loc()->App().Text(group::kSellingSummaryRuleText);
        // The localised rule text replaces the English one only when it is non-empty and does not
        // begin with '<'.
        if (!text.empty() && text.front() != '<') message = Utf8(text);
      }
      throw std::runtime_error(message);
    }

    // Named after the first selected record. front() needs the non-empty selection that
    // RequireMembers demands above.
    const std::string base = "selling-summary-" + selected.Records.front().Image.RecID().KeyText();
    const std::string path = GroupOutputPath(a.Output, base);
    if (!a.Output.Force && PathExists(path)) {
      throw std::runtime_error(path + " exists (--force replaces it)");
    }

    const std::unique_ptr<TTEKKey> key = TTEKKey::FromFile(
        platform::ResolvePath(settings.Config().ProgramDir(), "System/TEKKEY.DAT"),
        group::kSummaryKeyProgram);
    // The job keeps raw pointers to the iterator, the program list and the texts, so they must
    // outlive Build.
    const std::unique_ptr<store::TRecIterator> iterator = SelectionIterator(selected);
    report::TFullReportJob job;
    job.OutputKind = 1;
    job.Type = report::ReportType::kSellingSummary;
    job.PaperSize = PrintPaper(a.Output, settings);
    job.Iterator = iterator.get();
    job.Programs = programs;
    job.Texts = settings.Loc() != nullptr ? &settings.Loc()->Report() : nullptr;
    job.DialogData = group::SellingSummaryDialogData(*key);

    group::TBrExSumRpt report(language, report::ReportContextOf(settings),
                              settings.WorkingOptions());
    const std::unique_ptr<render::TPdfDeviceBase> device = MakeGroupDevice(a.Output);
    report.SetDevice(*device);
    report.Start(&job);
    const bool built = report.Build();
    // Passed-over records are printed before a build failure is thrown, so they are reported even
    // when nothing is written.
    for (const group::TPassedOver& passed : report.PassedOver()) {
      PrintError(err, passed.ID.KeyText() + ": passed over: " + Utf8(passed.Reason));
    }
    if (!built) throw std::runtime_error(Utf8(report.ErrorText()));
    WriteGroupReport(*device, a.Output, base, out);
    // A missing record or any passed-over record makes the exit a failure, even though the file
    // was written.
    return selected.Missing || !report.PassedOver().empty() ? kExitFailure : kExitOk;
  });
}

constexpr TCommand kCommands[] = {
    {"selling-summary",
     "[--lang CODE] [--paper letter|a4] [--format pdf|ops] [--out DIR] [--force] "
     "(RECID...|--all|--saved NAME|--search FILE) [--program N]...",
     "the selling summary of four records of one person (behavioural style, values,\n"
     "      sales situation, selling attitude), DIR/selling-summary-<RECID>.pdf (.ops)",
     0, &SellingSummary, kAnyCount},
};

}  // namespace

std::span<const TCommand> SummaryCommands() {
  return kCommands;
}

}  // namespace cli
