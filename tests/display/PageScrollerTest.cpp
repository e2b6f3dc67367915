/*
 * Drives CPageScroller against a simulated page that parses the scrollBy and scrollTo calls in
 * each script it gets, moves a clamped scroll position and answers measuring scripts with a fixed
 * list of numbers. The scroller reaches that page only through a FakePageScript, whose record of
 * scripts lets the tests count what the scroller sends. PageScrollerTest measures a page with
 * ResetScrollInfo and then GetScrollInfo before sending commands. AutoScrollTest adds a fake event
 * loop: the callback given to EnableAutoScroll starts and stops the loop's timer, and each tick of
 * that timer calls OnAutoScrollTimer.
 */
#include "saver/display/PageScroller.h"

#include "tests/fakes/FakeEventLoop.h"
#include "tests/fakes/FakePageScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace qor {
namespace {

using platform::PageScript;

// A page of `contentHeight` pixels in a viewport of 800 x `viewHeight`, scrolled as a browser
// scrolls it (clamped to the page) by the scripts the scroller runs.
struct SimulatedPage {
    int32_t viewHeight = 600;
    int32_t contentHeight = 2000;
    bool bodyIsScroller = false; // a page in quirks mode reports its measures on the body
    double rootInQuirks = 600;   // what the root element reports then
    int32_t top = 0;
    int32_t left = 0;
    // When set, every script answers with no numbers at all and nothing on the page moves.
    bool broken = false;

    // Applies any scrollBy (relative) first and then any scrollTo (absolute), so one script can
    // both move the page and measure it. A script without innerHeight is answered with a single 0,
    // and one with it gets the eleven measures below.
    PageScript::Numbers Run(const std::string& script)
    {
        if (broken)
            return std::nullopt;
        int a = 0;
        int b = 0;
        // The %d conversions skip blanks, so both "(0,10)" and "(0, 10)" parse; a call that yields
        // fewer than two numbers is ignored.
        if (auto p = script.find("window.scrollBy("); p != std::string::npos
            && std::sscanf(script.c_str() + p, "window.scrollBy(%d,%d)", &a, &b) == 2)
            Scroll(left + a, top + b);
        if (auto p = script.find("window.scrollTo("); p != std::string::npos
            && std::sscanf(script.c_str() + p, "window.scrollTo(%d,%d)", &a, &b) == 2)
            Scroll(a, b);
        if (script.find("innerHeight") == std::string::npos)
            return std::vector<double> { 0 };
        // The root reports at least the viewport's height: a 300-pixel page in a 600 view measures
        // 600, which leaves nothing to scroll.
        const double root = std::max(contentHeight, viewHeight);
        // In this layout the tests read the third number as body.scrollHeight and the seventh as
        // documentElement.scrollHeight, and the position sits in the fifth and sixth numbers; the
        // last number is 1 here and 0 below.
        if (bodyIsScroller)
            return std::vector<double> { double(viewHeight), 800, root, 800, double(left), double(top), rootInQuirks, 800, 0, 0, 1 };
        // Standards layout: the body reports 16 pixels less than the root, and the position sits
        // in the ninth and tenth numbers, so the tests expect the root's height and position to be
        // taken.
        return std::vector<double> { double(viewHeight), 800, root - 16, 784, 0, 0, root, 800, double(left), double(top), 0 };
    }
    void Scroll(int32_t x, int32_t y)
    {
        // As in a browser, top stays between 0 and contentHeight - viewHeight (400 for 1000 in
        // 600), and a page shorter than its view cannot move; left has only a lower limit.
        left = std::max(0, x);
        top = std::clamp(y, 0, std::max(0, contentHeight - viewHeight));
    }
};

class PageScrollerTest : public ::testing::Test {
protected:
    SimulatedPage sim;
    // Every script the scroller sends reaches the simulated page, so both the recorded scripts and
    // sim's position show what the scroller did.
    testing::FakePageScript page { [this](const std::string& s) { return sim.Run(s); } };

    // Builds a scroller as for a new page: ResetScrollInfo forgets any earlier page and
    // GetScrollInfo takes the first measures, without which every command is ignored (see the
    // first test).
    std::unique_ptr<CPageScroller> Loaded(int32_t step, int32_t atBottom)
    {
        auto scroller = std::make_unique<CPageScroller>(page, step, atBottom);
        scroller->ResetScrollInfo();
        scroller->GetScrollInfo(); // the document has completed
        return scroller;
    }
    // Automatic steps carry no amount; the scroller's own step and direction decide the move.
    void Ticks(CPageScroller& s, int n)
    {
        for (int i = 0; i < n; ++i)
            s.OnScrollCommand(ScrollCommand::kAutoStep, 0);
    }
};

TEST_F(PageScrollerTest, IgnoresEveryCommandUntilThePageIsMeasured)
{
    CPageScroller scroller(page, 10, kReverseDirection);
    scroller.ResetScrollInfo();
    for (auto command : { ScrollCommand::kDown, ScrollCommand::kAutoStep, ScrollCommand::kPause, ScrollCommand::kWheel })
        EXPECT_FALSE(scroller.OnScrollCommand(command, 1));
    // Not even a measuring script is sent, and scrollHeight keeps -1, the value it has before any
    // measure.
    EXPECT_TRUE(page.scripts.empty());
    EXPECT_EQ(scroller.Info().scrollHeight, -1);
}

TEST_F(PageScrollerTest, AutomaticStepsScrollDownAndReverseAtTheBottom)
{
    sim.contentHeight = 1000; // 400 pixels to scroll
    auto s = Loaded(10, kReverseDirection);
    // 400 / 10 = 40 steps reach the bottom exactly; the direction stays down until the next step
    // finds no room.
    Ticks(*s, 40);
    EXPECT_EQ(sim.top, 400);
    EXPECT_EQ(s->Info().nScrollDirection, 1);
    Ticks(*s, 1); // at the bottom: turns and goes up one step
    EXPECT_EQ(sim.top, 390);
    EXPECT_EQ(s->Info().nScrollDirection, -1);
    Ticks(*s, 39);
    EXPECT_EQ(sim.top, 0);
    Ticks(*s, 1); // at the top it turns down again
    EXPECT_EQ(sim.top, 10);
    EXPECT_EQ(s->Info().nScrollDirection, 1);
}

TEST_F(PageScrollerTest, ReturnsToTheTopInOneStepWhenSetTo)
{
    sim.contentHeight = 1000;
    auto s = Loaded(10, kReturnToTop);
    // At the bottom the next step jumps straight to 0 instead of turning, and the step after it
    // goes down again.
    Ticks(*s, 40);
    EXPECT_EQ(sim.top, 400);
    Ticks(*s, 1);
    EXPECT_EQ(sim.top, 0);
    Ticks(*s, 1);
    EXPECT_EQ(sim.top, 10);
}

TEST_F(PageScrollerTest, TurnsAtABottomItCannotReachExactly)
{
    sim.contentHeight = 1005; // 405 to scroll with a step of 10: the last step stops short
    auto s = Loaded(10, kReverseDirection);
    // 40 steps reach 400 and the 41st asks for 410, which the page clamps to 405; the scroller is
    // expected to see it cannot go on and turn, giving 395.
    Ticks(*s, 41);
    EXPECT_EQ(sim.top, 405);
    Ticks(*s, 1);
    EXPECT_EQ(sim.top, 395);
}

TEST_F(PageScrollerTest, AShortPageIgnoresAutomaticStepsButNotKeys)
{
    sim.contentHeight = 300;
    auto s = Loaded(10, kReverseDirection);
    // The page measures 600 in a 600 view, so automatic steps send nothing, not even a measure.
    const size_t before = page.scripts.size();
    Ticks(*s, 5);
    EXPECT_EQ(page.scripts.size(), before);
    // A key still sends one script, which both scrolls and measures, though the page cannot move.
    EXPECT_TRUE(s->OnScrollCommand(ScrollCommand::kDown, 1));
    EXPECT_EQ(page.scripts.size(), before + 1);
    EXPECT_EQ(sim.top, 0);
}

TEST_F(PageScrollerTest, KeysMoveByStepsHalfScreensOrToTheEnds)
{
    struct Case {
        platform::WPARAM key;
        int32_t top, left;
    } const cases[] = {
        { ScrollCommand::kPageUp, 200, 0 },   // half of 601, truncated: 300
        { ScrollCommand::kPageDown, 800, 0 },
        { ScrollCommand::kEnd, 1399, 0 },     // 2000 - 601
        { ScrollCommand::kHome, 0, 0 },
        { ScrollCommand::kUp, 490, 0 },
        { ScrollCommand::kDown, 510, 0 },
        { ScrollCommand::kRight, 500, 10 },
        { ScrollCommand::kLeft, 500, 0 },
        { 41, 500, 0 },                       // not a scroll key: measured, not moved
    };
    // Each case starts at top 500 in a 601-pixel view: page keys move by half the view, truncated
    // (300), arrows by the step of 10, and End to 2000 - 601 = 1399; any other key, such as 41,
    // still counts as a manual action and remeasures without moving.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "key " << c.key);
        // A fresh page for each case, since the previous key moved it.
        sim = SimulatedPage {};
        sim.viewHeight = 601;
        sim.top = 500;
        auto s = Loaded(10, kReverseDirection);
        EXPECT_TRUE(s->OnScrollCommand(c.key, 1)) << "a key is a manual action";
        EXPECT_EQ(sim.top, c.top);
        EXPECT_EQ(sim.left, c.left);
        EXPECT_EQ(s->Info().scrollTop, c.top) << "measured again after the command";
    }
}

TEST_F(PageScrollerTest, TheWheelScrollsByItsDeltaAndIsNotAManualAction)
{
    sim.top = 500;
    auto s = Loaded(10, kReverseDirection);
    // The page moves against the sign of the delta, one pixel per unit: +120 from 500 goes up to
    // 380, then -240 from 380 goes down to 620.
    EXPECT_FALSE(s->OnScrollCommand(ScrollCommand::kWheel, 120));
    EXPECT_EQ(sim.top, 380);
    EXPECT_FALSE(s->OnScrollCommand(ScrollCommand::kWheel, -240));
    EXPECT_EQ(sim.top, 620);
    EXPECT_EQ(s->Info().scrollTop, 620);
}

TEST_F(PageScrollerTest, PauseHoldsAutomaticStepsUntilPressedAgainOrANewPage)
{
    auto s = Loaded(10, kReverseDirection);
    Ticks(*s, 3);
    EXPECT_EQ(sim.top, 30);
    // Pause toggles and is not reported as a manual action.
    EXPECT_FALSE(s->OnScrollCommand(ScrollCommand::kPause, 1));
    Ticks(*s, 3);
    EXPECT_EQ(sim.top, 30);
    EXPECT_TRUE(s->OnScrollCommand(ScrollCommand::kDown, 1)) << "keys still work while paused";
    EXPECT_EQ(sim.top, 40);
    // A second press resumes the automatic steps.
    s->OnScrollCommand(ScrollCommand::kPause, 1);
    Ticks(*s, 1);
    EXPECT_EQ(sim.top, 50);

    s->OnScrollCommand(ScrollCommand::kPause, 1);
    // A new page clears the pause that was set just before.
    s->ResetScrollInfo();
    s->GetScrollInfo();
    EXPECT_EQ(s->Info().bScrollPaused, 0);
    Ticks(*s, 1);
    EXPECT_EQ(sim.top, 60);
}

TEST_F(PageScrollerTest, ChoosesTheBodyWhenItReportsTheTallerPage)
{
    sim.bodyIsScroller = true;
    sim.top = 250;
    auto s = Loaded(10, kReverseDirection);
    // Body layout: the body reports 2000 and the root 600, so the body's height and position are
    // taken.
    EXPECT_EQ(s->Info().scrollHeight, 2000);
    EXPECT_EQ(s->Info().scrollTop, 250);
    EXPECT_EQ(s->Info().body.scrollHeight, 2000);
    EXPECT_EQ(s->Info().documentElement.scrollHeight, 600);

    sim = SimulatedPage {};
    sim.top = 250;
    auto standards = Loaded(10, kReverseDirection);
    EXPECT_EQ(standards->Info().scrollHeight, 2000);
    EXPECT_EQ(standards->Info().body.scrollHeight, 1984);
    EXPECT_EQ(standards->Info().scrollTop, 250);

    // An engine whose root element reports the page's full height in quirks mode, but never a
    // scroll position: the body, which scrolls the page, is measured.
    sim = SimulatedPage {};
    sim.bodyIsScroller = true;
    sim.rootInQuirks = 2000;
    sim.top = 250;
    auto quirks = Loaded(10, kReverseDirection);
    EXPECT_EQ(quirks->Info().scrollTop, 250);
    // The tick moves the body's position, so the scroller keeps reading the body after a step.
    Ticks(*quirks, 1);
    EXPECT_EQ(quirks->Info().scrollTop, 260);
}

TEST_F(PageScrollerTest, APageThatCannotBeMeasuredDoesNotScroll)
{
    sim.broken = true;
    auto s = Loaded(10, kReverseDirection);
    // bDataSet stays 0 when the measuring script fails, and from then on neither ticks nor keys
    // send a script.
    EXPECT_EQ(s->Info().bDataSet, 0);
    const size_t before = page.scripts.size();
    Ticks(*s, 3);
    s->OnScrollCommand(ScrollCommand::kDown, 1);
    EXPECT_EQ(page.scripts.size(), before);
}

TEST_F(PageScrollerTest, AnAutomaticStepWaitsForTheLastMeasures)
{
    auto s = Loaded(10, kReverseDirection);
    // While answers are held back, ticks that come during an outstanding measure send nothing
    // more: five ticks leave one script pending and take only one step of 10.
    page.deferred = true;
    Ticks(*s, 5);
    EXPECT_EQ(page.PendingCount(), 1u);
    page.AnswerAll();
    EXPECT_EQ(sim.top, 10);
    Ticks(*s, 1);
    page.AnswerAll();
    EXPECT_EQ(sim.top, 20);
}

TEST_F(PageScrollerTest, MeasuresOfAPageLeftBehindAreDropped)
{
    // Built without Loaded so that the first measure can be left unanswered.
    auto s = std::make_unique<CPageScroller>(page, 10, kReverseDirection);
    page.deferred = true;
    s->ResetScrollInfo();
    s->GetScrollInfo();
    s->ResetScrollInfo(); // the next navigation starts before the answer comes
    // This answer belongs to the page before ResetScrollInfo and is not applied.
    page.AnswerAll();
    EXPECT_EQ(s->Info().bDataSet, 0);

    s->GetScrollInfo();
    s.reset(); // the window closes with a measurement under way
    // The answer now arrives after the scroller is destroyed; the test passes only if answering it
    // does not reach the freed scroller.
    page.AnswerAll();
}

// The scroller's timer on a fake loop, as the display window runs it.
class AutoScrollTest : public PageScrollerTest, public platform::MessageTarget {
protected:
    // Timer id on the fake loop; OnTimer forwards only this id to the scroller.
    static constexpr uint32_t kTimer = 8;

    // EnableAutoScroll takes the period for a speed and a callback that the scroller calls with
    // the period to run, or with 0 to stop; here that callback sets or kills the loop's timer. No
    // page is measured yet, so no timer is expected until GetScrollInfo.
    std::unique_ptr<CPageScroller> Started(int32_t speed, int32_t step = 1)
    {
        auto s = std::make_unique<CPageScroller>(page, step, kReverseDirection);
        scroller = s.get();
        s->EnableAutoScroll(AutoScrollTimerPeriod(speed), [this](uint32_t period) {
            if (period != 0)
                loop.SetTimer(target, kTimer, period);
            else
                loop.KillTimer(target, kTimer);
        });
        s->ResetScrollInfo();
        return s;
    }
    // 0 stands for no timer running.
    uint32_t Period() const { return loop.HasTimer(target, kTimer) ? loop.TimerPeriod(target, kTimer) : 0; }

    void OnTimer(uint32_t id) override
    {
        if (id == kTimer)
            scroller->OnAutoScrollTimer();
    }
    void OnMessage(uint32_t, platform::WPARAM, platform::LPARAM) override { }

    testing::FakeEventLoop loop;
    // Registered in its initializer after loop is built, since members are built in declaration
    // order.
    platform::TargetId target = loop.Register(*this);
    CPageScroller* scroller = nullptr;
};

TEST_F(AutoScrollTest, StepsAtThePeriodWindowsGivesTheSpeed)
{
    // Windows rounds a timer's period up to whole ticks of 1/64 s.
    struct Case {
        int32_t speed;
        // The period as set on the timer after rounding: 52 ms is 3.3 ticks of 15.625 ms, so it
        // becomes four ticks, 62.5 ms, listed as 63.
        uint32_t period;
        int32_t stepsIn10s;
    } const cases[] = {
        { 100, 16, 625 }, // asks for 1 ms: one tick
        { 99, 63, 158 },  // asks for 52 ms: four ticks
        { 98, 109, 91 },  // 102 ms: seven ticks
        { 50, 2531, 3 },  // 2526 ms
        { 1, 5016, 1 },   // 5001 ms
        { 0, 5016, 1 },   // stored out of range: taken as 1
        { 150, 16, 625 }, // and as 100
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "speed " << c.speed);
        // A page of 100000 pixels has no bottom within 10 s, and with a step of 1 the final top
        // equals the number of timer ticks.
        sim = SimulatedPage {};
        sim.contentHeight = 100000;
        auto s = Started(c.speed);
        s->GetScrollInfo();
        // 10000 ms over a 63 ms period gives 158 whole periods; 16 ms gives 625.
        EXPECT_EQ(Period(), c.period);
        loop.AdvanceMs(10000);
        EXPECT_EQ(sim.top, c.stepsIn10s);
    }
}

TEST_F(AutoScrollTest, RunsNoTimerUntilAPageIsMeasured)
{
    auto s = Started(100);
    // Enabling alone starts no timer.
    EXPECT_EQ(Period(), 0u);
    s->GetScrollInfo();
    EXPECT_EQ(Period(), 16u);
    // ResetScrollInfo stops the timer at once, before the next page is measured.
    s->ResetScrollInfo(); // the next navigation
    EXPECT_EQ(Period(), 0u);
    sim.broken = true;
    s->GetScrollInfo();
    EXPECT_EQ(Period(), 0u) << "a page that cannot be measured cannot scroll";
}

TEST_F(AutoScrollTest, APageThatFitsIsOnlyWatchedAndScrollsOnceItGrows)
{
    sim.contentHeight = 500;
    auto s = Started(100);
    s->GetScrollInfo();
    // A page that fits gets the slower watch period rather than no timer, and each tick only
    // measures: ten scripts in 10 s.
    EXPECT_EQ(Period(), CPageScroller::kWatchPeriodMs);
    const size_t before = page.scripts.size();
    loop.AdvanceMs(10000);
    EXPECT_EQ(page.scripts.size(), before + 10) << "one measurement a second, nothing more";
    EXPECT_EQ(sim.top, 0);

    sim.contentHeight = 3000; // the page grew
    // The next watch tick measures 3000, which leaves room to scroll, so the 16 ms period replaces
    // the watch period; 1600 / 16 = 100 steps of 1.
    loop.AdvanceMs(1000);
    EXPECT_EQ(Period(), 16u);
    loop.AdvanceMs(1600);
    EXPECT_EQ(sim.top, 100);
}

TEST_F(AutoScrollTest, APageThatFitsCostsNothingWhenTheBrowserTellsOfItsGrowth)
{
    // The fake offers the browser's size notification, so a page that fits runs no timer and waits
    // for sizeChanged.
    page.watchesSize = true;
    sim.contentHeight = 500;
    auto s = Started(100);
    s->GetScrollInfo();
    EXPECT_EQ(Period(), 0u) << "no timer for a page that fits";
    const size_t before = page.scripts.size();
    loop.AdvanceMs(60000);
    EXPECT_EQ(page.scripts.size(), before) << "not one script while nothing changes";

    ASSERT_TRUE(page.sizeChanged);
    // One measure per notification; the page still fits, so there is still no timer.
    page.sizeChanged(); // a change that leaves it fitting
    EXPECT_EQ(page.scripts.size(), before + 1);
    EXPECT_EQ(Period(), 0u);

    // The browser tells of a change while a measurement is out, which was taken before it.
    page.deferred = true;
    s->GetScrollInfo();
    page.sizeChanged();
    // The first answer was taken before the change, so a second measure is sent once it arrives.
    ASSERT_TRUE(page.AnswerNext());
    EXPECT_EQ(page.PendingCount(), 1u) << "measured again after the answer that was under way";
    sim.contentHeight = 3000;
    page.AnswerAll();
    EXPECT_EQ(Period(), 16u);
    page.deferred = false;
    loop.AdvanceMs(1600);
    EXPECT_EQ(sim.top, 100);

    s->ResetScrollInfo(); // the next page: measured when it completes, not on a size change
    const size_t navigated = page.scripts.size();
    page.sizeChanged();
    EXPECT_EQ(page.scripts.size(), navigated);
}

TEST_F(AutoScrollTest, APausedPageIsOnlyWatchedUntilResumed)
{
    auto s = Started(100);
    s->GetScrollInfo();
    // 160 ms at 16 ms is 10 steps of 1.
    loop.AdvanceMs(160);
    EXPECT_EQ(sim.top, 10);
    s->OnScrollCommand(ScrollCommand::kPause, 1);
    // While paused the page is only watched, at the slow period.
    EXPECT_EQ(Period(), CPageScroller::kWatchPeriodMs);
    loop.AdvanceMs(5000);
    EXPECT_EQ(sim.top, 10);
    s->OnScrollCommand(ScrollCommand::kPause, 1);
    EXPECT_EQ(Period(), 16u);
    loop.AdvanceMs(160);
    EXPECT_EQ(sim.top, 20);
}

} // namespace
} // namespace qor
