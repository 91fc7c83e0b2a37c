#include "app/cli/NeedsCommands.h"

namespace cli {

std::span<const TCommand> NeedsCommands() {
  return {};
}

}  // namespace cli
