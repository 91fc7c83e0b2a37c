#pragma once
// The drawing verbs: a fixed test document as PDF or as an "ops" dump, and an
// ops dump drawn again as PDF.
//
// testpage [--format pdf|ops] [--paper letter|a4] [--image FILE]... [--force] OUT
//   the five-page test document (render/TestDocument.h), Letter unless --paper
//   a4. Each --image (.jpg, .jpeg or .bmp) is placed twice on page 4.
// ops replay [--force] IN OUT
//   the dump IN drawn through the PDF device into OUT.
//
// The written path is printed on standard output. Exit code 0 written;
// 1 refused: OUT exists without --force, cannot be written, an image does
// not decode, or the dump is broken ("IN:LINE: what is wrong"); nothing is
// written then. 2 a bad command line: an unknown option or format, an
// --image that is missing or not a picture file by its extension.

#include <span>

#include "app/cli/CliMain.h"

namespace cli {

std::span<const TCommand> RenderCommands();

}  // namespace cli
