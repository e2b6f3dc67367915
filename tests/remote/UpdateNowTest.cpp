/*
 * Drives CUpdateNow through the remote-update fixture's fake HTTP transport, network flag, clock
 * and store, and checks the result code for web and local sources. A web start answers kStarted;
 * FinishDownloads then lets the worker post WM_DOWNLOAD_COMPLETE to the registered Page, which
 * passes it to OnCompleted and keeps the code. A local path is read inside UpdateNow itself, which
 * answers kRecorded with the code at once. A finished update also passes its code to the callback
 * given to the constructor, and these codes collect in recorded.
 */
#include "saver/remote/UpdateNow.h"
#include "saver/remote/UpdateResult.h"
#include "tests/remote/RemoteUpdateFixture.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

namespace qor {
namespace {

using testing::FakeHttpTransport;
using testing::ServedText;
using ::testing::EndsWith;

// Message target registered with the fixture's loop so the worker's completion message reaches
// CUpdateNow::OnCompleted. It holds a reference to the fixture's pointer, not its value, because
// page is built before the constructor body creates the update object.
class Page final : public platform::MessageTarget {
public:
    explicit Page(CUpdateNow*& update) : m_update(update) { }
    void OnTimer(uint32_t) override { }
    void OnMessage(uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam) override
    {
        if (message == WM_DOWNLOAD_COMPLETE)
            completedCode = m_update->OnCompleted(wParam, lParam);
    }
    // Stays -1 until a completion message arrives, so Web returns -1 if no download finished.
    int completedCode = -1;

private:
    CUpdateNow*& m_update;
};

class UpdateNowTest : public testing::RemoteUpdateFixture {
protected:
    UpdateNowTest()
    {
        // The last argument appends each reported code to recorded, so tests read recorded.back()
        // for the latest one.
        update = std::make_unique<CUpdateNow>(record, store, MakeWorker(), shared, startProgram,
            [this](int code) { recorded.push_back(code); });
        pointer = update.get();
        // Points the worker's notifications at page, which is the only route by which OnCompleted
        // is called in these tests.
        update->Worker().SetNotifyWindow(loop.Register(page));
        // A name built from the steady clock's tick count keeps each fixture's directory separate;
        // the destructor removes it with everything in it.
        dir = std::filesystem::temp_directory_path()
            / ("qor-updatenow-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::filesystem::create_directories(dir);
    }
    ~UpdateNowTest() override { std::filesystem::remove_all(dir); }

    // Serves response to the next request, starts a web update and runs the downloads to the end;
    // the result is what OnCompleted answered, not what the callback recorded.
    int Web(FakeHttpTransport::Response response)
    {
        transport->SetResponse(std::move(response));
        CUpdateNow::Start start = update->UpdateNow("http://updates.example.test/cfg.txt");
        EXPECT_EQ(start.state, CUpdateNow::Start::kStarted);
        FinishDownloads();
        return page.completedCode;
    }

    // Writes text to a file in dir and starts an update from that path, which must finish without
    // any download.
    int Local(const std::string& text)
    {
        std::filesystem::path path = dir / "update.txt";
        std::ofstream(path, std::ios::binary) << text;
        CUpdateNow::Start start = update->UpdateNow(path.string());
        EXPECT_EQ(start.state, CUpdateNow::Start::kRecorded);
        return start.code;
    }

    std::unique_ptr<CUpdateNow> update;
    // Bound by reference into page; set in the constructor body once update exists.
    CUpdateNow* pointer = nullptr;
    Page page { pointer };
    std::vector<int> recorded;
    std::filesystem::path dir;
};

TEST_F(UpdateNowTest, WebResultsAreRecordedForEveryOutcome)
{
    FakeHttpTransport::Response failed = ServedText("");
    failed.error = platform::HttpError::NoProgress;
    // The same stamped response serves two cases: first it is a new remote list, then, with the
    // same Last-Modified, the server reports no change.
    FakeHttpTransport::Response stamped = ServedText("QORSSL3.00|<<0>>|A|http://a.test/|1|");
    stamped.head.lastModified = "Sat, 12 Dec 2026 10:00:00 GMT";
    struct Case {
        std::string name;
        FakeHttpTransport::Response response;
        int code;
    };
    const Case cases[] = {
        { "list", stamped, kUpdateRemoteList },
        { "unchanged on the server", stamped, kUpdateNoChangeOnServer },
        { "configuration", ServedText(ConfigText([](CSettingsRecord& r) { r.m_nChangeTime = 77; })), kUpdateApplied },
        { "error page", ServedText("<!DOCTYPE html>", "text/html"), kUpdateConfigNotFound },
        { "plain text", ServedText("hello"), kUpdateNotConfig },
        { "failed", failed, kUpdateConnectError },
    };
    // Cases run in order and share state, since the second one depends on the first having stored
    // the stamped list.
    for (const Case& c : cases) {
        // Moves the clock a minute per case so that a failing case cannot match the success time
        // stored by the case before it.
        clock.Advance(60);
        EXPECT_EQ(Web(c.response), c.code) << c.name;
        EXPECT_EQ(recorded.back(), c.code) << c.name;
        // LastUpdateResult must end with " - " and the code's text; what comes before that is not
        // checked.
        EXPECT_THAT(Stored("LastUpdateResult"), EndsWith(std::string(" - ") + std::string(UpdateResultText(c.code))))
            << c.name;
        EXPECT_EQ(transport->HasSession(), false) << c.name << ": the session is closed after each update";
        // Only the list, unchanged and applied outcomes count as successful updates and store the
        // current time.
        bool noted = c.code == kUpdateRemoteList || c.code == kUpdateNoChangeOnServer || c.code == kUpdateApplied;
        EXPECT_EQ(store.ReadLastSuccessfulUpdate(false) == clock.Now(), noted) << c.name;
    }
    // Only the configuration case set ChangeTime, so 77 shows the served settings reached the
    // store.
    EXPECT_EQ(store.GetProfileIntNew(false, "ChangeTime", 0, ""), 77);
}

TEST_F(UpdateNowTest, LocalFilesAreReadAtOnce)
{
    EXPECT_EQ(Local("QORSSL3.00|<<0>>|Local|file:///a.html|1|"), kUpdateLocalList);
    EXPECT_EQ(Stored("ClipList"), "QORSSL3.00|<<0>>|Local|file:///a.html|1|");
    EXPECT_EQ(Local(ConfigText([](CSettingsRecord& r) { r.m_nTickerSpeed = 3; })), kUpdateApplied);
    EXPECT_EQ(store.GetProfileIntNew(false, "TickerSpeed", 0, ""), 3);
    // Local text that is neither a list nor a configuration is kUpdateNotConfig; an HTML page read
    // from disk is not told apart as it is from the web.
    EXPECT_EQ(Local("neither"), kUpdateNotConfig);
    EXPECT_EQ(Local("<!DOCTYPE html>"), kUpdateNotConfig);

    // A missing file is still recorded, as kUpdateLocalFileError, rather than refused.
    CUpdateNow::Start missing = update->UpdateNow((dir / "missing").string());
    EXPECT_EQ(missing.state, CUpdateNow::Start::kRecorded);
    EXPECT_EQ(missing.code, kUpdateLocalFileError);
    // "HTTP" in capitals names a file.
    EXPECT_EQ(update->UpdateNow("HTTP://updates.example.test/x").code, kUpdateLocalFileError);
    // None of the local sources, the capitalised HTTP one included, reached the transport.
    EXPECT_TRUE(transport->Requests().empty());
}

TEST_F(UpdateNowTest, NothingStartsOfflineOrWhileAnotherDownloadRuns)
{
    // The checks run in order: offline, then busy, then a URL with an empty host, and each is
    // refused before any request is made.
    network.connected = false;
    EXPECT_EQ(update->UpdateNow("http://updates.example.test/x").state, CUpdateNow::Start::kNoConnection);
    network.connected = true;
    shared.m_bDownloadBusy = true;
    EXPECT_EQ(update->UpdateNow("http://updates.example.test/x").state, CUpdateNow::Start::kBusy);
    shared.m_bDownloadBusy = false;
    EXPECT_EQ(update->UpdateNow("https:///nohost").state, CUpdateNow::Start::kRefused);
    EXPECT_TRUE(recorded.empty()) << "a refused start records nothing";
    EXPECT_TRUE(transport->Requests().empty());
}

TEST_F(UpdateNowTest, SynchroniserIsStartedAndTheUpdateGoesOnAtOnce)
{
    // With directory sync enabled the synchroniser is launched; even with programStarts false, the
    // update does not wait and still completes as a remote list.
    record.m_bEnableDirSync = 1;
    programStarts = false;
    EXPECT_EQ(Web(ServedText("QORSSL3.00|<<0>>|A|http://a.test/|1|")), kUpdateRemoteList);
    // Exactly one launch, with QORSync as its only element.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], std::vector<std::string> { "QORSync" });
}

} // namespace
} // namespace qor
