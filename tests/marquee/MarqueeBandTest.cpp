#include "saver/marquee/MarqueeBand.h"

#include "saver/settings/SettingsRecord.h"
#include "tests/marquee/MarqueeTestDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qor {
namespace {

constexpr PixelRect kArea { 0, 0, 1024, 768 };
constexpr platform::FontMetrics kMetrics { 27, 11 };

TEST(MarqueeTimer, PeriodFollowsTheSpeedAndStaysPositive)
{
    struct Case {
        int32_t speed;
        uint32_t period;
    } const cases[] = { { 1, 95 }, { 5, 55 }, { 10, 5 }, { 11, 5 }, { 100, 5 }, { 0, 95 }, { -3, 95 } };
    for (const auto& c : cases)
        EXPECT_EQ(MarqueeTimerPeriod(c.speed), c.period) << "speed " << c.speed;
}

TEST(MarqueeFont, TakesTheSettingsAndScalesWithTheDisplayArea)
{
    CSettingsRecord settings;
    const auto font = MarqueeFont(settings, 768, 768);
    EXPECT_EQ(font.faceName, "Arial");
    EXPECT_EQ(font.height, -24);
    EXPECT_EQ(font.weight, 400);
    EXPECT_TRUE(font.italic) << "the stored default 255 is non-zero";
    EXPECT_FALSE(font.underline);
    EXPECT_EQ(MarqueeFont(settings, 1536, 768).height, -48);
    EXPECT_EQ(MarqueeFont(settings, 600, 768).height, -18); // -18.75 truncated
    EXPECT_EQ(MarqueeFont(settings, 600, 0).height, -24);
}

TEST(MarqueeBand, SitsAtTheBottomOfTheAreaAndStartsAThirdAcross)
{
    CMarqueeBand band;
    EXPECT_EQ(band.SetupMarquee(kArea, kMetrics, false), 27);
    EXPECT_EQ(band.Rect(), (PixelRect { 0, 741, 1024, 768 }));
    EXPECT_EQ(band.X(), 341);
}

TEST(MarqueeBand, EstimatesTheWidthFromTheCharacterCount)
{
    CMarqueeBand band;
    band.SetupMarquee(kArea, kMetrics, false);
    EXPECT_TRUE(band.UpdateWidth("abcde"));
    EXPECT_EQ(band.Width(), 55);
    EXPECT_FALSE(band.UpdateWidth("fghij")) << "same length, nothing to clear";
    EXPECT_TRUE(band.UpdateWidth("h\xC3\xA9llo!")); // "héllo!": six characters, seven bytes
    EXPECT_EQ(band.Width(), 66);
}

// Steps a moving band and checks that every copy that can be seen moved exactly one pixel left,
// apart from a copy that enters at the right edge.
void ExpectOnePixelPerTick(CMarqueeBand& band, int ticks)
{
    std::vector<int32_t> before = band.CopyPositions();
    for (int i = 0; i < ticks; ++i) {
        ASSERT_TRUE(band.Step(false, false));
        const std::vector<int32_t> after = band.CopyPositions();
        for (int32_t p : after) {
            if (p + band.Width() <= 0 || p >= band.Rect().right - 1)
                continue; // out of sight, or just entering
            ASSERT_NE(std::find(before.begin(), before.end(), p + 1), before.end())
                << "tick " << i << ": copy at " << p << " did not come from " << p + 1;
        }
        before = after;
    }
}

TEST(MarqueeBand, AShortLineWrapsAroundWithTheBandWidth)
{
    CMarqueeBand band;
    band.SetupMarquee(kArea, kMetrics, false);
    band.UpdateWidth(std::string(20, 'x')); // 220 pixels
    while (band.X() > -220)
        band.Step(false, false);
    EXPECT_EQ(band.CopyPositions(), (std::vector<int32_t> { -220, 804 }));
    band.Step(false, false);
    EXPECT_EQ(band.X(), 1024 - 220 - 1) << "continues where the second copy stood";
    EXPECT_EQ(band.CopyPositions(), (std::vector<int32_t> { 803 }));
    ExpectOnePixelPerTick(band, 3000);
}

TEST(MarqueeBand, ALongLineIsFollowedByAGapOfFifteenCharacters)
{
    CMarqueeBand band;
    band.SetupMarquee(kArea, kMetrics, false);
    band.UpdateWidth(std::string(200, 'x')); // 2200 pixels, wider than the band
    while (band.X() > -1176)
        band.Step(false, false);
    EXPECT_EQ(band.CopyPositions(), (std::vector<int32_t> { -1176 })) << "the end is still at the right edge";
    band.Step(false, false);
    EXPECT_EQ(band.CopyPositions(), (std::vector<int32_t> { -1177, 1023 + 165 }));
    while (band.X() > -2200)
        band.Step(false, false);
    band.Step(false, false);
    EXPECT_EQ(band.X(), -2201 + 2200 + 165);
    ExpectOnePixelPerTick(band, 6000);
}

TEST(MarqueeBand, AStandingLineIsPaintedOnlyWhenItChangesOrIsForced)
{
    CMarqueeBand band;
    band.SetupMarquee(kArea, kMetrics, true);
    band.UpdateWidth("abc");
    const int32_t x = band.X();
    EXPECT_FALSE(band.Step(false, false));
    EXPECT_TRUE(band.Step(false, true));
    EXPECT_TRUE(band.Step(true, false));
    EXPECT_EQ(band.X(), x);
}

using testing::RecordingPainter;

TEST(MarqueeBand, PaintsTheBackgroundThenEachCopy)
{
    CMarqueeBand band;
    band.SetupMarquee(kArea, kMetrics, false);
    band.UpdateWidth(std::string(20, 'x'));
    while (band.X() > -100)
        band.Step(false, false);
    RecordingPainter painter;
    band.Paint(painter, "line", 0x00FFFF, 0x000000);
    ASSERT_EQ(painter.calls.size(), 3u);
    EXPECT_EQ(painter.calls[0].what, "fill");
    EXPECT_EQ(painter.calls[0].rect, band.Rect());
    EXPECT_EQ(painter.calls[0].color, 0x000000u);
    EXPECT_EQ(painter.calls[1].x, -100);
    EXPECT_EQ(painter.calls[2].x, 924);
    EXPECT_EQ(painter.calls[2].color, 0x00FFFFu);
}

TEST(MarqueeBand, CentresAStandingLineOnHalfTheBandsRight)
{
    CMarqueeBand band;
    band.SetupMarquee(kArea, kMetrics, true);
    RecordingPainter painter;
    band.Paint(painter, "twelve chars", 0xFF, 0);
    ASSERT_EQ(painter.calls.size(), 2u);
    EXPECT_EQ(painter.calls[1].x, 512 - 60);
}

} // namespace
} // namespace qor
