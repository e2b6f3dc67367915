/*
 * Tests GetRightLink against the FakeGetRight process, which serves DDE items given on its command
 * line. The FakeGetRight class starts that process with an event name and counts it as listening
 * only once the child sets that event. Query drives the link the way the band does: one
 * StartQuery, then polling TakeRecords every 20 ms until it yields a value or 30 s pass. The cases
 * cover the end of the list, no manager at all, a stalled item cut short by the link's timeout,
 * and the cap on how many items are read.
 */
#include "platform/win32/GetRightLink.h"
#include "tests/win32/ChildProcess.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace qor {
namespace {

using namespace std::chrono_literals;

// The stand-in GetRight program, listening from construction until destruction.
class FakeGetRight {
public:
    explicit FakeGetRight(const std::vector<std::string>& arguments)
    {
        // The process id in the name keeps test runs that happen at the same time from sharing one
        // event.
        const std::string readyName = "QorvaneFakeGetRightReady" + std::to_string(GetCurrentProcessId());
        // A manual-reset event that starts unset; the child opens it by the name passed as its
        // first argument.
        HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, readyName.c_str());
        std::string command = "\"" + testing::BuildPath(QOR_FAKE_GETRIGHT_PATH) + "\" " + readyName;
        for (const std::string& argument : arguments)
            command += " \"" + argument + "\"";
        STARTUPINFOA startup {};
        startup.cb = sizeof startup;
        if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &m_process)) {
            HANDLE waits[] = { ready, m_process.hProcess };
            // Either the event or the child's exit ends the wait; only the event, at index 0,
            // counts as listening, so a child that quits early or a 60 s wait leaves it false.
            m_listening = WaitForMultipleObjects(2, waits, FALSE, 60000) == WAIT_OBJECT_0;
        }
        CloseHandle(ready);
    }
    ~FakeGetRight()
    {
        if (m_process.hProcess) {
            // The child runs a message loop with no way out, so it is terminated, and its exit is
            // awaited for up to 10 s before its handles are closed.
            TerminateProcess(m_process.hProcess, 0);
            WaitForSingleObject(m_process.hProcess, 10000);
            CloseHandle(m_process.hProcess);
            CloseHandle(m_process.hThread);
        }
    }
    FakeGetRight(const FakeGetRight&) = delete;
    FakeGetRight& operator=(const FakeGetRight&) = delete;

    bool Listening() const { return m_listening; }

private:
    PROCESS_INFORMATION m_process {};
    bool m_listening = false;
};

// Asks as the band does: one start, then the records taken once they are there.
std::optional<std::vector<std::string>> Query(platform::DownloadManagerLink& link)
{
    link.StartQuery();
    // A deadline turns a query that never finishes into a nullopt and a failed expectation rather
    // than a hung test.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto records = link.TakeRecords())
            return records;
        std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
}

TEST(GetRightLinkTest, ReadsEveryItemUpToTheFirstThatBringsNothing)
{
    // Item 3 is absent, so reading stops after item 2 and item 4 is never asked for.
    FakeGetRight getRight({ "1=a|b|c|d", "2=e|f|g|h", "4=never asked" });
    ASSERT_TRUE(getRight.Listening());
    platform::win32::GetRightLink link;
    EXPECT_EQ(Query(link), (std::vector<std::string> { "a|b|c|d", "e|f|g|h" }));
    // A second query is a conversation of its own.
    EXPECT_EQ(Query(link), (std::vector<std::string> { "a|b|c|d", "e|f|g|h" }));
}

TEST(GetRightLinkTest, NoManagerGivesNoRecords)
{
    platform::win32::GetRightLink link;
    // With no manager the query still completes, with an empty list rather than nullopt.
    EXPECT_EQ(Query(link), std::vector<std::string> {});
}

TEST(GetRightLinkTest, AManagerThatStallsKeepsTheRecordsReadWithinTheLimit)
{
    // Item 2 is held back for 1500 ms while the link waits only 500 ms, so only item 1 comes back,
    // well before the stall ends.
    FakeGetRight getRight({ "1=first|1|2|3", "2=late|1|2|3", "--stall", "2", "1500" });
    ASSERT_TRUE(getRight.Listening());
    platform::win32::GetRightLink link(500ms);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Query(link), std::vector<std::string> { "first|1|2|3" });
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms) << "the query waited for the stalled item";
}

TEST(GetRightLinkTest, AQueryStartedWhileTheOneBeforeStillEndsIsAnsweredToo)
{
    // Item 2 stalls and then has nothing, so the manager is still busy with the first conversation
    // when the second query starts.
    FakeGetRight getRight({ "1=first|1|2|3", "--stall", "2", "1500" });
    ASSERT_TRUE(getRight.Listening());
    platform::win32::GetRightLink link(500ms);
    // The first conversation waits on the stalled item when its records are already given.
    EXPECT_EQ(Query(link), std::vector<std::string> { "first|1|2|3" });
    EXPECT_EQ(Query(link), std::vector<std::string> { "first|1|2|3" }) << "the band would wait for ever";
}

TEST(GetRightLinkTest, AManagerThatAnswersEveryItemIsAskedForAHundredAtMost)
{
    // Every item has an answer, so only the link's own cap can end the reading.
    FakeGetRight getRight({ "*=again|1|2|3" });
    ASSERT_TRUE(getRight.Listening());
    platform::win32::GetRightLink link;
    std::optional<std::vector<std::string>> records = Query(link);
    ASSERT_TRUE(records);
    EXPECT_EQ(records->size(), size_t(platform::win32::GetRightLink::kMostRecords));
}

} // namespace
} // namespace qor
