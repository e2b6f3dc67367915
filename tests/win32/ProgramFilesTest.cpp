/*
 * Tests two path helpers. FileUrlFromPath is checked against a table of Windows paths and their
 * file: addresses. ProgramFilePath is checked to search the folder named by QORVANE_DATA_DIR first
 * and then the test program's own folder. The ProgramFilePath tests set that variable through
 * ScopedEnvironment and use a fixture that makes a uniquely named data folder and one file beside
 * the executable, removing both afterwards.
 */
#include "platform/OutsideFile.h"
#include "platform/ProgramFiles.h"
#include "platform/Utf8Path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <windows.h>

namespace qor::platform {
namespace {

namespace fs = std::filesystem;

struct UrlCase {
    const char* name;
    const char* path;
    const char* url;
};

// Lets failure output show a case by its name instead of as raw bytes.
void PrintTo(const UrlCase& urlCase, std::ostream* out)
{
    *out << urlCase.name;
}

class FileUrlTest : public ::testing::TestWithParam<UrlCase> { };

TEST_P(FileUrlTest, IsTheAddressABrowserOpens)
{
    EXPECT_EQ(FileUrlFromPath(GetParam().path), GetParam().url);
}

// Backslashes become slashes, and spaces and the characters #, % and ? are percent-encoded. A
// colon stays only after the drive letter. A share puts the server in the host part, giving two
// slashes instead of three.
INSTANTIATE_TEST_SUITE_P(Paths, FileUrlTest,
    ::testing::Values(UrlCase { "Drive", "C:\\Program Files\\Qorvane\\splash.html", "file:///C:/Program%20Files/Qorvane/splash.html" },
        UrlCase { "ReservedCharacters", "d:/lists/a#b%c?.htm", "file:///d:/lists/a%23b%25c%3F.htm" },
        UrlCase { "DriveRoot", "C:\\", "file:///C:/" },
        UrlCase { "ColonOutsideTheDrive", "C:\\odd:name.png", "file:///C:/odd%3Aname.png" },
        UrlCase { "Share", "\\\\server\\share\\lobby list.qor", "file://server/share/lobby%20list.qor" },
        UrlCase { "CurrentDrive", "\\work\\page.htm", "file:///work/page.htm" }));

TEST(FileUrlTest, CharactersBeyondAsciiAreSentAsUtf8)
{
    // The path arrives as UTF-8, and each of its bytes is percent-encoded on its own, so every
    // two-byte character becomes two escapes.
    EXPECT_EQ(FileUrlFromPath("C:\\caf\xC3\xA9\\\xCE\xB5.htm"), "file:///C:/caf%C3%A9/%CE%B5.htm");
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const wchar_t* name, const std::wstring& value)
        : m_name(name)
    {
        // 32768 characters is the most an environment value can hold. A length of 0 (unset or
        // empty), or one that does not fit, counts as no old value, so the destructor deletes the
        // variable instead of restoring it.
        wchar_t old[32768];
        DWORD length = GetEnvironmentVariableW(name, old, 32768);
        m_hadValue = length > 0 && length < 32768;
        if (m_hadValue)
            m_old.assign(old, length);
        SetEnvironmentVariableW(name, value.c_str());
    }
    ~ScopedEnvironment() { SetEnvironmentVariableW(m_name, m_hadValue ? m_old.c_str() : nullptr); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const wchar_t* m_name;
    bool m_hadValue = false;
    std::wstring m_old;
};

fs::path ExecutableDirectory()
{
    wchar_t name[MAX_PATH * 4];
    DWORD length = GetModuleFileNameW(nullptr, name, MAX_PATH * 4);
    // GetModuleFileNameW returns the count of characters it wrote, so the path is built from
    // exactly that many.
    return fs::path(std::wstring(name, length)).parent_path();
}

void WriteFile(const fs::path& file, const char* text)
{
    std::ofstream(file) << text;
}

// A folder of shipped files in the temporary folder, and one file of a unique name beside the
// test program, both removed at the end.
class ProgramFilePathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the tick count keep the names of runs made side by side apart.
        std::string unique = std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount());
        m_dataDir = fs::temp_directory_path() / ("qorvane-data-" + unique);
        fs::create_directories(m_dataDir / "sub");
        m_besideName = "qorvane-beside-" + unique + ".htm";
        WriteFile(ExecutableDirectory() / m_besideName, "beside");
    }
    void TearDown() override
    {
        // The error_code overloads keep a failed removal from throwing during teardown.
        std::error_code error;
        fs::remove_all(m_dataDir, error);
        fs::remove(ExecutableDirectory() / m_besideName, error);
    }

    fs::path m_dataDir;
    std::string m_besideName;
};

TEST_F(ProgramFilePathTest, TheDataFolderComesFirstAndTheAnswerIsAbsoluteAndPlain)
{
    WriteFile(m_dataDir / m_besideName, "data");
    // The variable reaches the folder through sub\.., and a file of the same name also lies beside
    // the program. A match therefore shows that the data folder wins and that the answer has been
    // made plain.
    ScopedEnvironment data(L"QORVANE_DATA_DIR", (m_dataDir / "sub" / "..").wstring());

    std::string found = ProgramFilePath(m_besideName);
    EXPECT_EQ(fs::path(found), m_dataDir / m_besideName);
    EXPECT_EQ(found.find(".."), std::string::npos) << found;
    EXPECT_NE(found.find('\\'), std::string::npos) << "a Windows path uses backslashes: " << found;
}

TEST_F(ProgramFilePathTest, FilesBesideTheProgramAreFound)
{
    // The data folder exists but lacks the file, so the search falls through to the executable's
    // folder.
    ScopedEnvironment data(L"QORVANE_DATA_DIR", m_dataDir.wstring());

    std::string found = ProgramFilePath(m_besideName);
    EXPECT_EQ(fs::path(found), ExecutableDirectory() / m_besideName);
    std::ifstream in(found);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "beside");
}

TEST_F(ProgramFilePathTest, AFolderNamedBeyondTheCodePageIsFoundInUtf8AndReadBack)
{
    // The folder name holds characters beyond the ANSI code page, so the answer must be UTF-8 that
    // PathFromUtf8 turns back into the same path.
    const fs::path folder = m_dataDir / L"donn\u00e9es \u2713";
    fs::create_directories(folder);
    WriteFile(folder / m_besideName, "unicode");
    ScopedEnvironment data(L"QORVANE_DATA_DIR", folder.wstring());

    std::string found = ProgramFilePath(m_besideName);
    EXPECT_EQ(PathFromUtf8(found), folder / m_besideName) << found;
    OutsideFileRead read = ReadOutsideFile(found, 100);
    EXPECT_TRUE(read.ok());
    EXPECT_EQ(read.text, "unicode");
}

TEST_F(ProgramFilePathTest, MissingFilesAndFoldersAreNotFound)
{
    ScopedEnvironment data(L"QORVANE_DATA_DIR", m_dataDir.wstring());
    // A folder that carries a file's name must not count as found.
    fs::create_directories(m_dataDir / "folder.htm");

    EXPECT_EQ(ProgramFilePath("no-such-file.htm"), "");
    EXPECT_EQ(ProgramFilePath("folder.htm"), "");
}

} // namespace
} // namespace qor::platform
