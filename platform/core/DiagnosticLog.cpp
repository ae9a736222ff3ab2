// DiagnosticLog: one process-wide sink for the messages of the libraries behind the layer.
#include "platform/core/DiagnosticLog.h"

#include <atomic>

namespace ltv::platform {

static std::atomic<DiagnosticSink> s_sink{nullptr};

DiagnosticSink SetDiagnosticSink(DiagnosticSink sink) { return s_sink.exchange(sink); }

void LogDiagnostic(std::string_view library, std::string_view message) {
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
    message.remove_suffix(1);
  }
  if (const DiagnosticSink sink = s_sink.load()) sink(library, message);
}

}  // namespace ltv::platform
