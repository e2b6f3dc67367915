/*
 * Tests the scrolling marquee band: its timer period and font, its place at the foot of the
 * display area, and how CMarqueeBand lays out, steps and paints its text. SetupMarquee sizes the
 * band from the area and font metrics. SetText measures the text in the pieces cut by
 * MarqueePieceEnds. Step moves it one pixel left per tick and reports whether to repaint, and
 * Paint fills the band and draws the visible copies. In these tests RecordingPainter gives ten
 * pixels per ASCII character and twenty-four per full-width one, and records each measure and draw
 * call.
 */
#include "saver/marquee/MarqueeBand.h"

#include "saver/settings/SettingsRecord.h"
#include "tests/fakes/MarqueeTestDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qor {
namespace {

// A 1024 by 768 area; the band takes the 27 of the metrics as its height.
constexpr PixelRect kArea { 0, 0, 1024, 768 };
constexpr platform::FontMetrics kMetrics { 27, 11 };

// The period is 105 minus ten times the speed, but never below 5, and speeds under 1 count as 1.
// Speed 5 gives 105 - 50 = 55, and speed 11 would give -5, which is held at 5.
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
    // The default height of -24 is scaled by the first size over the second. 1536/768 gives -48,
    // and 600/768 gives -18.75, truncated to -18. A zero second size leaves the height unscaled.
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
    // SetupMarquee returns the band height, 27, and places the band in rows 741 to 768. The text
    // starts at 1024 / 3 = 341.
    EXPECT_EQ(band.SetupMarquee(kArea, kMetrics, false), 27);
    EXPECT_EQ(band.Rect(), (PixelRect { 0, 741, 1024, 768 }));
    EXPECT_EQ(band.X(), 341);
}

using testing::RecordingPainter;

TEST(MarqueeBand, MeasuresTheWidthFromTheLaidOutText)
{
    CMarqueeBand band;
    RecordingPainter painter;
    band.SetupMarquee(kArea, kMetrics, false);
    // SetText returns true when the width changed, telling the caller to clear the band; the width
    // counts characters, not bytes.
    EXPECT_TRUE(band.SetText("abcde", painter));
    EXPECT_EQ(band.Width(), 50);
    EXPECT_FALSE(band.SetText("fghij", painter)) << "same width, nothing to clear";
    EXPECT_TRUE(band.SetText("h\xC3\xA9llo!", painter)); // "héllo!": six characters, seven bytes
    EXPECT_EQ(band.Width(), 60);
    EXPECT_TRUE(band.SetText("\xE6\x97\xA5\xE6\x9C\xAC", painter)); // two full-width characters
    EXPECT_EQ(band.Width(), 48);
}

TEST(MarqueePieces, CutAfterSomeSpacesOrAtTheLimitOnACharacter)
{
    std::string news;
    // Multiplying by 7919 modulo 10007 gives numbers of differing lengths, so cuts fall at uneven
    // places.
    for (int i = 0; news.size() < 5000; ++i)
        news += "Item " + std::to_string(i * 7919 % 10007) + " of the news. ";
    std::string japanese;
    for (int i = 0; i < 200; ++i)
        japanese += "\xE6\x97\xA5"; // three bytes each
    struct Case {
        const char* what;
        std::string text;
    } const cases[] = {
        { "empty", "" },
        { "short", "abc" },
        { "no space", std::string(600, 'x') },
        { "words", news },
        { "three-byte characters, no space", japanese },
        { "one repeated word", [] { std::string t; for (int i = 0; i < 400; ++i) t += "aaaa "; return t; }() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint32_t> ends = MarqueePieceEnds(c.text);
        uint32_t begin = 0;
        for (uint32_t end : ends) {
            // Each piece must be non-empty and at most kPieceMax bytes.
            ASSERT_GT(end, begin);
            ASSERT_LE(end - begin, CMarqueeBand::kPieceMax);
            // A cut inside the text must not land on a UTF-8 continuation byte (top bits 10). It
            // must also follow a space, unless the piece is within a few bytes of the limit.
            if (end < c.text.size()) {
                EXPECT_NE(static_cast<unsigned char>(c.text[end]) & 0xC0, 0x80) << "a character split at " << end;
                EXPECT_TRUE(c.text[end - 1] == ' ' || end - begin > CMarqueeBand::kPieceMax - 4)
                    << "a cut neither after a space nor at the limit: " << end;
            }
            begin = end;
        }
        EXPECT_EQ(begin, c.text.size()) << "the pieces cover the text";
    }
    // More pieces than a limit-only cut would make, yet fewer than one per 24 bytes, shows the
    // cuts follow word spaces.
    EXPECT_GT(MarqueePieceEnds(news).size(), news.size() / CMarqueeBand::kPieceMax) << "cut at spaces, not only at the limit";
    EXPECT_LT(MarqueePieceEnds(news).size(), news.size() / 24) << "pieces of a few words";

    // A longer clock before the same words: after the first few pieces every cut falls where it did.
    const std::vector<uint32_t> before = MarqueePieceEnds("9:59 AM - " + news);
    const std::vector<uint32_t> after = MarqueePieceEnds("10:00 AM - " + news);
    size_t moved = 0;
    for (uint32_t end : after)
        moved += !std::binary_search(before.begin(), before.end(), end - 1);
    EXPECT_LE(moved, 2u);
}

// A line of a megabyte: the pieces of "word NNNNNN " after a clock.
std::string MegabyteLine(const std::string& clock)
{
    // Grows past a million bytes of distinct numbered words.
    std::string line = clock + " - ";
    for (int i = 0; line.size() < 1'000'000; ++i)
        line += "word " + std::to_string(100000 + i) + " ";
    return line;
}

TEST(MarqueeBand, LaysOutOnlyWhatChangedAndPaintsOnlyWhatShows)
{
    CMarqueeBand band;
    RecordingPainter painter;
    band.SetupMarquee(kArea, kMetrics, false);
    const std::string line = MegabyteLine("9:59 AM");
    band.SetText(line, painter);
    const size_t pieces = MarqueePieceEnds(line).size();
    // The first SetText measures each piece exactly once, and the line is ASCII, so the width is
    // ten pixels per byte.
    EXPECT_EQ(painter.measured.size(), pieces);
    EXPECT_EQ(band.Width(), 10 * static_cast<int32_t>(line.size()));

    painter.measured.clear();
    // Only pieces whose text changed are measured again.
    band.SetText(MegabyteLine("10:00 AM"), painter);
    EXPECT_LE(painter.measured.size(), 2u) << "only the pieces around the clock are laid out again";

    // At each of three scroll positions, down to five million pixels in, a paint may draw only
    // pieces that overlap the band.
    for (int32_t x : { 0, -500'000, -5'000'000 }) {
        while (band.X() > x)
            band.Step(false, false);
        painter.calls.clear();
        band.Paint(painter, 0xFFFF, 0);
        ASSERT_GE(painter.calls.size(), 2u);
        int32_t drawn = 0;
        // calls[0] is the background fill, and the drawn text is the recorded description after
        // its first five characters.
        int32_t next = painter.calls[1].x;
        for (size_t i = 1; i < painter.calls.size(); ++i) {
            const auto& call = painter.calls[i];
            const int32_t width = painter.TextWidth(call.what.substr(5));
            EXPECT_LT(call.x, kArea.right) << "drawn after the band's end";
            EXPECT_GT(call.x + width, kArea.left) << "drawn before the band's start";
            if (call.x == next)
                drawn += width; // pieces of one copy follow one another without a gap
            next = call.x + width;
        }
        // Adjacent pieces must together span at least the band's width, so no hole shows.
        EXPECT_GE(drawn, kArea.Width()) << "the band is covered at " << x;
        EXPECT_LT(painter.calls.size(), 60u) << "only the pieces in sight, of some fifteen thousand";
    }
}

TEST(MarqueeBand, CopiesOfAWideLineNeverOverlap)
{
    for (int characters : { 20, 60 }) { // 480 pixels, narrower than the band; 1440, wider
        CMarqueeBand band;
        RecordingPainter painter;
        band.SetupMarquee(kArea, kMetrics, false);
        std::string line;
        for (int i = 0; i < characters; ++i)
            line += "\xE6\x97\xA5";
        band.SetText(line, painter);
        // Over 4000 ticks, the copies stay in ascending order and at least one width apart.
        for (int tick = 0; tick < 4000; ++tick) {
            band.Step(false, false);
            const std::vector<int32_t> copies = band.CopyPositions();
            for (size_t i = 1; i < copies.size(); ++i)
                ASSERT_GE(copies[i], copies[i - 1] + band.Width()) << characters << " characters, tick " << tick;
        }
    }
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
            // A visible copy must have stood one pixel further right before the step.
            ASSERT_NE(std::find(before.begin(), before.end(), p + 1), before.end())
                << "tick " << i << ": copy at " << p << " did not come from " << p + 1;
        }
        before = after;
    }
}

TEST(MarqueeBand, AShortLineWrapsAroundWithTheBandWidth)
{
    CMarqueeBand band;
    RecordingPainter painter;
    band.SetupMarquee(kArea, kMetrics, false);
    band.SetText(std::string(22, 'x'), painter); // 220 pixels
    while (band.X() > -220)
        band.Step(false, false);
    // At X = -220 the first copy has just left, and a second stands at 1024 - 220 = 804.
    EXPECT_EQ(band.CopyPositions(), (std::vector<int32_t> { -220, 804 }));
    band.Step(false, false);
    EXPECT_EQ(band.X(), 1024 - 220 - 1) << "continues where the second copy stood";
    EXPECT_EQ(band.CopyPositions(), (std::vector<int32_t> { 803 }));
    ExpectOnePixelPerTick(band, 3000);
}

TEST(MarqueeBand, ALongLineIsFollowedByAGapOfFifteenCharacters)
{
    CMarqueeBand band;
    RecordingPainter painter;
    band.SetupMarquee(kArea, kMetrics, false);
    band.SetText(std::string(220, 'x'), painter); // 2200 pixels, wider than the band
    // At X = -1176 the text ends at -1176 + 2200 = 1024, the right edge, so there is no second
    // copy yet.
    while (band.X() > -1176)
        band.Step(false, false);
    EXPECT_EQ(band.CopyPositions(), (std::vector<int32_t> { -1176 })) << "the end is still at the right edge";
    band.Step(false, false);
    // One step later the next copy enters 165 pixels, fifteen times the 11 of kMetrics, beyond the
    // right edge.
    EXPECT_EQ(band.CopyPositions(), (std::vector<int32_t> { -1177, 1023 + 165 }));
    while (band.X() > -2200)
        band.Step(false, false);
    band.Step(false, false);
    // Once the first copy has passed its full width, X jumps to where the second copy stood: 164.
    EXPECT_EQ(band.X(), -2201 + 2200 + 165);
    ExpectOnePixelPerTick(band, 6000);
}

TEST(MarqueeBand, AStandingLineIsPaintedOnlyWhenItChangesOrIsForced)
{
    CMarqueeBand band;
    RecordingPainter painter;
    band.SetupMarquee(kArea, kMetrics, true);
    band.SetText("abc", painter);
    const int32_t x = band.X();
    // A standing band asks for a paint only when either argument is set, and X never moves.
    EXPECT_FALSE(band.Step(false, false));
    EXPECT_TRUE(band.Step(false, true));
    EXPECT_TRUE(band.Step(true, false));
    EXPECT_EQ(band.X(), x);
}

TEST(MarqueeBand, PaintsTheBackgroundThenEachCopy)
{
    CMarqueeBand band;
    RecordingPainter painter;
    band.SetupMarquee(kArea, kMetrics, false);
    band.SetText(std::string(20, 'x'), painter);
    while (band.X() > -100)
        band.Step(false, false);
    // The text colour is passed first and the fill colour second.
    band.Paint(painter, 0x00FFFF, 0x000000);
    // One fill, then two copies of the 200-pixel line, at X and at X + 1024.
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
    band.SetText("twelve chars", painter);
    band.Paint(painter, 0xFF, 0);
    ASSERT_EQ(painter.calls.size(), 2u);
    // Twelve characters measure 120 pixels, centred on half the band's right edge: 512 - 60.
    EXPECT_EQ(painter.calls[1].x, 512 - 60);
}

} // namespace
} // namespace qor
