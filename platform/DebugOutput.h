#pragma once

#include <string_view>

namespace qor::platform {

// Hands one finished trace line to the platform's debug-output channel. Safe from any thread;
// a line nobody listens to is lost.
void WriteDebugOutput(std::string_view line);

// For command-line tools whose standard error is the user's: the trace goes on, to the system log.
void SendDebugOutputToSystemLog();

} // namespace qor::platform
