/*
 * Tests how CMarqueeComposer builds the marquee line from a settings record and three source
 * texts. A fake clock and the PatternLocale double make every date and time part a fixed bracketed
 * pattern, so each expected line can be spelled out in full. Each test changes only the settings
 * or sources it needs and then reads the result through Compose, which also checks the composer's
 * return value. A moving line (noMovement false) ends with ten spaces of padding, and a standing
 * line has none. FormatElapsedTime is tested on its own at the end.
 */
#include "saver/marquee/MarqueeComposer.h"

#include "saver/marquee/MarqueeFormat.h"
#include "saver/settings/SettingsRecord.h"
#include "tests/fakes/FakeClock.h"
#include "tests/fakes/MarqueeTestDoubles.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

using testing::PatternLocale;

// Expected date and time parts with the default date and time settings: PatternLocale yields the
// language name and the chosen pattern in brackets rather than a real date.
const std::string kDate = "[English %b %#d, %Y]";
const std::string kTime = "[English %#I:%M %p]";
// A moving line is padded with ten trailing spaces, so expectations for Compose() without
// arguments end with kPad.
const std::string kPad(10, ' ');

class MarqueeComposerTest : public ::testing::Test {
protected:
    testing::FakeClock clock { 1'000'000 };
    PatternLocale locale;
    // The composer's start time equals the clock's, so the elapsed time is zero until a test
    // advances the clock.
    CMarqueeComposer composer { clock, locale, 1'000'000 };
    CSettingsRecord settings;
    // Entry name, location and download status, in the order they appear in a composed line.
    MarqueeSources sources { "Splash", "file:///splash.html", "GetRight: No Files" };

    // noMovement true composes a standing line, so no kPad is appended.
    std::string Compose(bool noMovement = false)
    {
        // Every composition here is expected to report 1; Text() then holds the new line.
        EXPECT_EQ(composer.ComposeMarqueeText(settings, noMovement, sources), 1);
        return composer.Text();
    }
};

TEST_F(MarqueeComposerTest, DefaultLineIsDateTimeAndName)
{
    // With the default record, the date, time and file name are shown: "[date]" + " - " + "[time]"
    // + " - Splash " and then the ten padding spaces.
    EXPECT_EQ(Compose(), kDate + " - " + kTime + " - Splash " + kPad);
}

TEST_F(MarqueeComposerTest, SeparatesOnlyWhatFollowsSomething)
{
    struct Case {
        const char* what;
        int32_t date, time, name;
        std::string line;
    } const cases[] = {
        { "time only", 0, 1, 0, kTime + " " },
        { "time and name", 0, 1, 1, kTime + " - Splash " },
        { "name only", 0, 0, 1, "Splash " },
        { "nothing", 0, 0, 0, "" },
    };
    // The fixture's record is reused, so each case sets all three flags; with date off and only
    // time on, the time is followed by a single space and no " - ".
    for (const auto& c : cases) {
        settings.m_bShowDate = c.date;
        settings.m_bShowTime = c.time;
        settings.m_bShowFileName = c.name;
        EXPECT_EQ(Compose(true), c.line) << c.what;
    }
}

TEST_F(MarqueeComposerTest, AppendsEveryPartInOrder)
{
    settings.m_bShowDate = 0;
    settings.m_bShowTime = 0;
    settings.m_bShowLocation = 1;
    settings.m_bShowGetRight = 1;
    settings.m_bShowElapsedTime = 1;
    settings.m_bShowPersonalMessage = 1;
    settings.m_bShowRemoteMessage = 1;
    settings.m_strLastRemoteMessage = "Closed on Friday";
    // The composer started at the clock's time, so advancing 3600 seconds makes the elapsed part
    // read exactly one hour.
    clock.Advance(3600);
    // The personal message is never set here, so the record's default text appears; the remote
    // message is followed by two spaces before the padding.
    EXPECT_EQ(Compose(),
        "Splash - file:///splash.html - GetRight: No Files - Gone for: 01h00m00s - Hit Spacebar to view this page"
        " - Closed on Friday  "
            + kPad);
}

TEST_F(MarqueeComposerTest, LeavesOutEmptyMessages)
{
    settings.m_bShowPersonalMessage = 1;
    // An empty personal message and an unset remote message add neither text nor separators, even
    // with both flags on.
    settings.m_strPersonalMessage.clear();
    settings.m_bShowRemoteMessage = 1;
    settings.m_bShowFileName = 0;
    EXPECT_EQ(Compose(true), kDate + " - " + kTime + " ");
}

TEST_F(MarqueeComposerTest, ShowsLineEndsInMessagesAsSpaces)
{
    settings.m_bShowDate = settings.m_bShowTime = settings.m_bShowFileName = 0;
    settings.m_bShowPersonalMessage = 1;
    settings.m_strPersonalMessage = "One\r\nTwo\nThree\rFour\n";
    settings.m_bShowRemoteMessage = 1;
    settings.m_strLastRemoteMessage = "\n\nA\r\rB";
    // "\r\n" becomes one space while each lone "\r" or "\n" becomes one, so "\n\nA\r\rB" reads "
    // A  B".
    EXPECT_EQ(Compose(true), "One Two Three Four  -   A  B  ");
}

TEST_F(MarqueeComposerTest, AnOutOfRangeFormatLeavesItsSeparatorAndSpace)
{
    settings.m_nDateFormat = 9;
    settings.m_nTimeFormat = 4;
    // Format 9 and format 4 give empty parts, but their separators remain: "" + " - " + "" + " -
    // Splash ".
    EXPECT_EQ(Compose(true), " -  - Splash ");
}

TEST_F(MarqueeComposerTest, ChoosesThePatternOfTheLanguage)
{
    struct Case {
        int32_t language, dateFormat, timeFormat;
        std::string date, time;
    } const cases[] = {
        { 1, 2, 0, "[French %A %#d %B %Y]", "[French %Hh%M]" },
        { 2, 0, 2, "[Dutch %#d %b %Y]", "[English %#I:%M:%S %p]" },
        { 5, 2, 1, "[German %A, %#d %B %Y]", "[English %H:%M]" },
        { 7, 1, 3, "[Spanish %#d de %B de %Y]", "[English %H:%M:%S]" },
        { 6, 3, 2, "[Portuguese %a, %#d de %b de %Y]", "[English %#I:%M:%S %p]" },
        { 1, 2, 2, "[French %A %#d %B %Y]", "[French %#Hh%M:%S]" },
        { 0, 8, 0, "[English %y-%m-%d]", kTime },
        { 8, 0, 1, "", "[English %H:%M]" }, // an unknown language: no date, English time
    };
    // With the file name off, each expected line is just date + " - " + time + " ".
    settings.m_bShowFileName = 0;
    for (const auto& c : cases) {
        settings.m_nDateLanguage = c.language;
        settings.m_nDateFormat = c.dateFormat;
        settings.m_nTimeFormat = c.timeFormat;
        // Only French has time patterns of its own (formats 0 and 2 here); every other language
        // gets the English time. Language 8 yields an empty date but still a time.
        EXPECT_EQ(Compose(true), c.date + " - " + c.time + " ") << "language " << c.language;
    }
}

TEST_F(MarqueeComposerTest, KeepsThePreviousLine)
{
    // Each composition moves the current line into PrevText before storing the new one.
    Compose();
    const std::string first = composer.Text();
    sources.entryName = "Next";
    Compose();
    EXPECT_EQ(composer.PrevText(), first);
    EXPECT_NE(composer.Text(), first);
}

TEST(ElapsedTime, ShowsOnlyTheUnitsReached)
{
    struct Case {
        int64_t seconds;
        const char* text;
    } const cases[] = {
        { 0, "Gone for: 00s" },
        { 45, "Gone for: 45s" },
        { 59, "Gone for: 59s" },
        { 60, "Gone for: 01m00s" },
        { 3600, "Gone for: 01h00m00s" },
        { 3607, "Gone for: 01h00m07s" },
        { 86400, "Gone for: 1d00h00m00s" },
        { 2 * 86400 + 3 * 3600, "Gone for: 2d03h00m00s" },
        { 400 * 86400 + 59, "Gone for: 400d00h00m59s" },
        { -30, "Gone for: 00s" }, // the clock was set back
    };
    // The elapsed time is measured from the first argument to the second; a negative difference
    // shows as zero seconds, and days are not zero-padded.
    for (const auto& c : cases)
        EXPECT_EQ(FormatElapsedTime(1'000'000, 1'000'000 + c.seconds), c.text) << c.seconds;
}

} // namespace
} // namespace qor
