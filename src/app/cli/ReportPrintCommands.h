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

#include <span>

#include "app/cli/CliMain.h"
#include "report/RptBase.h"

class TSettings;

namespace cli {

std::span<const TCommand> ReportPrintCommands();

}  // namespace cli
