/*
 * Runs the built installer and its uninstaller as child processes, then checks what they leave in
 * the registry and on disk. It checks the uninstall entry's values, installed files byte for byte
 * against the build outputs, the copy in the system folder, the desktop's screen saver choice and
 * the settings keys. The InstallerTest fixture's TearDown uninstalls anything left and deletes the
 * test's folders and keys, so each test starts without an installation. Uninstall runs the command
 * from QuietUninstallString and waits for the entry to disappear. ProgramWaitingForInput keeps a
 * program running across an upgrade.
 */
#include "platform/win32/CommandLine.h"
#include "platform/win32/WideText.h"
#include "tests/win32/ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <system_error>
#include <thread>
#include <windows.h>

// QorvaneSetup.exe and its uninstaller, run as an administrator runs them on a fresh machine: a
// Wine prefix of their own, made for these tests and removed after them.
namespace qor {
namespace {

namespace fs = std::filesystem;
using platform::win32::Utf8FromWide;
using platform::win32::WideFromUtf8;
using testing::RunChild;

// Read under HKEY_LOCAL_MACHINE throughout.
const std::wstring kUninstallKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Qorvane";
const std::wstring kSettingsKey = L"Software\\Brenlow Software\\Qorvane\\Qorvane Screen Saver";
// Read under HKEY_CURRENT_USER for SCRNSAVE.EXE and ScreenSaveActive.
const std::wstring kDesktopKey = L"Control Panel\\Desktop";
// Where the screen saver asks the browser control for its most modern document mode.
const std::wstring kBrowserEmulationKey
    = L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";

// The installed path is relative to the installation folder and uses backslashes; the built path
// uses forward slashes and is turned into a local path by BuiltFile.
struct ShippedFile {
    const char* installed; // in the installation folder
    std::string built;     // where the build has it
};

std::vector<ShippedFile> Shipped()
{
    std::vector<ShippedFile> files {
        { "qorctl.exe", QOR_BUILD_DIR "/tools/ctl/qorctl.exe" },
        { "QORElev.exe", QOR_BUILD_DIR "/tools/elev/QORElev.exe" },
        { "QORLaunch.exe", QOR_BUILD_DIR "/tools/launch/QORLaunch.exe" },
        { "setqor.exe", QOR_BUILD_DIR "/tools/setsaver/setqor.exe" },
        { "splash.html", QOR_SOURCE_DIR "/saver/resources/splash.html" },
        { "help\\configuration.html", QOR_SOURCE_DIR "/saver/resources/help/configuration.html" },
        { "help\\index.html", QOR_SOURCE_DIR "/saver/resources/help/index.html" },
        { "demo\\welcome.html", QOR_SOURCE_DIR "/saver/resources/demo/welcome.html" },
    };
    // The screen saver is shipped into the installation folder as Qorvane.scr, and a copy also
    // goes to the system folder.
    files.push_back({ "Qorvane.scr", QOR_SCREEN_SAVER_FILE });
    return files;
}

std::string Contents(const fs::path& file)
{
    // Binary mode keeps the comparison byte for byte; a file that cannot be opened reads as an
    // empty string.
    std::ifstream in(file, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

fs::path BuiltFile(const std::string& unixPath)
{
    return fs::path(WideFromUtf8(testing::BuildPath(unixPath)));
}

std::optional<std::wstring> ReadText(HKEY root, const std::wstring& key, const wchar_t* name)
{
    // The buffer holds 1024 wide characters and size is in bytes; a longer value, a missing value
    // or one that is not REG_SZ all give nullopt.
    wchar_t value[1024] = {};
    DWORD size = sizeof value;
    if (RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(value);
}

std::optional<DWORD> ReadNumber(HKEY root, const std::wstring& key, const wchar_t* name)
{
    DWORD value = 0;
    DWORD size = sizeof value;
    // RRF_RT_REG_DWORD makes a value of any other type read as nullopt.
    if (RegGetValueW(root, key.c_str(), name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

bool KeyExists(HKEY root, const std::wstring& key)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    RegCloseKey(opened);
    return true;
}

bool SetNumber(HKEY root, const std::wstring& key, const wchar_t* name, DWORD value)
{
    // RegSetKeyValueW creates the key if it is missing.
    return RegSetKeyValueW(root, key.c_str(), name, REG_DWORD, &value, sizeof value) == ERROR_SUCCESS;
}

bool SetText(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value)
{
    // The size is in bytes and counts the terminating null.
    return RegSetKeyValueW(root, key.c_str(), name, REG_SZ, value.c_str(), DWORD((value.size() + 1) * sizeof(wchar_t)))
        == ERROR_SUCCESS;
}

std::wstring SystemScreenSaver()
{
    wchar_t folder[MAX_PATH];
    // The returned length excludes the null, so the string takes exactly the folder's characters.
    UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    return std::wstring(folder, length) + L"\\Qorvane.scr";
}

std::wstring DefaultInstallLocation()
{
    wchar_t folder[MAX_PATH];
    DWORD length = GetEnvironmentVariableW(L"ProgramFiles", folder, MAX_PATH);
    // For example, with ProgramFiles set to C:\Program Files this gives C:\Program Files\Qorvane.
    return std::wstring(folder, length) + L"\\Qorvane";
}

bool WaitUntil(const std::function<bool()>& condition)
{
    // It polls every 100 ms for up to 120 s and returns false only once the deadline has passed
    // with the condition still false.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

// A program that runs until its standard input closes, which its destructor does.
class ProgramWaitingForInput {
public:
    explicit ProgramWaitingForInput(const std::vector<std::string>& argv)
    {
        SECURITY_ATTRIBUTES inherit { sizeof inherit, nullptr, TRUE };
        HANDLE read = nullptr;
        if (!CreatePipe(&read, &m_input, &inherit, 0))
            return;
        // Only the read end may pass to the child; if it also inherited the write end, closing
        // m_input would never give it end of input.
        SetHandleInformation(m_input, HANDLE_FLAG_INHERIT, 0);
        std::vector<std::wstring> wide;
        for (const std::string& argument : argv)
            wide.push_back(WideFromUtf8(argument));
        // wide[0] is also given as the application name, so CreateProcessW runs that exact file
        // without a search.
        std::wstring commandLine = platform::win32::QuoteCommandLine(wide);
        STARTUPINFOW startup {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = read;
        PROCESS_INFORMATION process {};
        if (CreateProcessW(wide[0].c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                &process)) {
            m_process = process.hProcess;
            CloseHandle(process.hThread);
        }
        // The child has its own copy of the read end, so the parent's copy is closed.
        CloseHandle(read);
    }
    ~ProgramWaitingForInput()
    {
        // Closing the write end is what lets the child finish; it then gets up to 30 s to exit.
        if (m_input)
            CloseHandle(m_input);
        if (m_process) {
            WaitForSingleObject(m_process, 30000);
            CloseHandle(m_process);
        }
    }
    ProgramWaitingForInput(const ProgramWaitingForInput&) = delete;
    ProgramWaitingForInput& operator=(const ProgramWaitingForInput&) = delete;

    // A zero-length wait that times out means the process has not exited.
    bool Running() const { return m_process && WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT; }

private:
    HANDLE m_input = nullptr;
    HANDLE m_process = nullptr;
};

class InstallerTest : public ::testing::Test {
protected:
    // Tests that expect no SCRNSAVE.EXE value need it gone before they start.
    void SetUp() override { RegDeleteKeyValueW(HKEY_CURRENT_USER, kDesktopKey.c_str(), L"SCRNSAVE.EXE"); }

    // Each test leaves the machine as it found it, whatever it checked.
    void TearDown() override
    {
        // Only an installation whose entry is still present is removed, together with its
        // settings.
        if (KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey))
            Uninstall({ "/S", "/REMOVESETTINGS" });
        // A test's own files, which the uninstaller rightly leaves.
        for (const std::wstring& location : m_uninstalled) {
            std::error_code error;
            fs::remove_all(location, error);
        }
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Brenlow Software");
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Brenlow Software");
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kBrowserEmulationKey.c_str(), L"Qorvane.scr");
    }

    static int Install(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), testing::BuildPath(QOR_INSTALLER_PATH));
        return RunChild(arguments).exitCode;
    }

    // Runs the uninstaller that the entry names, as Add/Remove Programs does. It carries on from a
    // copy of itself in the temporary folder, so its end is seen by its entry going away.
    bool Uninstall(std::vector<std::string> arguments)
    {
        // The location is read before the entry goes away, so TearDown can remove what the
        // uninstaller leaves.
        m_uninstalled.push_back(ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"InstallLocation").value_or(L""));
        std::optional<std::wstring> command = ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"QuietUninstallString");
        if (!command || command->size() < 2 || command->front() != L'"')
            return false;
        std::wstring program = command->substr(1, command->find(L'"', 1) - 1);
        arguments.insert(arguments.begin(), Utf8FromWide(program));
        if (RunChild(arguments).exitCode != 0)
            return false;
        return WaitUntil([] { return !KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey); });
    }

private:
    std::vector<std::wstring> m_uninstalled;
};

struct LocationCase {
    const char* name;
    std::vector<std::string> arguments;
    std::wstring location; // empty: Program Files
};

// gtest prints the case's name instead of a byte dump of the struct.
void PrintTo(const LocationCase& test, std::ostream* out)
{
    *out << test.name;
}

class InstallerLocationTest : public InstallerTest, public ::testing::WithParamInterface<LocationCase> {};

TEST_P(InstallerLocationTest, SilentInstallPutsEveryFileWhereItsUninstallEntrySays)
{
    const LocationCase& test = GetParam();
    ASSERT_EQ(Install(test.arguments), 0);

    // An empty location in the case stands for the ProgramFiles folder.
    std::wstring expected = test.location.empty() ? DefaultInstallLocation() : test.location;
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"InstallLocation"), expected);
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayName"), L"Qorvane");
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayVersion"), WideFromUtf8(QOR_VERSION));
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"Publisher"), L"Brenlow Software");
    const std::wstring uninstaller = expected + L"\\uninstall.exe";
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"UninstallString"), L"\"" + uninstaller + L"\"");
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"QuietUninstallString"), L"\"" + uninstaller + L"\" /S");
    EXPECT_TRUE(fs::is_regular_file(uninstaller));

    for (const ShippedFile& file : Shipped()) {
        fs::path installed = fs::path(expected) / fs::path(WideFromUtf8(file.installed));
        EXPECT_TRUE(fs::is_regular_file(installed)) << file.installed;
        EXPECT_TRUE(Contents(installed) == Contents(BuiltFile(file.built))) << file.installed << " is the built one";
    }
    EXPECT_TRUE(Contents(SystemScreenSaver()) == Contents(BuiltFile(QOR_SCREEN_SAVER_FILE)))
        << "where the desktop settings and QORLaunch.exe look for it";
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kSettingsKey)) << "the common settings key that QORElev.exe opens";
    // SetUp removed this value, so its presence would mean the installer set it.
    EXPECT_FALSE(ReadText(HKEY_CURRENT_USER, kDesktopKey, L"SCRNSAVE.EXE"))
        << "a silent install changes no screen saver unless asked";
}

// Each case's name becomes its test name's suffix.
INSTANTIATE_TEST_SUITE_P(Installer, InstallerLocationTest,
    ::testing::Values(LocationCase { "ProgramFiles", { "/S" }, L"" },
        // NSIS takes /D= last and unquoted.
        LocationCase { "ChosenFolder", { "/S", "/D=C:\\Fleet\\Screen\\Qorvane" }, L"C:\\Fleet\\Screen\\Qorvane" }),
    [](const ::testing::TestParamInfo<LocationCase>& test) { return test.param.name; });

TEST_F(InstallerTest, TheScreenSaverOptionMakesQorvaneTheInstallingUsersScreenSaver)
{
    // /SETQOR is what makes the install set the desktop's screen saver.
    ASSERT_EQ(Install({ "/S", "/SETQOR" }), 0);
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kDesktopKey, L"SCRNSAVE.EXE"), SystemScreenSaver());
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kDesktopKey, L"ScreenSaveActive"), L"1");
    EXPECT_TRUE(fs::is_regular_file(SystemScreenSaver()));

    ASSERT_TRUE(Uninstall({ "/S" }));
    // The desktop named Qorvane here, so uninstalling clears the value.
    EXPECT_FALSE(ReadText(HKEY_CURRENT_USER, kDesktopKey, L"SCRNSAVE.EXE"))
        << "the desktop no longer names the removed screen saver";
}

TEST_F(InstallerTest, AnUpgradeReplacesAProgramThatIsRunning)
{
    ASSERT_EQ(Install({ "/S" }), 0);
    fs::path folder = ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"InstallLocation").value_or(L"");
    // An older setqor.exe that is running when the new version is installed over it: here
    // qorctl.exe under its name, waiting for a password on its input.
    fs::path setqor = folder / L"setqor.exe";
    // FALSE lets the copy overwrite the installed setqor.exe.
    ASSERT_TRUE(CopyFileW((folder / L"qorctl.exe").c_str(), setqor.c_str(), FALSE));
    ProgramWaitingForInput running({ Utf8FromWide(setqor.wstring()), "password", "set" });
    ASSERT_TRUE(WaitUntil([&] { return running.Running(); }));

    ASSERT_EQ(Install({ "/S" }), 0);
    // The upgrade must leave the running process alone while replacing its file.
    EXPECT_TRUE(running.Running());
    EXPECT_TRUE(Contents(setqor) == Contents(BuiltFile(QOR_BUILD_DIR "/tools/setsaver/setqor.exe")))
        << "the new program is in place, not the running one";
}

struct UninstallCase {
    const char* name;
    std::vector<std::string> arguments;
    // Whether settings are written in both hives, plus a browser emulation value, before
    // uninstalling.
    bool storeSettings;
    bool addUsersFile; // a file of the user's beside the programs
    // Whether the settings keys are expected to survive the uninstall.
    bool settingsStay;
};

void PrintTo(const UninstallCase& test, std::ostream* out)
{
    *out << test.name;
}

class UninstallTest : public InstallerTest, public ::testing::WithParamInterface<UninstallCase> {};

TEST_P(UninstallTest, RemovesWhatItInstalledAndTheSettingsOnlyWhenAsked)
{
    const UninstallCase& test = GetParam();
    ASSERT_EQ(Install({ "/S" }), 0);
    std::wstring location = ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"InstallLocation").value_or(L"");
    ASSERT_FALSE(location.empty());
    if (test.storeSettings) {
        ASSERT_TRUE(SetNumber(HKEY_CURRENT_USER, kSettingsKey, L"ChangeTime", 41));
        ASSERT_TRUE(SetNumber(HKEY_LOCAL_MACHINE, kSettingsKey, L"ChangeTime", 42));
        ASSERT_TRUE(SetNumber(HKEY_CURRENT_USER, kBrowserEmulationKey, L"Qorvane.scr", 11001));
    }
    // A screen saver other than Qorvane is the desktop's choice, so uninstalling must keep it.
    const std::wstring otherSaver = L"C:\\windows\\system32\\other.scr";
    ASSERT_TRUE(SetText(HKEY_CURRENT_USER, kDesktopKey, L"SCRNSAVE.EXE", otherSaver));
    const fs::path usersFile = fs::path(location) / L"notes.txt";
    if (test.addUsersFile)
        std::ofstream(usersFile) << "kept";

    ASSERT_TRUE(Uninstall(test.arguments));

    for (const ShippedFile& file : Shipped())
        EXPECT_FALSE(fs::exists(fs::path(location) / fs::path(WideFromUtf8(file.installed)))) << file.installed;
    EXPECT_FALSE(fs::exists(fs::path(location) / L"uninstall.exe"));
    EXPECT_FALSE(fs::exists(fs::path(location) / L"help"));
    EXPECT_FALSE(fs::exists(fs::path(location) / L"demo"));
    EXPECT_FALSE(fs::exists(SystemScreenSaver()));
    if (test.addUsersFile) {
        EXPECT_EQ(Contents(usersFile), "kept") << "what the installer did not put there stays";
    } else {
        EXPECT_FALSE(fs::exists(location)) << "an emptied folder goes";
    }
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kDesktopKey, L"SCRNSAVE.EXE"), otherSaver);

    // Both hives must agree with the case: kept after a plain /S, gone after /REMOVESETTINGS.
    EXPECT_EQ(KeyExists(HKEY_CURRENT_USER, kSettingsKey), test.settingsStay);
    EXPECT_EQ(KeyExists(HKEY_LOCAL_MACHINE, kSettingsKey), test.settingsStay);
    if (test.storeSettings) {
        // The browser emulation value is only checked when this case wrote it.
        EXPECT_EQ(ReadNumber(HKEY_CURRENT_USER, kBrowserEmulationKey, L"Qorvane.scr").has_value(), test.settingsStay);
    }
    if (!test.settingsStay) {
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, L"Software\\Brenlow Software")) << "no empty key is left behind";
    }
}

// In the third case the machine settings key that the installer created is removed even by a plain
// /S, since nothing was stored in it.
INSTANTIATE_TEST_SUITE_P(Installer, UninstallTest,
    ::testing::Values(UninstallCase { "KeepsStoredSettings", { "/S" }, true, true, true },
        UninstallCase { "RemovesSettingsWhenAsked", { "/S", "/REMOVESETTINGS" }, true, true, false },
        // The folder and the machine key the installer made, unused, are the installer's own.
        UninstallCase { "LeavesNothingOfAnUnusedInstallation", { "/S" }, false, false, false }),
    [](const ::testing::TestParamInfo<UninstallCase>& test) { return test.param.name; });

} // namespace
} // namespace qor
