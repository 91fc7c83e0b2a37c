#pragma once
// The response printout verb: the answers of the selected respondents as
// they were entered, one page per record.
//
// printout OUTPUT SELECTION
//   Writes DIR/instrument-responses.pdf (".ops" for the dump), the records in
//   selection order, and prints its path. --lang is the screen language the
//   printout's texts and dates are written in (default: the screen language
//   of the options). Records without a page (other instrument sets, no
//   answers) are passed over; a selection of such records only gives one
//   empty page.
//
// Exit codes: 0 written; 1 an empty group, an existing file without --force,
// a device failure or an unknown RECID (after the output), nothing written
// on a failure; 2 a bad command line.

#include <span>

#include "app/cli/CliMain.h"

namespace cli {

std::span<const TCommand> PrintoutCommands();

}  // namespace cli
