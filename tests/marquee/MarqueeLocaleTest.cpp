// The marquee's dates and times with the system's own locale data.
#include "platform/Locale.h"
#include "saver/marquee/MarqueeComposer.h"
#include "saver/marquee/MarqueeFormat.h"
#include "saver/settings/SettingsRecord.h"
#include "tests/fakes/FakeClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace qor {
namespace {

// Values of m_nDateLanguage as the marquee formatters read them; 8 is used below as a language
// without a date pattern.
enum Language { kEnglish = 0, kFrench = 1, kDutch = 2, kItalian = 3, kSwedish = 4, kGerman = 5, kPortuguese = 6, kSpanish = 7 };

// Builds the broken-down time directly, without mktime, so the weekday must be set by hand to
// match the date.
std::tm At(int hour, int minute, int second = 0)
{
    std::tm tm {};
    // tm_year counts from 1900, so 124 is 2024, and tm_mon 0 is January.
    tm.tm_year = 124;
    tm.tm_mon = 0;
    tm.tm_mday = 5; // Friday 5 January 2024
    tm.tm_wday = 5;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return tm;
}

class MarqueeLocaleTest : public ::testing::Test {
protected:
    // The platform's real locale, so the expected names are the system's own month and day names.
    std::unique_ptr<platform::Locale> locale = platform::CreateSystemLocale();
};

TEST_F(MarqueeLocaleTest, TimeFormats)
{
    struct Case {
        int language, format;
        std::tm time;
        const char* text;
    } const cases[] = {
        { kFrench, 0, At(9, 5), "9h05" },
        { kFrench, 0, At(0, 30), "0h30" },
        { kFrench, 0, At(15, 4), "15h04" },
        { kFrench, 1, At(9, 5), "09:05" },
        { kFrench, 2, At(9, 5, 7), "9h05:07" },
        { kFrench, 3, At(9, 5, 7), "09:05:07" },
        { kEnglish, 0, At(15, 4), "3:04 PM" },
        { kEnglish, 0, At(9, 5), "9:05 AM" },
        { kEnglish, 1, At(15, 4), "15:04" },
        { kEnglish, 2, At(15, 4, 9), "3:04:09 PM" },
        { kGerman, 0, At(15, 4), "3:04 PM" }, // every language but French uses the English forms
        { kGerman, 1, At(15, 4), "15:04" },
        { kEnglish, 4, At(15, 4), "" },
    };
    // French format 0 drops the leading zero of the hour ("9h05", "0h30"), while format 1 keeps it
    // and uses a 24-hour clock ("09:05").
    for (const auto& c : cases)
        EXPECT_EQ(FormatMarqueeTime(*locale, c.language, c.format, c.time), c.text)
            << "language " << c.language << " format " << c.format;
}

TEST_F(MarqueeLocaleTest, DateFormats)
{
    struct Case {
        int language, format;
        const char* text;
    } const cases[] = {
        { kEnglish, 0, "Jan 5, 2024" },
        { kEnglish, 2, "Friday, January 5, 2024" },
        { kEnglish, 3, "Fri Jan 5, 2024" },
        { kEnglish, 4, "1/5/24" },
        { kEnglish, 5, "Fri 1/5/24" },
        { kEnglish, 6, "5/1/24" },
        { kEnglish, 7, "Fri 5/1/24" },
        { kEnglish, 8, "24-01-05" },
        { kGerman, 2, "Freitag, 5 Januar 2024" },
        { kGerman, 3, "Fr, 5 Jan 2024" },
        { kSpanish, 1, "5 de enero de 2024" },
        { kSpanish, 2, "viernes, 5 de enero de 2024" },
        { kPortuguese, 1, "5 de janeiro de 2024" },
        { kFrench, 1, "5 janvier 2024" },
        { kDutch, 2, "vrijdag 5 januari 2024" },
        { kItalian, 1, "5 gennaio 2024" },
        { kSwedish, 0, "5 jan 2024" },
        { 8, 0, "" },
        { kEnglish, 9, "" },
    };
    // Every date is formatted at noon on the same Friday; an unknown language (8) and an
    // out-of-range format (9) both give an empty text.
    for (const auto& c : cases)
        EXPECT_EQ(FormatMarqueeDate(*locale, c.language, c.format, At(12, 0)), c.text)
            << "language " << c.language << " format " << c.format;
}

TEST_F(MarqueeLocaleTest, TheComposedLineCarriesTheLocalDateAndTime)
{
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // TZ is set to UTC above, so the composer's local time for this instant is 09:05.
    testing::FakeClock clock(1704445500); // 2024-01-05 09:05:00 UTC
    // Starting one hour before now makes the elapsed part exactly "01h00m00s".
    CMarqueeComposer composer(clock, *locale, clock.Now() - 3600);
    CSettingsRecord settings;
    settings.m_nDateLanguage = kFrench;
    settings.m_nDateFormat = 2;
    settings.m_bShowElapsedTime = 1;
    // Empty location and status add nothing, so the line holds date, time, entry name and elapsed
    // time only.
    composer.ComposeMarqueeText(settings, true, { "Accueil", "", "" });
    // French format 2 for the date and the default time format 0 give "9h05"; noMovement true
    // leaves a single trailing space and no padding.
    EXPECT_EQ(composer.Text(), "vendredi 5 janvier 2024 - 9h05 - Accueil - Gone for: 01h00m00s ");
}

} // namespace
} // namespace qor
