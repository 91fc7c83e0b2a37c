#pragma once
// Where errors go that cannot be thrown: a failed save in a destructor, a
// failed release of a lock during clean-up. They are reported, never dropped.

#include <functional>
#include <string>

namespace platform {

// Reports `message`; by default it is written to standard error, after the
// running program's name.
void ReportBackgroundError(const std::string& message);

// Replaces the default reporter (windows show a message box; tests collect).
// An empty function restores the default.
using TErrorSink = std::function<void(const std::string& message)>;
void SetBackgroundErrorSink(TErrorSink sink);

}  // namespace platform
