#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace qor::platform {
class Locale;
}

namespace qor {

// The DateLanguage values, and the English names the locale service knows them by.
constexpr int32_t kLanguageCount = 8;
std::string_view LanguageName(int32_t language); // empty outside 0..7

constexpr int32_t kDateFormatCount = 9;
constexpr int32_t kTimeFormatCount = 4;

// The date of `time` in one of the nine formats, with the language's month and weekday names;
// empty for a language or format outside the table.
std::string FormatMarqueeDate(const platform::Locale& locale, int32_t language, int32_t format, const std::tm& time);

// The time of `time` in one of the four formats: French has its own "9h05" forms, every other
// language the English 12-hour ones; the 24-hour forms are the same everywhere.
std::string FormatMarqueeTime(const platform::Locale& locale, int32_t language, int32_t format, const std::tm& time);

// "Gone for: " and the time from `start` to `now`: days, hours and minutes only once reached,
// seconds always ("Gone for: 01h00m07s").
std::string FormatElapsedTime(int64_t start, int64_t now);

// One download manager record as the band shows it: its first and third "|"-separated fields,
// after " / " unless it is the first record.
std::string FormatDownloadRecord(std::string_view record, bool first);

} // namespace qor
