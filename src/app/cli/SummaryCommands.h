#pragma once
// The selling summary verb.
//
// selling-summary OUTPUT SELECTION
//   The selling summary of the four selected records (one each of the
//   behavioural style, values, sales-situation and selling-attitude
//   questionnaires), written to DIR/selling-summary-<RECID of the first
//   record>.pdf (".ops" for the dump); its path on stdout. Four-up is the
//   preview's and the printer's: every page is a page here, and the stored
//   EXSUM4UP/EXSUM4DOWN are neither read nor written.
//
// Exit codes: 0 written; 1 a selection that is not four records of those
// questionnaires (the message says so), an unknown RECID, a damaged
// System/PIP.XML, an existing file without --force, or a device failure
// (nothing written); 2 a bad command line. A record the summary passes over
// because it cannot be prepared is named on stderr.

#include <span>

#include "app/cli/CliMain.h"

namespace cli {

std::span<const TCommand> SummaryCommands();

}  // namespace cli
