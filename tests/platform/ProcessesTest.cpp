#include "platform/Processes.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

namespace qor::platform {
namespace {

bool WaitForFile(const std::filesystem::path& path)
{
    for (int i = 0; i < 200 && !std::filesystem::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return std::filesystem::exists(path);
}

TEST(ProcessesTest, ArgumentsReachTheProgramUntouchedByAnyShell)
{
    testing::TempDir dir;
    std::filesystem::path out = dir / "args";
    std::string hostile = "a b; touch " + (dir / "pwned").string() + " \"$(id)\" `x` | &";
    StartResult result = StartDetached({ "sh", "-c", "printf '%s' \"$1\" > \"$2.tmp\" && mv \"$2.tmp\" \"$2\"",
        "sh", hostile, out.string() });
    ASSERT_TRUE(result.started) << result.error;
    EXPECT_GT(result.processId, 0);
    ASSERT_TRUE(WaitForFile(out));
    std::ifstream in(out);
    std::string got((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(got, hostile);
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
}

TEST(ProcessesTest, MissingProgramIsReportedNotStarted)
{
    StartResult missing = StartDetached({ "qorvane-no-such-program" });
    EXPECT_FALSE(missing.started);
    EXPECT_EQ(missing.error, ENOENT);
    StartResult notExecutable = StartDetached({ "/etc/hostname" });
    EXPECT_FALSE(notExecutable.started);
    EXPECT_NE(notExecutable.error, 0);
    EXPECT_FALSE(StartDetached({}).started);
}

TEST(ProcessesTest, StartedProgramRunsInItsOwnSession)
{
    StartResult result = StartDetached({ "sleep", "5" });
    ASSERT_TRUE(result.started);
    EXPECT_NE(::getsid(0), ::getsid(pid_t(result.processId)));
    ::kill(pid_t(result.processId), SIGKILL);
}

} // namespace
} // namespace qor::platform
