#include "platform/linux/CurlHttpTransport.h"
#include "saver/remote/RemoteUpdater.h"
#include "saver/remote/UpdateResult.h"
#include "tests/fakes/FakeUpdateHost.h"
#include "tests/remote/RemoteUpdateFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"

#include <gmock/gmock.h>

#include <fstream>

namespace qor {
namespace {

using namespace std::chrono_literals;
using ::testing::EndsWith;

// The display window's update against a real server on 127.0.0.1.
class RemoteUpdateServerTest : public testing::RemoteUpdateFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.running());
        record.m_bEnableRemoteUpdate = 1;
        record.m_nUpdateIntervalHours = 1;
        record.SaveSettings(store);
        auto worker = std::make_unique<CDownloadWorker>(loop, std::make_unique<platform::CurlHttpTransport>(), network, shared);
        worker->SetNoProgressLimit(2s);
        updater = std::make_unique<CRemoteUpdater>(record, store, host, std::move(worker), shared, startProgram);
        window.updater = updater.get();
        updater->SetNotifyWindow(loop.Register(window));
    }

    void Put(const std::string& name, const std::string& text)
    {
        std::ofstream(docroot.path() / name, std::ios::binary) << text;
    }

    // Points the update at a path of the server and runs one due check to its end.
    void UpdateFrom(const std::string& path)
    {
        record.m_strRemoteUpdateURL = server.Url(path);
        store.WriteLastSuccessfulUpdate(false, 0);
        updater->OnUpdateTimer();
        FinishDownloads();
    }

    std::string Result() const { return Stored("LastUpdateResult"); }

    testing::TempDir docroot;
    testing::TestHttpServer server { docroot.path() };
    testing::FakeUpdateHost host;
    testing::UpdaterWindow window;
    std::unique_ptr<CRemoteUpdater> updater;
};

TEST_F(RemoteUpdateServerTest, PlaylistReplacesTheList)
{
    const std::string list = "QORSSL3.00|<<0>>|Lobby|http://lobby.test/|1|<<1>>|Menu|file:///srv/menu.png|1|";
    Put("list.qor", list);
    UpdateFrom("/file/list.qor");
    EXPECT_EQ(Stored("ClipList"), list);
    EXPECT_THAT(Result(), EndsWith(" - Success - Remote List"));
}

TEST_F(RemoteUpdateServerTest, ConfigurationIsAppliedThenUnchangedWithTheChecksumOn)
{
    Put("cfg.txt", ConfigText([](CSettingsRecord& r) {
        r.m_nChangeTime = 33;
        r.m_bNoCRCCheck = 0;
    }));
    record.m_bNoCRCCheck = 0;
    UpdateFrom("/file/cfg.txt");
    EXPECT_EQ(store.GetProfileIntNew(false, "ChangeTime", 0, ""), 33);
    EXPECT_THAT(Result(), EndsWith(" - Success - Updated"));
    UpdateFrom("/file/cfg.txt");
    EXPECT_THAT(Result(), EndsWith(" - Success - No Change"));
}

TEST_F(RemoteUpdateServerTest, LineOfTextBecomesTheRemoteMessage)
{
    Put("motd.txt", "Welcome to the lobby");
    UpdateFrom("/file/motd.txt");
    EXPECT_EQ(Stored("LastRemoteMessage"), "Welcome to the lobby");
}

TEST_F(RemoteUpdateServerTest, ErrorPageRecordsNotFoundAndChangesNothingElse)
{
    Put("404.html", "<!DOCTYPE html><html><body>Not here</body></html>");
    auto before = StoredSettings();
    UpdateFrom("/status/404/404.html?type=text/html");
    EXPECT_THAT(Result(), EndsWith(" - Error - Config file not found"));
    EXPECT_EQ(StoredSettings(), before);
    EXPECT_TRUE(Due());
}

TEST_F(RemoteUpdateServerTest, UnchangedFileWithTheSameLastModifiedIsIgnored)
{
    Put("list.qor", "QORSSL3.00|<<0>>|A|http://a.test/|1|");
    UpdateFrom("/file/list.qor?lastmod=Sat,%2012%20Dec%202026%2010:00:00%20GMT");
    std::string first = Result();
    clock.Advance(5);
    Put("list.qor", "QORSSL3.00|<<0>>|B|http://b.test/|1|");
    UpdateFrom("/file/list.qor?lastmod=Sat,%2012%20Dec%202026%2010:00:00%20GMT");
    EXPECT_EQ(Result(), first);
    EXPECT_EQ(Stored("ClipList"), "QORSSL3.00|<<0>>|A|http://a.test/|1|");
    EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(RemoteUpdateServerTest, HostileServersRecordAConnectionErrorAndLeaveTheSettingsAsTheyWere)
{
    record.m_strLastRemoteMessage = "kept";
    record.SaveSettings(store);
    std::vector<std::string> paths = { "/stall", "/endless-headers", "/close-mid-body", "/huge", "/redirect-loop",
        "/image" };
    for (const std::string& path : paths) {
        auto before = StoredSettings();
        store.WriteProfileStringNew(false, "LastUpdateResult", "before", "");
        UpdateFrom(path);
        EXPECT_THAT(Result(), EndsWith(" - Error connecting to remote site")) << path;
        EXPECT_EQ(StoredSettings(), before) << path;
        EXPECT_TRUE(Due()) << path << ": a failed update stays due";
    }
}

TEST_F(RemoteUpdateServerTest, RefusedConnectionRecordsAConnectionError)
{
    std::string address = server.Url("/file/x");
    { testing::TestHttpServer gone(docroot.path()); address = gone.Url("/file/x"); }
    record.m_strRemoteUpdateURL = address;
    updater->OnUpdateTimer();
    FinishDownloads();
    EXPECT_THAT(Result(), EndsWith(" - Error connecting to remote site"));
}

} // namespace
} // namespace qor
