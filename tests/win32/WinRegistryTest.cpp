/*
 * Tests the Win32 registry wrapper against a key of its own under HKEY_CURRENT_USER. SetUp creates
 * the key through the wrapper and keeps the returned handle, each test writes and reads values
 * through that handle, and TearDown drops the handle before deleting the whole tree. One test runs
 * the system's reg.exe as a child process on the same key, so values written by either side are
 * read by the other.
 */
#include "platform/win32/WinRegistry.h"
#include "tests/win32/ChildProcess.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace qor {
namespace {

using platform::MakeDwordValue;
using platform::MakeStringValue;
using platform::RegError;
using platform::RegRoot;
using platform::RegValue;

// A key of its own under the current user, removed afterwards.
class WinRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Joining the process id and the test's name, as in "Registry
        // 1234-ValuesOfEveryKindReadBackAsWritten", gives each test in each process a key of its
        // own.
        path = "Software\\Qorvane Tests\\Registry " + std::to_string(GetCurrentProcessId()) + "-"
            + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        platform::OpenKeyResult created = registry.CreateKey(RegRoot::CurrentUser, path);
        ASSERT_EQ(created.error, RegError::Success);
        key = std::move(created.key);
    }
    void TearDown() override
    {
        // The handle is released first, so the tree is deleted while this process holds no key in
        // it open.
        key.reset();
        // The widening copies each char into one wchar_t, which keeps the path intact only because
        // it is plain ASCII.
        RegDeleteTreeW(HKEY_CURRENT_USER, std::wstring(path.begin(), path.end()).c_str());
    }

    // Copies the value's bytes one for one into a string; the reg test compares this with the bare
    // text, so it expects string data to carry no trailing terminator.
    std::string Text(const RegValue& value) { return std::string(value.data.begin(), value.data.end()); }

    // `reg` of the system, on the same key.
    testing::ChildResult Reg(std::vector<std::string> arguments)
    {
        // RunChild takes the program first, so the full path of reg.exe is put in front of the
        // arguments.
        arguments.insert(arguments.begin(), "C:\\windows\\system32\\reg.exe");
        return testing::RunChild(arguments);
    }

    platform::win32::WinRegistry registry;
    std::string path;
    std::unique_ptr<platform::RegistryKey> key;
};

TEST_F(WinRegistryTest, ValuesOfEveryKindReadBackAsWritten)
{
    // Over 600 bytes, ending in non-ASCII characters, so the round trip covers long and multibyte
    // text.
    const std::string longText = std::string(600, 'x') + " – ünïcode end";
    struct Case {
        std::string name;
        RegValue value;
    };
    const Case cases[] = {
        { "Empty", MakeStringValue("") },
        { "Short", MakeStringValue("http://intranet/list.qor") },
        { "Long", MakeStringValue(longText) },
        { "Number", MakeDwordValue(0xFFFFFFE8) },
        { "Bytes", platform::MakeBinaryValue({ 0, 1, 2, 255 }) },
    };
    for (const Case& c : cases) {
        ASSERT_EQ(key->SetValue(c.name, c.value), RegError::Success) << c.name;
        RegValue read;
        // SIZE_MAX as the limit lets any stored size be read.
        ASSERT_EQ(key->QueryValue(c.name, SIZE_MAX, read), RegError::Success) << c.name;
        EXPECT_EQ(read.type, c.value.type) << c.name;
        EXPECT_EQ(read.data, c.value.data) << c.name;
    }
    std::vector<std::string> names = key->ValueNames();
    // The key starts empty and each case has a distinct name, so exactly five names are expected.
    EXPECT_EQ(names.size(), std::size(cases));
}

TEST_F(WinRegistryTest, ASmallBufferGetsTheSizeNeededAndAMissingValueIsNotFound)
{
    ASSERT_EQ(key->SetValue("Long", MakeStringValue(std::string(700, 'y'))), RegError::Success);
    RegValue read;
    // A limit of 511 below the 700-byte value gives MoreData, and the data's size then reports the
    // 700 bytes needed.
    EXPECT_EQ(key->QueryValue("Long", 511, read), RegError::MoreData);
    EXPECT_EQ(read.data.size(), 700u);
    EXPECT_EQ(key->QueryValue("Absent", SIZE_MAX, read), RegError::FileNotFound);
    EXPECT_EQ(key->DeleteValue("Long"), RegError::Success);
    EXPECT_EQ(key->QueryValue("Long", SIZE_MAX, read), RegError::FileNotFound);
    // Opening a missing subkey reports FileNotFound and does not create it.
    EXPECT_EQ(registry.OpenKey(RegRoot::CurrentUser, path + "\\missing").error, RegError::FileNotFound);
}

TEST_F(WinRegistryTest, TheSystemsRegToolReadsWhatIsWrittenAndTheOtherWayRound)
{
    const std::string full = "HKCU\\" + path;
    ASSERT_EQ(key->SetValue("Caption", MakeStringValue("Welcome to the lobby")), RegError::Success);
    ASSERT_EQ(key->SetValue("ChangeTime", MakeDwordValue(45)), RegError::Success);
    testing::ChildResult query = Reg({ "query", full });
    EXPECT_EQ(query.exitCode, 0) << query.out;
    // reg query prints name, type and data separated by four spaces; 45 prints as 0x2d.
    EXPECT_NE(query.out.find("Caption    REG_SZ    Welcome to the lobby"), std::string::npos) << query.out;
    EXPECT_NE(query.out.find("ChangeTime    REG_DWORD    0x2d"), std::string::npos) << query.out;

    // /f makes reg overwrite without asking for confirmation.
    ASSERT_EQ(Reg({ "add", full, "/v", "FromReg", "/t", "REG_SZ", "/d", "typed by hand", "/f" }).exitCode, 0);
    ASSERT_EQ(Reg({ "add", full, "/v", "CountFromReg", "/t", "REG_DWORD", "/d", "7", "/f" }).exitCode, 0);
    RegValue read;
    ASSERT_EQ(key->QueryValue("FromReg", SIZE_MAX, read), RegError::Success);
    EXPECT_EQ(Text(read), "typed by hand");
    ASSERT_EQ(key->QueryValue("CountFromReg", SIZE_MAX, read), RegError::Success);
    // The DWORD that reg stores from "7" must match, byte for byte, the data MakeDwordValue(7)
    // builds.
    EXPECT_EQ(read.data, MakeDwordValue(7).data);
}

} // namespace
} // namespace qor
