#pragma once

namespace qor {

// Writes one trace line, "{QOR} - " and the formatted message, to the platform's debug output.
// Always on; safe from any thread.
void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace qor
