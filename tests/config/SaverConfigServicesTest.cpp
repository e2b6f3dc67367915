/*
 * Tests the screen saver's configuration services object, built over fakes for the event loop,
 * window system, security, locale, network state and HTTP transport. Lambdas record the command
 * lines it would start or open in the browser instead of running them. Services() builds the
 * object once per test from the fixture's members, so each fake must be set up before the first
 * call. The tests check written configuration files against CRemoteRegistry, file and web updates
 * with the reload message they post to the open sheet, preview and elevated starts, password
 * encoding, browser launches and the help file's section anchors.
 */
#include "saver/config/SaverConfigServices.h"
#include "platform/ProgramFiles.h"

#include "saver/config/MainDialog.h"
#include "saver/remote/DownloadProcessState.h"
#include "saver/remote/RemoteRegistry.h"
#include "tests/config/ConfigFixture.h"
#include "tests/fakes/FakeEventLoop.h"
#include "tests/fakes/FakeHttpTransport.h"
#include "tests/fakes/FakeSecurity.h"
#include "tests/fakes/FakeWindowSystem.h"

#include <fstream>
#include <thread>

namespace qor::testing {
namespace {

// Dates as the pattern and language asked for, so a test sees what was requested.
class EchoLocale final : public platform::Locale {
public:
    // Every timestamp becomes an empty tm, so a formatted result depends only on the language and
    // pattern that were passed.
    std::tm LocalTime(int64_t) const override { return std::tm {}; }
    std::string FormatTime(std::string_view language, std::string_view pattern, const std::tm&) const override
    {
        // For example, an empty language with pattern "%X - %x" gives ":%X - %x", which the
        // FormatUpdateTime check expects.
        return std::string(language) + ":" + std::string(pattern);
    }
};

class SaverConfigServicesTest : public ConfigFixture {
protected:
    CSaverConfigServices& Services()
    {
        // The sheet's title is inserted on every call so ReloadPosted can find messages posted to
        // it. Inserting into the set again does nothing.
        windows.titles.insert("Qorvane Screen Saver"); // the open sheet
        // The object is built on the first call only. Later calls reuse it, so state such as a
        // running download carries over between calls in one test.
        if (!real) {
            // makeTransport hands each fetch a fake that serves `response`, so the web test gets
            // that text whatever address it names. The launcher's template puts the address where
            // "%u" stands, as the browser test's expected argv shows.
            real = std::make_unique<CSaverConfigServices>(CSaverConfigServices::Environment {
                .settings = settings,
                .store = store,
                .loop = loop,
                .windows = windows,
                .security = security,
                .locale = locale,
                .network = network,
                .makeTransport = [this] { return std::make_unique<FakeHttpTransport>(response); },
                .downloads = downloads,
                .launcher = BrowserLauncher { [] { return std::vector<std::string> { "browser", "%u" }; },
                    [this](const std::vector<std::string>& argv) {
                        // Records the argv and reports a started process without running anything.
                        launched.push_back(argv);
                        return platform::StartResult { true, 0, 1 };
                    } },
                .startProcess = [this](const std::vector<std::string>& argv) {
                    started.push_back(argv);
                    return platform::StartResult { true, 0, 1 };
                },
                .executablePath = [] { return std::string("/opt/qorvane/bin/Qorvane"); },
                .isScreenSaverSecure = [] { return true; },
            });
        }
        return *real;
    }

    // True when any message posted to the sheet's title is WM_SHEET_RELOAD with wParam 2, which is
    // the form both update tests expect.
    bool ReloadPosted() const
    {
        for (const auto& m : windows.posted)
            if (m.title == "Qorvane Screen Saver" && m.message == WM_SHEET_RELOAD && m.wParam == 2)
                return true;
        return false;
    }

    FakeEventLoop loop;
    FakeWindowSystem windows;
    FakeSecurity security;
    EchoLocale locale;
    FakeNetworkState network;
    // The body every faked web fetch returns, so the web update test can compare the stored clip
    // list against it.
    FakeHttpTransport::Response response = FakeHttpTransport::TextResponse("QORSSL3.00|<<0>>|Web|http://web.example/|1|");
    CDownloadProcessState downloads;
    std::vector<std::vector<std::string>> started, launched;
    // Stays null until Services() is first called.
    std::unique_ptr<CSaverConfigServices> real;
};

// Writes the settings to a file and applies its text to a second record loaded from the store.
// Both changed values must arrive, which shows the file format is one the remote update accepts.
TEST_F(SaverConfigServicesTest, GeneratedConfigurationFileIsOneTheRemoteUpdateApplies)
{
    ScratchDir dir;
    std::string path = (dir / "site.txt").string();
    settings.m_nChangeTime = 321;
    settings.m_strPersonalMessage = "Lobby screen";
    ASSERT_TRUE(Services().WriteConfigFile(settings, path));

    std::ifstream file(path);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    CSettingsRecord other;
    other.LoadSettings(store);
    EXPECT_EQ(CRemoteRegistry(other, store).ApplyConfigText(false, text), CRemoteRegistry::kApplied);
    EXPECT_EQ(other.m_nChangeTime, 321);
    EXPECT_EQ(other.m_strPersonalMessage, "Lobby screen");

    // A folder that does not exist makes the write fail; it is not created.
    EXPECT_FALSE(Services().WriteConfigFile(settings, (dir / "missing-folder" / "site.txt").string()));
}

TEST_F(SaverConfigServicesTest, UpdateNowFromAFileIsRecordedAndReloadsTheSheet)
{
    ScratchDir dir;
    std::string path = (dir / "list.qor").string();
    std::ofstream(path) << "QORSSL3.00|<<0>>|Local|http://local.example/|1|";
    bool finished = false;
    // A local path is applied at once: the result is Recorded, the list is replaced, the result
    // text names a local list, and a reload is posted. The finish callback is never called.
    EXPECT_EQ(Services().UpdateNow(path, [&] { finished = true; }), CConfigServices::UpdateStart::Recorded);
    EXPECT_EQ(settings.m_strClipList, "QORSSL3.00|<<0>>|Local|http://local.example/|1|");
    EXPECT_TRUE(settings.m_strLastUpdateResult.ends_with(" - Success - Local List")) << settings.m_strLastUpdateResult;
    EXPECT_TRUE(ReloadPosted());
    EXPECT_FALSE(finished) << "nothing runs in the background";
}

TEST_F(SaverConfigServicesTest, UpdateNowFromTheWebFinishesOnTheInterfaceThread)
{
    bool finished = false;
    // A web address starts a background download. A second request while it runs is refused with
    // NotStarted.
    ASSERT_EQ(Services().UpdateNow("http://127.0.0.1:9/list.txt", [&] { finished = true; }), CConfigServices::UpdateStart::Started);
    EXPECT_EQ(Services().UpdateNow("http://127.0.0.1:9/list.txt", [] { }), CConfigServices::UpdateStart::NotStarted)
        << "one download at a time";
    // Polls for up to 3000 × 10 ms, about 30 s. The finish callback arrives only through work
    // posted to the loop, so each round delivers that work.
    for (int i = 0; i < 3000 && !finished; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        loop.DeliverPosted();
    }
    ASSERT_TRUE(finished);
    EXPECT_EQ(settings.m_strClipList, "QORSSL3.00|<<0>>|Web|http://web.example/|1|");
    EXPECT_TRUE(settings.m_strLastUpdateResult.ends_with(" - Success - Remote List")) << settings.m_strLastUpdateResult;
    EXPECT_TRUE(ReloadPosted());
    // Once the finished download has been handled, a new one can start.
    EXPECT_EQ(Services().UpdateNow("http://127.0.0.1:9/list.txt", [] { }), CConfigServices::UpdateStart::Started)
        << "free again once handled";
}

TEST_F(SaverConfigServicesTest, PreviewStartsThisProgramWithTheSaverSwitch)
{
    EXPECT_TRUE(Services().StartPreview());
    // A preview starts executablePath with the "/s" switch as its only argument.
    EXPECT_EQ(started, (std::vector<std::vector<std::string>> { { "/opt/qorvane/bin/Qorvane", "/s" } }));
}

TEST_F(SaverConfigServicesTest, ElevationSavesFirstThenNamesUserIdentifierAndPage)
{
    bool saved = false;
    // The callback records whether any elevated start had happened yet, which proves the save runs
    // before the start.
    EXPECT_TRUE(Services().RunElevated("Page3", [&] { saved = security.elevatedStarts.empty(); }));
    EXPECT_TRUE(saved);
    ASSERT_EQ(security.elevatedStarts.size(), 1u);
    // The arguments come in this order: "/e", then the account name and identifier supplied by
    // FakeSecurity, then the page name.
    EXPECT_EQ(security.elevatedStarts[0], (std::vector<std::string> { "/e", "HOST\\ann", "S-1-22-1-1000", "Page3" }));
}

TEST_F(SaverConfigServicesTest, PasswordsWithoutAStoredFormMatchNothing)
{
    std::string stored = Services().EncodeConfigPassword("secret");
    EXPECT_FALSE(stored.empty());
    // A stored form is made only of upper-case hex digits.
    EXPECT_EQ(stored.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(Services().EncodeConfigPassword(""), "");
    // A 300-character password gives a non-empty string that is not pure hex. It therefore equals
    // neither the empty password's form nor any stored form.
    std::string tooLong = Services().EncodeConfigPassword(std::string(300, 'x'));
    EXPECT_FALSE(tooLong.empty()) << "not the empty password's form";
    EXPECT_NE(tooLong.find_first_not_of("0123456789ABCDEF"), std::string::npos) << "no stored form looks like it";
}

TEST_F(SaverConfigServicesTest, AddressesAndHelpOpenInTheBrowser)
{
    // The test expects a return value above 32 when the launch succeeds.
    EXPECT_GT(Services().OpenAddress("https://www.brenlow.example/?Button"), 32);
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], (std::vector<std::string> { "browser", "https://www.brenlow.example/?Button" }));
    Services().ShowHelp("Admin Options");
    ASSERT_EQ(launched.size(), 2u);
    EXPECT_TRUE(launched[1][1].starts_with("file://")) << launched[1][1];
    EXPECT_TRUE(launched[1][1].ends_with("/help/configuration.html#admin-options")) << launched[1][1];
    // EchoLocale passes back an empty language and the pattern, so the result is ":%X - %x".
    EXPECT_EQ(Services().FormatUpdateTime(0), ":%X - %x");
}

TEST_F(SaverConfigServicesTest, HelpHasASectionForEveryPage)
{
    // Finds the installed help file; an empty path means it was not found.
    std::string path = platform::ProgramFilePath(CSaverConfigServices::kHelpFile);
    ASSERT_FALSE(path.empty());
    std::ifstream in(path);
    std::string help((std::istreambuf_iterator<char>(in)), {});
    // Each settings page must have a matching id="..." anchor in the help text.
    for (const char* section : { "display-list", "default-options", "page-scrolling", "admin-options", "marquee", "configuration-blocked" })
        EXPECT_NE(help.find(std::string("id=\"") + section + "\""), std::string::npos) << section;
}

} // namespace
} // namespace qor::testing
