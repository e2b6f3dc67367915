/*
 * Tests how the command line is classified and what CSaverApp::InitInstance does for each start
 * form, using a fake registry, clock, event loop and window system. The fixture builds the app
 * lazily on the first App() call. A test can therefore set fake state, such as existing window
 * titles, host windows or stored values, before the app exists. Calling app.reset() starts a fresh
 * app over the same fakes. The sheet service records each requested page and the permission
 * service counts its calls, so tests can tell which forms open the sheet or change permissions.
 */
#include "saver/app/CommandLine.h"
#include "saver/app/SaverApp.h"
#include "saver/display/DrawWnd.h"
#include "tests/fakes/FakeClock.h"
#include "tests/fakes/FakeEventLoop.h"
#include "tests/fakes/FakeRegistry.h"
#include "tests/fakes/FakeWindowSystem.h"

#include <gtest/gtest.h>

namespace qor::testing {
namespace {

// The switch letter matches in either case, with '/', '-' or no prefix. A "/c" followed by a
// number, after a colon or as the next argument, gives PlainConfig. An extra argument after /s, a
// doubled prefix or an unknown letter also fall back to PlainConfig. Four arguments give
// ElevatedConfig whatever the first one is, and so does "-e" alone.
TEST(CommandLineTest, StartForms)
{
    struct Case {
        std::vector<std::string> args;
        StartMode mode;
    };
    const Case cases[] = {
        { {}, StartMode::ConfigSheet },
        { { "/c" }, StartMode::ConfigSheet },
        { { "-C" }, StartMode::ConfigSheet },
        { { "c" }, StartMode::ConfigSheet },
        { { "/c:1234" }, StartMode::PlainConfig },
        { { "/c", "1234" }, StartMode::PlainConfig },
        { { "/s" }, StartMode::Saver },
        { { "/S" }, StartMode::Saver },
        { { "-s" }, StartMode::Saver },
        { { "s" }, StartMode::Saver },
        { { "/s", "extra" }, StartMode::PlainConfig },
        { { "//s" }, StartMode::PlainConfig },
        { { "/f", "1234" }, StartMode::SaverRestart },
        { { "-F", "1234" }, StartMode::SaverRestart },
        { { "/p", "4242" }, StartMode::Preview },
        { { "P", "4242" }, StartMode::Preview },
        { { "/a", "99" }, StartMode::PasswordChange },
        { { "/e", "user", "S-1-22-1-1000", "Page3" }, StartMode::ElevatedConfig },
        { { "w", "x", "y", "z" }, StartMode::ElevatedConfig },
        { { "/s", "x", "y", "z" }, StartMode::ElevatedConfig },
        { { "-e" }, StartMode::ElevatedConfig },
        { { "/x" }, StartMode::PlainConfig },
    };
    for (const Case& c : cases) {
        CommandLine line = ParseCommandLine(c.args);
        // The whole command text is printed on a mismatch to name the failing case.
        EXPECT_EQ(line.mode, c.mode) << line.wholeText;
    }
}

// Leading blanks are skipped, parsing stops at the first non-digit, a 0x prefix reads hexadecimal,
// and text with no leading digits gives 0.
TEST(CommandLineTest, NumbersOfTheSwitches)
{
    EXPECT_EQ(LeadingNumber("1234"), 1234u);
    EXPECT_EQ(LeadingNumber("  77abc"), 77u);
    EXPECT_EQ(LeadingNumber("0x1a00003"), 0x1a00003u);
    EXPECT_EQ(LeadingNumber("abc"), 0u);
    EXPECT_EQ(LeadingNumber(""), 0u);
}

// Services is filled in declaration order. The user-name service always answers "host\\me". The
// SID resolver accepts only "S-1-22-1-1001", so every other SID resolves to empty text, meaning no
// user of this machine. The unnamed trailing members stay empty.
class SaverAppTest : public ::testing::Test {
protected:
    CSaverApp& App()
    {
        // Created on first use, so fake state set earlier in a test is in place when the app's
        // constructor runs.
        if (!app) {
            CSaverApp::Services services { store, loop, clock, windows, BrowserLauncher {}, [] { return false; },
                [] { return std::string("host\\me"); }, [this] { return ++permissionChanges; },
                [](std::string_view sid) { return sid == "S-1-22-1-1001" ? std::string(sid) : std::string(); },
                [this](int page) {
                    // Records the page and reports that the sheet did not run, so InitInstance
                    // returns false.
                    sheetPages.push_back(page);
                    return false;
                },
                {}, nullptr, {}, {}, {}, {} };
            app = std::make_unique<CSaverApp>(std::move(services));
        }
        return *app;
    }

    FakeRegistry registry;
    FakeClock clock;
    CRegistryStore store { registry, clock };
    FakeEventLoop loop;
    FakeWindowSystem windows;
    std::unique_ptr<CSaverApp> app;
    std::vector<int> sheetPages;
    int permissionChanges = 0;
};

// A saver start shows its window and keeps the loop running. Delivering a posted WM_CLOSE stops
// the loop, and the exit code is then 0.
TEST_F(SaverAppTest, SaverShowsFullScreenAndEndsTheLoopWhenClosed)
{
    ASSERT_TRUE(App().InitInstance({ "/s" }));
    EXPECT_TRUE(App().m_bSaverShown);
    ASSERT_NE(App().MainWindow(), nullptr);
    loop.Run();
    App().MainWindow()->PostMessage(platform::WM_CLOSE, 0, 0);
    loop.DeliverPosted();
    EXPECT_FALSE(loop.running());
    EXPECT_EQ(App().ExitInstance(), 0);
}

// With saverFails set, both /s and /f fail with a non-zero exit code. Afterwards, a saver start
// while a window with the saver's title exists, and a preview into host 999 (which is not in
// hostWindows), both end with exit code 0.
TEST_F(SaverAppTest, ASaverThatCannotShowItsWindowEndsWithAFailure)
{
    windows.saverFails = true;
    for (std::vector<std::string> args : { std::vector<std::string> { "/s" }, { "/f", "1" } }) {
        app.reset();
        EXPECT_FALSE(App().InitInstance(args)) << args[0];
        EXPECT_FALSE(App().m_bSaverShown) << args[0];
        EXPECT_NE(App().ExitInstance(), 0) << args[0];
    }
    // Ends that show nothing on purpose are no failure.
    windows.saverFails = false;
    windows.titles.insert("Qorvane SS");
    app.reset();
    EXPECT_FALSE(App().InitInstance({ "/s" }));
    EXPECT_EQ(App().ExitInstance(), 0);
    app.reset();
    EXPECT_FALSE(App().InitInstance({ "/p", "999" }));
    EXPECT_EQ(App().ExitInstance(), 0);
}

// The same app object is started twice. The /s start ends without a main window because the
// saver's title already exists. The /f start runs regardless and keeps its number, 4321, as the
// restart thread id.
TEST_F(SaverAppTest, ASecondSaverEndsAtOnceWhileARestartRunsBesideIt)
{
    windows.titles.insert("Qorvane SS");
    EXPECT_FALSE(App().InitInstance({ "/s" }));
    EXPECT_EQ(App().MainWindow(), nullptr);

    CSaverApp& restarted = App();
    ASSERT_TRUE(restarted.InitInstance({ "/f", "4321" }));
    EXPECT_EQ(restarted.m_dwRestartThreadId, 4321u);
}

// The control window's title ends even the /f form, before any sheet is requested.
TEST_F(SaverAppTest, TheControlWindowEndsEveryForm)
{
    windows.titles.insert("Qorvane Screen Saver Control");
    EXPECT_FALSE(App().InitInstance({ "/f", "1" }));
    EXPECT_TRUE(sheetPages.empty());
}

// Only the two /e cases resolve a SID, and each makes one permission change, which gives the count
// of 2. The page name is case-sensitive: "Page3" opens page 3, while "page3" opens page 0.
// PassedTextSID is checked on the app left by the last case.
TEST_F(SaverAppTest, ConfigurationFormsOpenTheSheetOnTheirPage)
{
    struct Case {
        std::vector<std::string> args;
        int page;
    };
    const Case cases[] = {
        { {}, 0 },
        { { "/c:123" }, 0 },
        { { "/e", "host\\other", "S-1-22-1-1001", "Page3" }, 3 },
        { { "/e", "host\\other", "S-1-22-1-1001", "page3" }, 0 },
    };
    for (const Case& c : cases) {
        app.reset();
        sheetPages.clear();
        EXPECT_FALSE(App().InitInstance(c.args));
        EXPECT_EQ(sheetPages, std::vector<int> { c.page });
    }
    EXPECT_EQ(permissionChanges, 2);
    EXPECT_EQ(App().Settings().PassedTextSID, "S-1-22-1-1001");
}

// Each SID, including one shaped like a path, resolves to empty text. InitInstance then fails with
// no sheet request and no permission change.
TEST_F(SaverAppTest, ElevatedStartForNoUserOfThisMachineEndsBeforeTouchingAnything)
{
    for (std::string sid : { "S-1-22-1-4242", "../../etc", "S-1-5-21-1-2-3-500" }) {
        app.reset();
        sheetPages.clear();
        EXPECT_FALSE(App().InitInstance({ "/e", "host\\other", sid, "Page3" })) << sid;
        EXPECT_TRUE(sheetPages.empty()) << sid;
    }
    EXPECT_EQ(permissionChanges, 0);
}

// /c fills PassedUserName from the user-name service. When a window with the sheet's title already
// exists, no new sheet is requested and that window is raised instead.
TEST_F(SaverAppTest, TheConfigFormFillsInTheUserAndFrontsAnOpenSheet)
{
    EXPECT_FALSE(App().InitInstance({ "/c" }));
    EXPECT_EQ(App().Settings().PassedUserName, "host\\me");

    app.reset();
    sheetPages.clear();
    windows.titles.insert("Qorvane Screen Saver");
    EXPECT_FALSE(App().InitInstance({ "/c" }));
    EXPECT_TRUE(sheetPages.empty());
    EXPECT_EQ(windows.raised, std::vector<std::string> { "Qorvane Screen Saver" });
}

TEST_F(SaverAppTest, ThePasswordChangeFormEndsWithoutAWindow)
{
    EXPECT_FALSE(App().InitInstance({ "/a", "1234" }));
    EXPECT_TRUE(sheetPages.empty());
    EXPECT_EQ(App().MainWindow(), nullptr);
}

// Host 12345 must be in the fake's hostWindows before a preview succeeds. A successful preview
// sets m_bPreview but not m_bSaverShown.
TEST_F(SaverAppTest, APreviewNeedsARealHostWindow)
{
    EXPECT_FALSE(App().InitInstance({ "/p", "12345" }));
    app.reset();
    windows.hostWindows = { 12345 };
    ASSERT_TRUE(App().InitInstance({ "/p", "12345" }));
    EXPECT_TRUE(App().m_bPreview);
    EXPECT_FALSE(App().m_bSaverShown);
    EXPECT_TRUE(App().MainWindow()->IsPreview());
}

// Each value is written before App() builds a fresh app, so DoConfig reads it. Only the first case
// checks m_bConfigBlocked.
TEST_F(SaverAppTest, ConfigurationIsBlockedForRightsOrByPassword)
{
    store.WriteProfileIntNew(false, "OnlyAdminCanConfigure", 1, "");
    App().DoConfig(0);
    EXPECT_TRUE(App().m_bBlockedForRights);
    EXPECT_FALSE(App().m_bBlockedByPassword);
    EXPECT_TRUE(App().m_bConfigBlocked);

    app.reset();
    store.WriteProfileIntNew(false, "OnlyAdminCanConfigure", 0, "");
    store.WriteProfileIntNew(false, "RequirePassword", 1, "");
    App().DoConfig(0);
    EXPECT_FALSE(App().m_bBlockedForRights);
    EXPECT_TRUE(App().m_bBlockedByPassword);
}

} // namespace
} // namespace qor::testing
