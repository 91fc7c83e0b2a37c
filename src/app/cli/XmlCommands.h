#pragma once
// The XML verb: a document as the program's own writer lays it out.
//
// xml format FILE: FILE parsed and written again on standard output (two-blank
//   indentation, CRLF line ends), bytes in and bytes out: no code-page
//   conversion. Exit code 2: FILE unusable (missing, not a regular file,
//   larger than 16 MB) or not a document the parser reads, with the parser's
//   text on standard error.

#include <span>

#include "app/cli/CliMain.h"

namespace cli {

std::span<const TCommand> XmlCommands();

}  // namespace cli
