#pragma once
// The verb that prints respondents' reports into files.
//
// report [--type N] [--variants DIGITS] [--info FILE] [--lang CODE]
//        [--paper letter|a4] [--format pdf|ops] [--out DIR | --mail] [--force]
//        (RECID...|--all)
//   One file per respondent in DIR (default ".", made when missing), named
//   SafeFileName(DocumentName + ".pdf") (".ops" for the dump); each written
//   path (DIR/NAME) on its own stdout line, progress on stderr when it is a
//   terminal. Settings, option seeding, tags and the database are those of a
//   start of the program. --type 1 (default) or 12; --lang a language's code
//   or external code in any case (default LANG/Print); --paper defaults to
//   REPORT_OPTIONS/PDFLETTER. RECIDs keep their order, duplicates print once;
//   --all takes every respondent in name order. --info FILE: an interchange
//   document (XML, at most xml::TDocument::kMaxFileBytes) every respondent of
//   the run is given (stored records have none).
//   --mail: the PDFs go into a new folder TMPEM... in $TMPDIR (else /tmp),
//   named on stderr and left for the mail program, and are attached to one
//   message (platform::SendMail); after the paths, one last stdout line
//   "mail: xdg-email", "mail: opened PATH" or "mail: saved PATH" (the .eml).
//
// Exit codes: 0 every report written. 1: a respondent refused
// ("vantora-cli: RECID: reason"; the others are still written), a report
// type not yet available, no respondent at all, or Ctrl-C (no partial file).
// 2: a bad command line (an --info file that cannot be read or parsed: its
// name and the parser's text), nothing written. With --mail: 0 all written
// and handed over (by xdg-email or the opened .eml); 1 also when the message
// could only be saved (no mail line and no mail program when nothing was
// written); 2 with --out or --format ops.

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "app/cli/CliMain.h"
#include "app/cli/PrintArgs.h"
#include "report/RptBase.h"

class TSettings;
namespace store {
class TRecIterator;
class TVtaDB;
}  // namespace store

namespace cli {

std::span<const TCommand> ReportPrintCommands();

// What `report` is asked to print, besides its records.
struct TReportRequest : TPrintArgs {
  int32_t Type = 1;                 // report::ReportType::kFull
  std::string Variants;             // job-list variants, digits 1..3
  std::optional<std::string> Info;  // the interchange document's file
  bool Mail = false;                // --mail: one message with every PDF attached
  bool OutGiven = false;
  // --standard RECID|dad, repeatable: upper-case identities or "DAD".
  std::vector<std::string> Standards;
};

// --type's value: a number (EUsage otherwise), and one of the types `report`
// prints (CheckReportType).
int32_t ParseReportType(const std::string& text);
void CheckReportType(int32_t type);

// Names a record the run cannot print: "vantora-cli: ID: reason", exit 1.
using TRefuse = std::function<void(const std::string& id, const std::string& reason)>;
// The records to print, made once the settings and the database are open
// (`language` is the print language the run uses).
using TReportSelector = std::function<std::unique_ptr<store::TRecIterator>(
    TSettings& settings, store::TVtaDB& db, int32_t language, const TRefuse& refuse)>;
// `report`'s run over the records `select` makes: rendered, named, written
// and refused as `report` does, with its exit code (throws as a verb body
// does; run it inside Guarded).
int PrintReports(const TReportRequest& request, const TReportSelector& select, std::ostream& out,
                 std::ostream& err);

}  // namespace cli
