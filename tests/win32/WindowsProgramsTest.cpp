/*
 * Runs the built tools (qorctl, QORElev, setqor, QORLaunch) as child processes and checks their
 * effects through reg.exe, the raw registry API, system.ini and a record file written by a probe
 * program. The fixture deletes the user settings key before and after each test, so no test sees
 * another's settings. A second group loads each built executable, including the screen saver, as
 * data and checks its manifest level, icon, version strings and PE header. Program resolves each
 * tool's path under the build directory's tools folder.
 */
#include "platform/Security.h"
#include "tests/win32/ChildProcess.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <windows.h>
#include <shellapi.h>

namespace qor {
namespace {

using testing::ChildResult;
using testing::RunChild;

// A std::string copy, so the key can be joined with "HKCU\\" and widened for the raw API.
const std::string kSettingsKey(platform::kSettingsKey);

// The screen saver, from the tools' folder.
constexpr const char* kScreenSaver = "../platform/win32/app/Qorvane.scr";

std::string Program(const std::string& relative)
{
    // QOR_BUILD_DIR and "/tools/" join as literals before the relative path is appended and passed
    // to BuildPath.
    return testing::BuildPath(QOR_BUILD_DIR "/tools/" + relative);
}

ChildResult Ctl(std::vector<std::string> arguments, const std::string& input = {})
{
    // qorctl's path is put in front; input is passed on to RunChild with the arguments.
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
    // The exit code is ignored, since the key may not exist yet.
    void SetUp() override { Reg({ "delete", "HKCU\\" + kSettingsKey, "/f" }); }
    void TearDown() override { Reg({ "delete", "HKCU\\" + kSettingsKey, "/f" }); }
};

TEST_F(WindowsProgramsTest, QorctlAndRegReadEachOthersSettings)
{
    // 524 characters, longer than the 511 and 512 limits around which a fixed buffer would cut
    // text short.
    const std::string longMessage = std::string(520, 'm') + " end";
    ASSERT_EQ(Ctl({ "set", "ChangeTime", "37" }).exitCode, 0);
    ASSERT_EQ(Ctl({ "set", "PersonalMessage", longMessage }).exitCode, 0);

    ChildResult query = Reg({ "query", "HKCU\\" + kSettingsKey });
    ASSERT_EQ(query.exitCode, 0) << query.out;
    // 37 is printed by reg as 0x25.
    EXPECT_NE(query.out.find("ChangeTime    REG_DWORD    0x25"), std::string::npos) << query.out;
    EXPECT_NE(query.out.find("PersonalMessage    REG_SZ    " + longMessage), std::string::npos) << query.out;

    ASSERT_EQ(Reg({ "add", "HKCU\\" + kSettingsKey, "/v", "RemoteMessage", "/t", "REG_SZ", "/d",
                  std::string(600, 'r'), "/f" })
                  .exitCode,
        0);
    ASSERT_EQ(Reg({ "add", "HKCU\\" + kSettingsKey, "/v", "ChangeTime", "/t", "REG_DWORD", "/d", "61", "/f" }).exitCode,
        0);
    // qorctl's get prints the stored value followed by one newline.
    EXPECT_EQ(Ctl({ "get", "RemoteMessage" }).out, std::string(600, 'r') + "\n");
    EXPECT_EQ(Ctl({ "get", "ChangeTime" }).out, "61\n");
    EXPECT_EQ(Ctl({ "get", "PersonalMessage" }).out, longMessage + "\n");
}

TEST_F(WindowsProgramsTest, TextOutsideTheCodePageKeepsEveryCharacter)
{
    // The check mark and Greek letters lie outside any single Western code page, so a narrowing
    // conversion would lose them.
    const std::string text = "Café ✓ Ελληνικά";
    ASSERT_EQ(Ctl({ "set", "PersonalMessage", text }).exitCode, 0);
    EXPECT_EQ(Ctl({ "get", "PersonalMessage" }).out, text + "\n");
    wchar_t stored[64] = {};
    // The size is in bytes: 64 wchar_t are 128 bytes, enough for the 15 characters and a
    // terminator.
    DWORD size = sizeof stored;
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, std::wstring(kSettingsKey.begin(), kSettingsKey.end()).c_str(),
                  L"PersonalMessage", RRF_RT_REG_SZ, nullptr, stored, &size),
        ERROR_SUCCESS);
    EXPECT_STREQ(stored, L"Café ✓ Ελληνικά") << "stored as the system's own tools read text";
}

TEST_F(WindowsProgramsTest, AMissingSettingReadsAsItsDefaultAndErrorsKeepTheirExitCodes)
{
    // A missing LastUpdateResult prints its default text and not an error.
    EXPECT_EQ(Ctl({ "get", "LastUpdateResult" }).out, "No data\n");
    // A non-numeric value, an unknown setting and no arguments each exit with 2, while --help
    // exits with 0.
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
    // The stored password reads back exactly as encode prints it, so set stores the encoded form.
    EXPECT_EQ(Ctl({ "get", "SetPassword" }).out, encoded.out);
}

TEST_F(WindowsProgramsTest, QORElevOpensTheCommonSettingsToEveryoneOnce)
{
    std::unique_ptr<platform::Security> security = platform::CreateSystemSecurity();
    // Counts explicit Everyone entries on the machine's key, skipping inherited ones, and checks
    // that each one allows rather than denies.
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
    // The installer creates the machine's key; QORElev changes only its access list.
    ASSERT_EQ(Reg({ "add", "HKLM\\" + kSettingsKey, "/f" }).exitCode, 0);
    // The first run adds one Everyone entry; the second, given arguments QORElev ignores, must not
    // add another.
    ASSERT_EQ(RunChild({ Program("elev/QORElev.exe") }).exitCode, 0);
    EXPECT_EQ(everyoneEntries(), 1);
    ASSERT_EQ(RunChild({ Program("elev/QORElev.exe"), "ignored", "arguments" }).exitCode, 0);
    EXPECT_EQ(everyoneEntries(), 1) << "a second run adds no second entry";
}

TEST_F(WindowsProgramsTest, SetqorMakesTheInstalledFileTheScreenSaver)
{
    // Removes any earlier value so the query below can only find setqor's write; the result is
    // ignored because the value may be absent.
    Reg({ "delete", "HKCU\\Control Panel\\Desktop", "/v", "SCRNSAVE.EXE", "/f" });
    ASSERT_EQ(RunChild({ Program("setsaver/setqor.exe") }).exitCode, 0);
    ChildResult query = Reg({ "query", "HKCU\\Control Panel\\Desktop" });
    EXPECT_NE(query.out.find("SCRNSAVE.EXE    REG_SZ    C:\\windows\\system32\\Qorvane.scr"), std::string::npos)
        << query.out;
    EXPECT_NE(query.out.find("ScreenSaveActive    REG_SZ    1"), std::string::npos) << query.out;
    wchar_t boot[MAX_PATH] = {};
    // A bare file name makes the profile call look in the Windows directory; an absent entry
    // leaves boot empty, which fails the comparison.
    GetPrivateProfileStringW(L"boot", L"SCRNSAVE.EXE", L"", boot, MAX_PATH, L"system.ini");
    EXPECT_STREQ(boot, L"C:\\windows\\system32\\Qorvane.scr");
}

TEST_F(WindowsProgramsTest, QORLaunchStartsTheScreenSaverInTheSystemDirectoryWithNoArguments)
{
    wchar_t folder[MAX_PATH];
    // The returned length excludes the terminator and is zero on failure.
    UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    ASSERT_GT(length, 0u);
    std::wstring saver = std::wstring(folder, length) + L"\\Qorvane.scr";
    std::string probe = testing::BuildPath(QOR_PROBE_PATH);
    // A probe copied under the screen saver's name records the command line it was started with;
    // FALSE overwrites an earlier copy.
    ASSERT_TRUE(CopyFileW(std::wstring(probe.begin(), probe.end()).c_str(), saver.c_str(), FALSE));
    wchar_t temporary[MAX_PATH];
    GetTempPathW(MAX_PATH, temporary);
    std::wstring record = std::wstring(temporary) + L"qorvane-launch-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    // The probe finds where to write its record through this environment variable.
    SetEnvironmentVariableW(L"QORVANE_PROBE_RECORD", record.c_str());

    EXPECT_EQ(RunChild({ Program("launch/QORLaunch.exe"), "ignored" }).exitCode, 0);
    // The launcher does not wait for the screen saver: wait for its record.
    std::wstring line;
    // Polls up to 600 times with 50 ms pauses, about 30 seconds, until the record has content.
    for (int i = 0; i < 600 && line.empty(); ++i) {
        std::ifstream file(std::filesystem::path(record), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // The record is read as raw bytes and taken as UTF-16; dividing by sizeof(wchar_t) drops
        // an odd trailing byte.
        line.assign(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
        if (line.empty())
            Sleep(50);
    }
    int count = 0;
    // Splits the recorded command line by the usual Windows rules, so a count of 1 means only the
    // program path was passed.
    LPWSTR* arguments = CommandLineToArgvW(line.c_str(), &count);
    ASSERT_TRUE(arguments);
    EXPECT_EQ(count, 1) << "the screen saver's own path and nothing else";
    EXPECT_EQ(std::wstring(arguments[0]), saver);
    // CommandLineToArgvW allocates the array in one block, freed with LocalFree.
    LocalFree(arguments);
    DeleteFileW(record.c_str());
    DeleteFileW(saver.c_str());
}

// The manifest asks for the execution level each program needs; the version information names
// the product.
TEST(WindowsProgramsFormat, ManifestsAskForTheRightLevelAndVersionsNameTheProduct)
{
    const std::pair<const char*, const char*> cases[] = {
        { "ctl/qorctl.exe", "asInvoker" },
        { "elev/QORElev.exe", "requireAdministrator" },
        { "launch/QORLaunch.exe", "asInvoker" },
        { "setsaver/setqor.exe", "asInvoker" },
        { kScreenSaver, "asInvoker" },
    };
    for (const auto& [relative, level] : cases) {
        std::wstring path;
        // Each char is widened on its own, which keeps only ASCII paths intact.
        for (char c : Program(relative))
            path.push_back(wchar_t(c));
        // Loading as a data file maps the resources without running any of the program's code.
        HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_TRUE(module) << relative;
        // Resource type 24 is RT_MANIFEST and id 1 the application manifest; type 14 below is
        // RT_GROUP_ICON.
        HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
        ASSERT_TRUE(found) << relative;
        // The manifest is not null-terminated, so its length comes from SizeofResource.
        std::string manifest(static_cast<const char*>(LockResource(LoadResource(module, found))),
            SizeofResource(module, found));
        EXPECT_NE(manifest.find(std::string("level=\"") + level + "\""), std::string::npos) << relative;
        EXPECT_TRUE(FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14))) << relative << ": no icon";
        FreeLibrary(module);

        DWORD ignored = 0;
        // The size is zero when the file has no version resource, which the empty check catches.
        std::vector<char> version(GetFileVersionInfoSizeW(path.c_str(), &ignored));
        ASSERT_FALSE(version.empty()) << relative;
        ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, DWORD(version.size()), version.data())) << relative;
        wchar_t* product = nullptr;
        UINT size = 0;
        // 040904B0 is the US English, Unicode string table.
        ASSERT_TRUE(VerQueryValueW(version.data(), L"\\StringFileInfo\\040904B0\\ProductName",
            reinterpret_cast<void**>(&product), &size)) << relative;
        EXPECT_STREQ(product, L"Qorvane") << relative;
    }
}

// Windows' list of screen savers shows the file's string 1.
TEST(WindowsProgramsFormat, TheScreenSaverNamesItselfForTheSystemsList)
{
    std::wstring path;
    for (char c : Program(kScreenSaver))
        path.push_back(wchar_t(c));
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(module);
    wchar_t name[64] {};
    // LoadStringW returns the length without the terminator, 7 for "Qorvane".
    EXPECT_EQ(LoadStringW(module, 1, name, 64), 7);
    EXPECT_STREQ(name, L"Qorvane");
    FreeLibrary(module);

    DWORD ignored = 0;
    std::vector<char> version(GetFileVersionInfoSizeW(path.c_str(), &ignored));
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, DWORD(version.size()), version.data()));
    wchar_t* file = nullptr;
    UINT size = 0;
    ASSERT_TRUE(VerQueryValueW(version.data(), L"\\StringFileInfo\\040904B0\\OriginalFilename",
        reinterpret_cast<void**>(&file), &size));
    EXPECT_STREQ(file, L"Qorvane.scr");
}

// The optional header's magic tells PE32 (0x10b) from PE32+; the machine is i386 (0x14c).
TEST(WindowsProgramsFormat, EveryProgramIsA32BitWindowsProgram)
{
    for (const char* relative :
        { "ctl/qorctl.exe", "elev/QORElev.exe", "launch/QORLaunch.exe", "setsaver/setqor.exe", kScreenSaver }) {
        std::ifstream file(Program(relative), std::ios::binary);
        ASSERT_TRUE(file) << relative;
        std::array<char, 4096> head {};
        file.read(head.data(), head.size());
        ASSERT_EQ(std::memcmp(head.data(), "MZ", 2), 0) << relative;
        uint32_t pe = 0;
        // The DOS header stores the PE header's offset at 0x3c.
        std::memcpy(&pe, head.data() + 0x3c, 4);
        // The magic is read at pe + 24 and pe + 25, so pe + 26 must stay inside the 4096 bytes
        // read.
        ASSERT_LT(pe + 26, head.size()) << relative;
        EXPECT_EQ(std::memcmp(head.data() + pe, "PE\0\0", 4), 0) << relative;
        uint16_t machine = 0;
        uint16_t magic = 0;
        // The machine field follows the 4-byte signature; the magic starts the optional header, 4
        // + 20 bytes past the signature.
        std::memcpy(&machine, head.data() + pe + 4, 2);
        std::memcpy(&magic, head.data() + pe + 24, 2);
        EXPECT_EQ(machine, 0x14c) << relative;
        EXPECT_EQ(magic, 0x10b) << relative;
    }
}

} // namespace
} // namespace qor
