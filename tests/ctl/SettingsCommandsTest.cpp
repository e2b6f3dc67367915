/*
 * Runs the control program's list, get and set commands as child processes, with the user and
 * machine registries pointing into a temporary folder. The tests check the defaults and their
 * order, storing by each setting's type, and escaping that keeps every value on one line. They
 * also cover a secret that is accepted only on standard input and never printed, and
 * MakeSettingsCommon moving where set writes. Refused commands must exit 2, print nothing on
 * standard output and leave the listing unchanged; out-of-range values must give the same messages
 * the settings sheet shows.
 */
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"
#include "tests/support/Unprivileged.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qor {
namespace {

using testing::ProcessOptions;
using testing::ProcessResult;
using testing::RunProcess;
using testing::TempDir;

class QorCtlSettingsTest : public ::testing::Test {
protected:
    ProcessResult Ctl(std::vector<std::string> arguments, std::string input = {})
    {
        arguments.insert(arguments.begin(), QORCTL_PATH);
        ProcessOptions options;
        options.setEnv = { { "QORVANE_USER_REGISTRY", (dir / "user").string() },
            { "QORVANE_MACHINE_REGISTRY", (dir / "machine").string() } };
        options.input = std::move(input);
        return RunProcess(arguments, options);
    }

    std::string ListOutput() { return Ctl({ "list" }).out; }

    TempDir dir;
};

TEST_F(QorCtlSettingsTest, FreshUserListsEveryDefaultInTableOrder)
{
    ProcessResult result = Ctl({ "list" });
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The listing opens with these two lines in this order.
    EXPECT_TRUE(result.out.starts_with("MakeSettingsCommon=0\nOnlyAdminCanConfigure=0\n")) << result.out;
    for (std::string line : { "ChangeTime=15", "Height=-24", "FontColor=65535", "Italic=255", "FaceName=Arial",
             "PersonalMessage=Hit Spacebar to view this page", "LastUpdateResult=No data" })
        EXPECT_NE(result.out.find("\n" + line + "\n"), std::string::npos) << line;
    EXPECT_NE(result.out.find("\nClipList=QORSSL3.00|<<0>>|Tavimo software|file://"), std::string::npos);
    EXPECT_TRUE(result.out.ends_with("\nRSCount=2000\n"));
    // Each setting takes one NAME=VALUE line, so 72 lines means 72 settings in the table.
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 72);
    // Reading defaults must not create the user registry folder.
    EXPECT_FALSE(std::filesystem::exists(dir / "user")) << "listing must not create the key";
}

TEST_F(QorCtlSettingsTest, SetStoresWithTheValuesTypeAndGetReadsItBack)
{
    struct Case {
        std::string name, value, shown;
    };
    // FontColor 4294967295 is stored as a 32-bit value and read back as -1. Names match regardless
    // of case, as "changetime" shows, and non-ASCII text is kept unchanged.
    const Case cases[] = {
        { "ChangeTime", "2", "2" },
        { "Height", "-13", "-13" },
        { "FontColor", "4294967295", "-1" },
        { "PersonalMessage", "Hello; \"world\" | ünïcode", "Hello; \"world\" | ünïcode" },
        { "changetime", "3", "3" },
        { "DownloadManagerPort", "16800", "16800" },
    };
    for (const Case& c : cases) {
        ProcessResult set = Ctl({ "set", c.name, c.value });
        EXPECT_EQ(set.exitCode, 0) << set.err;
        ProcessResult get = Ctl({ "get", c.name });
        EXPECT_EQ(get.out, c.shown + "\n") << c.name;
    }
}

// A value holding a line end once printed a second, fake NAME=VALUE line.
TEST_F(QorCtlSettingsTest, ListAndGetPrintEveryValueOnOneUnmistakableLine)
{
    struct Case {
        std::string value, shown;
    };
    // Line breaks, carriage returns and tabs print as \n, \r and \t; other control bytes print as
    // \xNN. A backslash is doubled, so the literal text "\n" prints differently from a real line
    // break.
    const Case cases[] = {
        { "one\nChangeTime=1", "one\\nChangeTime=1" },
        { "cr\rtab\tbell\x07" "del\x7f", "cr\\rtab\\tbell\\x07del\\x7f" },
        { "a\\nb", "a\\\\nb" },
        { "plain | \"ünïcode\"", "plain | \"ünïcode\"" },
    };
    std::string fresh = ListOutput();
    const auto lines = std::count(fresh.begin(), fresh.end(), '\n');
    for (const Case& c : cases) {
        ASSERT_EQ(Ctl({ "set", "PersonalMessage", c.value }).exitCode, 0);
        EXPECT_EQ(Ctl({ "get", "PersonalMessage" }).out, c.shown + "\n");
        std::string list = ListOutput();
        EXPECT_NE(list.find("\nPersonalMessage=" + c.shown + "\n"), std::string::npos) << list;
        // Whatever the value holds, the listing keeps the same number of lines as the fresh one.
        EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), lines) << c.shown;
    }
}

TEST_F(QorCtlSettingsTest, TheDownloadManagerSecretIsStoredButNeverPrinted)
{
    EXPECT_NE(ListOutput().find("\nDownloadManagerSecret=\n"), std::string::npos) << "unset shows as empty";
    ProcessResult onCommandLine = Ctl({ "set", "DownloadManagerSecret", "hunter2-token" });
    // A secret given as an argument is refused. The error points to standard input and does not
    // repeat the value.
    EXPECT_EQ(onCommandLine.exitCode, 2) << "other users can read a command line";
    EXPECT_NE(onCommandLine.err.find("standard input"), std::string::npos) << onCommandLine.err;
    EXPECT_EQ(onCommandLine.err.find("hunter2"), std::string::npos) << onCommandLine.err;
    EXPECT_EQ(Ctl({ "get", "DownloadManagerSecret" }).out, "\n") << "nothing stored";
    // Only the secret reads its value from standard input; a missing argument for any other
    // setting is an error.
    EXPECT_EQ(Ctl({ "set", "ChangeTime" }).exitCode, 2) << "a setting that is not secret takes its value as an argument";

    // The value is read from standard input, and one trailing line break is dropped.
    ProcessResult set = Ctl({ "set", "DownloadManagerSecret" }, "hunter2-token\n");
    ASSERT_EQ(set.exitCode, 0) << set.err;
    // Reads the values file under the user registry folder directly, to see exactly what was
    // stored.
    std::ifstream values(dir / "user" / "Software" / "Brenlow Software" / "Qorvane" / "Qorvane Screen Saver" / "values.reg");
    const std::string stored((std::istreambuf_iterator<char>(values)), {});
    EXPECT_NE(stored.find("\"DownloadManagerSecret\"=\"hunter2-token\"\n"), std::string::npos)
        << "stored without its line break";
    // A stored secret shows as "***" in both get and list.
    EXPECT_EQ(Ctl({ "get", "DownloadManagerSecret" }).out, "***\n");
    const std::string list = ListOutput();
    EXPECT_NE(list.find("\nDownloadManagerSecret=***\n"), std::string::npos) << list;
    EXPECT_EQ(list.find("hunter2"), std::string::npos);
    ProcessResult written = Ctl({ "config", "write", (dir / "site.cfg").string() });
    ASSERT_EQ(written.exitCode, 0) << written.err;
    std::ifstream file(dir / "site.cfg");
    const std::string text((std::istreambuf_iterator<char>(file)), {});
    EXPECT_EQ(text.find("hunter2"), std::string::npos) << "the secret stays out of remote configuration files";
    // The written configuration leaves the secret out but still carries the other settings, such
    // as the port at its default of 6800.
    EXPECT_NE(text.find("|DownloadManagerPort|6800|"), std::string::npos) << text;
}

TEST_F(QorCtlSettingsTest, MakeSettingsCommonMovesWhereSetWrites)
{
    // Once MakeSettingsCommon is 1, set writes only to the machine folder. The user folder is
    // never created, not even by setting MakeSettingsCommon itself.
    ASSERT_EQ(Ctl({ "set", "MakeSettingsCommon", "1" }).exitCode, 0);
    ASSERT_EQ(Ctl({ "set", "ChangeTime", "44" }).exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "machine"));
    EXPECT_FALSE(std::filesystem::exists(dir / "user"));
    EXPECT_EQ(Ctl({ "get", "ChangeTime" }).out, "44\n");
}

TEST_F(QorCtlSettingsTest, RefusedCommandsExitTwoWithOneLineAndChangeNothing)
{
    ASSERT_EQ(Ctl({ "set", "ChangeTime", "20" }).exitCode, 0);
    std::string before = ListOutput();

    // Covers an unknown name, text that is not a number, trailing characters, 2^32 (which does not
    // fit in 32 bits), an empty value, a missing value, get of an unknown name, an unknown command
    // and no arguments at all.
    const std::vector<std::vector<std::string>> cases = {
        { "set", "NoSuchValue", "1" },
        { "set", "ChangeTime", "fast" },
        { "set", "ChangeTime", "12x" },
        { "set", "ChangeTime", "4294967296" },
        { "set", "ChangeTime", "" },
        { "set", "ChangeTime" },
        { "get", "NoSuchValue" },
        { "frobnicate" },
        {},
    };
    for (const auto& arguments : cases) {
        ProcessResult result = Ctl(arguments);
        EXPECT_EQ(result.exitCode, 2) << ::testing::PrintToString(arguments);
        EXPECT_NE(result.err.find("qorctl"), std::string::npos);
        EXPECT_TRUE(result.out.empty());
    }
    EXPECT_EQ(ListOutput(), before);
}

TEST_F(QorCtlSettingsTest, ValuesTheSheetRefusesAreRefusedWithItsMessage)
{
    std::string before = ListOutput();
    struct Case {
        std::string name, value, message;
    };
    // A negative ChangeTime gets the "positive integer" message, while 0 and 100001 get the range
    // message.
    const Case cases[] = {
        { "ChangeTime", "0", "Enter an integer between 1 and 100000." },
        { "ChangeTime", "100001", "Enter an integer between 1 and 100000." },
        { "ChangeTime", "-5", "Enter a positive integer." },
        { "EditMinutes", "60", "Enter an integer between 0 and 59." },
        { "TickerSpeed", "11", "Enter an integer between 1 and 10." },
        { "FloatSpeed", "101", "Enter an integer between 0 and 100." },
        { "EditRemoteUpdateHours", "-1", "Enter an integer between 0 and 23." },
        { "ErrorPageLocation", std::string(513, 'x'), "Enter no more than 512 characters." },
        { "DownloadManagerPort", "0", "Enter an integer between 1 and 65535." },
        { "DownloadManagerPort", "65536", "Enter an integer between 1 and 65535." },
    };
    for (const Case& c : cases) {
        ProcessResult result = Ctl({ "set", c.name, c.value });
        EXPECT_EQ(result.exitCode, 2) << c.name << ' ' << c.value;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
    EXPECT_EQ(ListOutput(), before);

    // The boundary values themselves are accepted.
    for (auto [name, value] : { std::pair { "ChangeTime", "100000" }, { "EditMinutes", "0" }, { "TickerSpeed", "10" } }) {
        EXPECT_EQ(Ctl({ "set", name, value }).exitCode, 0) << name;
        EXPECT_EQ(Ctl({ "get", name }).out, std::string(value) + "\n");
    }
}

TEST_F(QorCtlSettingsTest, WriteRefusedByTheMachineKeyExitsTwo)
{
    // The machine folder is created by the test's own user before the unprivileged run tries to
    // write it.
    std::filesystem::create_directories(dir / "machine");
    std::string machine = (dir / "machine").string(), user = (dir / "user").string();
    int code = testing::RunAsNobody([&] {
        ProcessOptions options;
        options.setEnv = { { "QORVANE_USER_REGISTRY", user }, { "QORVANE_MACHINE_REGISTRY", machine } };
        ProcessResult result = RunProcess({ QORCTL_PATH, "set", "MakeSettingsCommon", "1" }, options);
        return result.exitCode == 2 && result.err.find("refused") != std::string::npos ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
    // The refused write left MakeSettingsCommon at 0.
    EXPECT_EQ(Ctl({ "get", "MakeSettingsCommon" }).out, "0\n");
}

} // namespace
} // namespace qor
