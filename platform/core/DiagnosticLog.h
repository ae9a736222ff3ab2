// DiagnosticLog: where the messages of the libraries behind the layer go (libxml2's errors,
// GLib's log for libgsf, libcurl's verbose text), never to the host's stderr.
#pragma once

#include <string_view>

namespace ltv::platform {

// Receives one message of `library` ("libxml2", "libgsf", "libcurl"), with no line end.
using DiagnosticSink = void (*)(std::string_view library, std::string_view message);

// Installs `sink` for the whole process and returns the one before it. With none installed
// (the default) messages are dropped, as the client message log drops its trace lines.
DiagnosticSink SetDiagnosticSink(DiagnosticSink sink);

// Hands one message to the installed sink; never fails, never writes anywhere itself.
void LogDiagnostic(std::string_view library, std::string_view message);

}  // namespace ltv::platform
