#include "common/trace/DebugLog.h"

#include "common/trace/TraceRedaction.h"
#include "platform/DebugOutput.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace qor {

namespace {
constexpr char kPrefix[] = "{QOR} - ";
}

void DebugLog(const char* format, ...)
{
    char small[512];
    std::string line(kPrefix);

    va_list args;
    va_start(args, format);
    va_list retry;
    va_copy(retry, args);
    int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);

    if (length >= 0 && size_t(length) < sizeof small) {
        line.append(small, size_t(length));
    } else if (length >= 0) {
        // Long messages (addresses of several hundred characters) are passed whole.
        size_t prefixLength = line.size();
        line.resize(prefixLength + size_t(length) + 1);
        std::vsnprintf(line.data() + prefixLength, size_t(length) + 1, format, retry);
        line.resize(prefixLength + size_t(length));
    }
    va_end(retry);

    // Every traced text passes here, downloaded ones included: no password leaves by the trace.
    platform::WriteDebugOutput(RedactSecrets(line));
}

} // namespace qor
