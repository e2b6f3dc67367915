#pragma once

namespace qor {

// Writes one trace line, "{QOR} - " and the formatted message, to the platform's debug output,
// with any password or stored password form in it replaced (RedactSecrets). Always on; safe from
// any thread. Formats follow the C standard on every system (%zu, %lld),
// MinGW's included, whose plain "printf" checking would hold them to the old Windows runtime's.
void DebugLog(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));

} // namespace qor
