/*
 * Checks the placement helpers that size, centre and move a browser inside its bounds and fit an
 * image into an 800 x 600 view, and then the FitImage flow. That flow measures with one script
 * through a FakePageScript and applies the fit with a second. ScriptedRandom feeds MoveBrowser
 * fixed values, so random placements can be checked exactly.
 */
#include "saver/display/Placement.h"

#include "tests/fakes/FakePageScript.h"

#include <gtest/gtest.h>

#include <deque>

namespace qor {
namespace {

// A 1024 x 768 client area at the origin, used as the bounds throughout.
constexpr PixelRect k1024 { 0, 0, 1024, 768 };

struct PlaceCase {
    PixelRect bounds;
    int32_t size;
    bool preview;
    PixelRect expected;
};

TEST(PlaceBrowser, SizesTheBrowserFromDefaultSize)
{
    // Reduced sizes keep the bounds' proportions and are centred: three quarters of 1023 x 767 is
    // 767.25 x 575.25, kept as 767 x 575, with left at (1023 - 767) / 2 = 128 and top at (767 -
    // 575) / 2 = 96. An unknown size such as 7 falls back to full.
    const PlaceCase cases[] = {
        { k1024, kSizeFull, false, k1024 },
        { k1024, kSizeHalf, false, { 256, 192, 768, 576 } },
        { { 0, 0, 1023, 767 }, kSizeThreeQuarters, false, { 128, 96, 895, 671 } },
        { k1024, kSizeQuarter, false, { 384, 288, 640, 480 } },
        { k1024, kSizeHalf, true, k1024 }, // a preview is always full size
        // Centred on half the bounds' size from the client origin, not from the bounds' corner.
        { { 100, 0, 1124, 768 }, kSizeHalf, false, { 256, 192, 768, 576 } },
        { k1024, 7, false, k1024 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "size " << c.size << " preview " << c.preview << " width "
                                        << c.bounds.Width());
        EXPECT_EQ(PlaceBrowser(c.bounds, c.size, c.preview), c.expected);
    }
}

TEST(MovementTimer, PeriodFollowsMovementAndSpeed)
{
    struct Case {
        int32_t movement, floatSpeed, randomSpeed;
        // The float rows fall by 50 ms per speed point (98 gives 150, 0 gives 5050) and stop at
        // 100; the random rows follow the same slope down to 50 (30 gives 3550); centred gives
        // 1000 here.
        uint32_t period;
    } const cases[] = {
        { kMoveFloat, 100, 0, 100 }, { kMoveFloat, 99, 0, 100 }, { kMoveFloat, 98, 0, 150 },
        { kMoveFloat, 0, 0, 5050 }, { kMoveRandom, 0, 100, 50 }, { kMoveRandom, 0, 30, 3550 },
        { kMoveCentred, 100, 100, 1000 }, { kMoveRandom, 0, 250, 50 }, // out of range: never zero or negative
    };
    for (const auto& c : cases)
        EXPECT_EQ(MovementTimerPeriod(c.movement, c.floatSpeed, c.randomSpeed), c.period)
            << "movement " << c.movement << " speeds " << c.floatSpeed << "/" << c.randomSpeed;
}

// Movement needs a moving mode, a size below full and a window that is not a preview; each case
// below drops one of these and turns it off.
TEST(MovementTimer, OnlyReducedSizesOutsideThePreviewMove)
{
    EXPECT_TRUE(MovementEnabled(kMoveFloat, kSizeHalf, false));
    EXPECT_TRUE(MovementEnabled(kMoveRandom, kSizeQuarter, false));
    EXPECT_FALSE(MovementEnabled(kMoveFloat, kSizeFull, false));
    EXPECT_FALSE(MovementEnabled(kMoveCentred, kSizeHalf, false));
    EXPECT_FALSE(MovementEnabled(kMoveFloat, kSizeHalf, true));
}

// Returns the given values in order; the tests that pass an empty list expect float and centred
// moves never to call Next.
class ScriptedRandom final : public RandomSource {
public:
    explicit ScriptedRandom(std::deque<int32_t> values) : m_values(std::move(values)) { }
    int32_t Next() override
    {
        const int32_t v = m_values.front();
        m_values.pop_front();
        return v;
    }

private:
    std::deque<int32_t> m_values;
};

TEST(MoveBrowser, FloatTravelsDiagonallyAndBouncesOffTheBounds)
{
    CBrowserMover mover;
    ScriptedRandom unused({});
    // Float moves one pixel right and down per tick: after 191 ticks the 384-high box ends at 767,
    // one short of 768, so its vertical direction is still down.
    PixelRect r = PlaceBrowser(k1024, kSizeHalf, false); // (256, 192, 768, 576)

    for (int i = 0; i < 191; ++i)
        r = mover.MoveBrowser(r, k1024, kMoveFloat, unused);
    EXPECT_EQ(r, (PixelRect { 447, 383, 959, 767 }));
    EXPECT_EQ(mover.FloatDY(), 1);

    r = mover.MoveBrowser(r, k1024, kMoveFloat, unused); // the bottom touches: only that axis turns
    EXPECT_EQ(r.bottom, 768);
    EXPECT_EQ(mover.FloatDY(), -1);
    EXPECT_EQ(mover.FloatDX(), 1);
    // Left goes on to 449 while top comes back up to 383.
    r = mover.MoveBrowser(r, k1024, kMoveFloat, unused);
    EXPECT_EQ(r, (PixelRect { 449, 383, 961, 767 }));

    // Over many ticks it keeps its size and never passes a bound by more than one pixel.
    for (int i = 0; i < 5000; ++i) {
        r = mover.MoveBrowser(r, k1024, kMoveFloat, unused);
        ASSERT_EQ(r.Width(), 512);
        ASSERT_EQ(r.Height(), 384);
        ASSERT_GE(r.left, -1);
        ASSERT_GE(r.top, -1);
        ASSERT_LE(r.right, 1025);
        ASSERT_LE(r.bottom, 769);
    }
}

TEST(MoveBrowser, RandomPositionsStayInsideTheBounds)
{
    CBrowserMover mover;
    const PixelRect browser { 256, 192, 768, 576 };
    ScriptedRandom random({ 32767, 0, 16383, 32767, 0, 0 });
    // 32767 puts the box at the far end of its free range (1024 - 512 = 512 across, 768 - 384 =
    // 384 down), 0 at the near end, and 16383 just under half, 255 across.
    EXPECT_EQ(mover.MoveBrowser(browser, k1024, kMoveRandom, random), (PixelRect { 512, 0, 1024, 384 }));
    EXPECT_EQ(mover.MoveBrowser(browser, k1024, kMoveRandom, random), (PixelRect { 255, 384, 767, 768 }));
    EXPECT_EQ(mover.MoveBrowser(browser, k1024, kMoveRandom, random), (PixelRect { 0, 0, 512, 384 }));
}

TEST(MoveBrowser, CentredNeverMoves)
{
    CBrowserMover mover;
    ScriptedRandom unused({});
    const PixelRect browser { 256, 192, 768, 576 };
    EXPECT_EQ(mover.MoveBrowser(browser, k1024, kMoveCentred, unused), browser);
}

TEST(RandomGenerator, GivesTheClassicSequenceForASeed)
{
    // Seed 1 must give this exact sequence, and any seed stays within 0 to 32767.
    CRandomGenerator random(1);
    EXPECT_EQ(random.Next(), 41);
    EXPECT_EQ(random.Next(), 18467);
    EXPECT_EQ(random.Next(), 6334);
    EXPECT_EQ(random.Next(), 26500);
    CRandomGenerator other(12345);
    for (int i = 0; i < 1000; ++i) {
        const int32_t v = other.Next();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
    }
}

TEST(ImageFit, ShrinksStretchesOrCentres)
{
    struct Case {
        int32_t iw, ih;
        bool shrink, stretch;
        // Each fit is a flag that is false for an image left at its own size, then the image's
        // size and its left and top in an 800 x 600 view: 1600 x 600 shrunk by half is 800 x 300,
        // centred down by (600 - 300) / 2 = 150.
        ImageFit expected;
    } const cases[] = {
        { 1600, 600, true, false, { true, 800, 300, 0, 150 } },
        { 1600, 600, false, false, { false, 1600, 600, 0, 0 } },
        { 1600, 300, false, false, { false, 1600, 300, 0, 150 } }, // the side that fits is centred
        { 800, 1200, true, false, { true, 400, 600, 200, 0 } },
        { 400, 300, false, true, { true, 800, 600, 0, 0 } },
        { 400, 200, false, true, { true, 800, 400, 0, 100 } },
        { 300, 300, false, true, { true, 600, 600, 100, 0 } },
        { 400, 300, true, false, { false, 400, 300, 200, 150 } }, // fits, no stretch: centred at its size
        { 800, 600, true, true, { true, 800, 600, 0, 0 } },
        { 0, 0, true, true, { false, 0, 0, 0, 0 } }, // not loaded: left alone
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComputeImageFit(800, 600, c.iw, c.ih, c.shrink, c.stretch), c.expected)
            << c.iw << "x" << c.ih << " shrink " << c.shrink << " stretch " << c.stretch;
}

TEST(FitImage, MeasuresThenAppliesTheFitOnBlack)
{
    // The measuring script, recognised by naturalWidth, gets the view's 800 x 600 and the image's
    // 1600 x 600; every other script answers 1.
    testing::FakePageScript page([](const std::string& script) -> platform::PageScript::Numbers {
        if (script.find("naturalWidth") != std::string::npos)
            return std::vector<double> { 800, 600, 1600, 600 };
        return std::vector<double> { 1 };
    });
    page.deferred = true;
    int calls = 0;
    bool result = false;
    FitImage(page, true, false, [&](bool ok) {
        ++calls;
        result = ok;
    });
    // The fit is applied only after the measure is answered, and the callback runs once.
    page.AnswerAll();
    ASSERT_EQ(calls, 1);
    EXPECT_TRUE(result);
    ASSERT_EQ(page.scripts.size(), 2u);
    const std::string& fit = page.scripts[1];
    EXPECT_NE(fit.find("'background','#000'"), std::string::npos);
    EXPECT_NE(fit.find("'width','800px'"), std::string::npos);
    EXPECT_NE(fit.find("'height','300px'"), std::string::npos);
    EXPECT_NE(fit.find("'top','150px'"), std::string::npos);
    EXPECT_NE(fit.find("'left','0px'"), std::string::npos);
}

TEST(FitImage, HoldsAnImageThatIsNotResizedAtItsOwnSize)
{
    const std::string script = ImageFitScript({ false, 400, 300, 200, 150 });
    EXPECT_NE(script.find("'width','400px'"), std::string::npos);
    EXPECT_NE(script.find("'left','200px'"), std::string::npos);
    EXPECT_EQ(ImageFitScript({}).find("'width'"), std::string::npos) << "an image without a size keeps what it has";
}

TEST(FitImage, StopsWhenTheDocumentHasNoImage)
{
    testing::FakePageScript page; // answers nothing, as a document without an image does
    int calls = 0;
    bool result = true;
    FitImage(page, true, true, [&](bool ok) {
        ++calls;
        result = ok;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(result);
    // Only the measuring script is sent; with no numbers back there is nothing to fit.
    EXPECT_EQ(page.scripts.size(), 1u);
}

} // namespace
} // namespace qor
