/*
 * Tests the "update now" command against a local HTTP test server that serves files from docroot,
 * and against local paths. Each case stores RemoteUpdateURL and then runs the update. The printed
 * result line must match LastUpdateResult, with exit code 0 on success and 1 on failure. Tests
 * that use the server skip when the system reports no network, because the tool fetches nothing
 * then. Missing or invalid addresses record nothing.
 */
#include "platform/NetworkState.h"
#include "saver/remote/Crc32.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace qor {
namespace {

using testing::ProcessOptions;
using testing::ProcessResult;
using testing::RunProcess;
using testing::TempDir;
using testing::TestHttpServer;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

// A remote configuration file carrying the given body entries, with its checksum.
std::string ConfigFile(const std::string& body)
{
    // The checksum is the decimal CRC32 of the body alone, placed after the end marker.
    return "QOR-CFG-400-START|" + body + "QOR-CFG-400-END|" + std::to_string(Crc32(body)) + "|";
}

class QorCtlUpdateTest : public ::testing::Test {
protected:
    // Each test stops at once if the test server did not start.
    void SetUp() override { ASSERT_TRUE(server.running()); }

    // qorctl fetches nothing from the web on a machine that reports no network.
    static bool Online() { return platform::SystemNetworkState().IsConnected(); }

    ProcessResult Ctl(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), QORCTL_PATH);
        ProcessOptions options;
        options.setEnv = { { "QORVANE_USER_REGISTRY", (dir / "user").string() },
            { "QORVANE_MACHINE_REGISTRY", (dir / "machine").string() } };
        // Allows up to 120 seconds for an update to finish.
        options.timeout = std::chrono::seconds(120);
        return RunProcess(arguments, options);
    }

    void Put(const std::string& name, const std::string& text)
    {
        std::ofstream(docroot.path() / name, std::ios::binary) << text;
    }

    ProcessResult UpdateFrom(const std::string& address)
    {
        EXPECT_EQ(Ctl({ "set", "RemoteUpdateURL", address }).exitCode, 0);
        return Ctl({ "update", "now" });
    }

    std::string Get(const std::string& name) { return Ctl({ "get", name }).out; }

    TempDir dir;
    TempDir docroot;
    TestHttpServer server { docroot.path() };
};

TEST_F(QorCtlUpdateTest, OutcomesAreRecordedPrintedAndGiveTheExitCode)
{
    if (!Online())
        GTEST_SKIP() << "this machine reports no network connection";
    Put("list.qor", "QORSSL3.00|<<0>>|Lobby|http://lobby.test/|1|");
    Put("cfg.txt", ConfigFile("ChangeTime|55|NoCRCCheck|0|"));
    Put("404.html", "<!DOCTYPE html><p>gone</p>");
    Put("motd.txt", "Just a message");
    struct Case {
        std::string path;
        int exitCode;
        std::string result;
    };
    // The path picks the test server's route; the same configuration file is fetched twice so the
    // second fetch reports no change.
    const Case cases[] = {
        { "/file/list.qor", 0, "Success - Remote List" },
        { "/file/cfg.txt", 0, "Success - Updated" },
        // The file switched the checksum check on: the same file again is no change.
        { "/file/cfg.txt", 0, "Success - No Change" },
        { "/status/404/404.html?type=text/html", 1, "Error - Config file not found" },
        { "/file/motd.txt", 1, "Error not a config file" },
        { "/close-mid-body", 1, "Error connecting to remote site" },
    };
    for (const Case& c : cases) {
        ProcessResult result = UpdateFrom(server.Url(c.path));
        EXPECT_EQ(result.exitCode, c.exitCode) << c.path << "\n" << result.err;
        // The printed line holds two " - "-separated fields before the fixed result words.
        EXPECT_THAT(result.out, MatchesRegex(".* - .* - " + c.result + "\n")) << c.path;
        EXPECT_EQ(Get("LastUpdateResult"), result.out) << c.path;
    }
    EXPECT_EQ(Get("ClipList"), "QORSSL3.00|<<0>>|Lobby|http://lobby.test/|1|\n");
    EXPECT_EQ(Get("ChangeTime"), "55\n");
    // A plain text file does not set LastRemoteMessage.
    EXPECT_EQ(Get("LastRemoteMessage"), "\n") << "a message is no update here";
}

// The recorded result keeps its fixed words; the error output says what went wrong.
TEST_F(QorCtlUpdateTest, FailedDownloadsGiveTheTransportsReason)
{
    if (!Online())
        GTEST_SKIP() << "this machine reports no network connection";
    const std::pair<std::string, std::string> cases[] = {
        { "/redirect-loop", "too many redirections" },
        { "/image", "the content type \"image/jpeg\" is not accepted" },
        { "/close-mid-body", "closed before the declared length" },
        { "/huge", "the declared length of 104857600 bytes is over the limit of 1023999 bytes" },
    };
    for (const auto& [path, reason] : cases) {
        ProcessResult result = UpdateFrom(server.Url(path));
        EXPECT_EQ(result.exitCode, 1) << path;
        EXPECT_THAT(result.out, EndsWith(" - Error connecting to remote site\n")) << path;
        EXPECT_THAT(result.err, HasSubstr("qorctl: fetching " + server.Url(path) + " failed: " + reason)) << path;
    }
}

TEST_F(QorCtlUpdateTest, LocalFilesAreReadDirectly)
{
    Put("local.qor", "QORSSL3.00|<<0>>|Local|file:///srv/a.html|1|");
    // A local path is read without any network, so this test does not skip.
    ProcessResult result = UpdateFrom((docroot.path() / "local.qor").string());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_THAT(result.out, EndsWith(" - Success - Local List\n"));
    EXPECT_EQ(Get("ClipList"), "QORSSL3.00|<<0>>|Local|file:///srv/a.html|1|\n");

    result = UpdateFrom((docroot.path() / "missing.qor").string());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.out, EndsWith(" - Error opening local file\n"));

    // A pipe once held `update now` forever and /dev/zero grew it to a gigabyte; a file past the
    // download limit is refused whole.
    std::string fifo = (docroot.path() / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // 11 header bytes plus 1,024,000 bytes puts this file over the download limit.
    Put("big.qor", "QORSSL3.00|" + std::string(1'024'000, 'x'));
    for (const std::string& path : { fifo, std::string("/dev/zero"), (docroot.path() / "big.qor").string() }) {
        result = UpdateFrom(path);
        EXPECT_EQ(result.exitCode, 1) << path;
        EXPECT_THAT(result.out, EndsWith(" - Error opening local file\n")) << path;
    }
    // None of the failed reads replaced the list stored earlier.
    EXPECT_EQ(Get("ClipList"), "QORSSL3.00|<<0>>|Local|file:///srv/a.html|1|\n");
}

TEST_F(QorCtlUpdateTest, CredentialsNeverShowAndAreOffered)
{
    if (!Online())
        GTEST_SKIP() << "this machine reports no network connection";
    Put("members.qor", "QORSSL3.00|<<0>>|Members|http://m.test/|1|");
    std::string authority = "127.0.0.1:" + std::to_string(server.port());
    // The credentials go in the address. The check that follows requires that the password shows
    // up in neither output stream.
    ProcessResult result = UpdateFrom("http://user:secret@" + authority + "/auth/members.qor");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_THAT(result.out, EndsWith(" - Success - Remote List\n"));
    EXPECT_THAT(result.out + result.err, Not(HasSubstr("secret")));
}

TEST_F(QorCtlUpdateTest, NothingToDoIsAFailureThatRecordsNothing)
{
    // With no address set, the update fails without writing a result.
    ProcessResult result = Ctl({ "update", "now" });
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.err, HasSubstr("RemoteUpdateURL is not set"));
    EXPECT_EQ(Get("LastUpdateResult"), "No data\n");

    // An address with no host fails before any fetch and records nothing.
    result = UpdateFrom("https:///no-host");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(Get("LastUpdateResult"), "No data\n");

    if (!Online()) {
        result = UpdateFrom(server.Url("/file/anything"));
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_THAT(result.err, HasSubstr("no network connection"));
        EXPECT_EQ(Get("LastUpdateResult"), "No data\n");
    }

    // "update" needs the word "now"; a missing or different word is a usage error with exit code
    // 2.
    EXPECT_EQ(Ctl({ "update" }).exitCode, 2);
    EXPECT_EQ(Ctl({ "update", "later" }).exitCode, 2);
}

} // namespace
} // namespace qor
