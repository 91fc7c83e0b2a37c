#include "platform/ErrorSink.h"

#include <cerrno>
#include <cstdio>
#include <mutex>

namespace platform {
namespace {

std::mutex& SinkMutex() {
  static std::mutex m;
  return m;
}

TErrorSink& Sink() {
  static TErrorSink sink;
  return sink;
}

}  // namespace

void ReportBackgroundError(const std::string& message) {
  TErrorSink sink;
  {
    std::lock_guard<std::mutex> guard(SinkMutex());
    sink = Sink();
  }
  if (sink) {
    sink(message);
  } else {
    // Named after the running program, so a script sees which tool spoke.
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, message.c_str());
  }
}

void SetBackgroundErrorSink(TErrorSink sink) {
  std::lock_guard<std::mutex> guard(SinkMutex());
  Sink() = std::move(sink);
}

}  // namespace platform
