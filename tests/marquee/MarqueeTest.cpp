#include "saver/marquee/Marquee.h"

#include "saver/settings/SettingsRecord.h"
#include "tests/fakes/FakeClock.h"
#include "tests/fakes/MarqueeTestDoubles.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

class MarqueeTest : public ::testing::Test {
protected:
    testing::FakeClock clock;
    testing::PatternLocale locale;
    testing::RecordingPainter painter;
    CSettingsRecord settings;
    CMarquee marquee { clock, locale, clock.Now(), nullptr };
};

TEST_F(MarqueeTest, SetsUpTheScaledFontAndTheBand)
{
    EXPECT_EQ(marquee.SetupMarquee(settings, { 0, 0, 1024, 1536 }, { 0, 0, 1024, 768 }, painter), 27);
    EXPECT_EQ(painter.font.height, -48) << "an area twice as tall as the primary screen doubles the font";
    EXPECT_EQ(marquee.Band().Rect(), (PixelRect { 0, 1509, 1024, 1536 }));
}

TEST_F(MarqueeTest, AMovingLineStepsAndRepaintsOnEveryTick)
{
    marquee.SetupMarquee(settings, { 0, 0, 900, 600 }, { 0, 0, 900, 600 }, painter);
    const int32_t x = marquee.Band().X();
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(marquee.MarqueeTick(settings, "Splash", "", false));
        EXPECT_EQ(marquee.Band().X(), x - i);
    }
    EXPECT_EQ(marquee.Text().substr(marquee.Text().size() - 10), std::string(10, ' '));
}

TEST_F(MarqueeTest, AStandingLineRepaintsOnlyWhenItChangesOrIsForced)
{
    settings.m_bUseMovement = 1;
    marquee.SetupMarquee(settings, { 0, 0, 900, 600 }, { 0, 0, 900, 600 }, painter);
    EXPECT_TRUE(marquee.MarqueeTick(settings, "Splash", "", false));
    EXPECT_FALSE(marquee.MarqueeTick(settings, "Splash", "", false));
    EXPECT_TRUE(marquee.MarqueeTick(settings, "Splash", "", true));
    EXPECT_TRUE(marquee.MarqueeTick(settings, "News", "", false));
    EXPECT_FALSE(marquee.Text().ends_with("  ")) << "a standing line is not padded";
}

TEST_F(MarqueeTest, ComposesWhenTheLineCanHaveChanged)
{
    settings.m_bShowRemoteMessage = 1;
    settings.m_strLastRemoteMessage = "Old news";
    marquee.SetupMarquee(settings, { 0, 0, 900, 600 }, { 0, 0, 900, 600 }, painter);
    marquee.MarqueeTick(settings, "Splash", "", false);
    EXPECT_NE(marquee.Text().find("Old news"), std::string::npos);

    settings.m_strLastRemoteMessage = "New news";
    marquee.MarqueeTick(settings, "Splash", "", false);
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
    EXPECT_EQ(painter.calls[0].color, 0x112233u);
    EXPECT_EQ(painter.calls[1].color, 0x0000FFu);
}

TEST_F(MarqueeTest, TheDownloadStatusJoinsTheLineAfterTheThirtyFirstTick)
{
    settings.m_bShowDate = settings.m_bShowTime = 0;
    settings.m_bShowGetRight = 1;
    marquee.SetupMarquee(settings, { 0, 0, 900, 600 }, { 0, 0, 900, 600 }, painter);
    settings.m_bShowGetRight = 0;
    for (int i = 0; i < 40; ++i)
        EXPECT_FALSE(marquee.PollDownloadStatus(settings)) << "no polling while the status is not shown";
    EXPECT_EQ(marquee.DownloadStatus(), "");
    settings.m_bShowGetRight = 1;
    for (int i = 0; i < 30; ++i) {
        EXPECT_FALSE(marquee.PollDownloadStatus(settings));
        marquee.MarqueeTick(settings, "Splash", "", false);
    }
    EXPECT_EQ(marquee.Text(), "Splash -  " + std::string(10, ' '));
    EXPECT_TRUE(marquee.PollDownloadStatus(settings));
    marquee.MarqueeTick(settings, "Splash", "", false);
    EXPECT_EQ(marquee.Text(), "Splash - GetRight: No Files " + std::string(10, ' '));
}

} // namespace
} // namespace qor
