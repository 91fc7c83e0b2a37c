#pragma once
// The needs-assessment verb: one document of sales-situation results for a
// selection of respondents against a standard.

#include <span>

#include "app/cli/CliMain.h"

namespace cli {

std::span<const TCommand> NeedsCommands();

}  // namespace cli
