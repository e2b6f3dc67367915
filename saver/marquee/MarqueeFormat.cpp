/*
 * Formats the date, time, elapsed-time and download-record parts of the marquee line. Date and
 * time patterns are picked from tables by format and by a language column, then passed with a
 * language name to the locale's FormatTime. A format index outside its table, or a date language
 * outside 0..7, gives an empty string instead of reading past a table.
 */
#include "saver/marquee/MarqueeFormat.h"

#include "platform/Locale.h"

#include <array>
#include <cstdio>

namespace qor {

namespace {

constexpr std::array<std::string_view, kLanguageCount> kLanguageNames {
    "English", "French", "Dutch", "Italian", "Swedish", "German", "Portuguese", "Spanish",
};

// Columns: English; French, Dutch, Italian, Swedish; German; Portuguese, Spanish.
constexpr const char* kDatePatterns[kDateFormatCount][4] = {
    { "%b %#d, %Y", "%#d %b %Y", "%#d %b %Y", "%#d de %b de %Y" },
    { "%B %#d, %Y", "%#d %B %Y", "%#d %B %Y", "%#d de %B de %Y" },
    { "%A, %B %#d, %Y", "%A %#d %B %Y", "%A, %#d %B %Y", "%A, %#d de %B de %Y" },
    { "%a %b %#d, %Y", "%a %#d %b %Y", "%a, %#d %b %Y", "%a, %#d de %b de %Y" },
    { "%#m/%#d/%y", "%#m/%#d/%y", "%#m/%#d/%y", "%#m/%#d/%y" },
    { "%a %#m/%#d/%y", "%a %#m/%#d/%y", "%a %#m/%#d/%y", "%a %#m/%#d/%y" },
    { "%#d/%#m/%y", "%#d/%#m/%y", "%#d/%#m/%y", "%#d/%#m/%y" },
    { "%a %#d/%#m/%y", "%a %#d/%#m/%y", "%a %#d/%#m/%y", "%a %#d/%#m/%y" },
    { "%y-%m-%d", "%y-%m-%d", "%y-%m-%d", "%y-%m-%d" },
};

// Maps each of the eight languages to a column of kDatePatterns: German (5) to column 2 and
// Spanish (7) to column 3.
constexpr int kDateColumn[kLanguageCount] = { 0, 1, 1, 1, 1, 2, 3, 3 };

// Only this value selects the first column of kTimePatterns.
constexpr int32_t kFrench = 1;

// Columns: French; every other language.
constexpr const char* kTimePatterns[kTimeFormatCount][2] = {
    { "%Hh%M", "%#I:%M %p" },
    { "%H:%M", "%H:%M" },
    { "%#Hh%M:%S", "%#I:%M:%S %p" },
    { "%H:%M:%S", "%H:%M:%S" },
};

// Counts "|"-separated fields: in "a|b|c|" field 2 is "c", but in "a|b|c" it is empty because its
// closing bar is missing.
std::string_view Field(std::string_view record, int index)
{
    // Field `index` (0-based) counts only when its closing "|" is there.
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        const size_t bar = record.find('|', start);
        if (bar == std::string_view::npos)
            return {};
        start = bar + 1;
    }
    const size_t end = record.find('|', start);
    if (end == std::string_view::npos)
        return {};
    return record.substr(start, end - start);
}

} // namespace

std::string_view LanguageName(int32_t language)
{
    if (language < 0 || language >= kLanguageCount)
        return {};
    return kLanguageNames[static_cast<size_t>(language)];
}

std::string FormatMarqueeDate(const platform::Locale& locale, int32_t language, int32_t format, const std::tm& time)
{
    if (language < 0 || language >= kLanguageCount || format < 0 || format >= kDateFormatCount)
        return {};
    return locale.FormatTime(LanguageName(language), kDatePatterns[format][kDateColumn[language]], time);
}

std::string FormatMarqueeTime(const platform::Locale& locale, int32_t language, int32_t format, const std::tm& time)
{
    if (format < 0 || format >= kTimeFormatCount)
        return {};
    const bool french = language == kFrench;
    // Every language other than French formats under the English name.
    std::string text = locale.FormatTime(french ? "French" : "English", kTimePatterns[format][french ? 0 : 1], time);
    // French format 0 ("%Hh%M") pads the hour, so its leading zero is dropped by hand: "09h05"
    // becomes "9h05".
    if (format == 0 && !text.empty() && text[0] == '0')
        text.erase(0, 1);
    return text;
}

std::string FormatElapsedTime(int64_t start, int64_t now)
{
    // A clock set back must not show a negative time.
    const int64_t s = now > start ? now - start : 0;
    // The longest result, with a 19-digit day count, still fits well within 80 bytes.
    char buffer[80];
    int n = std::snprintf(buffer, sizeof buffer, "Gone for: ");
    // Each unit appears only once the duration reaches it: 3607 s gives "Gone for: 01h00m07s", and
    // 90061 s gives "Gone for: 1d01h01m01s".
    if (s / 86400 > 0)
        n += std::snprintf(buffer + n, sizeof buffer - static_cast<size_t>(n), "%lldd", static_cast<long long>(s / 86400));
    if (s / 3600 > 0)
        n += std::snprintf(buffer + n, sizeof buffer - static_cast<size_t>(n), "%02dh", static_cast<int>(s / 3600 % 24));
    if (s / 60 > 0)
        n += std::snprintf(buffer + n, sizeof buffer - static_cast<size_t>(n), "%02dm", static_cast<int>(s / 60 % 60));
    std::snprintf(buffer + n, sizeof buffer - static_cast<size_t>(n), "%02ds", static_cast<int>(s % 60));
    return buffer;
}

std::string FormatDownloadRecord(std::string_view record, bool first)
{
    // Records after the first are joined with " / "; a missing field adds nothing, and "a|b|c|"
    // gives "a c".
    std::string out = first ? "" : " / ";
    out += Field(record, 0);
    out += ' ';
    out += Field(record, 2);
    return out;
}

} // namespace qor
