/*
 * Checks the system locale wrapper. FormatTime takes weekday and month names from the named
 * language and falls back to the C locale's names for unknown ones. The "#" flag drops leading
 * zeros, and the process-wide locale is left unchanged after each call. LocalTime follows the TZ
 * environment variable.
 */
#include "platform/Locale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>

namespace qor::platform {
namespace {

// tm_year counts from 1900 and tm_mon from 0, so 124 and 0 give January 2024. The weekday and
// year-day are filled in by hand so formatting never depends on normalisation.
std::tm Friday5January2024(int hour = 9, int minute = 5, int second = 7)
{
    std::tm tm {};
    tm.tm_year = 124;
    tm.tm_mon = 0;
    tm.tm_mday = 5;
    tm.tm_wday = 5;
    tm.tm_yday = 4;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return tm;
}

TEST(Locale, NamesComeFromTheLanguagesLocaleData)
{
    auto locale = CreateSystemLocale();
    const std::tm t = Friday5January2024();
    // "%#d" and "%#I" print 5 and 9 without a leading zero, while "%H" keeps "09". "%%" is a
    // literal percent, so "%%#d" prints "%#d" unchanged.
    struct Case {
        const char* language;
        const char* pattern;
        const char* text;
    } const cases[] = {
        { "English", "%A, %B %#d, %Y", "Friday, January 5, 2024" },
        { "German", "%A, %#d %B %Y", "Freitag, 5 Januar 2024" },
        { "French", "%A %#d %B %Y", "vendredi 5 janvier 2024" },
        { "Spanish", "%#d de %B de %Y", "5 de enero de 2024" },
        { "Italian", "%A %#d %B %Y", "venerd\xC3\xAC 5 gennaio 2024" },
        { "Dutch", "%A %#d %B %Y", "vrijdag 5 januari 2024" },
        { "Swedish", "%A %#d %B %Y", "fredag 5 januari 2024" },
        { "Portuguese", "%A, %#d de %B de %Y", "sexta, 5 de janeiro de 2024" },
        { "Klingon", "%A %#m/%#d/%y", "Friday 1/5/24" }, // unknown: the C locale's names
        { "English", "%#I:%M %p|%H|%%#d", "9:05 AM|09|%#d" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(locale->FormatTime(c.language, c.pattern, t), c.text) << c.language << " " << c.pattern;
}

TEST(Locale, TheLanguageStaysWithinTheCall)
{
    auto locale = CreateSystemLocale();
    // Copied into a string because the pointer setlocale returns may be overwritten by the next
    // setlocale call.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    EXPECT_EQ(locale->FormatTime("German", "%A", Friday5January2024()), "Freitag");
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
    char buffer[32];
    const std::tm t = Friday5January2024();
    // In the untouched process locale, plain strftime must still give the English name, showing
    // the German locale did not leak out of FormatTime.
    std::strftime(buffer, sizeof buffer, "%A", &t);
    EXPECT_STREQ(buffer, "Friday");
}

TEST(Locale, LocalTimeFollowsTheMachinesZone)
{
    auto locale = CreateSystemLocale();
    // Saved by value because setenv may invalidate the pointer getenv returned. The original value
    // is restored or unset at the end.
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    std::tm t = locale->LocalTime(1704445507); // 2024-01-05 09:05:07 UTC
    EXPECT_EQ(t.tm_hour, 9);
    EXPECT_EQ(t.tm_mday, 5);
    ::setenv("TZ", "Europe/Paris", 1);
    ::tzset();
    t = locale->LocalTime(1704445507);
    // Paris is one hour ahead of UTC in January, so 09:05 UTC reads as hour 10.
    EXPECT_EQ(t.tm_hour, 10);
    if (old)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

} // namespace
} // namespace qor::platform
