#pragma once
// vantora-cli verbs of the report-program catalogue and of entering answers:
//   programs [--all]   the visible catalogue (or every loaded program) as JSON
//   record new ...     a new, sealed respondent image built as the new-report
//                      wizard builds it, every answer checked by its rules

#include <span>

#include "app/cli/CliMain.h"
#include "app/cli/JsonWriter.h"
#include "config/Startup.h"

namespace cli {

std::span<const TCommand> ProgramCommands();

// Start-up hooks that load the catalogue ("PROGLIST") and hand its programs to
// option seeding; every verb that needs the catalogue starts its TSettings
// with them.
TStartupHooks CatalogueHooks();
// The visible catalogue (or, with `all`, every loaded program) as a JSON
// array of {number, name, short_name, instrument_set, list_code}.
void WritePrograms(TJsonWriter& json, TSettings& settings, bool all);

}  // namespace cli
