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

} // namespace
} // namespace qor::platform
