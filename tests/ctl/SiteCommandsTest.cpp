/*
 * Tests the forget-sites command by running the control program with XDG_DATA_HOME and the user
 * registry pointing into a temporary folder. The command must remove the sites folder under the
 * data folder without following links inside it. Run with nothing stored it succeeds, and it
 * refuses extra arguments.
 */
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qor {
namespace {

namespace fs = std::filesystem;
using testing::ProcessOptions;
using testing::ProcessResult;
using testing::RunProcess;
using testing::TempDir;

class QorCtlSitesTest : public ::testing::Test {
protected:
    ProcessResult Ctl(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), QORCTL_PATH);
        ProcessOptions options;
        options.setEnv = { { "XDG_DATA_HOME", (dir / "data").string() },
            { "QORVANE_USER_REGISTRY", (dir / "user").string() } };
        return RunProcess(arguments, options);
    }
    static void Write(const fs::path& path)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "stored";
    }

    TempDir dir;
    // The folder the command removes, under XDG_DATA_HOME.
    fs::path sites = dir / "data" / "qorvane" / "sites";
};

TEST_F(QorCtlSitesTest, ForgetSitesRemovesWhatTheEngineStoredAndNothingElse)
{
    Write(sites / "cookies.sqlite");
    Write(sites / "localstorage" / "http_127.0.0.1_8080.localstorage");
    Write(dir / "elsewhere" / "keep");
    // A link inside the sites folder points to a folder outside it. Only the link may go; the file
    // behind it must survive.
    fs::create_directory_symlink(dir / "elsewhere", sites / "link");
    Write(dir / "data" / "qorvane" / "other");

    ProcessResult result = Ctl({ "forget-sites" });
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_FALSE(fs::exists(sites));
    EXPECT_TRUE(fs::exists(dir / "elsewhere" / "keep")) << "a link is removed, not followed";
    EXPECT_TRUE(fs::exists(dir / "data" / "qorvane" / "other")) << "only the sites' folder goes";
}

TEST_F(QorCtlSitesTest, ForgetSitesWithNothingStoredSucceedsAndExtraArgumentsAreRefused)
{
    ProcessResult nothing = Ctl({ "forget-sites" });
    EXPECT_EQ(nothing.exitCode, 0) << nothing.err;
    ProcessResult extra = Ctl({ "forget-sites", "now" });
    // An extra argument is refused, and the error shows the usage line.
    EXPECT_NE(extra.exitCode, 0);
    EXPECT_NE(extra.err.find("usage: qorctl forget-sites"), std::string::npos) << extra.err;
}

} // namespace
} // namespace qor
