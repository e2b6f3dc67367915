/*
 * Checks ReadOutsideFile against real files in a temporary folder. Each case pairs a path and a
 * byte limit with the error and text expected back. The fixture creates the folder when it is
 * constructed and removes it, with everything in it, after each test.
 */
#include "platform/OutsideFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace qor::platform {
namespace {

namespace fs = std::filesystem;

class OutsideFileTest : public ::testing::Test {
protected:
    void TearDown() override { fs::remove_all(dir); }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        // The file is written in binary mode, so its size on disk is exactly the length of the
        // string.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    }

    fs::path dir = [] {
        fs::path path = fs::temp_directory_path() / "qorvane-outside-file";
        fs::create_directories(path);
        return path;
    }();
};

TEST_F(OutsideFileTest, PlainFilesUpToTheLimitAndNothingElse)
{
    struct Case {
        std::string path;
        size_t limit;
        OutsideFileError error;
        std::string text;
    };
    // A file of exactly the limit is read whole, while one byte over gives TooLarge and no text. A
    // missing path and a folder both give CannotOpen, and the device name NUL opens but is refused
    // as NotPlainFile.
    const Case cases[] = {
        { Write("ten", "0123456789"), 10, OutsideFileError::None, "0123456789" },
        { Write("eleven", "0123456789X"), 10, OutsideFileError::TooLarge, "" },
        { Write("empty", ""), 10, OutsideFileError::None, "" },
        { (dir / "missing").string(), 10, OutsideFileError::CannotOpen, "" },
        { dir.string(), 10, OutsideFileError::CannotOpen, "" },
        { "NUL", 10, OutsideFileError::NotPlainFile, "" },
    };
    for (const Case& c : cases) {
        OutsideFileRead read = ReadOutsideFile(c.path, c.limit);
        EXPECT_EQ(read.error, c.error) << c.path;
        EXPECT_EQ(read.text, c.text) << c.path;
    }
}

} // namespace
} // namespace qor::platform
