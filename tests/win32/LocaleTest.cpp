/*
 * Tests the system locale: FormatTime renders a fixed date in the named language, an unknown
 * language falls back to English names, the C process locale is unchanged afterwards, and
 * LocalTime keeps the calendar year and month.
 */
#include "platform/Locale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

namespace qor {
namespace {

// Thursday 5 March 2026, 09:07:04.
std::tm Sample()
{
    std::tm time {};
    // tm_year counts from 1900, so 126 is 2026; tm_mon counts from 0, so 2 is March.
    time.tm_year = 126;
    time.tm_mon = 2;
    time.tm_mday = 5;
    time.tm_wday = 4;
    // tm_yday counts from 0: 31 days of January plus 28 of February plus the 5th makes day 64,
    // printed by %j as 064.
    time.tm_yday = 63;
    time.tm_hour = 9;
    time.tm_min = 7;
    time.tm_sec = 4;
    return time;
}

TEST(WinLocaleTest, NamesComeInTheLanguageAskedFor)
{
    struct Case {
        std::string language;
        std::string pattern;
        std::string expected;
    };
    // The # flag drops leading zeros, so %#d gives 5 where %d gives 05, and %#m gives 3.
    const Case cases[] = {
        { "English", "%A %#d %B %Y", "Thursday 5 March 2026" },
        { "French", "%A %#d %B", "jeudi 5 mars" },
        { "German", "%A, %d. %B", "Donnerstag, 05. März" },
        { "Dutch", "%a %b", "do mrt" },
        { "Italian", "%A", "giovedì" },
        { "Spanish", "%B", "marzo" },
        { "Swedish", "%A", "torsdag" },
        { "Portuguese", "%B", "março" },
        { "Klingon", "%A %B", "Thursday March" },
        { "English", "%H:%M:%S %#H %j %% %#m/%y", "09:07:04 9 064 % 3/26" },
    };
    auto locale = platform::CreateSystemLocale();
    for (const Case& c : cases)
        EXPECT_EQ(locale->FormatTime(c.language, c.pattern, Sample()), c.expected) << c.language << " " << c.pattern;
}

TEST(WinLocaleTest, TheProcessLocaleIsLeftAlone)
{
    std::string before = std::setlocale(LC_ALL, nullptr);
    auto locale = platform::CreateSystemLocale();
    locale->FormatTime("French", "%A %x", Sample());
    // Formatting in French must leave the C runtime's locale string as it was before.
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
}

TEST(WinLocaleTest, LocalTimeKeepsTheCalendarFields)
{
    auto locale = platform::CreateSystemLocale();
    std::tm time = locale->LocalTime(1772700000); // early March 2026 everywhere on Earth
    EXPECT_EQ(time.tm_year, 126);
    EXPECT_EQ(time.tm_mon, 2);
}

} // namespace
} // namespace qor
