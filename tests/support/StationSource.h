#pragma once
// The start-up source of a test station: the installation folder `home`, as
// an installed program started without switches would see it.

#include <string>

#include "config/ConfigU.h"

namespace testsupport {

inline TConfigSource StationSource(const std::string& home) {
  TConfigSource source;
  source.ExePath = "/opt/vantora/bin/vantora";
  source.Argv = {source.ExePath};
  source.VantoraHome = home;
  return source;
}

}  // namespace testsupport
