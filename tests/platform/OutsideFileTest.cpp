/*
 * Checks ReadOutsideFile. A regular file comes back whole when its size is at most the limit, and
 * otherwise TooLarge with empty text. Pipes, devices and folders are refused as NotPlainFile
 * without blocking. Symlinks, missing paths and the empty path give CannotOpen, and every error
 * has non-empty text.
 */
#include "platform/OutsideFile.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace qor::platform {
namespace {

using qor::testing::TempDir;

class OutsideFileTest : public ::testing::Test {
protected:
    // Binary mode keeps embedded NUL bytes and exact sizes. The temporary stream is flushed and
    // closed at the end of its statement, before the path is returned.
    std::string Write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    }

    // gtest builds a fresh fixture for each test, so each test writes into its own temporary
    // directory.
    TempDir dir;
};

TEST_F(OutsideFileTest, PlainFilesUpToTheLimitAreReadWhole)
{
    struct Case {
        std::string bytes;
        size_t limit;
        OutsideFileError error;
    };
    // The limit is inclusive: 10 bytes at limit 10 are read, 11 are not, and 100000 bytes fail at
    // 99999 by a single byte.
    const Case cases[] = {
        { "", 10, OutsideFileError::None },
        { std::string("a\0b", 3), 3, OutsideFileError::None },
        { "0123456789", 10, OutsideFileError::None },
        { "0123456789X", 10, OutsideFileError::TooLarge },
        { std::string(100'000, 'x'), 99'999, OutsideFileError::TooLarge },
        { std::string(100'000, 'x'), 100'000, OutsideFileError::None },
    };
    for (const Case& c : cases) {
        OutsideFileRead read = ReadOutsideFile(Write("f", c.bytes), c.limit);
        EXPECT_EQ(read.error, c.error) << c.bytes.size() << " bytes, limit " << c.limit;
        EXPECT_EQ(read.text, c.error == OutsideFileError::None ? c.bytes : "");
    }
}

// Each of these once held the reader: a pipe without a writer forever, a device without end.
TEST_F(OutsideFileTest, PipesDevicesFoldersAndLinksAreRefusedAtOnce)
{
    std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string target = Write("target", "QORSSL3.00|");
    // The link points at a plain file, yet reading through it must be refused while the target
    // itself still reads.
    std::filesystem::create_symlink(target, dir / "link");

    struct Case {
        std::string path;
        OutsideFileError error;
    };
    const Case cases[] = {
        { fifo, OutsideFileError::NotPlainFile },
        { "/dev/zero", OutsideFileError::NotPlainFile },
        { "/dev/null", OutsideFileError::NotPlainFile },
        { dir.path().string(), OutsideFileError::NotPlainFile },
        { (dir / "link").string(), OutsideFileError::CannotOpen },
        { (dir / "missing").string(), OutsideFileError::CannotOpen },
        { "", OutsideFileError::CannotOpen },
    };
    for (const Case& c : cases) {
        // The limit is far above any size here, so only the kind of path decides the result.
        OutsideFileRead read = ReadOutsideFile(c.path, 1'024'000);
        EXPECT_EQ(read.error, c.error) << c.path;
        EXPECT_TRUE(read.text.empty()) << c.path;
        EXPECT_FALSE(OutsideFileErrorText(read.error).empty());
    }
    EXPECT_TRUE(ReadOutsideFile(target, 100).ok()) << "the link's target itself is a plain file";
}

} // namespace
} // namespace qor::platform
