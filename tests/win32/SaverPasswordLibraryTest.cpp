#include "platform/SaverPasswordLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <windows.h>

namespace qor::platform {
namespace {

namespace fs = std::filesystem;

fs::path ExecutableDirectory()
{
    wchar_t name[MAX_PATH * 4];
    DWORD length = GetModuleFileNameW(nullptr, name, MAX_PATH * 4);
    return fs::path(std::wstring(name, length)).parent_path();
}

fs::path SystemDirectory()
{
    wchar_t dir[MAX_PATH];
    UINT length = GetSystemDirectoryW(dir, MAX_PATH);
    return fs::path(std::wstring(dir, length));
}

// Deletes a file at the end of a test, however the test ends.
struct RemovedAtEnd {
    fs::path file;
    ~RemovedAtEnd()
    {
        std::error_code ignored;
        fs::remove(file, ignored);
    }
};

// One test, in order: both halves put a PASSWORD.CPL where the other must not find one.
TEST(SaverPasswordLibraryTest, OnlyTheSystemFoldersLibraryIsLoadedAndItGetsTheWindow)
{
    fs::path planted = ExecutableDirectory() / "PASSWORD.CPL";
    ASSERT_TRUE(fs::exists(planted)) << "the build puts the stand-in library beside the tests";
    std::unique_ptr<SaverPasswordLibrary> library = CreateSaverPasswordLibrary();

    // Beside the program and in the current folder, a library is not the system's.
    wchar_t oldDir[MAX_PATH * 4];
    GetCurrentDirectoryW(MAX_PATH * 4, oldDir);
    SetCurrentDirectoryW(ExecutableDirectory().c_str());
    EXPECT_EQ(library->Load(), nullptr);
    SetCurrentDirectoryW(oldDir);

    fs::path installed = SystemDirectory() / "PASSWORD.CPL";
    ASSERT_FALSE(fs::exists(installed)) << "a password library already in " << SystemDirectory();
    fs::copy_file(planted, installed);
    RemovedAtEnd removeInstalled { installed };

    std::unique_ptr<SaverPasswordVerifier> verifier = library->Load();
    ASSERT_NE(verifier, nullptr);
    EXPECT_TRUE(verifier->Verify(0x1234));
    EXPECT_FALSE(verifier->Verify(0x99));
    library->SetScreenSaverRunning(true);
    library->SetScreenSaverRunning(false);

    // Releasing the verifier frees the library: a loaded one could not be deleted.
    verifier.reset();
    std::error_code error;
    EXPECT_TRUE(fs::remove(installed, error)) << error.message();
}

} // namespace
} // namespace qor::platform
