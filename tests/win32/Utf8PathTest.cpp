#include "platform/OutsideFile.h"
#include "platform/Utf8Path.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>

namespace qor::platform {
namespace {

namespace fs = std::filesystem;

// A playlist or configuration written under a name beyond the system's code page lands under that
// very name, and the reader of outside files finds it by the same UTF-8 text.
TEST(Utf8PathTest, AFileNamedInUtf8IsWrittenUnderItsOwnNameAndReadBack)
{
    const fs::path folder = fs::temp_directory_path() / ("qor-utf8-" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(folder);
    const std::string name = "lobby \xE2\x9C\x93 caf\xC3\xA9.qor";
    const std::string path = Utf8FromPath(folder) + "\\" + name;

    std::ofstream(PathFromUtf8(path), std::ios::binary) << "QORSSL3.00|";
    EXPECT_TRUE(fs::exists(folder / L"lobby \u2713 caf\u00e9.qor")) << "the file's name is the text's";
    OutsideFileRead read = ReadOutsideFile(path, 100);
    EXPECT_TRUE(read.ok());
    EXPECT_EQ(read.text, "QORSSL3.00|");
    EXPECT_EQ(Utf8FromPath(PathFromUtf8(path)), path);

    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// A path from outside that is not UTF-8 (bytes of another code page) names no file: writing to it
// fails as any unwritable path does, where the conversion alone used to throw out of the program.
TEST(Utf8PathTest, TextThatIsNotUtf8NamesNoFile)
{
    const fs::path path = PathFromUtf8("C:\\lobby \xE9t\xE9.qor");
    EXPECT_TRUE(path.empty());
    EXPECT_FALSE(std::ofstream(path, std::ios::binary).is_open());
    EXPECT_EQ(Utf8FromPath(fs::path(std::wstring { L'a', wchar_t(0xD800), L'b' })), "") << "an unpaired surrogate cannot be UTF-8";
}

} // namespace
} // namespace qor::platform
