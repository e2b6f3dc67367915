#include "platform/DebugOutput.h"

#include <atomic>
#include <string>
#include <windows.h>

namespace qor::platform {

namespace {
std::atomic<bool> g_systemChannelOnly { false };
}

void SendDebugOutputToSystemLog()
{
    g_systemChannelOnly = true;
}

void WriteDebugOutput(std::string_view line)
{
    std::string whole(line);
    if (whole.empty() || whole.back() != '\n')
        whole.push_back('\n');

    // The system's debug channel, read by debuggers and trace viewers.
    OutputDebugStringA(whole.c_str());
    if (g_systemChannelOnly)
        return;

    // Standard error too, where a console or Wine shows the trace. A program without a console
    // has no handle and keeps only the debug channel. One write per line keeps lines of
    // different threads and processes whole.
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error == nullptr || error == INVALID_HANDLE_VALUE)
        return;
    const char* data = whole.data();
    size_t left = whole.size();
    while (left > 0) {
        DWORD written = 0;
        if (!WriteFile(error, data, DWORD(left), &written, nullptr) || written == 0)
            return;
        data += written;
        left -= written;
    }
}

} // namespace qor::platform
