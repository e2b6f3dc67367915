#include "platform/Processes.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>
#include <fcntl.h>
#include <unistd.h>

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

TEST(ProcessesTest, WaitedProgramIsAChildAndReportsItsExit)
{
    testing::TempDir dir;
    std::filesystem::path out = dir / "parent";
    RunResult run = RunAndWait({ "sh", "-c", "echo $PPID > \"$1\"; exit 7", "sh", out.string() });
    ASSERT_TRUE(run.started) << run.error;
    EXPECT_EQ(run.exitCode, 7);
    std::ifstream in(out);
    long parent = 0;
    in >> parent;
    EXPECT_EQ(parent, long(::getpid())) << "the caller is the living parent";

    RunResult missing = RunAndWait({ "qorvane-no-such-program" });
    EXPECT_FALSE(missing.started);
    EXPECT_EQ(missing.error, ENOENT);
    RunResult notExecutable = RunAndWait({ "/etc/hostname" });
    EXPECT_FALSE(notExecutable.started);
    EXPECT_NE(notExecutable.error, 0);
}

// A started program sees none of this process's descriptors: not an open file, not the
// standard error where the trace goes.
TEST(ProcessesTest, StartedProgramsInheritNoDescriptor)
{
    testing::TempDir dir;
    std::filesystem::path marker = dir / "open-in-the-saver";
    std::ofstream(marker) << "x";
    int open = ::open(marker.c_str(), O_RDONLY); // inheritable on purpose
    ASSERT_GE(open, 0);
    auto listing = [&](const std::filesystem::path& out) {
        return std::vector<std::string> { "sh", "-c", "ls -l /proc/$$/fd > \"$1.tmp\"; mv \"$1.tmp\" \"$1\"", "sh", out.string() };
    };
    auto read = [](const std::filesystem::path& path) {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };

    ASSERT_TRUE(StartDetached(listing(dir / "detached")).started);
    ASSERT_TRUE(WaitForFile(dir / "detached"));
    ASSERT_TRUE(RunAndWait(listing(dir / "waited")).started);
    ::close(open);
    for (const char* name : { "detached", "waited" }) {
        std::string fds = read(dir / name);
        EXPECT_EQ(fds.find(marker.string()), std::string::npos) << name << "\n" << fds;
        EXPECT_NE(fds.find(" 2 -> /dev/null"), std::string::npos) << name << "\n" << fds;
    }
}

} // namespace
} // namespace qor::platform
