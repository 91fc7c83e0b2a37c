#pragma once
// The "info" and "text" verbs: what the installation holds, and one message
// text as the program would show it.

#include <span>

#include "app/cli/CliMain.h"

namespace cli {

// info: one JSON object: program_dir, title (M09, or M19 in the online-service
// edition), version, screen_language and report_language (codes), languages
// (the installed form languages: code and name), options_file and programs.
// Runs the program's start-up up to the languages and option seeding, so a
// first run creates OPTIONS.INI.
//
// text SECTION N [--lang CODE]: message text N of SECTION in that language
// (default: the screen language), or "<???>" when the section has no text N;
// printed in UTF-8. CODE must be an installed language (as info lists them):
// any other exits with 2, naming the installed ones.
//
// The installation folder is VANTORA_HOME (or the program's folder when it
// holds System/); a VANTORA_HOME without System/ is refused and nothing is
// created there. A failing start-up step prints its step-prefixed message and
// exits with 1; an unknown section or a bad number exits with 2.
std::span<const TCommand> InfoCommands();

}  // namespace cli
