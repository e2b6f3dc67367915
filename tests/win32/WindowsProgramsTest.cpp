#include "platform/Security.h"
#include "tests/win32/ChildProcess.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <windows.h>

namespace qor {
namespace {

using testing::ChildResult;
using testing::RunChild;

const std::string kSettingsKey = "Software\\Brenlow Software\\Qorvane\\Qorvane Screen Saver";

std::string Program(const std::string& relative)
{
    return testing::BuildPath(QOR_BUILD_DIR "/tools/" + relative);
}

ChildResult Ctl(std::vector<std::string> arguments, const std::string& input = {})
{
    arguments.insert(arguments.begin(), Program("ctl/qorctl.exe"));
    return RunChild(arguments, input);
}

ChildResult Reg(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "C:\\windows\\system32\\reg.exe");
    return RunChild(arguments);
}

// The settings programs share the Wine prefix's registry: each test starts from no user settings.
class WindowsProgramsTest : public ::testing::Test {
protected:
    void SetUp() override { Reg({ "delete", "HKCU\\" + kSettingsKey, "/f" }); }
    void TearDown() override { Reg({ "delete", "HKCU\\" + kSettingsKey, "/f" }); }
};

TEST_F(WindowsProgramsTest, QorctlAndRegReadEachOthersSettings)
{
    const std::string longMessage = std::string(520, 'm') + " end";
    ASSERT_EQ(Ctl({ "set", "ChangeTime", "37" }).exitCode, 0);
    ASSERT_EQ(Ctl({ "set", "PersonalMessage", longMessage }).exitCode, 0);

    ChildResult query = Reg({ "query", "HKCU\\" + kSettingsKey });
    ASSERT_EQ(query.exitCode, 0) << query.out;
    EXPECT_NE(query.out.find("ChangeTime    REG_DWORD    0x25"), std::string::npos) << query.out;
    EXPECT_NE(query.out.find("PersonalMessage    REG_SZ    " + longMessage), std::string::npos) << query.out;

    ASSERT_EQ(Reg({ "add", "HKCU\\" + kSettingsKey, "/v", "RemoteMessage", "/t", "REG_SZ", "/d",
                  std::string(600, 'r'), "/f" })
                  .exitCode,
        0);
    ASSERT_EQ(Reg({ "add", "HKCU\\" + kSettingsKey, "/v", "ChangeTime", "/t", "REG_DWORD", "/d", "61", "/f" }).exitCode,
        0);
    EXPECT_EQ(Ctl({ "get", "RemoteMessage" }).out, std::string(600, 'r') + "\n");
    EXPECT_EQ(Ctl({ "get", "ChangeTime" }).out, "61\n");
    EXPECT_EQ(Ctl({ "get", "PersonalMessage" }).out, longMessage + "\n");
}

TEST_F(WindowsProgramsTest, AMissingSettingReadsAsItsDefaultAndErrorsKeepTheirExitCodes)
{
    EXPECT_EQ(Ctl({ "get", "LastUpdateResult" }).out, "No data\n");
    EXPECT_EQ(Ctl({ "set", "ChangeTime", "soon" }).exitCode, 2);
    EXPECT_EQ(Ctl({ "get", "NoSuchSetting" }).exitCode, 2);
    EXPECT_EQ(Ctl({}).exitCode, 2);
    EXPECT_EQ(Ctl({ "--help" }).exitCode, 0);
}

TEST_F(WindowsProgramsTest, QorctlStoresThePasswordReadFromItsInput)
{
    ChildResult encoded = Ctl({ "password", "encode" }, "secret\n");
    ASSERT_EQ(encoded.exitCode, 0) << encoded.out;
    ASSERT_EQ(Ctl({ "password", "set" }, "secret\n").exitCode, 0);
    EXPECT_EQ(Ctl({ "get", "SetPassword" }).out, encoded.out);
}

TEST_F(WindowsProgramsTest, QORElevOpensTheCommonSettingsToEveryoneOnce)
{
    std::unique_ptr<platform::Security> security = platform::CreateSystemSecurity();
    auto everyoneEntries = [&] {
        platform::AccessList list;
        EXPECT_EQ(security->GetKeySecurity(platform::RegRoot::LocalMachine, kSettingsKey, list),
            platform::RegError::Success);
        int count = 0;
        for (const platform::AccessEntry& entry : list.entries) {
            if (entry.sid == "S-1-1-0" && !(entry.flags & platform::AccessEntry::kInherited)) {
                ++count;
                EXPECT_EQ(entry.type, platform::AccessEntry::kAllowed);
            }
        }
        return count;
    };
    ASSERT_EQ(RunChild({ Program("elev/QORElev.exe") }).exitCode, 0);
    EXPECT_EQ(everyoneEntries(), 1);
    ASSERT_EQ(RunChild({ Program("elev/QORElev.exe"), "ignored", "arguments" }).exitCode, 0);
    EXPECT_EQ(everyoneEntries(), 1) << "a second run adds no second entry";
}

TEST_F(WindowsProgramsTest, SetqorMakesTheInstalledFileTheScreenSaver)
{
    Reg({ "delete", "HKCU\\Control Panel\\Desktop", "/v", "SCRNSAVE.EXE", "/f" });
    ASSERT_EQ(RunChild({ Program("setsaver/setqor.exe") }).exitCode, 0);
    ChildResult query = Reg({ "query", "HKCU\\Control Panel\\Desktop" });
    EXPECT_NE(query.out.find("SCRNSAVE.EXE    REG_SZ    C:\\windows\\system32\\Qorvane.scr"), std::string::npos)
        << query.out;
    EXPECT_NE(query.out.find("ScreenSaveActive    REG_SZ    1"), std::string::npos) << query.out;
    wchar_t boot[MAX_PATH] = {};
    GetPrivateProfileStringW(L"boot", L"SCRNSAVE.EXE", L"", boot, MAX_PATH, L"system.ini");
    EXPECT_STREQ(boot, L"C:\\windows\\system32\\Qorvane.scr");
}

// The optional header's magic tells PE32 (0x10b) from PE32+; the machine is i386 (0x14c).
TEST(WindowsProgramsFormat, EveryProgramIsA32BitWindowsProgram)
{
    for (const char* relative : { "ctl/qorctl.exe", "elev/QORElev.exe", "launch/QORLaunch.exe", "setsaver/setqor.exe" }) {
        std::ifstream file(Program(relative), std::ios::binary);
        ASSERT_TRUE(file) << relative;
        std::array<char, 4096> head {};
        file.read(head.data(), head.size());
        ASSERT_EQ(std::memcmp(head.data(), "MZ", 2), 0) << relative;
        uint32_t pe = 0;
        std::memcpy(&pe, head.data() + 0x3c, 4);
        ASSERT_LT(pe + 26, head.size()) << relative;
        EXPECT_EQ(std::memcmp(head.data() + pe, "PE\0\0", 4), 0) << relative;
        uint16_t machine = 0;
        uint16_t magic = 0;
        std::memcpy(&machine, head.data() + pe + 4, 2);
        std::memcpy(&magic, head.data() + pe + 24, 2);
        EXPECT_EQ(machine, 0x14c) << relative;
        EXPECT_EQ(magic, 0x10b) << relative;
    }
}

} // namespace
} // namespace qor
