#include "platform/ErrorSink.h"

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
    std::fprintf(stderr, "vantora: %s\n", message.c_str());
  }
}

void SetBackgroundErrorSink(TErrorSink sink) {
  std::lock_guard<std::mutex> guard(SinkMutex());
  Sink() = std::move(sink);
}

}  // namespace platform
