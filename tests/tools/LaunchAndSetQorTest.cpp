#include "platform/linux/FileRegistry.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"
#include "tools/setsaver/XScreenSaverFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

namespace qor {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

void WriteExecutable(const fs::path& path, const std::string& text)
{
    std::ofstream(path) << text;
    fs::permissions(path, fs::perms::owner_all);
}

bool WaitForFile(const fs::path& path)
{
    for (int i = 0; i < 1000 && !fs::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fs::exists(path);
}

// A copy of a built tool in a folder of its own, beside a stand-in screen saver that records how
// it was started and then stays running for a while.
class InstalledToolTest : public ::testing::Test {
protected:
    fs::path Install(const char* builtTool)
    {
        fs::path tool = m_folder / fs::path(builtTool).filename();
        fs::create_directories(m_folder);
        fs::copy_file(builtTool, tool);
        WriteExecutable(m_folder / "Qorvane",
            "#!/bin/sh\n"
            "exec 2>/dev/null\n"
            "echo $$ > \"$0.pid\"\n"
            "printf '%s|' \"$#\" \"$@\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\n"
            "sleep 5\n"
            "touch \"$0.finished\"\n");
        return tool;
    }
    void TearDown() override
    {
        if (fs::exists(m_folder / "Qorvane.pid"))
            ::kill(std::stoi(ReadFile(m_folder / "Qorvane.pid")), SIGKILL);
    }

    testing::TempDir m_dir;
    fs::path m_folder = m_dir / "program files 'qor'";
};

TEST_F(InstalledToolTest, LauncherStartsTheScreenSaverBesideItWithoutArgumentsAndDoesNotWait)
{
    fs::path launcher = Install(QORLAUNCH_PATH);
    testing::ProcessResult result = testing::RunProcess({ launcher.string(), "/s", "ignored argument" });
    EXPECT_EQ(result.exitCode, 0);
    ASSERT_TRUE(WaitForFile(m_folder / "Qorvane.args"));
    EXPECT_EQ(ReadFile(m_folder / "Qorvane.args"), "0|");
    EXPECT_FALSE(fs::exists(m_folder / "Qorvane.finished"));
}

TEST_F(InstalledToolTest, LauncherEndsWithZeroWhenThereIsNoScreenSaver)
{
    fs::path launcher = Install(QORLAUNCH_PATH);
    fs::remove(m_folder / "Qorvane");
    EXPECT_EQ(testing::RunProcess({ launcher.string() }).exitCode, 0);
    fs::create_directory(m_folder / "Qorvane"); // not a program
    EXPECT_EQ(testing::RunProcess({ launcher.string() }).exitCode, 0);
}

class SetQorTest : public InstalledToolTest {
protected:
    testing::ProcessResult RunSetQor()
    {
        testing::ProcessOptions options;
        options.setEnv = { { "HOME", m_home.path().string() },
            { "QORVANE_USER_REGISTRY", (m_home / "registry").string() },
            { "QORVANE_MACHINE_REGISTRY", (m_home / "machine").string() } };
        return testing::RunProcess({ m_setqor.string() }, options);
    }
    std::string DesktopValue(const char* name)
    {
        platform::FileRegistry registry({ m_home / "registry", m_home / "machine", {} });
        platform::OpenKeyResult key = registry.OpenKey(platform::RegRoot::CurrentUser, "Control Panel\\Desktop");
        platform::RegValue value;
        if (!key.key || key.key->QueryValue(name, 1024, value) != platform::RegError::Success)
            return "(missing)";
        return std::string(value.data.begin(), value.data.end());
    }

    void SetUp() override { m_setqor = Install(SETQOR_PATH); }

    testing::TempDir m_home;
    fs::path m_setqor;
};

TEST_F(SetQorTest, MakesTheScreenSaverBesideItTheSelectedOneAndRunningAgainChangesNothing)
{
    std::ofstream(m_home / ".xscreensaver") << "lock:\t\tTrue\nmode:\t\trandom\nprograms: \\\n  maze --root \\n\n";
    fs::permissions(m_home / ".xscreensaver", fs::perms::owner_read | fs::perms::owner_write);

    testing::ProcessResult first = RunSetQor();
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_EQ(first.err, "");
    std::string program = (m_folder / "Qorvane").string();
    EXPECT_EQ(DesktopValue("ScreenSaveActive"), "1");
    EXPECT_EQ(DesktopValue("SCRNSAVE.EXE"), program);

    std::string written = ReadFile(m_home / ".xscreensaver");
    setsaver::XScreenSaverFile settings(written);
    ASSERT_EQ(settings.Programs().size(), 2u);
    EXPECT_EQ(settings.Programs()[1].text, setsaver::XScreenSaverFile::CommandFor(program));
    EXPECT_EQ(settings.Value("selected"), "1");
    EXPECT_EQ(settings.Value("mode"), "one");
    EXPECT_EQ(settings.Value("lock"), "True");
    EXPECT_EQ(fs::status(m_home / ".xscreensaver").permissions() & fs::perms::all,
        fs::perms::owner_read | fs::perms::owner_write);

    fs::file_time_type stamp = fs::last_write_time(m_home / ".xscreensaver");
    EXPECT_EQ(RunSetQor().exitCode, 0);
    EXPECT_EQ(ReadFile(m_home / ".xscreensaver"), written);
    EXPECT_EQ(fs::last_write_time(m_home / ".xscreensaver"), stamp);
    EXPECT_EQ(DesktopValue("SCRNSAVE.EXE"), program);
}

TEST_F(SetQorTest, AFailingStepIsReportedAndTheOthersStillRun)
{
    fs::create_directories(m_home / "registry");
    // A file where the desktop key's folder would have to be.
    std::ofstream(m_home / "registry" / "Control Panel") << "not a key";
    testing::ProcessResult result = RunSetQor();
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.err.find("could not write the desktop"), std::string::npos);
    EXPECT_EQ(setsaver::XScreenSaverFile(ReadFile(m_home / ".xscreensaver")).Value("mode"), "one");
}

} // namespace
} // namespace qor
