#include "platform/DebugOutput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <windows.h>

namespace qor::platform {
namespace {

// Listens on the system's debug channel the way a trace viewer does: a shared buffer named
// DBWIN_BUFFER (the writer's process id, then the text) and two events to hand it over.
class DebugChannelListener {
public:
    DebugChannelListener()
        : m_bufferReady(CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_BUFFER_READY"))
        , m_dataReady(CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_DATA_READY"))
        , m_mapping(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kSize, L"DBWIN_BUFFER"))
        , m_view(m_mapping ? MapViewOfFile(m_mapping, FILE_MAP_READ, 0, 0, kSize) : nullptr)
    {
    }
    ~DebugChannelListener()
    {
        if (m_view)
            UnmapViewOfFile(m_view);
        for (HANDLE handle : { m_mapping, m_dataReady, m_bufferReady }) {
            if (handle)
                CloseHandle(handle);
        }
    }
    DebugChannelListener(const DebugChannelListener&) = delete;
    DebugChannelListener& operator=(const DebugChannelListener&) = delete;

    bool IsListening() const { return m_bufferReady && m_dataReady && m_view; }

    // Lets one writer in; call before the write, as the buffer is handed over one text at a time.
    void Ready() { SetEvent(m_bufferReady); }

    // The next text this process wrote; other processes' texts are passed over.
    std::optional<std::string> NextOwnText()
    {
        while (WaitForSingleObject(m_dataReady, 5000) == WAIT_OBJECT_0) {
            const char* bytes = static_cast<const char*>(m_view);
            DWORD writer = 0;
            std::memcpy(&writer, bytes, sizeof writer);
            const char* start = bytes + sizeof writer;
            const void* end = std::memchr(start, '\0', kSize - sizeof writer);
            std::string text(start, end ? static_cast<const char*>(end) : bytes + kSize);
            if (writer == GetCurrentProcessId())
                return text;
            Ready();
        }
        return std::nullopt;
    }

private:
    static constexpr DWORD kSize = 4096;
    HANDLE m_bufferReady;
    HANDLE m_dataReady;
    HANDLE m_mapping;
    void* m_view;
};

TEST(DebugOutputTest, LinesGoToStandardErrorEachEndingInOneLineEnd)
{
    ::testing::internal::CaptureStderr();
    WriteDebugOutput("{QOR} - first");
    WriteDebugOutput("{QOR} - second\n");
    WriteDebugOutput("");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "{QOR} - first\n{QOR} - second\n\n");
}

TEST(DebugOutputTest, LinesReachTheSystemDebugChannel)
{
    DebugChannelListener listener;
    ASSERT_TRUE(listener.IsListening());

    listener.Ready();
    WriteDebugOutput("{QOR} - OnTimer nIDEvent = 2");
    EXPECT_EQ(listener.NextOwnText(), "{QOR} - OnTimer nIDEvent = 2\n");
}

TEST(DebugOutputTest, ToolsKeepTheTraceOffTheUsersStandardError)
{
    // The switch lasts for the process, so it is thrown in a child of its own.
    EXPECT_EXIT(
        {
            SendDebugOutputToSystemLog();
            WriteDebugOutput("{QOR} - hidden");
            std::fputs("only this", stderr);
            std::fflush(stderr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "^only this$");
}

TEST(DebugOutputTest, ToolsStillTraceToTheSystemDebugChannel)
{
    EXPECT_EXIT(
        {
            DebugChannelListener listener;
            SendDebugOutputToSystemLog();
            listener.Ready();
            WriteDebugOutput("{QOR} - kept");
            std::exit(listener.NextOwnText() == "{QOR} - kept\n" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace qor::platform
