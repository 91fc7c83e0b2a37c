#pragma once
// Opens a Fileblock that may be damaged and uses every kind of operation on
// it, with bounds, so that damage shows as a numbered error and never as a
// crash, a hang or a write outside the files. Shared by the damage tests and
// the fuzz target.

#include <string>

namespace storetest {

struct TWalkResult {
  int FirstError = 0;    // the first engine error met (0: none)
  bool Runaway = false;  // a scan did not end
};

// The engine must be started (single-user mode is enough).
TWalkResult WalkFileblock(const std::string& name);

}  // namespace storetest
