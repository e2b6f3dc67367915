#include "platform/linux/SiteDataFolder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace qor {
namespace {

namespace fs = std::filesystem;
using platform::SiteDataFolder;
using testing::TempDir;

mode_t Mode(const fs::path& path)
{
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 0777;
}

TEST(SiteDataFolderTest, PrepareMakesTheFolderAndItsParentPrivate)
{
    struct Case {
        const char* name;
        mode_t existing; // 0: neither folder exists yet
    };
    const Case cases[] = { { "fresh", 0 }, { "open to all", 0755 }, { "group readable", 0750 } };
    for (const Case& c : cases) {
        TempDir dir;
        fs::path sites = dir / "data/qorvane/sites";
        if (c.existing) {
            fs::create_directories(sites);
            ::chmod(sites.parent_path().c_str(), c.existing);
            ::chmod(sites.c_str(), c.existing);
        }
        std::string error;
        ASSERT_TRUE(SiteDataFolder(sites).Prepare(error)) << c.name << ": " << error;
        EXPECT_EQ(Mode(sites.parent_path()), 0700u) << c.name;
        EXPECT_EQ(Mode(sites), 0700u) << c.name;
    }
}

TEST(SiteDataFolderTest, PrepareRefusesALinkInThePlaceOfTheFolder)
{
    TempDir dir;
    fs::create_directories(dir / "data/qorvane");
    fs::create_directories(dir / "elsewhere");
    ::chmod((dir / "elsewhere").c_str(), 0755);
    fs::create_directory_symlink(dir / "elsewhere", dir / "data/qorvane/sites");
    std::string error;
    EXPECT_FALSE(SiteDataFolder(dir / "data/qorvane/sites").Prepare(error));
    EXPECT_NE(error.find("not a folder of this user"), std::string::npos) << error;
    EXPECT_EQ(Mode(dir / "elsewhere"), 0755u) << "the link's target is left alone";
}

} // namespace
} // namespace qor
