/*
 * Tests CMarquee, which sizes the band and font, composes the line at each tick and paints it
 * through a painter. SetupMarquee must come first: it fixes the font scale, the band rectangle and
 * the back colour. MarqueeTick then reports whether a tick needs a whole repaint, a one-pixel
 * shift or nothing, and Paint draws the current state. RecordingPainter keeps every fill and text
 * call, so a test can compare what two paints drew. PollDownloadStatus is a separate counter that
 * the tick reads when composing.
 */
#include "saver/marquee/Marquee.h"

#include "saver/settings/SettingsRecord.h"
#include "tests/fakes/FakeClock.h"
#include "tests/fakes/MarqueeTestDoubles.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace qor {
namespace {

class MarqueeTest : public ::testing::Test {
protected:
    testing::FakeClock clock;
    testing::PatternLocale locale;
    testing::RecordingPainter painter;
    CSettingsRecord settings;
    // The marquee's start time is the clock's own, so elapsed time starts at zero; no
    // download-status source is passed.
    CMarquee marquee { clock, locale, clock.Now(), nullptr };
};

TEST_F(MarqueeTest, SetsUpTheScaledFontAndTheBand)
{
    // The value returned matches the band's height: 1536 - 1509 = 27 pixels at the bottom of the
    // area.
    EXPECT_EQ(marquee.SetupMarquee(settings, { 0, 0, 1024, 1536 }, { 0, 0, 1024, 768 }, painter), 27);
    // The area is 1536 pixels tall against a 768-pixel primary screen, a factor of 2, so the
    // default height of -24 becomes -48.
    EXPECT_EQ(painter.font.height, -48) << "an area twice as tall as the primary screen doubles the font";
    EXPECT_EQ(marquee.Band().Rect(), (PixelRect { 0, 1509, 1024, 1536 }));
}

TEST_F(MarqueeTest, AMovingLineShiftsTheBandUntilItsTextChanges)
{
    marquee.SetupMarquee(settings, { 0, 0, 900, 600 }, { 0, 0, 900, 600 }, painter);
    // X before any tick; every later tick, whole or shift, moves the band one pixel left.
    const int32_t x = marquee.Band().X();
    // The first tick has no earlier line to shift from, so it repaints whole, yet it still moves X
    // to x - 1.
    EXPECT_EQ(marquee.MarqueeTick(settings, "Splash", "", false), BandUpdate::Whole) << "a first line";
    for (int i = 2; i <= 4; ++i) {
        EXPECT_EQ(marquee.MarqueeTick(settings, "Splash", "", false), BandUpdate::Shift);
        EXPECT_EQ(marquee.Band().X(), x - i);
    }
    clock.Advance(1);
    // The clock has moved on a second, so the line is composed again; an unchanged text still only
    // shifts.
    EXPECT_EQ(marquee.MarqueeTick(settings, "Splash", "", false), BandUpdate::Shift) << "composed again, the same text";
    EXPECT_EQ(marquee.MarqueeTick(settings, "News", "", false), BandUpdate::Whole) << "another text";
    EXPECT_EQ(marquee.MarqueeTick(settings, "News", "", true), BandUpdate::Whole) << "forced";
    // Seven ticks in all, each one pixel: four in the loop, then the same text, a new text and a
    // forced tick.
    EXPECT_EQ(marquee.Band().X(), x - 7);
    // A moving line ends with the ten-space padding, which keeps the tail of the text apart from
    // its wrapped-around start.
    EXPECT_EQ(marquee.Text().substr(marquee.Text().size() - 10), std::string(10, ' '));
}

// A shift stands for a whole paint: at every step, wrap-arounds of a short and of a long line
// included, the pieces a whole paint draws are those of the step before moved one pixel left, but
// for those reaching into the column that enters at the right.
TEST_F(MarqueeTest, AShiftedBandShowsWhatAWholePaintWould)
{
    constexpr int32_t kRight = 300;
    settings.m_bShowDate = settings.m_bShowTime = 0; // "Splash - short" and its spaces fit the band
    for (const std::string& message : { std::string("short"), std::string(300, 'w') }) {
        settings.m_bShowPersonalMessage = 1;
        settings.m_strPersonalMessage = message;
        // A fresh marquee for each message, so the long line's run does not start from the short
        // one's state.
        CMarquee moving { clock, locale, clock.Now(), nullptr };
        moving.SetupMarquee(settings, { 0, 0, kRight, 200 }, { 0, 0, kRight, 200 }, painter);
        // The forced first tick gives a whole line, which the first paint records before any
        // shift.
        moving.MarqueeTick(settings, "Splash", "", true);
        using Piece = std::pair<int32_t, std::string>; // left edge and text of a piece drawn
        const auto paint = [&] {
            std::set<Piece> pieces;
            painter.calls.clear();
            // Only text calls are compared; fills cover the band and say nothing about where
            // pieces sit.
            moving.Paint(painter, settings);
            for (const auto& call : painter.calls) {
                if (call.what != "fill")
                    pieces.emplace(call.x, call.what);
            }
            return pieces;
        };
        const auto width = [](const Piece& p) { return int32_t(p.second.size() - 5) * 10; }; // "text:" and 10 px a character
        std::set<Piece> before = paint();
        // Enough steps for the band to move past its own width, plus 165 pixels, plus the band's
        // right edge, so each line wraps at least once.
        const int32_t steps = moving.Band().Width() + 15 * 11 + kRight;
        for (int32_t step = 0; step < steps; ++step) {
            ASSERT_EQ(moving.MarqueeTick(settings, "Splash", "", false), BandUpdate::Shift);
            const std::set<Piece> after = paint();
            for (const Piece& p : before) {
                // A piece that was drawn and is still partly visible one pixel to the left must be
                // drawn there now.
                if (p.first - 1 + width(p) > 0) {
                    EXPECT_TRUE(after.count({ p.first - 1, p.second })) << message << " step " << step << " lost " << p.first;
                }
            }
            for (const Piece& p : after) {
                // A piece drawn now that does not reach the right edge cannot have entered this
                // step, so it must have been drawn one pixel further right before.
                if (p.first + width(p) < kRight) {
                    EXPECT_TRUE(before.count({ p.first + 1, p.second })) << message << " step " << step << " new " << p.first;
                }
            }
            // Stops at the first failing step instead of reporting every later one.
            if (HasFailure())
                return;
            before = after;
        }
    }
}

TEST_F(MarqueeTest, AStandingLineRepaintsOnlyWhenItChangesOrIsForced)
{
    // With m_bUseMovement at 1 the line stands: ticks report None until the text changes or a
    // repaint is forced.
    settings.m_bUseMovement = 1;
    marquee.SetupMarquee(settings, { 0, 0, 900, 600 }, { 0, 0, 900, 600 }, painter);
    EXPECT_EQ(marquee.MarqueeTick(settings, "Splash", "", false), BandUpdate::Whole);
    EXPECT_EQ(marquee.MarqueeTick(settings, "Splash", "", false), BandUpdate::None);
    EXPECT_EQ(marquee.MarqueeTick(settings, "Splash", "", true), BandUpdate::Whole);
    EXPECT_EQ(marquee.MarqueeTick(settings, "News", "", false), BandUpdate::Whole);
    // A standing line does not get the trailing padding that a moving one carries.
    EXPECT_FALSE(marquee.Text().ends_with("  ")) << "a standing line is not padded";
}

TEST_F(MarqueeTest, ComposesWhenTheLineCanHaveChanged)
{
    settings.m_bShowRemoteMessage = 1;
    settings.m_strLastRemoteMessage = "Old news";
    marquee.SetupMarquee(settings, { 0, 0, 900, 600 }, { 0, 0, 900, 600 }, painter);
    marquee.MarqueeTick(settings, "Splash", "", false);
    // The first tick composes, taking the remote message as it stands at that moment.
    EXPECT_NE(marquee.Text().find("Old news"), std::string::npos);

    settings.m_strLastRemoteMessage = "New news";
    marquee.MarqueeTick(settings, "Splash", "", false);
    // A changed setting alone does not recompose within the same clock second; a new entry name, a
    // forced tick or a new second does.
    EXPECT_NE(marquee.Text().find("Old news"), std::string::npos) << "the same second: not composed again";
    marquee.MarqueeTick(settings, "Other", "", false);
    EXPECT_NE(marquee.Text().find("New news"), std::string::npos) << "another entry is shown at once";

    settings.m_strLastRemoteMessage = "Latest news";
    marquee.MarqueeTick(settings, "Other", "", true);
    EXPECT_NE(marquee.Text().find("Latest news"), std::string::npos) << "a forced step composes";

    settings.m_strLastRemoteMessage = "Next second";
    clock.Advance(1);
    marquee.MarqueeTick(settings, "Other", "", false);
    EXPECT_NE(marquee.Text().find("Next second"), std::string::npos);
}

TEST_F(MarqueeTest, PaintsWithTheBackColourOfCreationAndTheFontColourOfTheMoment)
{
    settings.m_nBackColor = 0x112233;
    marquee.SetupMarquee(settings, { 0, 0, 900, 600 }, { 0, 0, 900, 600 }, painter);
    marquee.MarqueeTick(settings, "Splash", "", false);
    settings.m_nBackColor = 0x445566; // taken at creation only
    settings.m_nFontColor = 0x0000FF; // read at every step
    marquee.Paint(painter, settings);
    ASSERT_GE(painter.calls.size(), 2u);
    // The first call is the band's fill with the colour taken at SetupMarquee; the second is the
    // text in the font colour read at Paint.
    EXPECT_EQ(painter.calls[0].color, 0x112233u);
    EXPECT_EQ(painter.calls[1].color, 0x0000FFu);
}

TEST_F(MarqueeTest, TheDownloadStatusJoinsTheLineAfterTheThirtyFirstTick)
{
    settings.m_bShowDate = settings.m_bShowTime = 0;
    settings.m_bShowGetRight = 1;
    // The status flag is on at setup and off right after, so only the per-call setting decides
    // whether polling counts.
    marquee.SetupMarquee(settings, { 0, 0, 900, 600 }, { 0, 0, 900, 600 }, painter);
    settings.m_bShowGetRight = 0;
    // While the status is not shown, polls neither report true nor count toward the thirty-first.
    for (int i = 0; i < 40; ++i)
        EXPECT_FALSE(marquee.PollDownloadStatus(settings)) << "no polling while the status is not shown";
    EXPECT_EQ(marquee.DownloadStatus(), "");
    settings.m_bShowGetRight = 1;
    // Thirty polls with the status shown still report false, and the composed line keeps an empty
    // status after its separator.
    for (int i = 0; i < 30; ++i) {
        EXPECT_FALSE(marquee.PollDownloadStatus(settings));
        marquee.MarqueeTick(settings, "Splash", "", false);
    }
    EXPECT_EQ(marquee.Text(), "Splash -  " + std::string(10, ' '));
    // The thirty-first poll reports true; the next tick then composes the status into the line.
    EXPECT_TRUE(marquee.PollDownloadStatus(settings));
    marquee.MarqueeTick(settings, "Splash", "", false);
    EXPECT_EQ(marquee.Text(), "Splash - GetRight: No Files " + std::string(10, ' '));
}

} // namespace
} // namespace qor
