#pragma once
// The one source of platform randomness. Tests replace it to make drawn values
// predictable.

namespace platform {

class IRandom {
 public:
  virtual ~IRandom() = default;
  // A number in [0, 1).
  virtual double NextUnit() = 0;
};

double RandomUnit();

// Installs `random` (not owned) until it is reset with nullptr.
void SetRandomForTesting(IRandom* random);

}  // namespace platform
