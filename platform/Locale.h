#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>

namespace qor::platform {

// Dates and times in a language named in English ("French", "German", ...), with the month and
// weekday names of the system's locale data. The language applies to the one formatting call:
// nothing else in the process changes language.
class Locale {
public:
    virtual ~Locale() = default;

    // The machine's local time for a calendar time in seconds since 1970 UTC.
    virtual std::tm LocalTime(int64_t time) const = 0;

    // Formats `time` with a strftime pattern in which "%#" before a number's letter drops its
    // leading zeros ("%#d" gives 5, not 05). An unknown language formats as the C locale does.
    virtual std::string FormatTime(std::string_view language, std::string_view pattern, const std::tm& time) const = 0;
};

// The system's locale data; the returned object keeps every language it opened until destroyed.
std::unique_ptr<Locale> CreateSystemLocale();

} // namespace qor::platform
