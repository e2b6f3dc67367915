#include "platform/DebugOutput.h"

#include <atomic>
#include <string>
#include <syslog.h>
#include <unistd.h>

namespace qor::platform {

namespace {
std::atomic<bool> g_toSystemLog { false };
}

void SendDebugOutputToSystemLog()
{
    g_toSystemLog = true;
}

void WriteDebugOutput(std::string_view line)
{
    if (g_toSystemLog) {
        ::syslog(LOG_DEBUG, "%.*s", int(line.size()), line.data());
        return;
    }
    // One write per line keeps lines from different threads and processes whole on a pipe.
    std::string whole(line);
    if (whole.empty() || whole.back() != '\n')
        whole.push_back('\n');
    const char* data = whole.data();
    size_t left = whole.size();
    while (left > 0) {
        ssize_t written = ::write(STDERR_FILENO, data, left);
        if (written <= 0)
            return;
        data += written;
        left -= size_t(written);
    }
}

} // namespace qor::platform
