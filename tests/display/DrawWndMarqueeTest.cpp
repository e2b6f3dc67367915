/*
 * Tests the scrolling band at the bottom of the full-screen display: where it sits, how each
 * marquee tick moves or repaints it, and when page changes rename it. They also cover the
 * download-manager status line and the band's timer period. SetUp installs a locale and a link
 * factory that records every port and secret it is given. The factory hands out AbsentManager
 * objects that count themselves in liveLinks, so a test can see how many links a window opened and
 * closed. Each Create builds a new window that reads the settings as they stand at that moment.
 */
#include "tests/display/DisplayFixture.h"

#include "saver/marquee/MarqueeBand.h"

#include <gmock/gmock.h>

namespace qor::testing {
namespace {

using namespace platform;
using ::testing::HasSubstr;
using ::testing::Not;

// A download manager that is not running: every query ends at once with no records.
class AbsentManager final : public DownloadManagerLink {
public:
    // Counting in the constructor and the destructor keeps the caller's counter equal to the
    // number of links alive, so a test can see a window create and release its link.
    explicit AbsentManager(int& live)
        : m_live(live)
    {
        ++m_live;
    }
    ~AbsentManager() override { --m_live; }
    void StartQuery() override
    {
        ++queries;
        m_pending = true;
    }
    // Each started query is answered once: after StartQuery the first call gives an empty record
    // list and clears the flag, and any further call gives nullopt until StartQuery runs again.
    std::optional<std::vector<std::string>> TakeRecords() override
    {
        if (!std::exchange(m_pending, false))
            return std::nullopt;
        return std::vector<std::string> {};
    }
    int queries = 0;

private:
    int& m_live;
    bool m_pending = false;
};

class TestDrawWnd final : public CDrawWnd {
public:
    using CDrawWnd::CDrawWnd;
    // Attaches to a saver window made by the fake window system, giving a full-screen display with
    // no host window, unlike Create(host).
    bool CreateFullScreen(FakeWindowSystem& windows) { return Attach(windows.CreateSaverWindow("Test", *this)); }
};

// A full-screen display on a 1024 x 768 primary monitor whose band font is 27 pixels tall.
class DrawWndMarqueeTest : public DisplayFixture {
protected:
    void SetUp() override
    {
        // Set before any Create: with no locale the window makes no band at all, as the last test
        // shows.
        context.locale = &locale;
        context.makeDownloadManagerLink = [this](uint16_t port, const std::string& secret) -> std::unique_ptr<DownloadManagerLink> {
            ports.push_back(port);
            secrets.push_back(secret);
            return std::make_unique<AbsentManager>(liveLinks);
        };
        // With only the file name switched on, the band's text is the current entry's name,
        // starting from the first entry, Zero. Change 0 keeps that entry at start.
        SetText("ClipList", kThreeEntriesMiddleUnchecked);
        SetText("CurrentIndex", "<<0>>");
        SetInt("Change", 0);
        SetInt("ShowTicker", 1);
        SetInt("ShowDate", 0);
        SetInt("ShowTime", 0);
        SetInt("ShowFileName", 1);
        SetInt("ShowLocation", 0);
        SetInt("ShowElapsedTime", 0);
        SetInt("ShowPersonalMessage", 0);
    }
    TestDrawWnd& Create()
    {
        wnd = std::make_unique<TestDrawWnd>(context);
        EXPECT_TRUE(wnd->CreateFullScreen(windows));
        return *wnd;
    }
    // Stepping by the timer's own period makes each loop pass fire exactly one marquee tick,
    // whatever speed the settings give.
    void MarqueeTicks(int count)
    {
        const uint32_t period = loop.TimerPeriod(wnd->Target(), DisplayTimer::kMarquee);
        for (int i = 0; i < count; ++i)
            loop.AdvanceMs(period);
    }

    PatternLocale locale;
    std::vector<uint16_t> ports;
    std::vector<std::string> secrets;
    int liveLinks = 0;
    std::unique_ptr<TestDrawWnd> wnd;
};

TEST_F(DrawWndMarqueeTest, TheBandIsTakenOffTheBottomOfTheArea)
{
    Create();
    // The band is as tall as the 27-pixel font, so it starts at 768 − 27 = 741 and the display
    // area above it ends there.
    const PixelRect band { 0, 741, 1024, 768 };
    ASSERT_TRUE(windows.window->bandRect.has_value());
    EXPECT_EQ(*windows.window->bandRect, band);
    EXPECT_EQ(wnd->Area(), (PixelRect { 0, 0, 1024, 741 }));
    EXPECT_EQ(windows.window->inputArea, wnd->Area()) << "the mouse guard ends above the band";
    EXPECT_LE(windows.browser->rect.bottom, band.top) << "the page ends above the band";
}

TEST_F(DrawWndMarqueeTest, NoBandWithoutTheTickerOrInAPreview)
{
    SetInt("ShowTicker", 0);
    Create();
    EXPECT_FALSE(windows.window->bandRect.has_value());
    EXPECT_EQ(wnd->Area(), (PixelRect { 0, 0, 1024, 768 }));
    EXPECT_FALSE(loop.HasTimer(wnd->Target(), DisplayTimer::kMarquee)) << "nothing to move, nothing to wake for";

    SetInt("ShowTicker", 1);
    SetInt("ShowGetRight", 1);
    // Registering 55 as a host window lets Create(55) succeed, making a child of the host and thus
    // a preview.
    windows.hostWindows.insert(55);
    CDrawWnd preview(context);
    ASSERT_TRUE(preview.Create(55));
    EXPECT_TRUE(preview.IsPreview());
    EXPECT_EQ(preview.Marquee(), nullptr);
    EXPECT_FALSE(windows.window->bandRect.has_value());
    EXPECT_EQ(preview.Area(), windows.hostRect) << "a preview keeps no room for a band";
    EXPECT_EQ(windows.browser->rect, windows.hostRect);
    EXPECT_EQ(windows.window->inputArea, windows.hostRect);
    EXPECT_EQ(liveLinks, 0) << "a preview asks no download manager";
    EXPECT_FALSE(loop.HasTimer(preview.Target(), DisplayTimer::kMarquee));
    // A full second lets any timer that exists fire, so zero band invalidations shows nothing
    // repaints the band in a preview.
    loop.AdvanceMs(1000);
    EXPECT_EQ(windows.window->bandInvalidations, 0);
}

TEST_F(DrawWndMarqueeTest, EveryTickMovesTheLineOnePixelAndShiftsTheBand)
{
    SetInt("FontColor", 0x00FF00);
    SetInt("BackColor", 0x800000);
    Create();
    const CMarquee& marquee = *wnd->Marquee();
    MarqueeTicks(1);
    // The position is read after one tick, so the start of the line is settled before the five
    // moves are counted.
    const int32_t x = marquee.Band().X();
    const int before = windows.window->bandInvalidations;
    windows.window->bandScrolls.clear();
    MarqueeTicks(5);
    EXPECT_EQ(marquee.Band().X(), x - 5);
    EXPECT_EQ(windows.window->bandScrolls, std::vector<int32_t>(5, -1)) << "the same line, moved: only a column is new";
    EXPECT_EQ(windows.window->bandInvalidations, before);
    EXPECT_THAT(marquee.Text(), HasSubstr("Zero"));

    // The recorded paint calls show the order: a fill of the whole band in the back colour, then
    // the text drawn in the font colour.
    windows.window->PaintBand();
    const auto& calls = windows.window->bandPainter.calls;
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0].what, "fill");
    EXPECT_EQ(calls[0].rect, *windows.window->bandRect);
    EXPECT_EQ(calls[0].color, 0x800000u);
    EXPECT_THAT(calls[1].what, HasSubstr("Zero"));
    EXPECT_EQ(calls[1].color, 0x00FF00u);
}

TEST_F(DrawWndMarqueeTest, AStandingLineIsRepaintedOnlyWhenItChanges)
{
    // Per this test, UseMovement 1 keeps the line in place: twenty ticks neither move it nor
    // repaint it.
    SetInt("UseMovement", 1);
    Create();
    MarqueeTicks(1);
    const int32_t x = wnd->Marquee()->Band().X();
    const int painted = windows.window->bandInvalidations;
    MarqueeTicks(20);
    EXPECT_EQ(windows.window->bandInvalidations, painted);
    EXPECT_EQ(wnd->Marquee()->Band().X(), x);

    // From <<0>> the next entry skips the unchecked <<1>> and lands on <<2>>, whose name Two shows
    // in the band at once.
    wnd->PostMessage(WM_TIMER, DisplayTimer::kNextEntry, 0);
    loop.DeliverPosted();
    EXPECT_GT(windows.window->bandInvalidations, painted) << "a new page names itself at once";
    EXPECT_THAT(wnd->Marquee()->Text(), HasSubstr("Two"));
}

TEST_F(DrawWndMarqueeTest, PageChangesClearTheBandAndShowTheNewName)
{
    Create();
    MarqueeTicks(2);
    int painted = windows.window->bandInvalidations;
    wnd->PostMessage(WM_TIMER, DisplayTimer::kNextEntry, 0);
    loop.DeliverPosted();
    EXPECT_GE(windows.window->bandInvalidations, painted + 1);
    EXPECT_THAT(wnd->Marquee()->Text(), HasSubstr("Two"));

    // Stepping back clears the band and leaves the new name to the next tick.
    painted = windows.window->bandInvalidations;
    // Going back from <<2>> skips <<1>> again and reaches <<0>>. The band is invalidated once but
    // keeps Two until the next marquee tick writes Zero.
    wnd->PostMessage(WM_TIMER, DisplayTimer::kPreviousEntry, 0);
    loop.DeliverPosted();
    EXPECT_EQ(windows.window->bandInvalidations, painted + 1);
    EXPECT_THAT(wnd->Marquee()->Text(), HasSubstr("Two"));
    MarqueeTicks(1);
    EXPECT_THAT(wnd->Marquee()->Text(), HasSubstr("Zero"));
}

TEST_F(DrawWndMarqueeTest, AListChangedUnderTheSameEntryIsNamedWithinTheSecond)
{
    Create();
    MarqueeTicks(2);
    // Reading the name through GetEntryField keeps the expectation tied to the list and the
    // current index, not to a fixed string.
    const std::string shown = GetEntryField(settings.m_strClipList, settings.m_strCurrentIndex, EntryField::Name);
    ASSERT_THAT(wnd->Marquee()->Text(), HasSubstr(shown));
    // The list is replaced in the settings with the same indexes and new names, so the current
    // entry stays the same and only its name changes.
    settings.m_strClipList = "QORSSL3.00|<<0>>|Nought|http://127.0.0.1/zero.html|1|<<1>>|Un|http://127.0.0.1/one.html|0|"
                             "<<2>>|Deux|http://127.0.0.1/two.png|1|";
    const std::string renamed = GetEntryField(settings.m_strClipList, settings.m_strCurrentIndex, EntryField::Name);
    Tick(1);
    EXPECT_THAT(wnd->Marquee()->Text(), HasSubstr(renamed));
    EXPECT_THAT(wnd->Marquee()->Text(), Not(HasSubstr(shown)));
}

TEST_F(DrawWndMarqueeTest, WithNoDownloadManagerTheStatusReadsNoFilesAfterThe31stTick)
{
    SetInt("ShowGetRight", 1);
    Create();
    // With the status switched on, creation opens exactly one link, on port 6800 when no port is
    // stored.
    ASSERT_EQ(liveLinks, 1);
    EXPECT_EQ(ports, std::vector<uint16_t> { 6800 });
    // Thirty ticks are not yet enough for the status; the 31st tick is the first to show No Files.
    MarqueeTicks(30);
    EXPECT_THAT(wnd->Marquee()->Text(), Not(HasSubstr("No Files")));
    MarqueeTicks(1);
    EXPECT_THAT(wnd->Marquee()->Text(), HasSubstr("GetRight: No Files"));

    // Closing the window releases the link, bringing the live count back to zero.
    wnd->PostMessage(WM_CLOSE, 0, 0);
    loop.DeliverPosted();
    EXPECT_EQ(liveLinks, 0) << "the link closes with the window";
}

TEST_F(DrawWndMarqueeTest, TheLinkUsesTheStoredPortAndSecretAndOnlyWhenTheStatusShows)
{
    // SetUp stores no ShowGetRight, and this first window asks for no link.
    Create();
    EXPECT_TRUE(ports.empty());
    SetInt("ShowGetRight", 1);
    Create();
    EXPECT_EQ(ports, std::vector<uint16_t> { 6800 });
    EXPECT_EQ(secrets, std::vector<std::string> { "" });

    ports.clear();
    secrets.clear();
    SetInt("DownloadManagerPort", 7010);
    // A secret holding a bar and a space reaches the factory exactly as stored.
    SetText("DownloadManagerSecret", "s3cr|t token");
    Create();
    EXPECT_EQ(ports, std::vector<uint16_t> { 7010 });
    EXPECT_EQ(secrets, std::vector<std::string> { "s3cr|t token" });

    SetInt("ShowGetRight", 0);
    ports.clear();
    Create();
    EXPECT_TRUE(ports.empty());
    // Forty ticks is past the 31 after which the status appears when it is shown, yet no GetRight
    // text appears.
    MarqueeTicks(40);
    EXPECT_THAT(wnd->Marquee()->Text(), Not(HasSubstr("GetRight")));
}

TEST_F(DrawWndMarqueeTest, TheTimerPeriodComesFromAClampedSpeed)
{
    struct Case {
        int32_t stored;
        uint32_t period;
    };
    // The cases fit a period of 105 − 10 × speed, with speed clamped to 1..10: 5 gives 55 ms, 50
    // clamps to 10 and gives 5 ms, and −7 clamps to 1 and gives 95 ms.
    const Case cases[] = { { 5, 55 }, { 10, 5 }, { 11, 5 }, { 50, 5 }, { 1, 95 }, { 0, 95 }, { -7, 95 } };
    for (const Case& c : cases) {
        SetInt("TickerSpeed", c.stored);
        Create();
        EXPECT_EQ(loop.TimerPeriod(wnd->Target(), DisplayTimer::kMarquee), c.period) << "speed " << c.stored;
        // Ties the window's timer to the public MarqueeTimerPeriod function for every stored
        // speed.
        EXPECT_EQ(loop.TimerPeriod(wnd->Target(), DisplayTimer::kMarquee), MarqueeTimerPeriod(c.stored));
    }
}

TEST_F(DrawWndMarqueeTest, WithoutLocaleDataTheDisplayRunsWithoutABand)
{
    // Without a locale the display runs with no marquee, a full 1024 × 768 area, and no band
    // repaints.
    context.locale = nullptr;
    Create();
    EXPECT_EQ(wnd->Marquee(), nullptr);
    EXPECT_EQ(wnd->Area(), (PixelRect { 0, 0, 1024, 768 }));
    MarqueeTicks(3);
    EXPECT_EQ(windows.window->bandInvalidations, 0);
}

} // namespace
} // namespace qor::testing
