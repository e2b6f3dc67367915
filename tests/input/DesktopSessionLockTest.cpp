#include "platform/linux/DesktopSessionLock.h"

#include "tests/support/TempDir.h"
#include "tests/support/Unprivileged.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace qor::platform {
namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

DesktopSessionLock LockFor(const testing::TempDir& home)
{
    return DesktopSessionLock({ home.path(), false });
}

TEST(DesktopSessionLockTest, XScreenSaverLockSettingDecides)
{
    struct Case {
        const char* file;
        bool expected;
    } cases[] = {
        { "timeout:\t0:10:00\nlock:\t\tTrue\nmode:\t\tone\n", true },
        { "lock:\t\tFalse\n", false },
        { "LOCK: on\n", true },
        { "lockTimeout:\t0:00:00\nmode: one\n", false }, // no lock line: xscreensaver does not lock
        { "lock: True\nlock: False\n", false },          // the last line wins, as xscreensaver reads it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        testing::TempDir home;
        WriteFile(home / ".xscreensaver", c.file);
        EXPECT_EQ(LockFor(home).IsLockOnResumeEnabled(), c.expected);
    }
}

// GNOME's setting is read through GSettings; a keyfile backend in a child process keeps the test
// away from the machine's own settings.
int GnomeAnswerInChild(const testing::TempDir& home, const char* keyfile)
{
    return testing::RunInChild([&] {
        ::setenv("GSETTINGS_BACKEND", "keyfile", 1);
        ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        if (keyfile)
            WriteFile(home / "config/glib-2.0/settings/keyfile", keyfile);
        return LockFor(home).IsLockOnResumeEnabled() ? 1 : 0;
    });
}

TEST(DesktopSessionLockTest, WithoutXScreenSaverGnomeLockSettingDecides)
{
    testing::TempDir off, on;
    EXPECT_EQ(GnomeAnswerInChild(off, "[org/gnome/desktop/screensaver]\nlock-enabled=false\n"), 0);
    EXPECT_EQ(GnomeAnswerInChild(on, "[org/gnome/desktop/screensaver]\nlock-enabled=true\n"), 1);
}

class LockCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* path = std::getenv("PATH");
        m_savedPath = path ? path : "";
        // A stand-in for xscreensaver's command that records how it was asked.
        WriteFile(m_bin / "xscreensaver-command", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.called.tmp\" && mv \"$0.called.tmp\" \"$0.called\"\n");
        fs::permissions(m_bin / "xscreensaver-command", fs::perms::owner_all);
        ::setenv("PATH", (m_bin.path().string() + ":" + m_savedPath).c_str(), 1);
    }
    void TearDown() override { ::setenv("PATH", m_savedPath.c_str(), 1); }

    // Whether the stand-in was called within `limit`. A detached start lands whenever a loaded
    // machine gets to it: a call is awaited generously, and the absence of one is watched over
    // a span long enough for a wrongly started command to show.
    bool CalledWithin(std::chrono::milliseconds limit)
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!fs::exists(m_bin / "xscreensaver-command.called") && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return fs::exists(m_bin / "xscreensaver-command.called");
    }

    testing::TempDir m_bin, m_home;
    std::string m_savedPath;
};

TEST_F(LockCommandTest, XScreenSaverUserIsLockedThroughXScreenSaver)
{
    WriteFile(m_home / ".xscreensaver", "lock: True\n");
    DesktopSessionLock lock = LockFor(m_home);
    EXPECT_TRUE(lock.LockSession());
    ASSERT_TRUE(CalledWithin(std::chrono::seconds(30)));
    EXPECT_EQ(ReadFile(m_bin / "xscreensaver-command.called"), "-lock\n");
}

TEST_F(LockCommandTest, WithoutAnyLockerNothingIsStarted)
{
    DesktopSessionLock lock = LockFor(m_home);
    EXPECT_FALSE(lock.LockSession());
    EXPECT_FALSE(CalledWithin(std::chrono::seconds(3)));
}

} // namespace
} // namespace qor::platform
