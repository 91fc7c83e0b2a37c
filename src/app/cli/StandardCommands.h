#pragma once
// The 'standard' verbs: list, show, new, edit, delete and print the stored
// standards (records of kind 4) of the database.

#include <span>

#include "app/cli/CliMain.h"

namespace cli {

std::span<const TCommand> StandardCommands();

}  // namespace cli
