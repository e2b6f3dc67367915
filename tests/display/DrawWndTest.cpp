/*
 * Tests CDrawWnd, the window that shows the clip list's pages in a browser. The static helpers
 * that tag locations against caching and pick out images are checked on their own. The
 * fixture-based tests drive the window through posted messages, fake browser events and one-second
 * Ticks. They cover timers, the page cycle over three entries whose middle one is unchecked,
 * refreshes, restarts, image hiding, error pages, renderer loss, previews, the directory-sync hold
 * and close. Navigations() collects every page the fake browser was asked for across all windows
 * of a test, so counts include the first page shown.
 */
#include "tests/display/DisplayFixture.h"

#include <gmock/gmock.h>

#include <regex>

namespace qor::testing {
namespace {

using namespace platform;
using ::testing::ElementsAre;

// The full-screen display without the saver window's input rules.
class TestDrawWnd final : public CDrawWnd {
public:
    using CDrawWnd::CDrawWnd;
    // Attaches to a full-screen saver window from the fake window system instead of a host window.
    bool CreateFullScreen(FakeWindowSystem& windows) { return Attach(windows.CreateSaverWindow("Test", *this)); }
};

class DrawWndTest : public DisplayFixture {
protected:
    // Change 1 with ChangeTime 2 changes pages by time every two seconds, once the hold that
    // follows creation has run out.
    void SetUp() override
    {
        SetText("ClipList", kThreeEntriesMiddleUnchecked);
        SetInt("ChangeTime", 2);
        SetInt("Change", 1);
    }
    TestDrawWnd& Create()
    {
        wnd = std::make_unique<TestDrawWnd>(context);
        EXPECT_TRUE(wnd->CreateFullScreen(windows));
        return *wnd;
    }
    std::unique_ptr<TestDrawWnd> wnd;
};

TEST(MakeNoCacheLocationTest, TagsOnlyWhereAsked)
{
    // A tagged result ends in '?' plus twelve uppercase hex digits, and group 1 captures what came
    // before the tag.
    const std::regex tagged(R"(^(.*)\?([0-9A-F]{12})$)");
    struct Case {
        const char* location;
        bool noCache;
        const char* taggedBase; // nullptr: returned unchanged
    };
    const Case cases[] = {
        { "http://a/b.html", false, nullptr },
        { "http://a/b.html", true, "http://a/b.html" },
        { "http://a/b.html?x=1", true, nullptr },
        { "http://a/b.html?nocache", false, "http://a/b.html" },
        { "http://a/b.html?NoCache", false, "http://a/b.html" },
        { "http://a/b.html?x=1?NOCACHE", true, "http://a/b.html?x=1" },
        { "http://a/b.html?nocache2", false, nullptr },
        { "C:\\pages\\p.htm", true, "C:\\pages\\p.htm" },
        { "", false, nullptr },
    };
    for (const Case& c : cases) {
        std::string result = CDrawWnd::MakeNoCacheLocation(c.location, c.noCache);
        std::smatch match;
        if (c.taggedBase) {
            ASSERT_TRUE(std::regex_match(result, match, tagged)) << c.location << " -> " << result;
            EXPECT_EQ(match[1], c.taggedBase) << c.location;
        } else {
            EXPECT_EQ(result, c.location);
        }
    }
    // Two calls on the same input give different results, so every call makes a new tag.
    EXPECT_NE(CDrawWnd::MakeNoCacheLocation("a?nocache", false), CDrawWnd::MakeNoCacheLocation("a?nocache", false));
}

TEST(IsImageLocationTest, ByTheNameBeforeTheQuery)
{
    struct Case {
        const char* url;
        bool image;
    };
    // The cases show that the text before the last '?' decides. a.png?x.htm counts as an image
    // through a.png, while a.jpg?q=1?r.html leaves a.jpg?q=1, whose extension is no image type.
    const Case cases[] = {
        { "file:///p/photo.jpg", true },
        { "http://h/PHOTO.JPG?size=2", true },
        { "http://h/a.jpeg", true },
        { "http://h/a.GIF", true },
        { "http://h/a.png?x.htm", true },
        { "http://h/a.jpg.htm", false },
        { "http://h/a.bmp", false },
        { "nodot", false },
        { "http://h/a.jpg?q=1?r.html", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDrawWnd::IsImageLocation(c.url), c.image) << c.url;
}

TEST_F(DrawWndTest, TimersFollowTheSettings)
{
    SetInt("EnableAutoScroll", 1);
    SetInt("EditScrollSpeed", 50);
    SetInt("TickerSpeed", 5);
    Create();
    TargetId target = wnd->Target();
    // ChangeTime 2 gives a 2000 ms page timer; the refresh check runs every second whatever the
    // refresh settings.
    EXPECT_EQ(loop.TimerPeriod(target, DisplayTimer::kChangePage), 2000u);
    EXPECT_EQ(loop.TimerPeriod(target, DisplayTimer::kRefreshCheck), 1000u);
    EXPECT_FALSE(loop.HasTimer(target, DisplayTimer::kMarquee)) << "no band without the locale's texts";
    EXPECT_FALSE(loop.HasTimer(target, DisplayTimer::kAutoScroll)) << "runs once a page is measured";
    EXPECT_TRUE(loop.HasTimer(target, DisplayTimer::kMove));
    EXPECT_FALSE(loop.HasTimer(target, DisplayTimer::kRemoteUpdate));
}

TEST_F(DrawWndTest, NoChangeTimerUnlessChangingByTime)
{
    // Neither Change 0 nor Change 2 changes pages by time, and Change 1 with a zero ChangeTime
    // makes no timer either.
    for (int change : { 0, 2 }) {
        SetInt("Change", change);
        TestDrawWnd other(context);
        ASSERT_TRUE(other.CreateFullScreen(windows));
        EXPECT_FALSE(loop.HasTimer(other.Target(), DisplayTimer::kChangePage)) << change;
    }
    SetInt("Change", 1);
    SetInt("ChangeTime", 0);
    TestDrawWnd other(context);
    ASSERT_TRUE(other.CreateFullScreen(windows));
    EXPECT_FALSE(loop.HasTimer(other.Target(), DisplayTimer::kChangePage));
}

TEST_F(DrawWndTest, EachRunStartsWhereChangeSays)
{
    struct Case {
        int change;
        const char* stored;
        const char* shown;
    };
    // Change 0 keeps the stored position, and Changes 1 and 2 move on one checked entry from it.
    // So <<0>> becomes <<2>>, skipping <<1>>, and <<2>> wraps to <<0>>. An empty position under
    // Change 1 gives the first entry.
    const Case cases[] = {
        { 0, "<<0>>", "<<0>>" },
        { 1, "<<0>>", "<<2>>" },
        { 2, "<<0>>", "<<2>>" },
        { 2, "<<2>>", "<<0>>" },
        { 0, "", "<<2>>" }, // an empty position first moves on from the first entry
        { 1, "", "<<0>>" },
    };
    for (const Case& c : cases) {
        SetInt("Change", c.change);
        SetText("CurrentIndex", c.stored);
        // Every case builds a new window over the same settings, and each one saves its position
        // back, which StoredCurrentIndex then reads.
        TestDrawWnd other(context);
        ASSERT_TRUE(other.CreateFullScreen(windows));
        EXPECT_EQ(StoredCurrentIndex(), c.shown) << c.change << " " << c.stored;
        ASSERT_FALSE(Navigations().empty());
        // The page shown last must be the location of the entry the window saved.
        EXPECT_EQ(Navigations().back(), GetEntryField(kThreeEntriesMiddleUnchecked, c.shown, EntryField::Location));
    }
}

// After the hold, changes land two seconds apart at 11, 13, 15 and 17 seconds, alternating between
// the two checked entries. The five navigations are the first page plus the four changes.
TEST_F(DrawWndTest, TheCycleSkipsUncheckedEntriesEveryChangeTime)
{
    Create();
    EXPECT_EQ(StoredCurrentIndex(), "<<0>>");
    // Creation counts as a manual change: the first ten seconds keep the first page.
    Tick(9);
    EXPECT_EQ(StoredCurrentIndex(), "<<0>>");
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        Tick(2);
        seen.push_back(StoredCurrentIndex());
    }
    EXPECT_THAT(seen, ElementsAre("<<2>>", "<<0>>", "<<2>>", "<<0>>"));
    EXPECT_EQ(Navigations().size(), 5u);
}

TEST_F(DrawWndTest, AKeyDrivenChangeHoldsTheTimerOffForTenSeconds)
{
    // Twelve seconds pass so the creation hold is over before the key press starts a new
    // ten-second hold.
    Create();
    Tick(12);
    std::string before = StoredCurrentIndex();
    wnd->PostMessage(WM_TIMER, DisplayTimer::kNextEntry, 0);
    loop.DeliverPosted();
    std::string afterKey = StoredCurrentIndex();
    EXPECT_NE(afterKey, before);
    // Nine seconds after the key the page is unchanged; two more, eleven in all, let the timer
    // change it.
    Tick(9);
    EXPECT_EQ(StoredCurrentIndex(), afterKey);
    Tick(2);
    EXPECT_NE(StoredCurrentIndex(), afterKey);
}

// Change 0 starts at <<0>>. Going back wraps to <<2>> past the unchecked <<1>>, and going forward
// returns to <<0>>.
TEST_F(DrawWndTest, StepBackAndNextKeysMoveAtOnce)
{
    SetInt("Change", 0);
    SetText("CurrentIndex", "<<0>>");
    Create();
    wnd->PostMessage(WM_TIMER, DisplayTimer::kPreviousEntry, 0);
    loop.DeliverPosted();
    EXPECT_EQ(StoredCurrentIndex(), "<<2>>");
    wnd->PostMessage(WM_TIMER, DisplayTimer::kNextEntry, 0);
    loop.DeliverPosted();
    EXPECT_EQ(StoredCurrentIndex(), "<<0>>");
    EXPECT_EQ(Navigations().back(), "http://127.0.0.1/zero.html");
    wnd->PostMessage(WM_TIMER, 66, 0); // no timer of that id: nothing happens
    loop.DeliverPosted();
    // Three navigations: the first page and the two key moves, none from the unknown id.
    EXPECT_EQ(Navigations().size(), 3u);
}

TEST_F(DrawWndTest, RefreshReloadsWithAFreshTagUnlessBusy)
{
    SetInt("Change", 0);
    SetText("CurrentIndex", "<<0>>");
    // A 2-second refresh interval is reported as 5 seconds, so the reload comes on the fifth tick
    // and not before.
    SetInt("CheckRefresh", 0);
    SetInt("EditMinutes", 0);
    SetInt("EditSeconds", 2);
    Create();
    EXPECT_EQ(wnd->RefreshSeconds(), 5);
    Tick(4);
    EXPECT_EQ(Navigations().size(), 1u);
    Tick(1);
    ASSERT_EQ(Navigations().size(), 2u);
    EXPECT_TRUE(std::regex_match(Navigations()[1], std::regex(R"(http://127\.0\.0\.1/zero\.html\?[0-9A-F]{12})")));

    // The check at 10 seconds finds the browser busy and skips the reload. The count then starts
    // over, so the next reload comes at 15 seconds.
    windows.browser->busy = true;
    Tick(5);
    EXPECT_EQ(Navigations().size(), 2u);
    windows.browser->busy = false;
    Tick(4); // a busy browser at refresh time waits a full interval again
    EXPECT_EQ(Navigations().size(), 2u);
    Tick(1);
    EXPECT_EQ(Navigations().size(), 3u);
}

TEST_F(DrawWndTest, RefreshNowKeyUsesAFreshTagEachTime)
{
    SetInt("Change", 0);
    SetText("CurrentIndex", "<<0>>");
    Create();
    for (int i = 0; i < 2; ++i) {
        // Each refresh-now press reloads the current entry at once with its own tag, so the two
        // reloads differ.
        wnd->PostMessage(WM_TIMER, DisplayTimer::kRefreshNow, 0);
        loop.DeliverPosted();
    }
    ASSERT_EQ(Navigations().size(), 3u);
    EXPECT_NE(Navigations()[1], Navigations()[2]);
    EXPECT_EQ(Navigations()[1].rfind("http://127.0.0.1/zero.html?", 0), 0u);
}

TEST_F(DrawWndTest, RestartsAsANewProcessAfterRSCountNavigationsAndClosesFiveSecondsLater)
{
    // The third completed navigation starts a new process: the path from the fixture, then /f,
    // then the fixture's 777. The navigation count goes back to zero.
    SetInt("RSCount", 3);
    Create();
    bool destroyed = false;
    wnd->SetOnDestroyed([&] { destroyed = true; });
    CompleteNavigation("http://127.0.0.1/zero.html");
    CompleteNavigation("http://127.0.0.1/zero.html");
    EXPECT_TRUE(started.empty());
    CompleteNavigation("http://127.0.0.1/zero.html");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_THAT(started[0], ElementsAre("/opt/qorvane/Qorvane", "/f", "777"));
    EXPECT_EQ(wnd->NavigateCount(), 0u);

    // A second request while the first is under way does nothing.
    wnd->PostMessage(WM_RESTART_SAVER, 0, 0);
    loop.DeliverPosted();
    EXPECT_EQ(started.size(), 1u);

    // The old window lasts four more seconds and is destroyed on the fifth.
    Tick(4);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(Navigations().size(), 1u); // the old window changes no page meanwhile
    Tick(1);
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(wnd->IsWindow());
}

TEST_F(DrawWndTest, RSCountZeroNeverRestarts)
{
    // With RSCount 0 even fifty completed navigations start no new process.
    SetInt("RSCount", 0);
    Create();
    for (int i = 0; i < 50; ++i)
        CompleteNavigation("http://127.0.0.1/zero.html");
    EXPECT_TRUE(started.empty());
}

TEST_F(DrawWndTest, ImagesAreHiddenUntilFitted)
{
    Create();
    // The browser is hidden from the start of an image navigation until its document completes,
    // and then a script has been run on the page.
    windows.browserEvents->OnBeforeNavigate2("http://127.0.0.1/two.png");
    EXPECT_FALSE(windows.browser->visible);
    windows.browserEvents->OnDocumentComplete("http://127.0.0.1/two.png");
    EXPECT_TRUE(windows.browser->visible);
    EXPECT_FALSE(windows.browser->scripts.empty());
}

TEST_F(DrawWndTest, EveryNavigationEndsWithTheBrowserShown)
{
    using Step = void (*)(BrowserEvents&);
    struct Case {
        const char* name;
        std::vector<Step> steps; // after an image navigation hid the browser
    };
    // Every case starts just after an image navigation hid the browser. A failure, a newer page,
    // or an error after content arrived must each leave it shown.
    const Case cases[] = {
        { "a page after an image that failed",
            { [](BrowserEvents& e) { e.OnNavigateError("http://127.0.0.1/two.png", 404); },
                [](BrowserEvents& e) { e.OnBeforeNavigate2("http://127.0.0.1/zero.html"); },
                [](BrowserEvents& e) { e.OnNavigateComplete2("http://127.0.0.1/zero.html"); },
                [](BrowserEvents& e) { e.OnDocumentComplete("http://127.0.0.1/zero.html"); } } },
        { "a page while an image still loads",
            { [](BrowserEvents& e) { e.OnBeforeNavigate2("http://127.0.0.1/zero.html"); },
                [](BrowserEvents& e) { e.OnNavigateComplete2("http://127.0.0.1/zero.html"); } } },
        { "the image failing, without an error page of ours",
            { [](BrowserEvents& e) { e.OnNavigateComplete2("http://127.0.0.1/two.png"); },
                [](BrowserEvents& e) { e.OnNavigateError("http://127.0.0.1/two.png", 404); } } },
        { "the image failing before any content",
            { [](BrowserEvents& e) { e.OnNavigateError("http://127.0.0.1/two.png", 0); } } },
    };
    for (const Case& c : cases) {
        TestDrawWnd other(context);
        ASSERT_TRUE(other.CreateFullScreen(windows));
        windows.browserEvents->OnBeforeNavigate2("http://127.0.0.1/two.png");
        ASSERT_FALSE(windows.browser->visible) << c.name;
        for (Step step : c.steps)
            step(*windows.browserEvents);
        EXPECT_TRUE(windows.browser->visible) << c.name;
    }
    // An image's content arriving is not yet the fitted image.
    TestDrawWnd other(context);
    ASSERT_TRUE(other.CreateFullScreen(windows));
    windows.browserEvents->OnBeforeNavigate2("http://127.0.0.1/two.png");
    windows.browserEvents->OnNavigateComplete2("http://127.0.0.1/two.png");
    EXPECT_FALSE(windows.browser->visible);
}

TEST_F(DrawWndTest, NavigationErrorsShowTheCustomErrorPageOnce)
{
    // The first failure loads the error page and shows the browser. A failure of the error page
    // itself asks for nothing more. After the next entry, a new failure loads the error page
    // again, giving four navigations: first page, error page, next entry, error page.
    SetText("ErrorPageLocation", "http://127.0.0.1/error.html");
    Create();
    windows.browserEvents->OnBeforeNavigate2("http://127.0.0.1/two.png");
    windows.browserEvents->OnNavigateError("http://127.0.0.1/two.png", 404);
    EXPECT_EQ(Navigations().back(), "http://127.0.0.1/error.html");
    EXPECT_TRUE(windows.browser->visible);
    // The error page failing in turn does not ask for itself again.
    windows.browserEvents->OnNavigateError("http://127.0.0.1/error.html", 0);
    EXPECT_EQ(Navigations().size(), 2u);
    // The next entry that fails has the error page again.
    wnd->PostMessage(WM_TIMER, DisplayTimer::kNextEntry, 0);
    loop.DeliverPosted();
    windows.browserEvents->OnNavigateError("http://127.0.0.1/zero.html", 0);
    EXPECT_EQ(Navigations().back(), "http://127.0.0.1/error.html");
    EXPECT_EQ(Navigations().size(), 4u);
}

TEST_F(DrawWndTest, AnErrorPageNamedByAPathThatFailsIsNotAskedForAgain)
{
    // The error page is given as a path with a space. The browser reports its failure as the file
    // address with %20, and that is still taken as the error page failing.
    SetText("ErrorPageLocation", "/srv/pages/missing error.html");
    Create();
    windows.browserEvents->OnNavigateError("http://127.0.0.1/zero.html", 0);
    ASSERT_EQ(Navigations().back(), "/srv/pages/missing error.html");
    // The browser reports the path as its file address.
    windows.browserEvents->OnNavigateError("file:///srv/pages/missing%20error.html", 0);
    EXPECT_EQ(Navigations().size(), 2u);
}

TEST_F(DrawWndTest, NavigationErrorsLeaveTheBrowsersOwnPageWithoutAnErrorPage)
{
    // Neither a switched-on setting with no page nor a page with the setting off adds a navigation
    // after a failure.
    for (auto [show, page] : { std::pair { 1, "" }, std::pair { 0, "http://127.0.0.1/error.html" } }) {
        SetInt("DispCustErrorMsg", show);
        SetText("ErrorPageLocation", page);
        TestDrawWnd other(context);
        ASSERT_TRUE(other.CreateFullScreen(windows));
        windows.browserEvents->OnNavigateError("http://127.0.0.1/zero.html", 0);
        EXPECT_EQ(Navigations().size(), 1u) << show << " " << page;
    }
}

TEST_F(DrawWndTest, ADeadRendererIsReplacedByShowingTheEntryAgainOncePerPage)
{
    // The first renderer loss shows the entry again. A second loss on the same page does nothing,
    // and after the next entry one loss replays again, making four navigations in all.
    SetInt("Change", 0);
    Create();
    windows.browserEvents->OnRendererGone();
    EXPECT_EQ(Navigations().size(), 2u);
    windows.browserEvents->OnRendererGone(); // a page that kills its renderer every time
    EXPECT_EQ(Navigations().size(), 2u);
    wnd->PostMessage(WM_TIMER, DisplayTimer::kNextEntry, 0);
    loop.DeliverPosted();
    windows.browserEvents->OnRendererGone();
    EXPECT_EQ(Navigations().size(), 4u);
}

TEST_F(DrawWndTest, ABrowserThatRefusesIsNotUsedForPageChanges)
{
    Create();
    // Once the browser refuses a navigation the window marks it unusable, and the page timer then
    // leaves the position alone for thirty seconds.
    windows.browser->refuse = true;
    wnd->PostMessage(WM_TIMER, DisplayTimer::kNextEntry, 0);
    loop.DeliverPosted();
    EXPECT_FALSE(wnd->BrowserUsable());
    std::string position = StoredCurrentIndex();
    Tick(30);
    EXPECT_EQ(StoredCurrentIndex(), position);
}

TEST_F(DrawWndTest, WithoutABrowserTheWindowStillRuns)
{
    // When the browser cannot be made at all, the cursor stays visible and the window keeps
    // running through twenty seconds of ticks.
    windows.browserFails = true;
    Create();
    EXPECT_FALSE(wnd->BrowserUsable());
    EXPECT_FALSE(windows.window->cursorHidden);
    Tick(20);
    EXPECT_TRUE(wnd->IsWindow());
}

TEST_F(DrawWndTest, TheBrowserKeepsSiteDataUnlessTheSettingIsOff)
{
    // Site data is kept by default; a stored 0 gives the browser per-run site data instead.
    EXPECT_EQ(CSettingsRecord().m_bKeepSiteData, 1);
    for (auto [keep, expected] : { std::pair { 1, SiteData::Kept }, std::pair { 0, SiteData::PerRun } }) {
        SetInt("KeepSiteData", keep);
        TestDrawWnd other(context);
        ASSERT_TRUE(other.CreateFullScreen(windows));
        EXPECT_EQ(windows.browserSiteData, expected) << "KeepSiteData " << keep;
    }
}

TEST_F(DrawWndTest, BackColorAndDisplayArea)
{
    // The back colour reaches the window, and with no band both the input area and the browser
    // cover the whole 1024 × 768 screen.
    SetInt("BackColor", 0x00336699);
    Create();
    EXPECT_EQ(windows.window->backColor, 0x00336699u);
    EXPECT_EQ(windows.window->inputArea, (PixelRect { 0, 0, 1024, 768 }));
    EXPECT_EQ(windows.browser->rect, (PixelRect { 0, 0, 1024, 768 }));
    EXPECT_TRUE(windows.window->cursorHidden);
    EXPECT_FALSE(wnd->IsPreview());
}

TEST_F(DrawWndTest, ASmallChildIsAPreviewUnlessItsHostShowsAMiniatureDisplay)
{
    windows.hostWindows = { 42 };
    struct Case {
        PixelRect host;
        const char* hostText;
        bool preview;
    };
    // A small host gives a preview unless the host's text is MiniSaverWindow, and a full-size host
    // never does. The cursor is hidden only when the window is not a preview.
    const Case cases[] = {
        { { 0, 0, 152, 112 }, "", true },
        { { 0, 0, 152, 112 }, "MiniSaverWindow", false },
        { { 0, 0, 1024, 768 }, "", false },
    };
    for (const Case& c : cases) {
        windows.hostRect = c.host;
        windows.hostText = c.hostText;
        CDrawWnd preview(context);
        ASSERT_TRUE(preview.Create(42));
        EXPECT_EQ(preview.IsPreview(), c.preview) << c.hostText;
        EXPECT_EQ(windows.window->cursorHidden, !c.preview);
        if (c.preview) {
            EXPECT_EQ(windows.browser->rect, c.host) << "a preview is full size";
        }
    }
    // 43 is not a registered host window, so Create fails.
    CDrawWnd none(context);
    EXPECT_FALSE(none.Create(43));
}

TEST_F(DrawWndTest, TheHostClosingThePreviewEndsIt)
{
    windows.hostWindows = { 42 };
    CDrawWnd preview(context);
    bool destroyed = false;
    preview.SetOnDestroyed([&] { destroyed = true; });
    ASSERT_TRUE(preview.Create(42));
    // The host ending the window calls the destroyed callback, and the window is gone within a few
    // seconds.
    windows.window->Send(WM_DESTROY);
    EXPECT_TRUE(destroyed);
    Tick(5);
    EXPECT_FALSE(preview.IsWindow());
}

TEST_F(DrawWndTest, NotifySheetReloadReachesAnOpenSheetOnly)
{
    Create();
    // Nothing is posted until a window with the sheet's title exists; after that exactly one
    // WM_USER + 33 message goes out, with wParam 2 and lParam 0.
    wnd->NotifySheetReload();
    EXPECT_TRUE(windows.posted.empty());
    windows.titles.insert("Qorvane Screen Saver");
    wnd->NotifySheetReload();
    ASSERT_EQ(windows.posted.size(), 1u);
    EXPECT_EQ(windows.posted[0].message, WM_USER + 33);
    EXPECT_EQ(windows.posted[0].wParam, 2u);
    EXPECT_EQ(windows.posted[0].lParam, 0);
}

TEST_F(DrawWndTest, DirSyncFinishingReleasesTheHold)
{
    Create();
    // The finished message alone clears the hold, even though none was taken before it.
    wnd->PostMessage(WM_DIRSYNC_FINISHED, 0, 0);
    loop.DeliverPosted();
    EXPECT_FALSE(wnd->PageChangeHeld());
}

// A synchroniser that never reports back must not freeze the pages for the rest of the run.
TEST_F(DrawWndTest, HoldForTheSynchroniserEndsAfterItsLimit)
{
    Create();
    wnd->HoldPageChange(true);
    // The limit comes from CRemoteUpdater's report limit in seconds. One second short the hold
    // stands, and at the limit it is released and its timer removed.
    const auto limit = std::chrono::duration_cast<std::chrono::seconds>(CRemoteUpdater::kDirSyncReportLimit);
    Tick(int(limit.count()) - 1);
    EXPECT_TRUE(wnd->PageChangeHeld());
    Tick(1);
    EXPECT_FALSE(wnd->PageChangeHeld());
    EXPECT_FALSE(loop.HasTimer(wnd->Target(), CDrawWnd::kDirSyncLimitTimer));

    // Released in time, the limit no longer runs.
    wnd->HoldPageChange(true);
    wnd->PostMessage(WM_DIRSYNC_FINISHED, 0, 0);
    loop.DeliverPosted();
    EXPECT_FALSE(loop.HasTimer(wnd->Target(), CDrawWnd::kDirSyncLimitTimer));
}

TEST_F(DrawWndTest, CloseReleasesTimersAndBrowser)
{
    Create();
    bool destroyed = false;
    wnd->SetOnDestroyed([&] { destroyed = true; });
    // Closing destroys the window, lets go of the fake browser and window, and removes the page
    // and refresh timers.
    wnd->PostMessage(WM_CLOSE, 0, 0);
    loop.DeliverPosted();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(windows.browser, nullptr);
    EXPECT_EQ(windows.window, nullptr);
    EXPECT_FALSE(loop.HasTimer(wnd->Target(), DisplayTimer::kChangePage));
    EXPECT_FALSE(loop.HasTimer(wnd->Target(), DisplayTimer::kRefreshCheck));
}

} // namespace
} // namespace qor::testing
