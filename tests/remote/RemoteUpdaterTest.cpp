#include "saver/remote/RemoteUpdater.h"
#include "saver/remote/UpdateFile.h"
#include "saver/remote/UpdateResult.h"
#include "tests/remote/RemoteUpdateFixture.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace qor {
namespace {

using testing::FakeHttpTransport;
using testing::ServedText;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

class Host final : public CRemoteUpdateHost {
public:
    void HoldPageChange(bool hold) override { held = hold; ++holdCalls; }
    void NotifySheetReload() override { ++reloads; }
    bool IsPreviewMode() const override { return preview; }
    std::string ParentWindowTitle() const override { return parentTitle; }

    bool held = false;
    int holdCalls = 0;
    int reloads = 0;
    bool preview = false;
    std::string parentTitle;
};

// The display window as far as the update goes: it forwards the worker's completion.
class Window final : public platform::MessageTarget {
public:
    explicit Window(CRemoteUpdater*& updater) : m_updater(updater) { }
    void OnTimer(uint32_t) override { }
    void OnMessage(uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam) override
    {
        if (message == WM_DOWNLOAD_COMPLETE)
            m_updater->OnTXTReadFileCompleted(wParam, lParam);
    }

private:
    CRemoteUpdater*& m_updater;
};

class RemoteUpdaterTest : public testing::RemoteUpdateFixture {
protected:
    RemoteUpdaterTest()
    {
        record.m_bEnableRemoteUpdate = 1;
        record.m_strRemoteUpdateURL = "http://updates.example.test/qorvane.txt";
        record.m_nUpdateIntervalHours = 1;
        record.SaveSettings(store);
        updater = std::make_unique<CRemoteUpdater>(record, store, host, MakeWorker(), shared, startProgram);
        updaterPointer = updater.get();
        updater->SetNotifyWindow(loop.Register(window));
    }

    void Serve(FakeHttpTransport::Response response) { transport->SetResponse(std::move(response)); }

    // One check of timer 6, carried to its end.
    void Tick()
    {
        updater->OnUpdateTimer();
        FinishDownloads();
    }

    size_t Requests() const { return transport->Requests().size(); }

    Host host;
    CRemoteUpdater* updaterPointer = nullptr;
    Window window { updaterPointer };
    std::unique_ptr<CRemoteUpdater> updater;
};

TEST_F(RemoteUpdaterTest, ResultIsStampedWithLocalTimeAndDate)
{
    updater->WriteLastUpdateResult(kUpdateRemoteList);
    EXPECT_THAT(Stored("LastUpdateResult"),
        MatchesRegex("..:..:.. - ../../.. - Success - Remote List"));
    EXPECT_EQ(record.m_strLastUpdateResult, Stored("LastUpdateResult"));
    updater->WriteLastUpdateResult(12);
    EXPECT_THAT(Stored("LastUpdateResult"), EndsWith(" - "));

    // Common settings record their result machine-wide.
    record.m_bMakeSettingsCommon = 1;
    updater->WriteLastUpdateResult(kUpdateBadCRC);
    EXPECT_THAT(store.GetProfileStringNew(true, "LastUpdateResult", "", ""), EndsWith(" - Error - Bad CRC"));
}

TEST(UpdateResultTextTest, TwelveTexts)
{
    const char* texts[] = { "Success - Updated", "Success - Local List", "Error - Bad CRC", "Success - No Change",
        "Error opening local file", "Error connecting to remote site", "Error not a config file",
        "Success - No Change on server", "Error - Config file not found", "Success - Remote List",
        "Error - Unknown Internet error", "Error - Settings not saved" };
    for (int code = 0; code <= 11; ++code)
        EXPECT_EQ(UpdateResultText(code), texts[code]) << code;
    EXPECT_EQ(UpdateResultText(-1), "");
    EXPECT_EQ(UpdateResultText(12), "");
    EXPECT_FALSE(IsUpdateSuccess(kUpdateNotSaved));
}

TEST_F(RemoteUpdaterTest, TimerFetchesTheUpdateOnlyWhenDueElseTheMessage)
{
    struct Case {
        std::string name;
        bool enable;
        int64_t minutesSinceSuccess; // -1: never
        bool showMessage;
        std::string message;
        std::string fetched; // "" when nothing is fetched
    };
    const std::string update = "http://updates.example.test/qorvane.txt";
    const std::string message = "http://news.example.test/motd.txt";
    const Case cases[] = {
        { "never updated", true, -1, false, "", update },
        { "59 minutes of a 1-hour interval", true, 59, false, "", "" },
        { "60 minutes of a 1-hour interval", true, 60, false, "", update },
        { "not due, message shown", true, 30, true, message, message },
        { "not due, message shown but empty", true, 30, true, "", "" },
        { "disabled, message shown", false, -1, true, message, message },
        { "disabled, message not shown", false, -1, false, message, "" },
    };
    for (const Case& c : cases) {
        record.m_bEnableRemoteUpdate = c.enable;
        record.m_bShowRemoteMessage = c.showMessage;
        record.m_strRemoteMessage = c.message;
        if (c.minutesSinceSuccess < 0)
            registry.CreateKey(platform::RegRoot::CurrentUser, CRegistryStore::kSettingsKey)
                .key->DeleteValue("LastSucRemoteUpdate");
        else
            store.WriteLastSuccessfulUpdate(false, clock.Now() - c.minutesSinceSuccess * 60);
        Serve(ServedText("a message"));
        size_t before = Requests();
        Tick();
        if (c.fetched.empty()) {
            EXPECT_EQ(Requests(), before) << c.name;
        } else {
            ASSERT_EQ(Requests(), before + 1) << c.name;
            platform::HttpRequest request = transport->Requests().back();
            EXPECT_EQ("http://" + request.host + request.path, c.fetched) << c.name;
        }
    }
}

TEST_F(RemoteUpdaterTest, PlaylistReplacesTheListAndIsFetchedAgainAfterTheInterval)
{
    const std::string list = "QORSSL3.00|<<0>>|Lobby|http://lobby.example.test/|1|<<1>>|News|file:///srv/news.html|0|";
    Serve(ServedText(list));
    Tick();
    EXPECT_EQ(record.m_strClipList, list);
    EXPECT_EQ(Stored("ClipList"), list);
    EXPECT_THAT(Stored("LastUpdateResult"), EndsWith(" - Success - Remote List"));
    EXPECT_EQ(store.ReadLastSuccessfulUpdate(false), clock.Now());
    EXPECT_GE(host.reloads, 1);
    EXPECT_FALSE(Due());

    Tick();
    EXPECT_EQ(Requests(), 1u) << "not due again before the interval";
    clock.Advance(3600);
    Tick();
    EXPECT_EQ(Requests(), 2u);
}

TEST_F(RemoteUpdaterTest, ConfigurationIsAppliedThenReportedUnchangedWithTheChecksumOn)
{
    std::string config = ConfigText([](CSettingsRecord& r) {
        r.m_nChangeTime = 42;
        r.m_strPersonalMessage = "From the administrator";
        r.m_bNoCRCCheck = 0;
    });
    record.m_bNoCRCCheck = 0;
    Serve(ServedText(config));
    Tick();
    EXPECT_EQ(record.m_nChangeTime, 42);
    EXPECT_EQ(store.GetProfileIntNew(false, "ChangeTime", 0, ""), 42);
    EXPECT_EQ(Stored("PersonalMessage"), "From the administrator");
    EXPECT_THAT(Stored("LastUpdateResult"), EndsWith(" - Success - Updated"));
    EXPECT_EQ(store.ReadLastSuccessfulUpdate(false), clock.Now());

    clock.Advance(2 * 3600);
    Tick();
    EXPECT_THAT(Stored("LastUpdateResult"), EndsWith(" - Success - No Change"));
    EXPECT_EQ(store.ReadLastSuccessfulUpdate(false), clock.Now());
}

TEST_F(RemoteUpdaterTest, DamagedConfigurationChangesNoSettingButIsNotedAsReceived)
{
    std::string config = ConfigText([](CSettingsRecord& r) { r.m_nChangeTime = 42; });
    config[config.find("ChangeTime|") + 11] = '9'; // the body no longer matches its checksum
    record.m_bNoCRCCheck = 0;
    auto before = StoredSettings();
    Serve(ServedText(config));
    Tick();
    EXPECT_THAT(Stored("LastUpdateResult"), EndsWith(" - Error - Bad CRC"));
    EXPECT_EQ(StoredSettings(), before);
    EXPECT_EQ(store.ReadLastSuccessfulUpdate(false), clock.Now());
}

TEST_F(RemoteUpdaterTest, MessageBecomesLastRemoteMessageAndADueUpdateFollows)
{
    record.m_bShowRemoteMessage = 1;
    record.m_strRemoteMessage = "http://news.example.test/motd.txt";
    store.WriteLastSuccessfulUpdate(false, clock.Now());
    Serve(ServedText("Fire drill at 3 pm"));
    Tick();
    EXPECT_EQ(record.m_strLastRemoteMessage, "Fire drill at 3 pm");
    EXPECT_EQ(Stored("LastRemoteMessage"), "Fire drill at 3 pm");
    EXPECT_EQ(Requests(), 1u) << "the update is not due";

    // Once it is due, a fetched message is followed by the update itself.
    store.WriteLastSuccessfulUpdate(false, clock.Now() - 7200);
    updater->UpdateTextFile(record.m_strRemoteMessage);
    FinishDownloads();
    FinishDownloads();
    ASSERT_EQ(Requests(), 3u);
    EXPECT_EQ(transport->Requests()[2].host, "updates.example.test");
}

// Start-up asks for the message and then for the update while the message still downloads; both
// files were deployed in the same second.
TEST_F(RemoteUpdaterTest, UpdateAskedForDuringTheMessageFollowsItEvenWithTheSameDate)
{
    record.m_bShowRemoteMessage = 1;
    record.m_strRemoteMessage = "http://updates.example.test/motd.txt";
    record.m_bNoCRCCheck = 1;
    FakeHttpTransport::Response message = ServedText("Welcome");
    FakeHttpTransport::Response config = ServedText(ConfigText([](CSettingsRecord& r) {
        r.m_nChangeTime = 47;
        r.m_strLastRemoteMessage = "Welcome"; // a configuration carries the message too
    }));
    for (auto* response : { &message, &config })
        response->head.lastModified = "Sat, 12 Dec 2026 10:00:00 GMT";
    transport->SetResponseFor("/motd.txt", message);
    transport->SetResponseFor("/qorvane.txt", config);

    EXPECT_TRUE(updater->UpdateTextFile(record.m_strRemoteMessage));
    updater->OnUpdateTimer(); // the start-up check, while the message runs
    FinishDownloads();
    FinishDownloads();
    EXPECT_EQ(Stored("LastRemoteMessage"), "Welcome");
    EXPECT_EQ(store.GetProfileIntNew(false, "ChangeTime", 0, ""), 47);
    EXPECT_THAT(Stored("LastUpdateResult"), EndsWith(" - Success - Updated"));
    EXPECT_EQ(Requests(), 2u) << "the update is fetched once, not again from the queue";
}

TEST_F(RemoteUpdaterTest, AddressAskedForWhileAnotherOwnerDownloadsIsFetchedAtTheNextCheck)
{
    shared.m_bDownloadBusy = true; // the Admin Options page's download
    EXPECT_FALSE(updater->UpdateTextFile("http://news.example.test/motd.txt"));
    EXPECT_EQ(Requests(), 0u);
    shared.m_bDownloadBusy = false;
    store.WriteLastSuccessfulUpdate(false, clock.Now()); // nothing else is due
    Tick();
    ASSERT_EQ(Requests(), 1u);
    EXPECT_EQ(transport->Requests()[0].host, "news.example.test");
}

TEST_F(RemoteUpdaterTest, FailedConfigurationIsAppliedByTheNextCheck)
{
    record.m_bNoCRCCheck = 1;
    FakeHttpTransport::Response config = ServedText(ConfigText([](CSettingsRecord& r) { r.m_nChangeTime = 52; }));
    config.head.lastModified = "Sat, 12 Dec 2026 10:00:00 GMT";
    FakeHttpTransport::Response cut = config;
    cut.error = platform::HttpError::ClosedEarly;
    cut.headFirst = true;
    cut.body.resize(cut.body.size() / 2);
    Serve(cut);
    ::testing::internal::CaptureStderr();
    Tick();
    std::string trace = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(Stored("LastUpdateResult"), EndsWith(" - Error connecting to remote site"));
    EXPECT_THAT(trace, HasSubstr("the download of http://updates.example.test/qorvane.txt failed: "
                                 "closed before the declared length"));

    Serve(config);
    clock.Advance(300);
    Tick();
    EXPECT_EQ(store.GetProfileIntNew(false, "ChangeTime", 0, ""), 52);
    EXPECT_THAT(Stored("LastUpdateResult"), EndsWith(" - Success - Updated"));
}

TEST_F(RemoteUpdaterTest, MessageServedByTheUpdateAddressIsFetchedOncePerCheck)
{
    Serve(ServedText("Plain words where a configuration was expected"));
    Tick();
    EXPECT_EQ(Requests(), 1u);
    EXPECT_EQ(Stored("LastRemoteMessage"), "Plain words where a configuration was expected");
    EXPECT_TRUE(Due()) << "a message is no successful update";
    Tick();
    EXPECT_EQ(Requests(), 2u);
}

TEST_F(RemoteUpdaterTest, HtmlPageAndFailuresChangeNothingAndStayDue)
{
    struct Case {
        std::string name;
        FakeHttpTransport::Response response;
        std::string result;
    };
    FakeHttpTransport::Response refused = ServedText("", "text/plain");
    refused.error = platform::HttpError::CannotConnect;
    const Case cases[] = {
        { "error page", ServedText("<!DOCTYPE html><html>404</html>", "text/html"), " - Error - Config file not found" },
        { "refused connection", refused, " - Error connecting to remote site" },
        { "refused type", ServedText("<xml/>", "application/xml"), " - Error connecting to remote site" },
    };
    for (const Case& c : cases) {
        auto before = StoredSettings();
        int reloads = host.reloads;
        Serve(c.response);
        Tick();
        EXPECT_THAT(Stored("LastUpdateResult"), EndsWith(c.result)) << c.name;
        EXPECT_EQ(StoredSettings(), before) << c.name;
        EXPECT_TRUE(Due()) << c.name;
        EXPECT_EQ(host.reloads, reloads + 1) << c.name;
        size_t requests = Requests();
        Tick();
        EXPECT_EQ(Requests(), requests + 1) << c.name << ": tried again at the next check";
    }
}

TEST_F(RemoteUpdaterTest, UnchangedFileOnTheServerRecordsNothing)
{
    FakeHttpTransport::Response response = ServedText("QORSSL3.00|<<0>>|A|http://a.test/|1|");
    response.head.lastModified = "Sat, 12 Dec 2026 10:00:00 GMT";
    Serve(response);
    Tick();
    std::string result = Stored("LastUpdateResult");
    clock.Advance(7200);
    Tick();
    EXPECT_EQ(Requests(), 2u);
    EXPECT_EQ(Stored("LastUpdateResult"), result);
    EXPECT_FALSE(shared.m_bDownloadBusy);
    EXPECT_FALSE(updater->Worker().IgnoreUnchanged()) << "cleared on completion";
}

TEST_F(RemoteUpdaterTest, OneDownloadAtATimeInTheProcess)
{
    shared.m_bDownloadBusy = true;
    EXPECT_FALSE(updater->UpdateTextFile("http://updates.example.test/x"));
    shared.m_bDownloadBusy = false;
    EXPECT_EQ(Requests(), 0u);
}

TEST_F(RemoteUpdaterTest, DownloadThatCannotStartRecordsUnknownInternetError)
{
    // "HTTP" in capitals passes the lowered test but not the worker's.
    EXPECT_TRUE(updater->UpdateTextFile("HTTP://news.example.test/motd.txt"));
    EXPECT_THAT(Stored("LastUpdateResult"), EndsWith(" - Error - Unknown Internet error"));
    EXPECT_FALSE(shared.m_bDownloadBusy);
}

TEST_F(RemoteUpdaterTest, PreviewAndOfflineFetchNothing)
{
    store.WriteLastSuccessfulUpdate(false, clock.Now()); // no update follows the message
    host.preview = true;
    EXPECT_FALSE(updater->UpdateTextFile("http://news.example.test/motd.txt"));
    host.parentTitle = "MiniSaverWindow";
    EXPECT_TRUE(updater->UpdateTextFile("http://news.example.test/motd.txt"));
    FinishDownloads();
    EXPECT_EQ(Requests(), 1u);

    host.preview = false;
    network.connected = false;
    EXPECT_FALSE(updater->UpdateTextFile("http://news.example.test/motd.txt"));
    EXPECT_EQ(Requests(), 1u);
}

class RemoteUpdaterFileTest : public RemoteUpdaterTest {
protected:
    std::string Write(const std::string& name, const std::string& text)
    {
        std::filesystem::path path = dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::filesystem::path dir = [] {
        auto path = std::filesystem::temp_directory_path()
            / ("qor-remote-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::filesystem::create_directories(path);
        return path;
    }();
};

TEST_F(RemoteUpdaterFileTest, LocalMessageFileBecomesTheMessage)
{
    EXPECT_TRUE(updater->UpdateTextFile(Write("motd.txt", "Canteen closed")));
    EXPECT_EQ(Stored("LastRemoteMessage"), "Canteen closed");
    EXPECT_FALSE(updater->UpdateTextFile((dir / "missing.txt").string()));
}

TEST_F(RemoteUpdaterFileTest, LocalUpdateFileAppliesAListOrAConfiguration)
{
    const std::string list = "QORSSL3.00|<<0>>|Local|file:///srv/a.html|1|";
    EXPECT_TRUE(updater->RunRemoteUpdate(Write("list.qor", list)));
    EXPECT_EQ(Stored("ClipList"), list);
    EXPECT_THAT(Stored("LastUpdateResult"), EndsWith(" - Success - Local List"));
    EXPECT_EQ(store.ReadLastSuccessfulUpdate(false), clock.Now());
    EXPECT_EQ(host.reloads, 1);

    std::string config = ConfigText([](CSettingsRecord& r) { r.m_nTickerSpeed = 9; });
    EXPECT_TRUE(updater->ApplyLocalUpdateFile(Write("config.txt", config)));
    EXPECT_EQ(store.GetProfileIntNew(false, "TickerSpeed", 0, ""), 9);
    EXPECT_THAT(Stored("LastUpdateResult"), EndsWith(" - Success - Updated"));

    std::string result = Stored("LastUpdateResult");
    EXPECT_TRUE(updater->ApplyLocalUpdateFile(Write("other.txt", "just words")));
    EXPECT_EQ(Stored("LastUpdateResult"), result) << "neither list nor configuration: nothing happens";

    EXPECT_FALSE(updater->ApplyLocalUpdateFile((dir / "missing.qor").string()));
    EXPECT_THAT(Stored("LastUpdateResult"), EndsWith(" - Error opening local file"));
    EXPECT_FALSE(updater->ApplyLocalUpdateFile(dir.string())) << "a folder is no file";
}

#if !defined(_WIN32)
// A pipe named as the message once froze the screen saver's window thread, and /dev/zero grew it
// to gigabytes: local files are bounded like downloads and must be plain files.
TEST_F(RemoteUpdaterFileTest, PipesDevicesAndOversizedFilesChangeNothing)
{
    std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string big = Write("big.txt", std::string(kMaxUpdateFileBytes + 1, 'm'));
    std::string bigList = Write("big.qor", "QORSSL3.00|" + std::string(kMaxUpdateFileBytes, 'x'));
    auto before = StoredSettings();

    for (const std::string& path : { fifo, std::string("/dev/zero"), big }) {
        EXPECT_FALSE(updater->UpdateTextFile(path)) << path;
        EXPECT_EQ(Stored("LastRemoteMessage"), "") << path;
    }
    for (const std::string& path : { fifo, std::string("/dev/zero"), bigList }) {
        EXPECT_FALSE(updater->RunRemoteUpdate(path)) << path;
        EXPECT_THAT(Stored("LastUpdateResult"), EndsWith(" - Error opening local file")) << path;
    }
    EXPECT_EQ(StoredSettings(), before);

    std::string largest = std::string(kMaxUpdateFileBytes, 'm');
    EXPECT_TRUE(updater->UpdateTextFile(Write("largest.txt", largest)));
    EXPECT_EQ(Stored("LastRemoteMessage"), largest) << "a file as large as a download is still read";
}
#endif

// The settings key refusing the write once left "Success - Updated" behind, nothing saved.
TEST_F(RemoteUpdaterTest, UpdateThatCannotBeSavedIsNotReportedAsDone)
{
    std::string config = ConfigText([](CSettingsRecord& r) { r.m_nChangeTime = 42; });
    const std::string list = "QORSSL3.00|<<0>>|Remote|http://r/|1|";
    for (const std::string& text : { config, list }) {
        registry.DenyWrite(platform::RegRoot::CurrentUser, CRegistryStore::kSettingsKey);
        auto before = StoredSettings();
        Serve(ServedText(text));
        Tick();
        EXPECT_THAT(record.m_strLastUpdateResult, EndsWith(" - Error - Settings not saved")) << text;
        EXPECT_EQ(StoredSettings(), before);
        clock.Advance(2 * 3600);
    }
}

TEST_F(RemoteUpdaterTest, SynchroniserHoldsThePagesUntilItReportsBack)
{
    record.m_bEnableDirSync = 1;
    Serve(ServedText("QORSSL3.00|<<0>>|Synced|file:///srv/a.html|1|"));
    EXPECT_TRUE(updater->RunRemoteUpdate(record.m_strRemoteUpdateURL));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], std::vector<std::string> { "QORSync" });
    EXPECT_TRUE(host.held);
    FinishDownloads();
    EXPECT_EQ(Requests(), 0u) << "the update waits for the synchroniser";

    updater->OnDirSyncFinished();
    EXPECT_FALSE(host.held);
    FinishDownloads();
    EXPECT_EQ(Requests(), 1u);
    EXPECT_THAT(Stored("LastUpdateResult"), EndsWith(" - Success - Remote List"));
}

TEST_F(RemoteUpdaterTest, SynchroniserThatNeverReportsBackIsGivenUpOnce)
{
    record.m_bEnableDirSync = 1;
    Serve(ServedText("QORSSL3.00|<<0>>|Late|file:///srv/a.html|1|"));
    updater->OnDirSyncOverdue();
    EXPECT_EQ(Requests(), 0u) << "no synchroniser runs: nothing to give up";

    EXPECT_TRUE(updater->RunRemoteUpdate(record.m_strRemoteUpdateURL));
    ::testing::internal::CaptureStderr();
    updater->OnDirSyncOverdue();
    std::string trace = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(trace, HasSubstr("QORSync did not report back within 90 seconds"));
    EXPECT_FALSE(host.held);
    FinishDownloads();
    EXPECT_EQ(Requests(), 1u);
    EXPECT_THAT(Stored("LastUpdateResult"), EndsWith(" - Success - Remote List"));
    updater->OnDirSyncOverdue();
    FinishDownloads();
    EXPECT_EQ(Requests(), 1u) << "given up once";
}

TEST_F(RemoteUpdaterTest, SynchroniserThatCannotStartReleasesThePagesAndTheUpdateGoesOn)
{
    record.m_bEnableDirSync = 1;
    programStarts = false;
    Serve(ServedText("QORSSL3.00|<<0>>|Now|file:///srv/a.html|1|"));
    EXPECT_TRUE(updater->RunRemoteUpdate(record.m_strRemoteUpdateURL));
    EXPECT_FALSE(host.held);
    EXPECT_EQ(host.holdCalls, 2);
    FinishDownloads();
    EXPECT_EQ(Requests(), 1u);
    EXPECT_THAT(Stored("LastUpdateResult"), EndsWith(" - Success - Remote List"));
}

TEST_F(RemoteUpdaterTest, CredentialsReachNeitherTheTraceNorTheResult)
{
    FakeHttpTransport::Response refused = ServedText("");
    refused.error = platform::HttpError::CannotConnect;
    Serve(refused);
    record.m_strRemoteUpdateURL = "http://joe:s3cret@updates.example.test/qorvane.txt";
    ::testing::internal::CaptureStderr();
    Tick();
    std::string trace = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(trace, HasSubstr("Calling UpdateTextFile -> http://***@updates.example.test/qorvane.txt"));
    EXPECT_THAT(trace, Not(HasSubstr("s3cret")));
    EXPECT_THAT(Stored("LastUpdateResult"), Not(HasSubstr("s3cret")));
    EXPECT_EQ(transport->Requests().back().password, "s3cret");
}

// Downloaded texts are traced whole by the completion line: a configuration file carries an
// address with credentials and the stored configuration password.
TEST_F(RemoteUpdaterTest, NoPasswordReachesTheTrace)
{
    Serve(ServedText("QOR-CFG-400-START|RemoteUpdateURL|http://joe:pa/ss@cfg.example.test/c.txt|SetPassword|"
                     "0123456789ABCDEF|QOR-CFG-400-END|1|"));
    record.m_strRemoteUpdateURL = "http://joe:p%2Fa%40ss@updates.example.test/qorvane.txt";
    ::testing::internal::CaptureStderr();
    Tick();
    std::string trace = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(trace, HasSubstr("OnTXTReadFileCompleted"));
    for (const char* secret : { "pa/ss", "0123456789ABCDEF", "p%2Fa%40ss", "joe:" })
        EXPECT_THAT(trace, Not(HasSubstr(secret))) << secret;
    ASSERT_FALSE(transport->Requests().empty());
    EXPECT_EQ(transport->Requests().back().userName, "joe");
    EXPECT_EQ(transport->Requests().back().password, "p/a@ss") << "credentials are decoded before logging in";
}

TEST_F(RemoteUpdaterTest, NextUpdateTextIsOverdueOrTheTimeOfTheNextUpdate)
{
    EXPECT_EQ(NextUpdateText(record, store, 0, 1), "Update overdue");
    store.WriteLastSuccessfulUpdate(false, clock.Now() - 1800);
    EXPECT_EQ(NextUpdateText(record, store, 0, 1), FormatLocalTimeAndDate(clock.Now() + 1800));
    EXPECT_EQ(NextUpdateText(record, store, 2, 3), FormatLocalTimeAndDate(clock.Now() - 1800 + 2 * 86400 + 3 * 3600));
    EXPECT_EQ(NextUpdateText(record, store, 0, 0), "Update overdue") << "no minimum interval here";
}

} // namespace
} // namespace qor
